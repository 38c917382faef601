/*
 * Draws a capsule tag whose fill and text colours come from its tone. The kicker form is
 * uppercase, smaller and letter-spaced, with tighter padding. sizeHint measures the text exactly,
 * and the fixed size policy keeps the tag at that size.
 */
#include "design/Tag.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicSurface.h"

#include <QPainter>

#include <cmath>

Tag::Tag(const QString &text, Tone tone, bool kicker, QWidget *parent)
    : QWidget(parent)
    , m_tone(tone)
    , m_kicker(kicker)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
}

void Tag::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void Tag::setTone(Tone tone)
{
    m_tone = tone;
    update();
}

QString Tag::displayText() const
{
    // Only the kicker is uppercased; the accessible name keeps the text as given.
    return m_kicker ? m_text.toUpper() : m_text;
}

QFont Tag::textFont() const
{
    // The kicker is set at 10.5 with 0.7 letter spacing; the regular tag is 11.5.
    QFont font = OrganicFont::fixedBody(m_kicker ? 10.5 : 11.5, QFont::Bold);
    if (m_kicker)
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    return font;
}

QMargins Tag::padding() const
{
    return m_kicker ? QMargins(9, 3, 9, 3) : QMargins(11, 5, 11, 5);
}

QColor Tag::textColor(Tone tone)
{
    switch (tone) {
    case Tone::Accent:
        return Organic::accent800;
    case Tone::Sage:
        return Organic::sage700;
    case Tone::Neutral:
        return Organic::neutral700;
    case Tone::Outline:
        return Organic::accent700;
    case Tone::Danger:
        return {125, 36, 24};
    }
    // Reached only for a value outside the listed tones.
    return Organic::text;
}

QColor Tag::background(Tone tone)
{
    switch (tone) {
    case Tone::Accent:
        return Organic::accent200;
    case Tone::Sage:
        return Organic::sage200;
    case Tone::Neutral:
        return Organic::neutral200;
    case Tone::Outline:
        return Qt::transparent;
    case Tone::Danger:
        return {251, 227, 220};
    }
    return Qt::transparent;
}

QSize Tag::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    const QMargins pad = padding();
    // Text advance and font height are rounded up before padding is added; for example, a regular
    // tag with an advance of 40.2 is 41 + 22 = 63 wide.
    return {int(std::ceil(metrics.horizontalAdvance(displayText()))) + pad.left() + pad.right(),
            int(std::ceil(metrics.height())) + pad.top() + pad.bottom()};
}

QSize Tag::minimumSizeHint() const
{
    return sizeHint();
}

void Tag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF chip = QRectF(rect());
    // Only Outline draws a stroke, 1.5 wide, around its transparent fill; the other tones fill
    // without one.
    OrganicSurface{background(m_tone), m_tone == Tone::Outline ? Organic::accent300 : QColor(Qt::transparent), 1.5,
                   OrganicSurface::capsule, Organic::Shadow::none()}
        .paint(painter, chip);
    const QFont font = textFont();
    const QRectF content = chip.marginsRemoved(QMarginsF(padding()));
    painter.setFont(font);
    painter.setPen(textColor(m_tone));
    // If the widget is narrower than its hint, the text is cut short with an ellipsis at the right
    // rather than overflowing the padding.
    const QString shown = QFontMetricsF(font).elidedText(displayText(), Qt::ElideRight, content.width() + 1);
    painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, shown);
}
