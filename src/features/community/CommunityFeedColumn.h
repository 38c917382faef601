#pragma once

#include "design/KeyedColumn.h"
#include "design/media/FigureSource.h"
#include "features/community/CommunityPostCard.h"

#include <functional>

class CommunityStore;

// The feed's cards, one per post that passes the filter, kept by post id: a poll that changes a
// count updates that card in place, and a card under the pointer or with selected text stays.
// Interactions and tags go to the store; what leaves the feed (opening a post, a message, a
// deletion to confirm, a toast) goes to the host.
class CommunityFeedColumn : public KeyedColumn
{
    Q_OBJECT

public:
    struct Hooks
    {
        QString ownUserId; // the signed-in student: their posts offer deleting and no message
        std::function<void(const Post &)> open;
        std::function<void(const Post &)> message;
        std::function<void(const Post &)> remove;
        std::function<void(const QString &)> toast;
    };

    static constexpr int spacing = 16;

    CommunityFeedColumn(CommunityStore &store, Hooks hooks, const FigureSource &media, QWidget *parent = nullptr);

    // Draws the store's visible posts; the host calls it when it shows the feed.
    void render();
    CommunityPostCard *card(const QString &postId) const;

private:
    CommunityPostCard *make(const Post &post);

    CommunityStore &m_store;
    Hooks m_hooks;
    FigureSource m_media;
};
