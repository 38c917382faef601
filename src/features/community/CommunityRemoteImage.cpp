/*
 * Shows one remote picture of a post. A RemoteImage fetches it at the pixel size devicePixels
 * works out, and each of its phaseChanged signals reaches showPhase, which shows the spinner only
 * while the picture loads and asks for a repaint. paintEvent clips to the widget, and also to an
 * ancestor's rounded rectangle when setOutline gave one. It then draws the loaded picture centred
 * and scaled by the content mode, or else a neutral fill with the "photo" symbol after a failure.
 * offerLink hands a new link to the loader only once loading has failed.
 */
#include "features/community/CommunityRemoteImage.h"

#include "design/ActivitySpinner.h"
#include "design/Organic.h"
#include "design/OrganicIcon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace {

constexpr qreal placeholderSymbol = 18;
constexpr qreal spinnerDiameter = 16;

// Pixels are decoded for the sharpest screen there is: the widget has none of its own yet.
QSize devicePixels(QSize shown)
{
    // An empty size asks for no particular size, so the whole picture is decoded.
    if (shown.isEmpty())
        return {};
    // The ratio starts at 1, so a screen below 1 never shrinks the request. Example: a 200×150
    // frame with screens at ratios 1 and 2 asks for 400×300 pixels.
    qreal ratio = 1;
    for (const QScreen *screen : QGuiApplication::screens())
        ratio = std::max(ratio, screen->devicePixelRatio());
    return (QSizeF(shown) * ratio).toSize();
}

} // namespace

CommunityRemoteImage::CommunityRemoteImage(const std::optional<QString> &link, ContentMode mode,
                                           const FigureSource &source, QWidget *parent)
    : CommunityRemoteImage(link, mode, source, QSize(), parent)
{}

CommunityRemoteImage::CommunityRemoteImage(const std::optional<QString> &link, ContentMode mode,
                                           const FigureSource &source, QSize shown, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_source(source)
    , m_image(new RemoteImage(source.pictures, source.accepted(link), devicePixels(shown), this))
    , m_spinner(new ActivitySpinner(spinnerDiameter, Organic::neutral600, this))
{
    // Presses and hovers pass through to the widget underneath, which handles taps on the image.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_image, &RemoteImage::phaseChanged, this, &CommunityRemoteImage::showPhase);
    // Called once here so the spinner matches the phase the image starts in, before any
    // phaseChanged arrives.
    showPhase();
}

void CommunityRemoteImage::offerLink(const std::optional<QString> &link)
{
    // A picture that is loading or loaded keeps its own link. The new link goes through the same
    // accepted() check as the first one.
    if (m_image->phase() == RemoteImage::Phase::Failed)
        m_image->retry(m_source.accepted(link));
}

void CommunityRemoteImage::setOutline(QWidget *ancestor, qreal radius)
{
    m_outline = ancestor;
    m_outlineRadius = radius;
    update();
}

void CommunityRemoteImage::showPhase()
{
    m_spinner->setVisible(m_image->phase() == RemoteImage::Phase::Loading);
    update();
}

void CommunityRemoteImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The spinner is sized first so that its width() and height() are final before centring.
    // Example: a 100×80 widget puts a 16×16 spinner at (42, 32).
    m_spinner->adjustSize();
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void CommunityRemoteImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRect(QRectF(rect()));
    if (m_outline) {
        QPainterPath outline;
        // The ancestor's origin is given in this widget's coordinates, so its rectangle usually
        // reaches past this widget. The intersection keeps only the rounded corners that fall
        // inside it. A QPointer becomes null when the ancestor is destroyed, so the outline is
        // then skipped.
        const QPoint origin = mapFrom(m_outline, QPoint(0, 0));
        outline.addRoundedRect(QRectF(QPointF(origin), QSizeF(m_outline->size())), m_outlineRadius, m_outlineRadius);
        clip = clip.intersected(outline);
    }
    painter.setClipPath(clip);

    const QImage &image = m_image->image();
    if (m_image->phase() == RemoteImage::Phase::Loaded && !image.isNull()) {
        const Qt::AspectRatioMode aspect =
            m_mode == ContentMode::Fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
        // Fill covers the whole widget, and the overflow is cut off by the clip. Fit stays inside
        // the widget. Example: a 400×200 picture in a 100×100 widget gives 200×100 at (−50, 0)
        // with Fill, and 100×50 at (0, 25) with Fit.
        const QSizeF shown = QSizeF(image.size()).scaled(QSizeF(size()), aspect);
        const QPointF topLeft((width() - shown.width()) / 2, (height() - shown.height()) / 2);
        painter.drawImage(QRectF(topLeft, shown), image);
        return;
    }
    // This fill lies behind the spinner while loading and under the symbol after a failure.
    painter.fillRect(rect(), Organic::neutral200);
    if (m_image->phase() == RemoteImage::Phase::Failed) {
        const QPixmap symbol =
            OrganicIcon::pixmap(QStringLiteral("photo"), placeholderSymbol, Organic::neutral600, devicePixelRatioF());
        // The 18-point symbol is centred the same way the spinner is.
        painter.drawPixmap(QPointF((width() - placeholderSymbol) / 2, (height() - placeholderSymbol) / 2), symbol);
    }
}
