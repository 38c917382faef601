/*
 * Holds one process-wide pointer to the installed picture source and falls back to a static empty
 * source. Every request to the empty source comes back already answered with a null image.
 * answered() builds a finished request without emitting anything. finish() stores the image and
 * emits finished() only on its first call.
 */
#include "design/PictureSource.h"

namespace {

class EmptyPictureSource final : public PictureSource
{
public:
    std::unique_ptr<PictureRequest> request(const QString &) override { return PictureRequest::answered({}); }
};

EmptyPictureSource &emptySource()
{
    static EmptyPictureSource source;
    return source;
}

// Not owned; install() only stores the pointer.
PictureSource *current = nullptr;

} // namespace

std::unique_ptr<PictureRequest> PictureRequest::answered(QImage image)
{
    auto request = std::make_unique<PictureRequest>();
    request->m_finished = true;
    request->m_image = std::move(image);
    return request;
}

void PictureRequest::finish(QImage image)
{
    // Later calls change neither the image nor the signal.
    if (m_finished)
        return;
    m_finished = true;
    m_image = std::move(image);
    Q_EMIT finished();
}

std::unique_ptr<PictureRequest> PictureSource::requestScaled(const QString &address, QSize)
{
    return request(address);
}

PictureSource::~PictureSource()
{
    uninstall();
}

PictureSource &PictureSource::installed()
{
    return current ? *current : emptySource();
}

void PictureSource::install(PictureSource *source)
{
    current = source;
}

void PictureSource::uninstall()
{
    // Clears the pointer only when this source is the installed one, so destroying any other
    // source leaves the installation alone.
    if (current == this)
        current = nullptr;
}
