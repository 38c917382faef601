/*
 * Keeps the sheet's editable copy of the Moodle settings (schedule, pause flag, course list and
 * ticked ids) next to a loader for the connection, and emits changed on every change the sheet
 * must draw. load() fetches the connection and, when linked, its courses, and adopt() then resets
 * the editable fields from that result. Saves, refreshes and unlinks run their requests under an
 * empty kind, while the load uses "load", so cancelLoad() stops only the load. Action failures
 * become errorText and, for some actions, the policy-link flag.
 */
#include "features/account/MoodleSettingsStore.h"

#include "app/MoodleCopy.h"
#include "app/Toasts.h"
#include "features/account/AccountAPI.h"
#include "network/OrvaneAPI/Moodle.h"
#include "support/AppBus.h"
#include "support/ErrorText.h"

namespace {

const QString loadKind = QStringLiteral("load");

} // namespace

// The loader shows loading and failure states, keeps its state on cancel, and passes each fetched
// result through adopt().
MoodleSettingsStore::MoodleSettingsStore(QObject *parent)
    : QObject(parent)
    , m_connection([this] { Q_EMIT changed(); },
                   {.whileLoading = LoaderPolicy::WhileLoading::ShowLoading,
                    .onFailure = LoaderPolicy::OnFailure::ShowFailure,
                    .onCancel = LoaderPolicy::OnCancel::KeepState},
                   [this](Linked linked) { return adopt(std::move(linked)); })
{}

// A course with no isSelected value counts as unticked, and one with no isAvailable value counts
// as available. For example, A ticked, B ticked but unavailable, and C with neither value give
// {A}.
std::set<QString> MoodleSettingsStore::serviceSelection(const std::vector<MoodleCourse> &courses)
{
    std::set<QString> ids;
    for (const MoodleCourse &course : courses) {
        if (course.isSelected.value_or(false) && course.isAvailable.value_or(true))
            ids.insert(course.id);
    }
    return ids;
}

void MoodleSettingsStore::setSelected(std::set<QString> selected)
{
    // Equal values return without a signal, which ends the loop between the sheet's widgets and
    // the store.
    if (selected == m_selected)
        return;
    m_selected = std::move(selected);
    Q_EMIT changed();
}

void MoodleSettingsStore::setSchedule(const QString &schedule)
{
    if (schedule == m_schedule)
        return;
    m_schedule = schedule;
    Q_EMIT changed();
}

void MoodleSettingsStore::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    Q_EMIT changed();
}

void MoodleSettingsStore::cancelLoad()
{
    m_requests.cancel(loadKind);
}

QCoro::Task<void> MoodleSettingsStore::load()
{
    // The error is cleared before fetching, so an earlier action's failure does not stay on
    // screen.
    m_errorText.reset();
    m_needsPolicyLink = false;
    QCoro::Task<Linked> call = fetch();
    co_await m_connection.load(std::move(call));
}

QCoro::Task<MoodleSettingsStore::Linked> MoodleSettingsStore::fetch()
{
    Linked linked;
    MoodleConnection connection = co_await m_requests.run(loadKind, &AccountAPI::moodleConnection);
    linked.connection = std::move(connection);
    if (linked.connection.connected) {
        // Courses are asked for only when connected. Otherwise the optional stays empty and
        // adopt() uses an empty list.
        std::vector<MoodleCourse> courses = co_await m_requests.run(loadKind, &AccountAPI::moodleCourses);
        linked.courses = std::move(courses);
    }
    co_return linked;
}

MoodleConnection MoodleSettingsStore::adopt(Linked linked)
{
    m_schedule = linked.connection.schedule.value_or(QStringLiteral("daily"));
    m_paused = linked.connection.paused.value_or(false);
    m_courses = std::move(linked.courses).value_or(std::vector<MoodleCourse>());
    // The ticked set is taken from the service, so any unsaved ticks are replaced.
    m_selected = serviceSelection(m_courses);
    return std::move(linked.connection);
}

QCoro::Task<void> MoodleSettingsStore::refreshCatalog()
{
    if (m_refreshing)
        co_return;
    m_refreshing = true;
    m_errorText.reset();
    m_needsPolicyLink = false;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        // A successful refresh also replaces the selection with the service's, discarding any
        // local ticks.
        MoodleCourseCatalog catalogue = co_await m_requests.run(QString(), &AccountAPI::refreshMoodleCourses);
        m_courses = std::move(catalogue.items);
        m_selected = serviceSelection(m_courses);
        m_refreshing = false;
        Q_EMIT changed();
        co_return;
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    m_refreshing = false;
    showActionFailure(failure, QStringLiteral("没能重新读取课程列表。"), true);
}

QCoro::Task<bool> MoodleSettingsStore::saveAndSync(Toasts &toasts)
{
    if (m_selected.empty() || m_saving)
        co_return false;
    m_saving = true;
    m_errorText.reset();
    m_needsPolicyLink = false;
    Q_EMIT changed();
    // Sorted, as the set keeps them: the service sees the same list for the same choice.
    const std::vector<QString> ids(m_selected.begin(), m_selected.end());
    std::exception_ptr failure;
    try {
        // The steps run in order: selection, then schedule and pause, then a sync, which is
        // skipped when paused. If a later step fails, the course list from the first step has
        // already been adopted.
        MoodleCourseCatalog catalogue = co_await m_requests.run(QString(), &AccountAPI::updateMoodleSelection, ids);
        m_courses = std::move(catalogue.items);
        Q_EMIT changed();
        const std::optional<QString> schedule = m_schedule;
        const std::optional<bool> paused = m_paused;
        const MoodleConnection connection =
            co_await m_requests.run(QString(), &AccountAPI::updateMoodleSchedule, schedule, paused);
        m_connection.show(connection);
        // paused was built from a bool, so it always holds a value.
        if (*paused) {
            toasts.show(QStringLiteral("Moodle 设置已保存"));
        } else {
            co_await m_requests.run(QString(), &OrvaneAPI::syncMoodle);
            Q_EMIT AppBus::instance().moodleSyncStarted();
            toasts.show(QStringLiteral("同步已进入后台队列，新课件到达后会通知你"));
        }
        m_saving = false;
        Q_EMIT changed();
        co_return true;
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    m_saving = false;
    showActionFailure(failure, QStringLiteral("设置没保存成功，请重试。"), true);
    co_return false;
}

QCoro::Task<void> MoodleSettingsStore::disconnect(Toasts &toasts)
{
    std::exception_ptr failure;
    try {
        co_await m_requests.run(QString(), &AccountAPI::disconnectMoodle);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure) {
        showActionFailure(failure, QStringLiteral("断开失败，请重试。"), false);
        co_return;
    }
    toasts.show(QStringLiteral("Moodle 已断开"));
    // Reloading after the unlink shows the not-linked state and the connect card.
    co_await load();
}

void MoodleSettingsStore::showActionFailure(const std::exception_ptr &failure, const QString &fallback, bool policy)
{
    m_errorText = MoodleCopy::message(failure, fallback);
    // Only callers that pass true can set the policy flag; an unlink failure leaves it as it was.
    if (policy)
        m_needsPolicyLink = MoodleCopy::needsPolicyLink(failure);
    Q_EMIT changed();
}
