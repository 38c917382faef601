#pragma once

#include "design/media/FigureSource.h"
#include "model/CommunityRecords.h"

#include <QDateTime>
#include <QWidget>

class QLabel;

// One reply under a post, for reading only: the author's avatar beside a bubble with the name,
// the time, the text and any photos. The bubble's corner by the avatar is the sharp one.
//
// The page keeps one row per reply id: a reply the service changed is drawn anew in the same row,
// and its time moves on with the page's clock.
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
    // Draws a changed reply: its author, text or pictures anew, its time for `now`. Pictures are
    // told apart by their stored object, so a link signed anew keeps them on show.
    void setReply(const Post &reply, const QDateTime &now);
    // Writes the relative time for `now`; nothing when its text stays.
    void setNow(const QDateTime &now);

private:
    void build();

    Post m_reply;
    FigureSource m_media;
    QDateTime m_now;
    QWidget *m_content = nullptr;
    QLabel *m_time = nullptr;
};
