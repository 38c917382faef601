#pragma once

#include "design/media/FigureSource.h"
#include "model/CommunityRecords.h"

#include <QDateTime>
#include <QWidget>

// One reply under a post, for reading only: the author's avatar beside a bubble with the name,
// the time, the text and any photos. The bubble's corner by the avatar is the sharp one.
class CommunityCommentRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal speakerRadius = 8;
    static constexpr qreal radius = 24;
    static constexpr int padding = 16;
    static constexpr qreal bodyLineSpacing = 5;

    CommunityCommentRow(const Post &reply, const FigureSource &media,
                        const QDateTime &now = QDateTime::currentDateTimeUtc(), QWidget *parent = nullptr);

    const Post &reply() const { return m_reply; }

private:
    Post m_reply;
};
