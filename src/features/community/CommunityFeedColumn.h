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
//
// New cards are built a few at a time, one step per turn of the event loop, so a page arriving
// never holds the GUI thread for longer than a few cards take; cards already shown are updated
// in the first step.
class CommunityFeedColumn : public KeyedColumn
{
    Q_OBJECT

public:
    struct Hooks
    {
        QString ownUserId; // the signed-in student: their posts offer deleting and no message
        std::function<void(const Post &)> open;
        // A like, bookmark or repost; the store's own toggle when none is given.
        std::function<void(const Post &, const QString &kind, bool active)> interact;
        std::function<void(const Post &)> message;
        std::function<void(const Post &)> remove;
        std::function<void(const QString &)> toast;
    };

    static constexpr int spacing = 16;
    static constexpr int cardsPerStep = 2;

    CommunityFeedColumn(CommunityStore &store, Hooks hooks, const FigureSource &media, QWidget *parent = nullptr);

    // Draws the store's visible posts; the host calls it when it shows the feed.
    void render();
    // Draws `posts`: the first step now, the rest of the new cards in the steps after. The
    // relative times of the cards kept are written anew for the store's clock.
    void showPosts(std::vector<Post> posts);
    // Writes each card's relative time for the store's clock, touching only those that changed.
    void refreshTimes();
    // New cards still waiting for their step.
    bool isBuilding() const { return m_stepQueued; }
    CommunityPostCard *card(const QString &postId) const;

private:
    CommunityPostCard *make(const Post &post);
    void step();

    CommunityStore &m_store;
    Hooks m_hooks;
    FigureSource m_media;
    std::vector<Post> m_wanted;
    bool m_stepQueued = false;
};
