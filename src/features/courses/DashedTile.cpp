/*
 * Draws a button as a rounded dashed outline around a word-wrapped, centred title. Both colours
 * are blended from neutral to accent by the hover fade's progress, and each step of the fade
 * repaints the tile. Its height follows the wrapped title but never drops below the minimum given
 * at construction, and only points inside the rounded shape count as hits.
 */
#include "features/courses/DashedTile.h"

#include "design/HoverState.h"
#include "design/OnOffProgress.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr qreal radius = 32;
constexpr int paddingX = 24;
constexpr int paddingY = 40;

// Linear blend per RGB channel: t 0 gives from, 1 gives to, 0.5 the midpoint. Alpha is not blended
// and comes out opaque.
QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

} // namespace

DashedTile::DashedTile(const QString &title, int minHeight, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_minHeight(minHeight)
    , m_hover(new HoverState(this, hoverDurationMs, QEasingCurve::OutCubic))
{
    setText(title);
    setFont(OrganicFont::body(14, QFont::Bold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(m_hover->fade(), &OnOffProgress::valueChanged, this, qOverload<>(&QWidget::update));
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

bool DashedTile::isHovering() const
{
    return m_hover->isHovering();
}

QColor DashedTile::inkColor() const
{
    return mix(Organic::neutral700, Organic::accent700, m_hover->progress());
}

QSize DashedTile::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Width is the title on one line plus both side paddings. Height is the text height plus 40
    // above and below, but at least m_minHeight: an 18-high line gives 98, so a minimum of 260
    // wins.
    return {metrics.horizontalAdvance(text()) + paddingX * 2, std::max(m_minHeight, metrics.height() + paddingY * 2)};
}

QSize DashedTile::minimumSizeHint() const
{
    // Leaves 40 points of text room between the 24-point side paddings, 88 wide in all.
    return {paddingX * 2 + 40, m_minHeight};
}

int DashedTile::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    // Wraps at the width less 48, at least 1 so a narrow tile still gets a valid rectangle; the
    // 10000 height leaves room for any number of lines.
    const QRect text = metrics.boundingRect(QRect(0, 0, std::max(1, width - paddingX * 2), 10000),
                                            Qt::AlignCenter | Qt::TextWordWrap, this->text());
    return std::max(m_minHeight, text.height() + paddingY * 2);
}

void DashedTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal t = m_hover->progress();
    // Stroked inside the edge: the 2-point line's centre runs 1 point in.
    const QRectF shape = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPen pen(mix(Organic::neutral400, Organic::accent, t), 2);
    // With the 2-point width these give 7-point dashes and 6-point gaps.
    pen.setDashPattern({7.0 / 2, 6.0 / 2}); // in units of the line's width
    pen.setCapStyle(Qt::FlatCap);           // a square cap would lengthen each dash by the width
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks by the same 1-point inset, so the stroke stays concentric with the full
    // 32-radius shape that hitButton tests.
    painter.drawRoundedRect(shape, radius - 1, radius - 1);
    painter.setPen(inkColor());
    painter.setFont(font());
    painter.drawText(rect().adjusted(paddingX, paddingY, -paddingX, -paddingY), Qt::AlignCenter | Qt::TextWordWrap,
                     text());
}

bool DashedTile::hitButton(const QPoint &pos) const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    return shape.contains(pos);
}
