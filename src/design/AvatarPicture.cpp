/*
 * Fetches one avatar image through the installed PictureSource. It keeps at most one request in
 * flight and remembers the last address asked for, so later loads of that address, whether it
 * succeeded or failed, are skipped until reset().
 */
#include "design/AvatarPicture.h"

#include "design/PictureSource.h"

#include <cmath>

AvatarPicture::AvatarPicture(qreal diameter, QObject *parent)
    : QObject(parent)
    , m_diameter(diameter)
{}

AvatarPicture::~AvatarPicture() = default;

void AvatarPicture::load(const std::optional<QString> &address)
{
    if (!address || address->isEmpty() || m_requested == address)
        return;
    // Dropping the older request first means its finished signal can no longer reach this object.
    m_request.reset();
    m_requested = address;
    std::unique_ptr<PictureRequest> request = PictureSource::installed().request(*address);
    // A source may answer at once; the image is then taken without connecting to the request.
    if (request->isFinished()) {
        take(request->image());
        return;
    }
    connect(request.get(), &PictureRequest::finished, this, [this] {
        // The request is still emitting; it goes once that is over.
        PictureRequest *request = m_request.release();
        request->deleteLater();
        take(request->image());
    });
    m_request = std::move(request);
}

void AvatarPicture::reset()
{
    m_request.reset();
    m_requested.reset();
    if (m_image.isNull())
        return;
    m_image = QImage();
    Q_EMIT changed();
}

void AvatarPicture::take(QImage picture)
{
    // On a failed load nothing is stored or signalled, and m_requested still blocks a retry of the
    // same address.
    if (picture.isNull())
        return;
    // Only pictures larger than three times the diameter on both sides are shrunk. For a 40-pixel
    // circle, a 500×300 image becomes 200×120, while a 500×100 one is kept whole.
    const int keep = int(std::ceil(m_diameter * 3));
    if (picture.width() > keep && picture.height() > keep)
        picture = picture.scaled(keep, keep, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    m_image = std::move(picture);
    Q_EMIT changed();
}
