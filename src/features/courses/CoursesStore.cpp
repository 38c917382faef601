#include "features/courses/CoursesStore.h"

#include "features/courses/CourseToneRegistry.h"
#include "app/SleepClock.h"
#include "model/ListEnvelope.h"
#include "network/APIClient.h"
#include "network/Endpoint.h"
#include "support/ErrorText.h"

namespace {

// The calls of the timed loop, so that stopping it touches no load started elsewhere.
const QString timedKind = QStringLiteral("timed");

QCoro::Task<ListEnvelope<Course>> fetchCourses()
{
    const Endpoint endpoint{QStringLiteral("courses")};
    return APIClient::shared().send<ListEnvelope<Course>>(endpoint);
}

} // namespace

CoursesStore::CoursesStore(QObject *parent)
    : CoursesStore(SleepClock::monotonic(), parent)
{}

CoursesStore::CoursesStore(SleepClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{}

CoursesStore::~CoursesStore() = default;

int CoursesStore::loadedCount() const
{
    const auto *courses = m_state.value();
    return courses ? int(courses->size()) : 0;
}

QCoro::Task<void> CoursesStore::load()
{
    return loadAs(QString());
}

QCoro::Task<void> CoursesStore::loadAs(QString kind)
{
    const qint64 token = ++m_revision;
    if (m_state.isLoaded())
        m_refreshing = true;
    else
        m_state = Loadable<std::vector<Course>>::loading();
    Q_EMIT changed();

    std::optional<std::vector<Course>> courses;
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        ListEnvelope<Course> answer = co_await m_requests.run(kind, &fetchCourses);
        courses = std::move(answer.items);
    } catch (const OperationCancelled &) {
        cancelled = true;
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (token != m_revision)
        co_return; // a newer load owns the state, and its refreshing flag
    if (courses) {
        CourseToneRegistry::remember(*courses);
        m_state = Loadable<std::vector<Course>>::loaded(std::move(*courses));
    } else if (!m_state.isLoaded()) {
        // Back to what was shown before: nothing, after a cancellation.
        m_state = cancelled ? Loadable<std::vector<Course>>::idle()
                            : Loadable<std::vector<Course>>::failed(orvaneMessage(failure));
    }
    m_refreshing = false;
    Q_EMIT changed();
}

QCoro::Task<void> CoursesStore::run()
{
    if (m_running)
        stop();
    const qint64 generation = ++m_runGeneration;
    m_running = true;
    bool first = true;
    while (generation == m_runGeneration) {
        if (!first || !m_state.isLoaded()) {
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
