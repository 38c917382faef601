#pragma once

#include "design/OrganicSurface.h"

#include <QWidget>

// Fills the whole rectangle of a plain container with one colour (a screen's ground).
void fillBackground(QWidget *widget, const QColor &color);

// A plain container drawn as one rounded surface (a card, a tinted box, a capsule behind a
// row); its children are laid out on it as usual.
class SurfaceWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SurfaceWidget(const OrganicSurface &surface, QWidget *parent = nullptr);
    // A fill with rounded corners and nothing else.
    SurfaceWidget(const QColor &fill, qreal radius, QWidget *parent = nullptr);

    const OrganicSurface &surface() const { return m_surface; }
    void setSurface(const OrganicSurface &surface);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OrganicSurface m_surface;
};
