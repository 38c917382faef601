/*
 * Provides a helper that fills a widget's background with a palette colour, and a container whose
 * paintEvent draws its OrganicSurface over the whole widget.
 */
#include "design/SurfaceWidget.h"

#include <QPainter>

void fillBackground(QWidget *widget, const QColor &color)
{
    // The Window role is the one that autofill paints, so both the flag and the colour are needed.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

SurfaceWidget::SurfaceWidget(const OrganicSurface &surface, QWidget *parent)
    : QWidget(parent)
    , m_surface(surface)
{}

// The surface it builds has a transparent stroke of width 0 and no shadow.
SurfaceWidget::SurfaceWidget(const QColor &fill, qreal radius, QWidget *parent)
    : SurfaceWidget(OrganicSurface{fill, Qt::transparent, 0, radius, Organic::Shadow::none()}, parent)
{}

void SurfaceWidget::setSurface(const OrganicSurface &surface)
{
    m_surface = surface;
    update();
}

void SurfaceWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_surface.paint(painter, QRectF(rect()));
}
