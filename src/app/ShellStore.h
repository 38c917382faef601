#pragma once

#include "app/AppDestination.h"
#include "app/AppSheet.h"
#include "app/Toasts.h"
#include "model/AccountRecords.h"
#include "network/RequestScope.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class Session;
class SleepClock;

// The main window's state that belongs to no one screen: where the window is, the badges, the
// last notification list, a shell-started Moodle sync, the open sheet and the toast.
class ShellStore : public QObject
{
    Q_OBJECT

public:
    struct ThreadRequest
    {
        QString threadId;
        int serial = 0;
        friend bool operator==(const ThreadRequest &, const ThreadRequest &) = default;
    };

    explicit ShellStore(QObject *parent = nullptr);
    // The badge refresh sleeps between its rounds on `clock`.
    explicit ShellStore(SleepClock &clock, QObject *parent = nullptr);
    ~ShellStore() override;

    AppDestination destination() const { return m_destination; }
    const std::vector<DetailRoute> &path() const { return m_path; }
    const std::optional<ThreadRequest> &threadRequest() const { return m_threadRequest; }
    int reviewsDue() const { return m_reviewsDue; }
    int deadlinesOpen() const { return m_deadlinesOpen; }
    int unreadMessages() const { return m_unreadMessages; }
    int unreadNotifications() const { return m_unreadNotifications; }
    bool syncing() const { return m_syncing; }
    const std::vector<OrvaneNotification> &notifications() const { return m_notifications; }
    // A list has come since the student signed in (an empty one too).
    bool notificationsLoaded() const { return m_notificationsLoaded; }
    // The sheet open over the main window, if any.
    const std::optional<AppSheet> &sheet() const { return m_sheet; }
    // Every screen's and the session's toasts, for whichever window the student looks at.
    Toasts &toasts() { return m_toasts; }
    bool isBadgeRefreshRunning() const { return m_badgeRefreshActive; }

    void select(AppDestination destination);
    void open(const DetailRoute &route);
    // The navigation stack pops or pushes through here, so the store stays its one source.
    void setPath(std::vector<DetailRoute> path);
    int badge(AppDestination destination) const;

    QCoro::Task<void> refreshBadges();
    // One round of the badges through `scope` under `kind` (the calls of the caller, which end
    // with it): the dashboard's counts unless a screen feeds them, then the notification list,
    // each applied here while the account that asked is still signed in. Returns the list as
    // applied; throws the list's failure (a failure of the counts keeps the last ones), and
    // OperationCancelled when the student has signed out meanwhile or is signed out.
    // While a screen feeds the counts, the round asks it to load the dashboard again at once
    // (dashboardWanted), unless `askFeeder` is false: a refresh follows a change on the service
    // (a grade, a done-mark), and the fed counts may predate it.
    QCoro::Task<std::vector<OrvaneNotification>> reloadBadges(RequestScope &scope, QString kind, bool askFeeder = true);
    void startBadgeRefresh();
    void stopBadgeRefresh();
    QCoro::Task<void> markRead(OrvaneNotification notification);
    QCoro::Task<void> syncMoodle(Session &session);
    // Runs on the signed-out signal: back home, no badges, no sheet. The areas' kept state clears
    // on the same signal, not through here. A toast stays: it may say why the student was
    // signed out.
    void resetForSignOut();
    // Runs as a sign-out starts, before the service is told: the account's calls end here and
    // none starts any more, so nothing reaches the service without a token while the sign-out
    // finishes (which would end it as an expired session).
    void endAccountCalls();

    // The home screen copies its counts on every dashboard it loads.
    void setDashboardCounts(int reviewsDue, int deadlinesOpen);
    // A screen that loads the dashboard on its own loop holds the feed while the loop runs; the
    // badge refresh then reads only the notifications and takes the counts from that screen, so
    // one tick never fetches the same dashboard twice.
    void holdDashboardFeed();
    void releaseDashboardFeed();
    // Opens `sheet` in place of any other: the newest request is the one the student asked for
    // last (a failed sync asks for the Moodle settings), and only one sheet fits the window.
    void showSheet(AppSheet sheet);
    // Closes `sheet` if it is still the one open. A sheet already replaced leaves the new one be,
    // however late its own close arrives.
    void dismissSheet(AppSheet sheet);

    // 300 s in the application; tests shorten it.
    void setBadgeRefreshInterval(std::chrono::milliseconds interval);

Q_SIGNALS:
    void navigationChanged(); // destination, path or thread request
    void badgesChanged();     // the four counts or the notification list changed
    void syncingChanged();
    void sheetChanged();
    // A badge refresh needs the dashboard's counts while a screen holds the feed: that screen
    // loads the dashboard now and copies the counts as it always does.
    void dashboardWanted();

private:
    QCoro::Task<void> refreshLoopStep(int generation);
    QCoro::Task<void> refreshRound(bool askFeeder);
    // Ends the loop's sleep until its next round, if it sleeps.
    void callOffNextRound();
    void setCounts(int reviewsDue, int deadlinesOpen);
    void adoptNotifications(std::vector<OrvaneNotification> items);

    AppDestination m_destination = AppDestination::Home;
    std::vector<DetailRoute> m_path;
    std::optional<ThreadRequest> m_threadRequest;
    int m_reviewsDue = 0;
    int m_deadlinesOpen = 0;
    int m_unreadMessages = 0;
    int m_unreadNotifications = 0;
    bool m_syncing = false;
    std::vector<OrvaneNotification> m_notifications;
    bool m_notificationsLoaded = false;
    std::optional<AppSheet> m_sheet;
    Toasts m_toasts;
    int m_threadRequestSerial = 0;

    int m_dashboardFeeds = 0;
    bool m_badgeRefreshActive = false;
    int m_refreshGeneration = 0;
    // Bumped when a sign-out starts and when it ends; a call started before applies nothing after.
    quint64 m_signOutGeneration = 0;
    SleepClock &m_clock;
    std::chrono::milliseconds m_badgeInterval{std::chrono::seconds(300)};
    std::function<void()> m_cancelNextRound; // the loop's sleep until its next round, while it sleeps
    RequestScope m_requests;                 // last: aborts this store's requests first when it goes
};
