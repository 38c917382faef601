#pragma once

#include "app/Outliving.h"
#include "app/SleepClock.h"
#include "features/community/CommunityMinuteTick.h"
#include "features/community/PostDetailStore.h"

#include <QPointer>
#include <QWidget>

#include "design/PillTextEditor.h"
#include "design/RoundIconButton.h"
#include "features/community/CommunityPostCard.h"

#include <QLabel>
#include <QVBoxLayout>

class EmptyState;
class KeyedColumn;
class LoadableBody;
class PillButton;
class QAction;
class Session;
class ShellStore;

// The page of one post, pushed over the community: the post's card, the discussion with its
// counter, the reply composer (Enter sends, Shift+Enter breaks the line) and the replies. Likes,
// bookmarks and reposts change the shown post at once; one's own post can be deleted after a
// confirmation; the author can be written to.
//
// Its load starts when it is shown without a post and is cancelled when it goes; while it is
// shown, the post's and the replies' times move on each minute of its clock. What a button
// starts (a refresh, a reply, an interaction, the deletion) runs on its store, which outlives the
// page (Outliving), so a reply or deletion already sent ends without touching a page that is gone.
class PostDetailView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 820;

    PostDetailView(QString postId, Session &session, ShellStore &shell, SleepClock &clock = SleepClock::monotonic(),
                   QWidget *parent = nullptr);
    ~PostDetailView() override;

    PostDetailStore &store() const { return *m_store; }
    QAction *refreshAction() const { return m_refreshAction; }
    QAction *backAction() const { return m_backAction; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QCoro::Task<void> reload(Outliving<PostDetailStore>::Keep store);
    static QCoro::Task<void> interact(Outliving<PostDetailStore>::Keep store, QString kind, bool active);
    static QCoro::Task<void> sendReply(Outliving<PostDetailStore>::Keep store, QString text);
    static QCoro::Task<void> removePost(Outliving<PostDetailStore>::Keep store);
    static QCoro::Task<void> appearing(QPointer<PostDetailView> view);
    void startReload();
    void send();
    void back();
    void confirmDeletion();
    QWidget *buildContent();
    void render();
    void renderComposer();
    void refreshTimes();

    Session &m_session;
    ShellStore &m_shell;
    SleepClock &m_clock;
    Outliving<PostDetailStore> m_store;

    PillButton *m_back;
    RoundIconButton *m_refresh;
    LoadableBody *m_body;
    // The post section's parts, gone with it when the page shows a placeholder instead.
    QPointer<CommunityPostCard> m_card;
    QPointer<QLabel> m_replyCount;
    QPointer<PillTextEditor> m_editor;
    QPointer<RoundIconButton> m_sendButton;
    // One row per reply id: a changed reply is drawn anew in its row, the others stay.
    QPointer<KeyedColumn> m_replies;
    QPointer<EmptyState> m_noReplies;
    QAction *m_refreshAction;
    QAction *m_backAction;
    CommunityMinuteTick m_minuteTick; // the times move on while the page is shown
};
