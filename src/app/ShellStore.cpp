#include "app/ShellStore.h"

#include "app/MoodleCopy.h"
#include "app/SleepClock.h"
#include "model/DashboardRecord.h"
#include "model/ListEnvelope.h"
#include "network/APIClient.h"
#include "network/APIError.h"
#include "network/OrvaneAPI/Dashboard.h"
#include "network/OrvaneAPI/Moodle.h"
#include "network/OrvaneAPI/Notifications.h"
#include "network/Session.h"
#include "network/TokenStore.h"
#include "support/AppBus.h"
#include "support/ErrorText.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

QCoro::Task<ListEnvelope<OrvaneNotification>> fetchNotifications()
{
    const Endpoint endpoint{QStringLiteral("notifications"),
                            QStringLiteral("GET"),
                            {{QStringLiteral("unread_only"), QStringLiteral("false")}}};
    return APIClient::shared().send<ListEnvelope<OrvaneNotification>>(endpoint);
}

int unreadCount(const std::vector<OrvaneNotification> &items, bool messagesOnly)
{
    int count = 0;
    for (const auto &item : items) {
        if (!item.readAt && (!messagesOnly || item.kind == QStringLiteral("direct_message")))
            ++count;
    }
    return count;
}

} // namespace

ShellStore::ShellStore(QObject *parent)
    : ShellStore(SleepClock::monotonic(), parent)
{}

ShellStore::ShellStore(SleepClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    connect(&AppBus::instance(), &AppBus::signingOut, this, &ShellStore::endAccountCalls);
    connect(&AppBus::instance(), &AppBus::signedOut, this, &ShellStore::resetForSignOut);
}

ShellStore::~ShellStore()
{
    callOffNextRound();
}

void ShellStore::select(AppDestination destination)
{
    m_destination = destination;
    m_path.clear();
    m_threadRequest.reset();
    Q_EMIT navigationChanged();
}

void ShellStore::open(const DetailRoute &route)
{
    if (const auto *thread = std::get_if<DetailRoute::Thread>(&route.value)) {
        m_destination = AppDestination::Messages;
        ++m_threadRequestSerial;
        m_threadRequest = ThreadRequest{thread->id, m_threadRequestSerial};
        m_path.clear();
    } else {
        m_destination = route.destination();
        m_path = {route};
    }
    Q_EMIT navigationChanged();
}

void ShellStore::setPath(std::vector<DetailRoute> path)
{
    m_path = std::move(path);
    Q_EMIT navigationChanged();
}

int ShellStore::badge(AppDestination destination) const
{
    switch (destination) {
    case AppDestination::Review:
        return m_reviewsDue;
    case AppDestination::Deadlines:
        return m_deadlinesOpen;
    case AppDestination::Messages:
        return m_unreadMessages;
    default:
        return 0;
    }
}

QCoro::Task<void> ShellStore::refreshBadges()
{
    return refreshRound(true);
}

QCoro::Task<void> ShellStore::refreshRound(bool askFeeder)
{
    const QString unkeyed;
    QCoro::Task<std::vector<OrvaneNotification>> round = reloadBadges(m_requests, unkeyed, askFeeder);
    try {
        co_await round;
    } catch (const std::exception &) {
        // Badges are a background refresh: a failure keeps what was shown.
    }
}

QCoro::Task<std::vector<OrvaneNotification>> ShellStore::reloadBadges(RequestScope &scope, QString kind, bool askFeeder)
{
    QPointer<ShellStore> self(this);
    // A round belongs to the account signed in when it started: once that account has signed
    // out (or begun to) it neither shows that account's counts nor calls again (without a token,
    // a call would end the sign-out as an expired session).
    const quint64 account = m_signOutGeneration;
    const auto current = [&self, account] { return self && self->m_signOutGeneration == account; };
    const bool signedIn = co_await TokenStore::hasStoredTokens();
    if (!current() || !signedIn)
        throw OperationCancelled();
    std::optional<Dashboard> dashboard;
    if (m_dashboardFeeds == 0) {
        try {
            Dashboard answer = co_await scope.run(kind, &OrvaneAPI::dashboard);
            dashboard = std::move(answer);
        } catch (const OperationCancelled &) {
            throw;
        } catch (const std::exception &) {
            // A failure of the counts keeps the last ones; the list is asked for all the same.
        }
    } else if (askFeeder) {
        Q_EMIT dashboardWanted();
    }
    if (!current())
        throw OperationCancelled();
    if (dashboard)
        setCounts(int(dashboard->stats.reviewsDue), int(dashboard->stats.deadlinesOpen));
    ListEnvelope<OrvaneNotification> list = co_await scope.run(kind, &fetchNotifications);
    if (!current())
        throw OperationCancelled();
    adoptNotifications(list.items);
    co_return std::move(list.items);
}

void ShellStore::adoptNotifications(std::vector<OrvaneNotification> items)
{
    const bool first = !m_notificationsLoaded;
    m_notificationsLoaded = true;
    if (!first && items == m_notifications)
        return;
    m_notifications = std::move(items);
    m_unreadNotifications = unreadCount(m_notifications, false);
    m_unreadMessages = unreadCount(m_notifications, true);
    Q_EMIT badgesChanged();
}

void ShellStore::startBadgeRefresh()
{
    const int generation = ++m_refreshGeneration;
    m_badgeRefreshActive = true;
    callOffNextRound();
    refreshLoopStep(generation);
}

void ShellStore::stopBadgeRefresh()
{
    ++m_refreshGeneration;
    m_badgeRefreshActive = false;
    callOffNextRound();
}

