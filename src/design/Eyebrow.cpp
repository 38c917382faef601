/*
 * A QLabel that keeps its caption as given in m_caption and shows it upper-cased. Its own setText
 * hides QLabel's so the two stay in step.
 */
#include "design/Eyebrow.h"

#include "design/OrganicFont.h"

Eyebrow::Eyebrow(const QString &text, const QColor &color, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    QFont font = OrganicFont::body(11, QFont::Bold);
    // Adds 1.1 px between letters, on top of the small bold font.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    setFont(font);
    setColor(color);
    setText(text);
}

void Eyebrow::setText(const QString &text)
{
    m_caption = text;
    QLabel::setText(displayText(text));
}

void Eyebrow::setColor(const QColor &color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    setPalette(palette);
}

QString Eyebrow::displayText(const QString &caption)
{
    // Uses QString::toUpper, so "abc中" becomes "ABC中".
    return caption.toUpper();
}
