/*
 * Fetches the course list through a Loader that emits changed on each state change and passes
 * every fetched list through the tone registry before it shows. Requests go through a RequestScope
 * by kind, so the timed loop's calls can be cancelled alone. run() alternates a load and a sleep,
 * guarded by a generation counter that stop() bumps, so a superseded loop ends at its next check.
 */
#include "features/courses/CoursesStore.h"

#include "app/SleepClock.h"
#include "features/courses/CourseToneRegistry.h"
#include "network/OrvaneAPI/Courses.h"
#include "support/ErrorText.h"

namespace {

// The calls of the timed loop, so that stopping it touches no load started elsewhere.
const QString timedKind = QStringLiteral("timed");

// A list's positions are remembered before it shows, so its cards and pages share their tones.
std::vector<Course> rememberTones(std::vector<Course> courses)
{
    CourseToneRegistry::remember(courses);
    return courses;
}

} // namespace

CoursesStore::CoursesStore(QObject *parent)
    : CoursesStore(SleepClock::monotonic(), parent)
{}

CoursesStore::CoursesStore(SleepClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_list([this] { Q_EMIT changed(); }, {}, &rememberTones)
{}

CoursesStore::~CoursesStore() = default;

std::optional<int> CoursesStore::loadedCount() const
{
    const auto *courses = m_list.state().value();
    return courses ? std::optional<int>(int(courses->size())) : std::nullopt;
}

QCoro::Task<void> CoursesStore::load()
{
    return loadAs(QString());
}

QCoro::Task<void> CoursesStore::loadAs(QString kind)
{
    QCoro::Task<std::vector<Course>> call = m_requests.run(kind, &OrvaneAPI::courses);
    co_await m_list.load(std::move(call));
}

QCoro::Task<void> CoursesStore::run()
{
    if (m_running)
        stop();
    // Each run takes a new generation. A loop whose number no longer matches has been stopped or
    // replaced, and it ends without clearing m_running, which now belongs to the newer state.
    const qint64 generation = ++m_runGeneration;
    m_running = true;
    bool first = true;
    while (generation == m_runGeneration) {
        // The first pass skips the load when a list is already loaded, so coming back to the
        // screen waits one interval before reloading.
        if (!first || !m_list.state().isLoaded()) {
            co_await loadAs(timedKind);
            if (generation != m_runGeneration)
                break;
        }
        first = false;
        try {
            const std::chrono::milliseconds interval = reloadInterval;
            co_await m_requests.run(timedKind, &SleepClock::sleep, &m_clock, interval);
        } catch (const OperationCancelled &) {
            break;
        }
    }
    if (generation == m_runGeneration)
        m_running = false;
}

void CoursesStore::stop()
{
    ++m_runGeneration;
    m_running = false;
    m_requests.cancel(timedKind);
}
