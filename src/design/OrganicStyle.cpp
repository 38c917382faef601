/*
 * Draws the style's two toolbar extension icons from the application's symbol set instead of
 * Fusion's picture files. standardIcon wraps a symbol name in a SymbolIconEngine and passes every
 * other icon to Fusion. The engine holds no pixmaps of its own: it renders through
 * OrganicIcon::pixmap at the size and device scale asked for, in a lighter neutral when disabled.
 */
#include "design/OrganicStyle.h"

#include "design/Organic.h"
#include "design/OrganicIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QStyleFactory>

namespace {

// One symbol of the set as an icon, drawn at whatever size and scale it is asked for.
class SymbolIconEngine : public QIconEngine
{
public:
    explicit SymbolIconEngine(QString symbol)
        : m_symbol(std::move(symbol))
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The symbol takes the rect's shorter side and is centred using the drawn pixmap's size in
        // points. A 32×24 rect gets a 24-point symbol.
        const qreal side = std::min(rect.width(), rect.height());
        const QPixmap drawn = OrganicIcon::pixmap(m_symbol, side, colour(mode), ratio);
        const QSizeF size = drawn.deviceIndependentSize();
        painter->drawPixmap(
            QPointF(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2),
            drawn);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // The shorter side is divided by scale before scale is passed as the ratio. A 48×48
        // request at scale 2 becomes a 24-point symbol drawn at ratio 2.
        return OrganicIcon::pixmap(m_symbol, std::min(size.width(), size.height()) / scale, colour(mode), scale);
    }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_symbol); }
    QString key() const override { return QStringLiteral("OrganicSymbol"); }

private:
    static QColor colour(QIcon::Mode mode)
    {
        return mode == QIcon::Disabled ? Organic::neutral400 : Organic::neutral700;
    }

    QString m_symbol;
};

} // namespace

OrganicStyle::OrganicStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{}

QIcon OrganicStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    switch (icon) {
    case SP_ToolBarHorizontalExtensionButton:
        return QIcon(new SymbolIconEngine(QStringLiteral("chevron.right")));
    case SP_ToolBarVerticalExtensionButton:
        return QIcon(new SymbolIconEngine(QStringLiteral("chevron.down")));
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}
