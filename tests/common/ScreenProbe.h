#pragma once

#include "design/Eyebrow.h"
#include "design/PillButton.h"
#include "design/SpacedText.h"
#include "design/Tag.h"
#include "design/text/ClampedText.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QRectF>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QtMath>

#include <algorithm>
#include <cmath>

// What a person reads on a screen built of the shared controls: the texts of its visible
// labels, eyebrows, pill buttons, tags and spaced or clamped texts.
inline QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root))
            continue;
        if (auto *eyebrow = qobject_cast<Eyebrow *>(widget))
            texts << eyebrow->caption();
        else if (auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        else if (auto *button = qobject_cast<PillButton *>(widget))
            texts << button->title();
        else if (auto *tag = qobject_cast<Tag *>(widget))
            texts << tag->text();
        else if (auto *spaced = qobject_cast<SpacedText *>(widget))
            texts << spaced->text();
        else if (auto *clamped = qobject_cast<ClampedText *>(widget))
            texts << clamped->text();
    }
    return texts;
}

inline bool shows(QWidget *root, const QString &text)
{
    return shownTexts(root).contains(text);
}

// The visible widget of a type whose text or title is `text`, or null.
template<class T> T *shownWith(QWidget *root, const QString &text)
{
    for (T *widget : root->findChildren<T *>()) {
        if (!widget->isVisibleTo(root))
            continue;
        if constexpr (std::is_same_v<T, PillButton>) {
            if (widget->title() == text)
                return widget;
        } else {
            if (widget->text() == text)
                return widget;
        }
    }
    return nullptr;
}

// The visible label or clamped text under `root` that holds `text` whole, or null.
inline QWidget *textHolding(QWidget *root, const QString &text)
{
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root))
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget); label && label->text() == text)
            return label;
        if (auto *clamped = qobject_cast<ClampedText *>(widget); clamped && clamped->text() == text)
            return clamped;
    }
    return nullptr;
}

// The lines a text draws at its width, each whole: a clamped text's, the last one cut with an
// ellipsis when the text needs more. A label draws its whole text and cuts nothing itself, so
// it counts as one line of all of it, whatever its box shows of it.
inline QStringList drawnLines(const QWidget *widget)
{
    if (auto *clamped = qobject_cast<const ClampedText *>(widget))
        return clamped->linesAt(clamped->width());
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return {label->text()};
    return {};
}

// The band a text draws its lines in, in `root`'s coordinates: a clamped text its lines down from
// its top (the texts measured with it add no spacing between lines), a label its one line
// centred in its contents.
inline QRectF drawnTextBand(const QWidget *widget, const QWidget *root)
{
    const QPoint origin = widget->mapTo(root, QPoint());
    if (const auto *text = qobject_cast<const ClampedText *>(widget)) {
        const qsizetype lines = std::max<qsizetype>(1, text->linesAt(text->width()).size());
        return QRectF(origin.x(), origin.y(), text->width(), lines * QFontMetricsF(text->font()).height());
    }
    const auto *label = qobject_cast<const QLabel *>(widget);
    const QRect box = label->contentsRect();
    const qreal height = QFontMetricsF(label->font()).height();
    return QRectF(origin.x() + box.x(), origin.y() + box.top() + (box.height() - height) / 2, box.width(), height);
}

// Empty when `texts`, stacked `spacing` apart, stand as one block centred on `mark` (a badge, a
// tile, an avatar), each text where that block puts it, to a point; otherwise where they stand.
inline QString offCentre(const QWidget *mark, const QList<const QWidget *> &texts, qreal spacing, const QWidget *root)
{
    QList<QRectF> bands;
    qreal block = spacing * (texts.size() - 1);
    for (const QWidget *text : texts) {
        bands << drawnTextBand(text, root);
        block += bands.last().height();
    }
    const qreal markCentre = mark->mapTo(root, QPoint()).y() + mark->height() / 2.0;
    qreal expected = markCentre - block / 2;
    QStringList tops;
    bool off = false;
    for (const QRectF &band : bands) {
        off = off || std::abs(band.top() - expected) > 1.0;
        tops << QStringLiteral("%1 (centred: %2)").arg(band.top()).arg(expected);
        expected += band.height() + spacing;
    }
    return off ? QStringLiteral("mark centred at %1, texts at ").arg(markCentre) + tops.join(QStringLiteral(", "))
               : QString();
}

// What a clamped text draws, checked against the whole text: `maxLines` whole lines, taken from
// its start in order (spaces where a line broke are not drawn), the last ending in an ellipsis, in
// a box that holds them all.
inline void checkClamped(QWidget *shown, const QString &text, int maxLines)
{
    QVERIFY(shown);
    const QStringList lines = drawnLines(shown);
    QCOMPARE(lines.size(), maxLines);
    QVERIFY2(lines.last().endsWith(QChar(0x2026)), qPrintable(lines.last()));
    QString drawn = lines.join(QString());
    drawn.chop(1);
    drawn.remove(u' ');
    QVERIFY2(QString(text).remove(u' ').startsWith(drawn), qPrintable(drawn));
    const qreal lineHeight = QFontMetricsF(shown->font()).height();
    QVERIFY2(shown->height() >= qFloor(maxLines * lineHeight), qPrintable(QString::number(shown->height())));
}

template<class T> QList<T *> shownOf(QWidget *root)
{
    QList<T *> out;
    for (T *widget : root->findChildren<T *>()) {
        if (widget->isVisibleTo(root))
            out << widget;
    }
    return out;
}
