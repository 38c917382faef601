/*
 * Wraps one shared QSvgRenderer in a QIconEngine, so a QIcon draws the SVG file at any requested
 * size with its aspect kept and centred. fromFile returns a null QIcon when the renderer cannot
 * read the file.
 */
#include "design/DrawingIcon.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <memory>

namespace {

class DrawingIconEngine : public QIconEngine
{
public:
    explicit DrawingIconEngine(const QString &path)
        : m_renderer(std::make_shared<QSvgRenderer>(path))
    {}

    bool isNull() override { return !m_renderer->isValid(); }

    // One picture for every mode and state: a window's icon has no other.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        if (m_renderer->isValid())
            m_renderer->render(painter, fitted(rect));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        // Logical size times scale gives device pixels: a 32×32 request at scale 2 renders 64×64,
        // and the ratio set below makes the pixmap report 32×32 again.
        const QSize pixels = size * scale;
        if (!m_renderer->isValid() || pixels.isEmpty())
            return {};
        QImage drawing(pixels, QImage::Format_ARGB32_Premultiplied);
        // A new QImage's memory is not initialised, so it is cleared to transparent before
        // drawing.
        drawing.fill(Qt::transparent);
        {
            // The painter lives in its own block, so it has finished drawing before the image is
            // handed to QPixmap.
            QPainter painter(&drawing);
            painter.setRenderHint(QPainter::Antialiasing);
            m_renderer->render(&painter, fitted(QRect(QPoint(0, 0), pixels)));
        }
        drawing.setDevicePixelRatio(scale);
        return QPixmap::fromImage(std::move(drawing));
    }

    // The drawing is parsed once and shared by the copies Qt makes of the icon.
    QIconEngine *clone() const override { return new DrawingIconEngine(*this); }
    QString key() const override { return QStringLiteral("OrganicDrawing"); }

private:
    QRectF fitted(const QRect &rect) const
    {
        // Scales the drawing's own size to fit, keeping its aspect: a 100×50 drawing in a 32×32
        // rect becomes 32×16 at y + 8.
        QSizeF drawn = m_renderer->defaultSize();
        // A drawing with no size of its own simply fills the rect.
        if (drawn.isEmpty())
            drawn = rect.size();
        drawn.scale(rect.size(), Qt::KeepAspectRatio);
        return {rect.x() + (rect.width() - drawn.width()) / 2, rect.y() + (rect.height() - drawn.height()) / 2,
                drawn.width(), drawn.height()};
    }

    std::shared_ptr<QSvgRenderer> m_renderer;
};

} // namespace

QIcon DrawingIcon::fromFile(const QString &path)
{
    auto *engine = new DrawingIconEngine(path);
    if (engine->isNull()) {
        // No QIcon has taken the engine yet, so it is deleted here.
        delete engine;
        return {};
    }
    return QIcon(engine);
}
