#pragma once

#include <QColor>
#include <QWidget>

class QAbstractAnimation;

// Three dots on a rounded chip that bob up and brighten one after the other while an answer is
// awaited. Under reduce motion they stand still, dimmed.
class TypingDots : public QWidget
{
    Q_OBJECT

public:
    static constexpr int dotCount = 3;
    static constexpr qreal dotSize = 7;
    static constexpr qreal spacing = 5;
    static constexpr qreal lift = 5;
    static constexpr qreal restingOpacity = 0.6;
    // One way of a dot's swing, and how much later each dot starts than the one before.
    static constexpr int swingMs = 450;
    static constexpr int staggerMs = 150;

    struct Pose
    {
        qreal offset = 0; // vertical, negative is up
        qreal opacity = restingOpacity;
        friend bool operator==(const Pose &, const Pose &) = default;
    };

    TypingDots(bool reducedMotion, const QColor &background, QWidget *parent = nullptr);

    bool reducedMotion() const { return m_reducedMotion; }
    // Where `dot` stands `elapsedMs` after the dots came on screen.
    static Pose pose(int dot, qint64 elapsedMs, bool reducedMotion);
    Pose currentPose(int dot) const { return pose(dot, m_elapsedMs, m_reducedMotion); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_reducedMotion;
    QColor m_background;
    qint64 m_elapsedMs = 0;
    QAbstractAnimation *m_clock = nullptr;
};
