#pragma once

#include <QColor>
#include <QWidget>

class QPainter;
class QVariantAnimation;

// The small indeterminate spinner: spokes that fade around a circle. Its animation runs only
// while it is shown. Controls that paint themselves draw one with `paint()` and drive the phase
// from their own animation.
class ActivitySpinner : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spokes = 8;
    // One turn of the fading spokes.
    static constexpr int periodMs = 800;

    explicit ActivitySpinner(qreal diameter, const QColor &color, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    bool isSpinning() const;

    QSize sizeHint() const override;

    // Draws the spinner in `box` with the spoke `phase` (0 … spokes − 1) the brightest.
    static void paint(QPainter &painter, const QRectF &box, const QColor &color, int phase);
    // An endless animation whose value is the current phase; the caller repaints on each change.
    static QVariantAnimation *makeAnimation(QObject *parent);
    // Runs or stops the phase animation of a control that draws a spinner itself: made on first
    // need (into `animation`), it repaints `owner` on every step.
    static void drive(QWidget *owner, QVariantAnimation *&animation, bool spinning);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_diameter;
    QColor m_color;
    QVariantAnimation *m_animation;
};
