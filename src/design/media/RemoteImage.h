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
// shown at (device pixels), it asks for the picture decoded no larger than that needs.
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

Q_SIGNALS:
    // The phase moved on from loading.
    void phaseChanged(RemoteImage::Phase phase);

private:
    void take(QImage image);

    Phase m_phase = Phase::Loading;
    QImage m_image;
    std::unique_ptr<PictureRequest> m_request;
};
