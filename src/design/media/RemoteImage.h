#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QUrl>

#include <memory>
#include <optional>

class PictureRequest;
class PictureSource;

// One picture at a web address, asked of a picture source, and where its loading stands. With no
// address, or no source, it fails at once and nothing is requested. Given the largest size it is
// shown at (device pixels), it asks for the picture decoded no larger than that needs. A picture
// that could not be had is asked for again when another address for it comes (a link signed anew):
// a dropped connection does not leave it missing for as long as it is shown.
class RemoteImage : public QObject
{
    Q_OBJECT

public:
    enum class Phase { Loading, Loaded, Failed };
    Q_ENUM(Phase)

    RemoteImage(PictureSource *source, const std::optional<QUrl> &url, QObject *parent = nullptr);
    RemoteImage(PictureSource *source, const std::optional<QUrl> &url, QSize shown, QObject *parent = nullptr);
    ~RemoteImage() override;

    Phase phase() const { return m_phase; }
    const QImage &image() const { return m_image; }

    // Asks for `url` when the picture could not be had and `url` is an address other than the
    // one that failed; a picture shown or on its way stays as it is. Whether it asks.
    bool retry(const std::optional<QUrl> &url);

Q_SIGNALS:
    // The phase changed: it moved on from loading, or a retry made it load again.
    void phaseChanged(RemoteImage::Phase phase);

private:
    void request(const QUrl &url);
    void take(QImage image);

    PictureSource *m_source;
    QSize m_shown;
    std::optional<QUrl> m_url;
    Phase m_phase = Phase::Loading;
    QImage m_image;
    std::unique_ptr<PictureRequest> m_request;
};
