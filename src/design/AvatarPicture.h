#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The picture behind an avatar, fetched like any web image: only from an address the avatar rule
// accepts (Avatar::safeAvatarURL, redirects included), without the bearer token, and dropped when
// it grows beyond an avatar. A picture that cannot be had is not reported: whoever shows it keeps
// the initials.
class AvatarPicture : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 maximumBytes = 8 * 1024 * 1024;

    // `diameter` is the circle it is drawn into; more pixels than a sharp circle on a fine
    // screen needs are not kept.
    explicit AvatarPicture(qreal diameter, QObject *parent = nullptr);
    ~AvatarPicture() override;

    // The client the picture is fetched with; the shared service client's by default.
    void setNetworkAccessManager(QNetworkAccessManager *network);
    // Starts fetching `avatarURL` unless it is not acceptable, or already fetched or on its way.
    void load(const std::optional<QString> &avatarURL);
    // Drops the picture and any fetch, so the next load starts over.
    void reset();

    const QImage &image() const { return m_image; }
    bool isLoading() const { return !m_reply.isNull(); }

Q_SIGNALS:
    // A picture arrived or was dropped.
    void changed();

private:
    void cancel();
    void finish(QNetworkReply *reply);
    QNetworkAccessManager *network() const;

    qreal m_diameter;
    QPointer<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_reply;
    std::optional<QUrl> m_requested;
    QImage m_image;
};
