/*
 * Turns an OrganicCard into a button. A left press followed by a left release inside the card, or
 * Return, Enter or Space, goes through click(), which emits clicked() only while the card is
 * enabled.
 */
#include "design/CardButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

CardButton::CardButton(const QColor &background, qreal radius, QMargins padding, const Organic::Shadow &shadow,
                       QWidget *parent)
    : OrganicCard(background, radius, 0, shadow, nullptr, parent)
{
    contentLayout()->setContentsMargins(padding);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: the keyboard can reach the card, but a mouse click does not move focus to
    // it.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void CardButton::click()
{
    if (isEnabled())
        Q_EMIT clicked();
}

void CardButton::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void CardButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag is cleared before the check, so a release with no matching left press never clicks.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    // A release outside the rectangle cancels the click.
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
    event->accept();
}

void CardButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        click();
        return;
    }
    OrganicCard::keyPressEvent(event);
}
