#pragma once

#include "design/AvatarPicture.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

// A person's round picture, asked of the installed picture source once the avatar is shown; until
// it arrives, and whenever it cannot be had, the initials are shown on a coloured circle. An
// optional dot marks the person as online.
class Avatar : public QWidget
{
    Q_OBJECT

public:
    // The online dot reaches past the circle's bottom-right corner; the widget keeps this much
    // room there so the dot is not cut off.
    static constexpr int overhang = 3;
    static constexpr qreal initialsFraction = 0.32;
    static constexpr qreal minimumInitialsScale = 0.7;
    static constexpr qreal dotFraction = 0.28;
    static constexpr qreal dotRing = 2.5;

    Avatar(const QString &initials, const std::optional<QString> &avatarURL, const QColor &background,
           const QColor &foreground, qreal size, bool online = false,
           const std::optional<QString> &accessibilityName = std::nullopt, QWidget *parent = nullptr);
    ~Avatar() override;

    QString initials() const { return m_initials; }
    void setInitials(const QString &initials);
    std::optional<QString> avatarURL() const { return m_avatarURL; }
    // A new address drops the picture shown and, once the avatar is shown, loads the new one.
    void setAvatarURL(const std::optional<QString> &avatarURL);
    void setColors(const QColor &background, const QColor &foreground);
    qreal diameter() const { return m_size; }
    bool isOnline() const { return m_online; }
    void setOnline(bool online);
    void setAccessibilityName(const std::optional<QString> &name);

    // What a screen reader says: "<name>的头像", or "用户头像" without a name.
    static QString accessibleLabel(const std::optional<QString> &name);

    bool hasPicture() const { return !m_picture.image().isNull(); }
    bool isLoadingPicture() const { return m_picture.isLoading(); }
    QFont initialsFont() const;
    // The initials as drawn: shrunk to fit down to 0.7 of their size, then cut with an ellipsis.
    QString displayedInitials() const;
    QRectF circleRect() const;
    QRectF dotRect() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // A picture arrived or was dropped.
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString m_initials;
    std::optional<QString> m_avatarURL;
    QColor m_background;
    QColor m_foreground;
    qreal m_size;
    bool m_online;
    AvatarPicture m_picture;
};
