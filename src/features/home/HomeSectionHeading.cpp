/*
 * Builds a section's title row: a heading label at the left, a stretch, and an optional link at
 * the right edge. The link is a button that draws only its text, in an accent shade picked by
 * hover, and sizes itself to that text.
 */
#include "features/home/HomeSectionHeading.h"

#include "design/HoverState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

HomeSectionHeading::HomeSectionHeading(const QString &title, qreal size, const std::optional<QString> &action,
                                       std::function<void()> onAction, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_title = plainLabel(title, OrganicFont::heading(size), Organic::text);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    // The fixed 12-point gap stays between title and link even when the stretch has shrunk to
    // nothing.
    row->addSpacing(12);
    row->addStretch(1);
    // A link is made only when both a text and a callback are given; otherwise m_link stays null
    // and the row holds the title alone.
    if (action && onAction) {
        m_link = new HomeLinkButton(*action, this);
        connect(m_link, &QAbstractButton::clicked, this, std::move(onAction));
        row->addWidget(m_link, 0, Qt::AlignVCenter);
    }
}

HomeLinkButton::HomeLinkButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_hover(new HoverState(this))
{
    setText(text);
    setFont(OrganicFont::body(12.5, QFont::ExtraBold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

bool HomeLinkButton::isHovering() const
{
    return m_hover->isHovering();
}

QColor HomeLinkButton::textColor() const
{
    // Only hover picks the shade; a press or focus draws the same colour.
    return isHovering() ? Organic::accent600 : Organic::accent700;
}

QSize HomeLinkButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Width is the text's advance rounded up plus 2 points of slack, height the line height
    // rounded up; an advance of 40.3 gives a width of 43.
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2, int(std::ceil(metrics.height()))};
}

void HomeLinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(textColor());
    // Left-aligned and vertically centred in the whole rect, with no background, frame or focus
    // mark.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}
