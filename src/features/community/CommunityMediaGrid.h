#pragma once

#include "design/media/FigureSource.h"
#include "features/community/CommunityMediaViewer.h"
#include "model/CommunityRecords.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class CommunityRemoteImage;

// The images of one post: the first four, one wide cell of 230 for a single image, else cells
// of 160 in two columns, all inside one rounded outline. A click opens that image in the viewer.
class CommunityMediaGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maximumShown = 4;
    static constexpr int singleHeight = 230;
    static constexpr int cellHeight = 160;
    static constexpr int gap = 4;
    static constexpr qreal radius = 24;

    CommunityMediaGrid(const std::vector<PostMedia> &media, const FigureSource &source, QWidget *parent = nullptr);

    // Whether two lists show the same pictures: the same stored objects (their object key, or the
    // link for an item without one), each with a link or without one in both, kinds and
    // descriptions, in the same order. A link signed anew for the same object is the same picture;
    // a first link for an object that had none is not.
    static bool showsSame(const std::vector<PostMedia> &a, const std::vector<PostMedia> &b);
    // Takes the links of a list that showsSame() the one on show: the cells stay as they are, and
    // the viewer opens the newer link. A cell (or the open viewer) whose picture could not be had
    // loads it again from the newer link.
    void setMedia(const std::vector<PostMedia> &media);

    // The viewer open now, if any.
    CommunityMediaViewer *viewer() const { return m_viewer; }

    // The badge text of a live photo.
    static QString liveBadgeText() { return QStringLiteral("实况"); }

private:
    void open(std::size_t index);

    std::vector<PostMedia> m_media;
    FigureSource m_source;
    std::vector<CommunityRemoteImage *> m_images;
    QPointer<CommunityMediaViewer> m_viewer;
    std::size_t m_viewerIndex = 0;
};
