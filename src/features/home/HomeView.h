#pragma once

#include "app/Outliving.h"
#include "app/SleepClock.h"
#include "features/home/HomeStore.h"
#include "model/AccountRecords.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ClampedText;
class LoadableBody;
class PillButton;
class QAction;
class QHBoxLayout;
class QLabel;
class ScreenScroll;
class Session;
class ShellStore;
class SpacedText;
class Eyebrow;

// The home destination's page: the date, a greeting, the day's sentence and the header buttons;
// below, once a dashboard is loaded, the stat tiles, today's timeline and the mastery grid on the
// left, the week, chatter and Moodle cards on the right.
//
// It loads when shown, then 60 s after each load ends (8 s while a Moodle sync runs), when a
// Moodle sync starts anywhere and on Ctrl+R, and copies the counts of every dashboard its store
// applied into the sidebar badges; while its loop runs, the shell's badge refresh leaves the
// dashboard to it, and a refresh asked for after a change (a grade) makes it load at once. The
// loop ends when the screen is hidden or goes, and starts again with a load when it is shown; the
// loads started by the sync signal, Ctrl+R and the retry run to their end (they keep the store,
// see Outliving), but never outlive the account they started under (HomeStore). A reload that
// brings what is on show draws nothing.
class HomeView : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds syncingInterval{8};
    static constexpr std::chrono::seconds restingInterval{60};
    // The greeting takes two lines at most, shrinking before it is cut; the summary under it
    // keeps some air between its lines.
    static constexpr int greetingLines = 2;
    static constexpr qreal greetingMinimumScale = 0.8;
    static constexpr qreal summaryLineSpacing = 4;

    // `clock` times the loop and tells the day; it must outlive the screen and the loads that
    // outlive it.
    HomeView(Session &session, ShellStore &shell, SleepClock &clock = SleepClock::monotonic(),
             QWidget *parent = nullptr);
    ~HomeView() override;

    HomeStore &store() const { return *m_store; }
    QAction *refreshAction() const { return m_refreshAction; }

    // The first word of the student's name: the session's user, else the dashboard's; "同学"
    // when there is none.
    static QString firstName(const std::optional<OrvaneUser> &sessionUser, const Loadable<Dashboard> &state);
    // The sentence under the greeting.
    QString summaryLine() const;
    QString greetingLine() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QCoro::Task<void> refresh(Outliving<HomeStore>::Keep store, QPointer<ShellStore> shell);
    static QCoro::Task<void> loopLoad(QPointer<HomeView> view, quint64 round);
    static void copyCounts(ShellStore *shell, const Dashboard &dashboard);
    void startRefresh();
    void sleepUntilNextLoad();
    void render();
    void renderHeaderButtons(const Dashboard *dashboard);
    void stopLoop();

    // What the header buttons are drawn from.
    struct HeaderKey
    {
        qint64 reviewsDue = 0;
        std::optional<QString> lessonId;
        QString lessonTitle;
        friend bool operator==(const HeaderKey &, const HeaderKey &) = default;
    };

    Session &m_session;
    ShellStore &m_shell;
    SleepClock &m_clock;
    std::function<void()> m_callOffWait; // the loop's wait under way, if any
    Outliving<HomeStore> m_store;
    bool m_loopRunning = false;
    quint64 m_loopRound = 0;        // bumped at every start and stop; a load of an earlier round stops there
    QPointer<ShellStore> m_feeding; // the shell told that this screen loads the dashboard
    std::optional<std::optional<HeaderKey>> m_headerKey; // none before the first draw

    ScreenScroll *m_scroll;
    Eyebrow *m_eyebrow;
    ClampedText *m_greeting;
    SpacedText *m_summary;
    QWidget *m_buttons;
    QHBoxLayout *m_buttonsRow;
    PillButton *m_reviewButton = nullptr;   // while a dashboard is shown
    PillButton *m_continueButton = nullptr; // while it has a next lesson
    LoadableBody *m_body;
    QAction *m_refreshAction;
};
