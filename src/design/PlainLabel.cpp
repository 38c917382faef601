/*
 * Small helpers that make labels and tooltips show text exactly as written, plus a label holding
 * one rendered symbol.
 */
#include "design/PlainLabel.h"

#include "design/OrganicIcon.h"

#include <QLabel>
#include <QTextDocument>
#include <QtMath>

QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, bool wraps)
{
    auto *label = new QLabel(text);
    // The format is fixed so a text containing markup shows its characters instead of being
    // guessed as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wraps);
    setLabelColor(label, color);
    return label;
}

void setLabelColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QLabel *symbolLabel(const QString &symbol, qreal size, const QColor &color)
{
    auto *label = new QLabel;
    // The pixmap uses the label's device pixel ratio at creation; the label is fixed at the size
    // rounded up, e.g. 13.5 gives 14 by 14.
    label->setPixmap(OrganicIcon::pixmap(symbol, size, color, label->devicePixelRatioF()));
    label->setFixedSize(qCeil(size), qCeil(size));
    return label;
}
