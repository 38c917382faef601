#pragma once

#include "design/FocusRingButton.h"
#include "design/OrganicCard.h"
#include "design/media/FigureSource.h"
#include "model/CommunityRecords.h"

#include <QDateTime>

#include <functional>

class ClampedText;
class CommunityMediaGrid;
class HoverState;
class QMenu;
class QVariantAnimation;
class QVBoxLayout;

// One action of a post's row: a symbol and, except for the bookmark, a count, on a capsule that
// darkens under the pointer. The like's symbol grows to 1.15 while liked, with a spring.
class PostActionButton : public FocusRingButton
{
    Q_OBJECT

public:
    static constexpr qreal emphasisScale = 1.15;

    explicit PostActionButton(QWidget *parent = nullptr);

    // `count` absent shows no number.
    void setLook(const QString &symbol, std::optional<qint64> count, const QColor &tint, bool emphasised,
                 const QString &help);
    QString symbol() const { return m_symbol; }
    std::optional<qint64> count() const { return m_count; }
    QColor tint() const { return m_tint; }
    bool isEmphasised() const { return m_emphasised; }
    // The symbol's scale drawn now, which trails the emphasis while the spring runs.
    qreal symbolScale() const { return m_scale; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    std::optional<qint64> m_count;
    QColor m_tint;
    bool m_emphasised = false;
    bool m_styled = false;
    qreal m_scale = 1;
    HoverState *m_hover;
    QVariantAnimation *m_spring;
};

// A hashtag as a small sage capsule; clicking narrows the feed to it.
class CommunityTagChip : public FocusRingButton
{
    Q_OBJECT

public:
    explicit CommunityTagChip(const QString &tag, bool actionable, QWidget *parent = nullptr);

    QString tag() const { return m_tag; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_tag;
    bool m_actionable;
    HoverState *m_hover;
};

// The view of one post: author and time, the text, up to four images, the hashtags and the
// actions. It keeps no data and calls the service for nothing: every action goes to its owner,
// who applies it and hands the card the post anew (setPost), except copying the link and the
// report mail, which its menu does itself.
class CommunityPostCard : public OrganicCard
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> open;                                     // the comment button
        std::function<void(const QString &kind, bool active)> interact; // "likes", "bookmarks", "reposts"
        std::function<void(const QString &tag)> tag;
        std::function<void()> message; // none: no "私信"
        std::function<void()> remove;  // offered in the menu of one's own post only
        std::function<void(const QString &text)> toast;
    };

    // `now` is the time the relative time is written for; setNow() moves it on.
    CommunityPostCard(const Post &post, bool isOwn, bool showsActions, Actions actions, const FigureSource &media,
                      const QDateTime &now = QDateTime::currentDateTimeUtc(), QWidget *parent = nullptr);

    const Post &post() const { return m_post; }
    // A changed count or mark redraws the actions in place; another text, author or set of
    // images builds the card anew. Images are told apart by their stored object, not by their
    // link: a link signed anew keeps the pictures on show.
    void setPost(const Post &post);
    // Writes the relative time for `now`; nothing when its text stays.
    void setNow(const QDateTime &now);
    QMenu *menu() const { return m_menu; }

    // "<programme> · <year> · <relative time>", leaving out what is absent or empty.
    static QString metaLine(const Post &post, const QDateTime &now);

private:
    void build();
    void updateActions();
    void copyLink();
    void report();

    Post m_post;
    bool m_isOwn;
    bool m_showsActions;
    Actions m_actions;
    FigureSource m_media;
    QDateTime m_now;
    QWidget *m_content = nullptr;
    ClampedText *m_meta = nullptr;
    CommunityMediaGrid *m_grid = nullptr;
    QMenu *m_menu = nullptr;
    PostActionButton *m_comment = nullptr;
    PostActionButton *m_repost = nullptr;
    PostActionButton *m_like = nullptr;
    PostActionButton *m_bookmark = nullptr;
};
