/*
 * Paints a round avatar. When AvatarPicture has a picture, it is drawn cropped to the circle;
 * otherwise the initials are drawn on the background colour. An optional online dot sits over the
 * bottom-right. The picture is requested only in showEvent, or when the address changes while the
 * avatar is visible. Each change that AvatarPicture reports repaints the widget and is passed on
 * as pictureChanged.
 */
#include "design/Avatar.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

Avatar::Avatar(const QString &initials, const std::optional<QString> &avatarURL, const QColor &background,
               const QColor &foreground, qreal size, bool online, const std::optional<QString> &accessibilityName,
               QWidget *parent)
    : QWidget(parent)
    , m_initials(initials)
    , m_avatarURL(avatarURL)
    , m_background(background)
    , m_foreground(foreground)
    , m_size(size)
    , m_online(online)
    , m_picture(size)
{
    connect(&m_picture, &AvatarPicture::changed, this, [this] {
        update();
        Q_EMIT pictureChanged();
    });
    setFixedSize(sizeHint());
    setAccessibilityName(accessibilityName);
}

Avatar::~Avatar() = default;

void Avatar::setInitials(const QString &initials)
{
    m_initials = initials;
    update();
}

void Avatar::setAvatarURL(const std::optional<QString> &avatarURL)
{
    // An unchanged address keeps its picture; a new one drops the old picture at once, so the
    // initials show until the new picture arrives.
    if (avatarURL == m_avatarURL)
        return;
    m_avatarURL = avatarURL;
    m_picture.reset();
    update();
    // A hidden avatar leaves the loading to showEvent, so an avatar that is never shown fetches
    // nothing.
    if (isVisible())
        m_picture.load(m_avatarURL);
}

void Avatar::setColors(const QColor &background, const QColor &foreground)
{
    m_background = background;
    m_foreground = foreground;
    update();
}

void Avatar::setOnline(bool online)
{
    m_online = online;
    update();
}

void Avatar::setAccessibilityName(const std::optional<QString> &name)
{
    setAccessibleName(accessibleLabel(name));
}

QString Avatar::accessibleLabel(const std::optional<QString> &name)
{
    return name ? *name + QStringLiteral("的头像") : QStringLiteral("用户头像");
}

QFont Avatar::initialsFont() const
{
    // The initials start at 0.32 of the diameter and shrink in proportion when they are wider than
    // the circle, but never below 0.7. For a 40-pixel avatar whose initials are 50 pixels wide,
    // the scale is max(0.7, 0.8) = 0.8, so a size of 12.8 becomes 10.24.
    const qreal full = m_size * initialsFraction;
    QFont font = OrganicFont::fixedBody(full, QFont::Bold);
    const qreal width = QFontMetricsF(font).horizontalAdvance(m_initials);
    if (width > m_size && width > 0) {
        const qreal scale = std::max(minimumInitialsScale, m_size / width);
        font = OrganicFont::fixedBody(full * scale, QFont::Bold);
    }
    return font;
}

QString Avatar::displayedInitials() const
{
    // Text that is still too wide after the shrink is cut to the diameter with an ellipsis.
    return QFontMetricsF(initialsFont()).elidedText(m_initials, Qt::ElideRight, m_size);
}

QRectF Avatar::circleRect() const
{
    return {0, 0, m_size, m_size};
}

QRectF Avatar::dotRect() const
{
    const qreal dot = m_size * dotFraction;
    // The dot's far corner sits one pixel past the circle's square, inside the overhang. For 40
    // pixels, the 11.2-pixel dot spans 29.8 to 41.0 within the 43-pixel widget.
    return {m_size - dot + 1, m_size - dot + 1, dot, dot};
}

QSize Avatar::sizeHint() const
{
    const int side = int(std::ceil(m_size)) + overhang;
    return {side, side};
}

void Avatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle = circleRect();
    QPainterPath clip;
    clip.addEllipse(circle);

    if (const QImage &picture = m_picture.image(); !picture.isNull()) {
        // Fill the square, keeping the aspect ratio; the circle crops what sticks out.
        const QSizeF source = picture.size();
        // Taking the larger ratio covers the whole circle. A 200×100 picture in a 40-pixel circle
        // scales by 0.4 to 80×40 and is centred, and its sides are clipped.
        const qreal scale = std::max(circle.width() / source.width(), circle.height() / source.height());
        const QSizeF drawn = source * scale;
        const QRectF target(circle.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(target, picture);
        painter.restore();
    } else {
        painter.fillPath(clip, m_background);
        painter.setFont(initialsFont());
        painter.setPen(m_foreground);
        painter.drawText(circle, Qt::AlignCenter | Qt::TextSingleLine, displayedInitials());
    }

    if (m_online) {
        painter.setPen(QPen(Organic::neutral100, dotRing));
        painter.setBrush(Organic::accent2);
        painter.drawEllipse(dotRect());
    }
}

void Avatar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // load() skips an address it has already asked for, so showing the avatar again does not fetch
    // the picture again.
    m_picture.load(m_avatarURL);
}
