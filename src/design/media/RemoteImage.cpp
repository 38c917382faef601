#include "design/media/RemoteImage.h"

#include "design/PictureSource.h"

RemoteImage::RemoteImage(PictureSource *source, const std::optional<QUrl> &url, QObject *parent)
    : RemoteImage(source, url, QSize(), parent)
{}

RemoteImage::RemoteImage(PictureSource *source, const std::optional<QUrl> &url, QSize shown, QObject *parent)
    : QObject(parent)
{
    if (!source || !url) {
        m_phase = Phase::Failed;
        return;
    }
    m_request = source->requestScaled(url->toString(QUrl::FullyEncoded), shown);
    if (m_request->isFinished()) {
        take(m_request->image());
        return;
    }
    connect(m_request.get(), &PictureRequest::finished, this, [this] { take(m_request->image()); });
}

RemoteImage::~RemoteImage() = default;

void RemoteImage::take(QImage image)
{
    // Called from the request's own signal: it goes once that is over.
    if (m_request)
        m_request.release()->deleteLater();
    m_image = std::move(image);
    m_phase = m_image.isNull() ? Phase::Failed : Phase::Loaded;
    Q_EMIT phaseChanged(m_phase);
}
