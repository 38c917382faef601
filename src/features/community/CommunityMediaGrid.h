#pragma once

#include "design/media/FigureSource.h"
#include "features/community/CommunityMediaViewer.h"
#include "model/CommunityRecords.h"

#include <QPointer>
#include <QWidget>

#include <vector>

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

    // The viewer open now, if any.
    CommunityMediaViewer *viewer() const { return m_viewer; }

    // The badge text of a live photo.
    static QString liveBadgeText() { return QStringLiteral("实况"); }

private:
    void open(const PostMedia &item);

    FigureSource m_source;
    QPointer<CommunityMediaViewer> m_viewer;
};
