/*
 * A checkable card button whose child widgets ignore the mouse, so every press and hover reaches
 * the card itself. Selection comes only from the owner through setSelected, because nextCheckState
 * does nothing. setSelected sets the checked state, swaps the check symbol and pixmap, and
 * repaints. paintEvent draws the card surface from the checked state: an accent outline of width 2
 * when checked, grey of width 1 otherwise. hitButton accepts clicks only inside the rounded shape.
 */
#include "features/agent/CourseAgentModeCard.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicSurface.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/SurfaceWidget.h"
#include "design/SymbolTile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

OrganicSurface cardSurface(bool selected)
{
    OrganicSurface surface;
    surface.fill = Organic::neutral100;
    surface.stroke = selected ? Organic::accent : Organic::neutral300;
    // Drawn on the outline and clipped to the card, as the card clips everything it holds.
    surface.strokeWidth = selected ? 2 : 1;
    surface.radius = CourseAgentModeCard::radius;
    return surface;
}

} // namespace

CourseAgentModeCard::CourseAgentModeCard(const QString &value, const QString &title, const QString &detail,
                                         const QString &symbol, QWidget *parent)
    : QAbstractButton(parent)
    , m_value(value)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(detail);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->addWidget(symbolTile(symbol, 17, Organic::accent700, Organic::accent100, 13, 40), 0, Qt::AlignVCenter);
    top->addStretch(1);
    m_check = new QLabel;
    m_check->setFixedSize(20, 20);
    top->addWidget(m_check, 0, Qt::AlignVCenter);
    column->addLayout(top);

    column->addWidget(plainLabel(title, OrganicFont::body(15, QFont::Bold), Organic::text));
    auto *detailLabel = new SpacedText(detail, OrganicFont::body(12.5), Organic::neutral600, 3);
    column->addWidget(detailLabel);
    column->addStretch(1);
    // Without this, a press on the title or detail text would land on that label and the card
    // would never emit clicked.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Gives the check label its "circle" pixmap before the card is first shown.
    setSelected(false);
}

void CourseAgentModeCard::setSelected(bool selected)
{
    setChecked(selected);
    m_checkSymbol = selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
    // Rendered at the widget's device pixel ratio at this moment, so the 20-pixel symbol stays
    // sharp on high-density screens.
    m_check->setPixmap(OrganicIcon::pixmap(m_checkSymbol, 20, selected ? Organic::accent700 : Organic::neutral400,
                                           devicePixelRatioF()));
    update();
}

void CourseAgentModeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    cardSurface(isChecked()).paint(painter, QRectF(rect()));
}

bool CourseAgentModeCard::hitButton(const QPoint &pos) const
{
    QPainterPath shape;
    // Uses the same radius the surface is painted with, so a click in a corner outside the curve
    // does not count as a hit.
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    return shape.contains(pos);
}
