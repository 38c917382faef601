#pragma once

#include "design/media/FigureSource.h"
#include "design/media/RemoteImage.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class ActivitySpinner;

// One image of a post: fetched only when its link passes the media gate, a spinner on the quiet
// fill while it loads, and the "photo" placeholder when the link was refused or the picture
// cannot be had. Drawn filling its frame (cut to it) or fitted inside it, and, when given an
// outline, cut to that as well, so images of a grid share the grid's rounded corners. Given the
// largest size it can be shown at, the picture is decoded no larger than that needs. A picture
// that could not be had takes the link of a later answer, when that passes the gate.
class CommunityRemoteImage : public QWidget
{
    Q_OBJECT

public:
    enum class ContentMode { Fill, Fit };

    CommunityRemoteImage(const std::optional<QString> &link, ContentMode mode, const FigureSource &source,
                         QWidget *parent = nullptr);
    // `shown` in points; an empty size keeps the whole picture (the viewer zooms into it).
    CommunityRemoteImage(const std::optional<QString> &link, ContentMode mode, const FigureSource &source, QSize shown,
                         QWidget *parent = nullptr);

    RemoteImage::Phase phase() const { return m_image->phase(); }
    ContentMode contentMode() const { return m_mode; }
    // The link of the same picture in a later answer (signed anew): loaded when this image could
    // not be had and the link passes the media gate; an image shown or on its way keeps its own.
    void offerLink(const std::optional<QString> &link);
    // Cut to `ancestor`'s rectangle with corners of `radius`.
    void setOutline(QWidget *ancestor, qreal radius);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPhase();

    ContentMode m_mode;
    FigureSource m_source;
    RemoteImage *m_image;
    ActivitySpinner *m_spinner;
    QPointer<QWidget> m_outline;
    qreal m_outlineRadius = 0;
};
