/*
 * Draws a button as an outlined capsule with a single-line title that is cut with an ellipsis when
 * space runs short. HoverState tracks the pointer, and the paint picks a lighter accent fill while
 * hovering. The size hint asks for the whole title plus padding, while the minimum allows
 * shrinking down to just an ellipsis.
 */
#include "features/lessons/NotePill.h"

#include "design/HoverState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int padX = 13;
constexpr int padY = 7;
constexpr qreal outline = 1.5;

} // namespace

NotePill::NotePill(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , m_hover(new HoverState(this))
{
    setText(title);
    setFont(OrganicFont::body(11.5, QFont::Bold));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("把这条回答加入科目笔记"));
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

bool NotePill::isHovering() const
{
    return m_hover->isHovering();
}

QSize NotePill::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * padX + 1, metrics.height() + 2 * padY};
}

QSize NotePill::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    // The minimum width is one ellipsis plus padding, so a layout may squeeze the pill until only
    // that remains.
    return {metrics.horizontalAdvance(QStringLiteral("…")) + 2 * padX, metrics.height() + 2 * padY};
}

void NotePill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rectangle is inset by half the stroke width so the 1.5-pixel outline is not clipped at
    // the widget's edges. A radius of half the height gives fully round ends.
    const QRectF capsule = QRectF(rect()).adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2);
    const qreal radius = capsule.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    painter.fillPath(shape, isHovering() ? Organic::accent200 : Organic::bg);
    painter.setPen(QPen(Organic::accent300, outline));
    painter.drawPath(shape);

    painter.setPen(Organic::accent700);
    painter.setFont(font());
    // The text is cut to the room left inside the horizontal padding. For example, a 200-wide pill
    // leaves 174 pixels for the title.
    const QRect room = rect().adjusted(padX, 0, -padX, 0);
    const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, room.width());
    painter.drawText(room, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}
