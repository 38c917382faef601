#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class PictureRequest;

// The picture behind an avatar, asked of the installed picture source (which decides which
// addresses may be fetched and how). A picture that cannot be had is not reported: whoever shows
// it keeps the initials.
class AvatarPicture : public QObject
{
    Q_OBJECT

public:
    // `diameter` is the circle it is drawn into; more pixels than a sharp circle on a fine
    // screen needs are not kept.
    explicit AvatarPicture(qreal diameter, QObject *parent = nullptr);
    ~AvatarPicture() override;

    // Asks for `address` unless there is none, or it is already shown, failed or on its way.
    void load(const std::optional<QString> &address);
    // Drops the picture and any wait, so the next load starts over.
    void reset();

    const QImage &image() const { return m_image; }
    bool isLoading() const { return m_request != nullptr; }

Q_SIGNALS:
    // A picture arrived or was dropped.
    void changed();

private:
    void take(QImage picture);

    qreal m_diameter;
    std::unique_ptr<PictureRequest> m_request;
    std::optional<QString> m_requested;
    QImage m_image;
};
