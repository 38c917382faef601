#include "design/AvatarPicture.h"

#include "design/Avatar.h"
#include "network/APIClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cmath>

AvatarPicture::AvatarPicture(qreal diameter, QObject *parent)
    : QObject(parent)
    , m_diameter(diameter)
{
}

AvatarPicture::~AvatarPicture()
{
    cancel();
}

void AvatarPicture::setNetworkAccessManager(QNetworkAccessManager *network)
{
    m_network = network;
}

QNetworkAccessManager *AvatarPicture::network() const
{
    return m_network ? m_network.data() : &APIClient::shared().network();
}

void AvatarPicture::load(const std::optional<QString> &avatarURL)
{
    const std::optional<QUrl> url = Avatar::safeAvatarURL(avatarURL);
    if (!url || m_requested == url)
        return;
    cancel();
    m_requested = url;

    QNetworkRequest request(*url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(30'000);
    QNetworkReply *reply = network()->get(request);
    reply->setParent(this);
    m_reply = reply;

    connect(reply, &QNetworkReply::redirected, this, [reply](const QUrl &target) {
        if (Avatar::safeAvatarURL(reply->url().resolved(target).toString()))
            Q_EMIT reply->redirectAllowed();
        else
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > maximumBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void AvatarPicture::reset()
{
    cancel();
    m_requested.reset();
    if (m_image.isNull())
        return;
    m_image = QImage();
    Q_EMIT changed();
}

void AvatarPicture::cancel()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void AvatarPicture::finish(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
        return;
    QImage picture = QImage::fromData(reply->readAll());
    if (picture.isNull())
        return;
    const int keep = int(std::ceil(m_diameter * 3));
    if (picture.width() > keep && picture.height() > keep)
        picture = picture.scaled(keep, keep, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    m_image = std::move(picture);
    Q_EMIT changed();
}
