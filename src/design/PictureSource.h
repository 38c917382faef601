#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

// One control's wait for one picture. The control keeps it for as long as it wants the picture;
// deleting it tells the source that nobody here waits any more.
class PictureRequest : public QObject
{
    Q_OBJECT

public:
    PictureRequest() = default;
    // A request that is over before anybody waits: the picture was at hand, or cannot be had.
    static std::unique_ptr<PictureRequest> answered(QImage image);

    bool isFinished() const { return m_finished; }
    // The picture; null while it is on its way and when it cannot be had.
    const QImage &image() const { return m_image; }

    // For sources: ends the wait with `image` (null when the picture cannot be had). Only the
    // first call counts.
    void finish(QImage image);

Q_SIGNALS:
    // The wait is over; never emitted by a request that came back already answered.
    void finished();

private:
    bool m_finished = false;
    QImage m_image;
};

// Where the controls get pictures that live at a web address: avatars now, post images and
// figures later. The controls know no network; the application installs one source for the whole
// process. With none installed every request fails at once, and a control shows its stand-in as
// it does for any picture that cannot be had: the controls never learn why a picture is missing.
class PictureSource
{
public:
    PictureSource() = default;
    PictureSource(const PictureSource &) = delete;
    PictureSource &operator=(const PictureSource &) = delete;
    virtual ~PictureSource();

    // Starts or joins the fetch of `address`. The request comes back answered when the picture is
    // at hand or cannot be had at all, so a control can show a known picture without a blink.
    virtual std::unique_ptr<PictureRequest> request(const QString &address) = 0;
    // The same for a control that never draws the picture larger than `shown` (device pixels): a
    // source may hand it decoded just large enough to cover that size, never enlarged. An empty
    // size asks for the whole picture; a source that cannot scale hands the whole picture.
    virtual std::unique_ptr<PictureRequest> requestScaled(const QString &address, QSize shown);

    // The installed source; the empty one, which has no pictures, when none is.
    static PictureSource &installed();
    // `source` stays its owner's and must outlive its installation; nullptr installs the empty
    // source. A source that is destroyed while installed uninstalls itself.
    static void install(PictureSource *source);

protected:
    // For a source whose destructor ends fetches: no control may reach it from then on.
    void uninstall();
};
