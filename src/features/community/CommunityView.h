#pragma once

#include "app/Outliving.h"
#include "app/SleepClock.h"
#include "design/FocusRingButton.h"
#include "features/community/CommunityMinuteTick.h"
#include "features/community/CommunityStore.h"
#include "features/community/ComposePostSheet.h"

#include <QPointer>
#include <QWidget>

class CommunityFeedColumn;
class CommunityRail;
class HoverState;
class LoadableBody;
class PillButton;
class PillToggle;
class QAction;
class QHBoxLayout;
class RoundIconButton;
class Session;
class ShellStore;

// "只看 <label>" with a cross: the active filter above the feed; a click clears it.
class CommunityFilterChip : public FocusRingButton
{
    Q_OBJECT

public:
    explicit CommunityFilterChip(QWidget *parent = nullptr);
    void setLabel(const QString &label);
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    HoverState *m_hover;
};

// The root screen of the community and the bookmarks destinations: the header with refresh and
// publish, the tab pills, the active filter, the feed's cards and the side rail. It presents the
// compose sheet and the delete confirmation and hands a post's author to the messages.
//
// Its first load, the suggestions, the poll and the minute tick of the cards' relative times run
// while it is shown and stop when it is hidden, also under a pushed post; coming back to an empty path reloads a loaded
// feed. What a button, a card, the rail or the path change starts runs to its end on the store even when the screen has
// gone (Outliving); the store drops answers that are no longer current.
class CommunityView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int railWidth = 296;
    static constexpr int columnGap = 26;

    // `clock` times the poll and the hand-off's wait; it must outlive the screen and its work.
    CommunityView(CommunityMode mode, Session &session, ShellStore &shell, SleepClock &clock = SleepClock::monotonic(),
                  QWidget *parent = nullptr);
    ~CommunityView() override;

    CommunityStore &store() const { return *m_store; }
    CommunityMode mode() const { return m_mode; }
    QAction *refreshAction() const { return m_refreshAction; }
    QAction *composeAction() const { return m_composeAction; }
    // The sheet on show, if any.
    ComposePostSheet *composeSheet() const { return m_sheet; }

    static QString title(CommunityMode mode);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QCoro::Task<void> reload(Outliving<CommunityStore>::Keep store);
    static QCoro::Task<void> interact(Outliving<CommunityStore>::Keep store, Post post, QString kind, bool active);
    static QCoro::Task<void> follow(Outliving<CommunityStore>::Keep store, CommunityPerson person);
    static QCoro::Task<void> reloadPeople(Outliving<CommunityStore>::Keep store);
    static QCoro::Task<void> remove(Outliving<CommunityStore>::Keep store, QPointer<ShellStore> shell, Post post);
    static QCoro::Task<void> publishThrough(Outliving<CommunityStore>::Keep store, QString body, QString visibility,
                                            std::vector<OrvaneAPI::PostMediaBody> media);
    void startReload();
    void compose();
    void open(const Post &post);
    void message(const Post &post);
    void confirmDeletion(const Post &post);
    void pathChanged();
    void render();

    CommunityMode m_mode;
    Session &m_session;
    ShellStore &m_shell;
    SleepClock &m_clock;
    Outliving<CommunityStore> m_store;
    bool m_pathWasEmpty = true;

    RoundIconButton *m_refresh;
    PillButton *m_publish;
    std::vector<std::pair<CommunityFeedTab, PillToggle *>> m_tabs;
    CommunityFilterChip *m_filterChip;
    LoadableBody *m_body;
    QPointer<CommunityFeedColumn> m_feed;
    CommunityRail *m_rail;
    QAction *m_refreshAction;
    QAction *m_composeAction;
    QPointer<ComposePostSheet> m_sheet;
    CommunityMinuteTick m_minuteTick; // the cards' times move on while the screen is shown
};
