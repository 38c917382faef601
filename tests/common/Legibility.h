#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QStringList>
#include <QTest>
#include <QTextLayout>

#include <cmath>

// What a person reading a screen would notice first: a character drawn as an empty box, or a
// text cut off at its widget's edge. Checked on everything shown below a root widget.
namespace Legibility {

// The families Qt draws `text` with in `font`, and whether any glyph is missing.
inline std::pair<QStringList, bool> drawnWith(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    QStringList families;
    bool missing = false;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        families.append(run.rawFont().familyName());
        for (const quint32 glyph : run.glyphIndexes())
            missing = missing || glyph == 0;
    }
    return {families, missing};
}

// The problems of one text widget; empty when it reads well.
inline QStringList problems(QWidget *widget)
{
    QStringList found;
    const auto glyphs = [&](const QFont &font, const QString &text) {
        for (const QString &line : text.split(u'\n')) {
            if (!line.isEmpty() && drawnWith(font, line).second)
                found << QStringLiteral("missing glyph in \"%1\"").arg(line);
        }
    };
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        const QString text = label->text();
        if (text.isEmpty() || label->textFormat() == Qt::RichText)
            return found;
        glyphs(label->font(), text);
        if (label->wordWrap()) {
            if (label->height() < label->heightForWidth(label->width()))
                found << QStringLiteral("\"%1\" cut at the bottom: %2 < %3")
                             .arg(text)
                             .arg(label->height())
                             .arg(label->heightForWidth(label->width()));
        } else {
            const QSizeF needed = QFontMetricsF(label->font()).size(0, text);
            const QRect room = label->contentsRect();
            if (room.width() + 1 < std::ceil(needed.width()) || room.height() + 1 < std::ceil(needed.height()))
                found << QStringLiteral("\"%1\" cut: %2×%3 for %4×%5")
                             .arg(text)
                             .arg(room.width())
                             .arg(room.height())
                             .arg(needed.width())
                             .arg(needed.height());
        }
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        if (button->text().isEmpty())
            return found;
        glyphs(button->font(), button->text());
        if (button->width() < button->minimumSizeHint().width() || button->height() < button->sizeHint().height())
            found << QStringLiteral("button \"%1\" squeezed to %2×%3")
                         .arg(button->text())
                         .arg(button->width())
                         .arg(button->height());
    }
    return found;
}

// Every problem of the texts shown below `root`, each with its widget's class.
inline QStringList problemsBelow(QWidget *root)
{
    // As laid out: a layout that nests others settles in a few rounds.
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList found;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        if (!widget->isVisibleTo(root) && widget != root)
            continue;
        for (const QString &problem : problems(widget))
            found << QStringLiteral("%1: %2").arg(QString::fromLatin1(widget->metaObject()->className()), problem);
    }
    return found;
}

} // namespace Legibility

// Fails the running test with every problem found below `root`.
#define VERIFY_LEGIBLE(root)                                                                                           \
    do {                                                                                                               \
        const QStringList legibilityProblems = Legibility::problemsBelow(root);                                        \
        QVERIFY2(legibilityProblems.isEmpty(), qPrintable(legibilityProblems.join(QStringLiteral("\n"))));             \
    } while (false)
