/*
 * Asks a picture source for one picture and keeps its phase. The constructor either fails at once
 * or calls request(). request() takes a result that is already finished straight away, and
 * otherwise waits for the request's finished signal. take() then keeps the image and sets the
 * phase, so when the answer is immediate the phase is settled before the constructor returns.
 * retry() starts the same path again, but only from Failed and only for a new address.
 */
#include "design/media/RemoteImage.h"

#include "design/PictureSource.h"

RemoteImage::RemoteImage(PictureSource *source, const std::optional<QUrl> &url, QObject *parent)
    : RemoteImage(source, url, QSize(), parent)
{}

RemoteImage::RemoteImage(PictureSource *source, const std::optional<QUrl> &url, QSize shown, QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_shown(shown)
    , m_url(url)
{
    if (!source || !url) {
        m_phase = Phase::Failed;
        return;
    }
    request(*url);
}

RemoteImage::~RemoteImage() = default;

bool RemoteImage::retry(const std::optional<QUrl> &url)
{
    // A null or unchanged address would fail again, so only a different one is asked for.
    if (m_phase != Phase::Failed || !m_source || !url || url == m_url)
        return false;
    m_url = url;
    m_phase = Phase::Loading;
    Q_EMIT phaseChanged(m_phase);
    request(*url);
    return true;
}

void RemoteImage::request(const QUrl &url)
{
    m_request = m_source->requestScaled(url.toString(QUrl::FullyEncoded), m_shown);
    // A source may answer at once, for example from a cache. Its finished signal may then have
    // been emitted already, so waiting for it would leave the picture loading.
    if (m_request->isFinished()) {
        take(m_request->image());
        return;
    }
    connect(m_request.get(), &PictureRequest::finished, this, [this] { take(m_request->image()); });
}

void RemoteImage::take(QImage image)
{
    // Called from the request's own signal: it goes once that is over.
    if (m_request)
        m_request.release()->deleteLater();
    m_image = std::move(image);
    m_phase = m_image.isNull() ? Phase::Failed : Phase::Loaded;
    Q_EMIT phaseChanged(m_phase);
}
