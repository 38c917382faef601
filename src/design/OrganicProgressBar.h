#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A capsule progress bar: a track across the full width and a fill of `value` of it (clamped to
// 0 … 1). Changes of the value spring to the new width.
class OrganicProgressBar : public QWidget
{
    Q_OBJECT

public:
    OrganicProgressBar(double value, qreal height, const QColor &tint, const QColor &track, QWidget *parent = nullptr);

    double value() const { return m_value; }
    // The fraction drawn now: equals the clamped value once the animation has settled.
    double displayedFraction() const { return m_displayed; }
    void setValue(double value);
    void setColors(const QColor &tint, const QColor &track);
    QColor tint() const { return m_tint; }
    // Without animation a new value is drawn at once.
    void setAnimationEnabled(bool enabled);

    static double clamped(double value);
    // The width of the fill in a bar `width` wide.
    static qreal fillWidth(qreal width, double value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value;
    double m_displayed;
    qreal m_height;
    QColor m_tint;
    QColor m_track;
    bool m_animated = true;
    QVariantAnimation *m_animation;
};
