#pragma once

#include <QWidget>

class QVariantAnimation;

// The dark rounded banner that shows a short message over the window. It takes no mouse input:
// clicks reach whatever lies below. It moves in from below with a fade (a spring of 0.35 s) and
// leaves the same way (an ease-out of 0.22 s); how long it stays is its owner's business.
//
// The bubble casts the large shadow, so the widget keeps room for it around the bubble: an
// overlay that positions the toast places `bubbleRect()` and lets the room overhang.
class ToastView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int dismissDurationMs = 220;
    static constexpr qreal cornerRadius = 22;

    explicit ToastView(const QString &text = QString(), QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    // Shows the toast and moves it in.
    void present();
    // Moves the toast out, then hides it and emits dismissed().
    void dismiss();
    bool isPresented() const { return m_presented; }
    // 0 gone, 1 in place; the spring may overshoot 1 a little.
    qreal presentation() const { return m_presentation; }
    // Durations of the two transitions; 0 makes them immediate.
    void setTransitionDurations(int presentMs, int dismissMs);
    // Off (reduced motion, as the owner reads it): the toast appears and leaves at once.
    void setAnimated(bool animated) { m_animated = animated; }
    bool isAnimated() const { return m_animated; }

    QFont textFont() const;
    QMargins shadowRoom() const;
    QRectF bubbleRect() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setPresentation(qreal presentation);
    QRectF textRectFor(const QRectF &bubble) const;

    QString m_text;
    bool m_presented = false;
    qreal m_presentation = 0;
    int m_presentMs;
    int m_dismissMs = dismissDurationMs;
    bool m_animated = true;
    QVariantAnimation *m_animation;
};
