/*
 * Paints an inbox tab as a capsule with an optional count badge beside its label. sizeHint adds
 * the label's width, the gap and the badge, then the label padding and the shadow margins;
 * paintEvent lays out the same pieces centred inside the capsule and elides the label when the
 * widget is narrower than that. The fill, the badge and the badge's text all blend by onProgress,
 * so they move with the toggle's on animation. setCount updates the accessible name, the geometry
 * and the painting together.
 */
#include "features/messages/DMTabPill.h"

#include "design/HoverState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicShadow.h"
#include "design/OrganicSurface.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Room between the capsule's edge and its label and badge.
constexpr QMarginsF labelPadding(15, 9, 15, 9);
constexpr qreal countGap = 6;
constexpr qreal countPadding = 6;
// The badge is never narrower or shorter than this, so a short count draws as a round disc rather
// than a thin pill.
constexpr qreal countMinimum = 18;

} // namespace

DMTabPill::DMTabPill(const QString &label, int count, bool isOn, QWidget *parent)
    : PillToggle(label, isOn, parent)
    , m_count(count)
    , m_hover(new HoverState(this))
{
    setAttribute(Qt::WA_Hover);
    setAccessibleName(accessibleText(label, count));
}

void DMTabPill::setCount(int count)
{
    // An unchanged count skips the relayout and repaint.
    if (m_count == count)
        return;
    m_count = count;
    setAccessibleName(accessibleText(text(), count));
    // The badge's width follows its digits, so the tab's size hint changes with the count.
    updateGeometry();
    update();
}

bool DMTabPill::isHovering() const
{
    return m_hover->isHovering();
}

QString DMTabPill::accessibleText(const QString &label, int count)
{
    // Zero or a negative count reads as the label alone, matching the badge that is not drawn
    // then.
    if (count < 1)
        return label;
    return label + QStringLiteral("，") + QString::number(count) + QStringLiteral(" 条");
}

QColor DMTabPill::fillColor() const
{
    const QColor off = isHovering() ? Organic::neutral200 : Organic::neutral100;
    // onProgress 0 gives the off fill, 1 gives the text colour, and values between blend the two.
    return Organic::mix(off, Organic::text, onProgress());
}

QFont DMTabPill::countFont() const
{
    return OrganicFont::fixedBody(10.5, QFont::Bold);
}

QSizeF DMTabPill::countSize() const
{
    // An empty size stands for no badge and no gap.
    if (m_count < 1)
        return {};
    const QFontMetricsF metrics(countFont());
    return QSizeF(std::max(countMinimum, metrics.horizontalAdvance(QString::number(m_count)) + 2 * countPadding),
                  std::max(countMinimum, metrics.height()));
}

QRectF DMTabPill::capsule() const
{
    return QRectF(rect()).marginsRemoved(OrganicShadow::margins(Organic::shadowSm));
}

QSize DMTabPill::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const QSizeF count = countSize();
    // For a 40-wide label and a badge 18 wide: 40 + 6 + 18 = 64, then 15 + 15 of padding gives 94
    // before the shadow margins are added around it.
    const qreal width = metrics.horizontalAdvance(text()) + (m_count >= 1 ? countGap + count.width() : 0);
    const qreal height = std::max(metrics.height(), count.height());
    const QMargins room = OrganicShadow::margins(Organic::shadowSm);
    return QSize(int(std::ceil(width + labelPadding.left() + labelPadding.right())),
                 int(std::ceil(height + labelPadding.top() + labelPadding.bottom())))
        .grownBy(room);
}

QSize DMTabPill::minimumSizeHint() const
{
    // The tab never asks for less than its full size.
    return sizeHint();
}

void DMTabPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled dims further than pressed.
    if (!isEnabled())
        painter.setOpacity(0.5);
    else if (isDown())
        painter.setOpacity(0.8);
    const QRectF shape = capsule();
    OrganicSurface{fillColor(), Qt::transparent, 0, OrganicSurface::capsule, Organic::shadowSm}.paint(painter, shape);

    const QRectF content = shape.marginsRemoved(labelPadding);
    const QSizeF count = countSize();
    const QFontMetricsF metrics(labelFont());
    // The label gets what the content leaves beside the gap and the badge, at most its own width.
    const qreal labelWidth =
        std::min(metrics.horizontalAdvance(text()), content.width() - (m_count >= 1 ? countGap + count.width() : 0));
    const qreal total = labelWidth + (m_count >= 1 ? countGap + count.width() : 0);
    // The label and the badge are centred together as one group.
    const qreal left = content.center().x() - total / 2;
    painter.setFont(labelFont());
    painter.setPen(textColor());
    const QRectF labelBox(left, content.top(), labelWidth, content.height());
    painter.drawText(labelBox, Qt::AlignCenter | Qt::TextSingleLine,
                     metrics.elidedText(text(), Qt::ElideRight, labelWidth + 1));

    if (m_count >= 1) {
        const qreal progress = onProgress();
        const QRectF badge(labelBox.right() + countGap, content.center().y() - count.height() / 2, count.width(),
                           count.height());
        // As the tab turns on, the badge fades from accent to neutral100 and its digits from white
        // to the text colour.
        OrganicSurface{Organic::mix(Organic::accent, Organic::neutral100, progress), Qt::transparent, 0,
                       OrganicSurface::capsule}
            .paint(painter, badge);
        painter.setFont(countFont());
        painter.setPen(Organic::mix(Qt::white, Organic::text, progress));
        painter.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, QString::number(m_count));
    }
    // The ring follows the capsule, not the full rect with its shadow margins.
    paintFocusRing(painter, shape, OrganicSurface::capsule);
}