QCoro::Task<void> ShellStore::refreshLoopStep(int generation)
{
    if (generation != m_refreshGeneration)
        co_return;
    QPointer<ShellStore> self(this);
    // The loop's rounds leave a feeding screen's counts be: that screen reloads on its own loop,
    // more often than this one.
    co_await refreshRound(false);
    // Still the current loop (not stopped, not restarted)? Then the next refresh follows the interval.
    if (!self || generation != m_refreshGeneration || !m_badgeRefreshActive)
        co_return;
    m_cancelNextRound = m_clock.schedule(m_badgeInterval, [this, generation] {
        m_cancelNextRound = {};
        refreshLoopStep(generation);
    });
}

void ShellStore::callOffNextRound()
{
    if (m_cancelNextRound)
        std::exchange(m_cancelNextRound, {})();
}

void ShellStore::setBadgeRefreshInterval(std::chrono::milliseconds interval)
{
    m_badgeInterval = interval;
}

QCoro::Task<void> ShellStore::markRead(OrvaneNotification notification)
{
    if (notification.readAt)
        co_return;
    QPointer<ShellStore> self(this);
    const quint64 account = m_signOutGeneration;
    try {
        co_await m_requests.run(QString(), &OrvaneAPI::markNotificationRead, notification.id);
    } catch (const std::exception &) {
        // Marked read here all the same.
    }
    if (!self || m_signOutGeneration != account)
        co_return;
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    for (auto &item : m_notifications) {
        if (item.id == notification.id)
            item.readAt = now;
    }
    m_unreadNotifications = unreadCount(m_notifications, false);
    Q_EMIT badgesChanged();
}

QCoro::Task<void> ShellStore::syncMoodle(Session &session)
{
    // While a sign-out tells the service, the phase is still ready; a sync asked for then would
    // only be refused, and its toast and sheet would be about nothing.
    if (m_syncing || !(session.phase() == Session::Phase::ready()) || APIClient::shared().accountCallsClosed())
        co_return;
    m_syncing = true;
    Q_EMIT syncingChanged();
    const quint64 account = m_signOutGeneration;
    std::exception_ptr failure;
    try {
        co_await m_requests.run(QString(), &OrvaneAPI::syncMoodle);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (m_signOutGeneration != account) {
        // Signed out meanwhile: the sync's outcome is the old account's, and no sheet opens for it.
        m_syncing = false;
        Q_EMIT syncingChanged();
        co_return;
    }
    if (!failure) {
        m_toasts.show(QStringLiteral("正在同步 Moodle… 新课件到达后会通知你"));
        Q_EMIT AppBus::instance().moodleSyncStarted();
    } else {
        std::optional<QString> code;
        bool unauthorized = false;
        try {
            std::rethrow_exception(failure);
        } catch (const APIError &error) {
            if (error.kind() == APIError::Kind::Server)
                code = error.code();
            unauthorized = error.kind() == APIError::Kind::Unauthorized;
        } catch (...) {
        }
        QString toast;
        if (code == QStringLiteral("moodle_not_connected"))
            toast = QStringLiteral("请先连接 Moodle 账号");
        else if (code == QStringLiteral("moodle_course_selection_required"))
            toast = QStringLiteral("请先选择需要同步的课程");
        else
            toast = MoodleCopy::message(failure, QStringLiteral("同步暂时失败，请检查 Moodle 连接后重试"));
        m_toasts.show(toast);
        if (!unauthorized)
            showSheet(AppSheet::MoodleSettings);
    }
    m_syncing = false;
    Q_EMIT syncingChanged();
}

void ShellStore::endAccountCalls()
{
    ++m_signOutGeneration;
    stopBadgeRefresh();
    m_requests.cancelAll();
    // A sheet works on the account that is leaving (a profile saved now would land on the next one).
    if (m_sheet) {
        m_sheet.reset();
        Q_EMIT sheetChanged();
    }
}

void ShellStore::resetForSignOut()
{
    // The calls of the account that left end here (if its sign-out did not end them as it
    // started: an expiry); what they would have brought is not shown.
    endAccountCalls();
    m_destination = AppDestination::Home;
    m_path.clear();
    m_threadRequest.reset();
    m_reviewsDue = 0;
    m_deadlinesOpen = 0;
    m_unreadMessages = 0;
    m_unreadNotifications = 0;
    m_notifications.clear();
    m_notificationsLoaded = false;
    m_sheet.reset();
    Q_EMIT navigationChanged();
    Q_EMIT badgesChanged();
    Q_EMIT sheetChanged();
}

void ShellStore::setDashboardCounts(int reviewsDue, int deadlinesOpen)
{
    setCounts(reviewsDue, deadlinesOpen);
}

void ShellStore::setCounts(int reviewsDue, int deadlinesOpen)
{
    if (m_reviewsDue == reviewsDue && m_deadlinesOpen == deadlinesOpen)
        return;
    m_reviewsDue = reviewsDue;
    m_deadlinesOpen = deadlinesOpen;
    Q_EMIT badgesChanged();
}

void ShellStore::holdDashboardFeed()
{
    ++m_dashboardFeeds;
}

void ShellStore::releaseDashboardFeed()
{
    m_dashboardFeeds = std::max(0, m_dashboardFeeds - 1);
}

void ShellStore::showSheet(AppSheet sheet)
{
    if (m_sheet == sheet)
        return;
    m_sheet = sheet;
    Q_EMIT sheetChanged();
}

void ShellStore::dismissSheet(AppSheet sheet)
{
    if (m_sheet != sheet)
        return;
    m_sheet.reset();
    Q_EMIT sheetChanged();
}
