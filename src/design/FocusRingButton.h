#pragma once

#include <QAbstractButton>

class QPainter;

// A button that marks keyboard focus with the accent ring. Qt focuses the first focusable control
// when a window opens, and a click focuses what it hits; a ring there would mark a control nobody
// moved to, so only focus that came by Tab, Backtab or a shortcut shows one. Subclasses paint the
// ring last, over their own look, with paintFocusRing() or their own shape while showsFocusRing().
class FocusRingButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit FocusRingButton(QWidget *parent = nullptr);

    // Focused, and the focus came from the keyboard.
    bool showsFocusRing() const { return m_keyboardFocus && hasFocus(); }

protected:
    // The accent ring just inside `shape` (corner `radius`, OrganicSurface::capsule for round
    // ends), when it shows.
    void paintFocusRing(QPainter &painter, const QRectF &shape, qreal radius) const;

    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_keyboardFocus = false;
};
