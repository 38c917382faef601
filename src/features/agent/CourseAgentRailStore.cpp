/*
 * Loads the student's coursewares and courses together through a Loader. Its adopt step stores the
 * courses by id and returns the coursewares as the loaded state. fetchLists numbers each load so
 * that its two requests get kinds of their own in the request scope, and cancelLoad aborts all of
 * them. courseName and groups then read the loaded coursewares and the course map to label, filter
 * and group the rail.
 */
#include "features/agent/CourseAgentRailStore.h"

#include "features/agent/CourseAgentAPI.h"
#include "network/OrvaneAPI/Courses.h"
#include "support/ErrorText.h"
#include "support/TextTrimming.h"

#include <utility>

CourseAgentRailStore::CourseAgentRailStore(QObject *parent)
    : QObject(parent)
    , m_coursewares([this] { Q_EMIT changed(); }, {.quietRefresh = true},
                    [this](Lists lists) { return adopt(std::move(lists)); })
{}

CourseAgentRailStore::~CourseAgentRailStore() = default;

QCoro::Task<CourseAgentRailStore::Lists> CourseAgentRailStore::fetchLists()
{
    // Kinds of this load's own: a failed courseware call cancels only this load's course call.
    const QString serial = QString::number(++m_loadSerial);
    const QString coursewareKind = QStringLiteral("coursewares-") + serial;
    const QString courseKind = QStringLiteral("courses-") + serial;
    QCoro::Task<std::vector<LogicalCourseware>> coursewareCall =
        m_requests.run(coursewareKind, &CourseAgentAPI::logicalCoursewareList);
    // Both calls are made before either one is awaited.
    QCoro::Task<std::vector<Course>> courseCall = m_requests.run(courseKind, &OrvaneAPI::courses);

    std::optional<std::vector<LogicalCourseware>> coursewares;
    std::optional<std::vector<Course>> courses;
    std::exception_ptr failure;
    try {
        std::vector<LogicalCourseware> listed = co_await coursewareCall;
        coursewares = std::move(listed);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure) {
        // The course call is no use without the coursewares; it ends before this load does.
        m_requests.cancel(courseKind);
    }
    // Awaited even after a courseware failure. A course failure is recorded only when nothing
    // failed before, so the first failure is the one rethrown.
    try {
        std::vector<Course> listed = co_await courseCall;
        courses = std::move(listed);
    } catch (const std::exception &) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    // Both optionals are filled here, because any failure was rethrown just above.
    Lists lists{std::move(*coursewares), std::move(*courses)};
    co_return lists;
}

std::vector<LogicalCourseware> CourseAgentRailStore::adopt(Lists lists)
{
    std::map<QString, Course> byId;
    for (Course &course : lists.courses)
        byId.insert_or_assign(course.id, std::move(course)); // a repeated id keeps the later course
    // The map first: whoever sees the new list sees its course names.
    m_courses = std::move(byId);
    return std::move(lists.coursewares);
}

QCoro::Task<void> CourseAgentRailStore::load()
{
    QCoro::Task<Lists> call = fetchLists();
    co_await m_coursewares.load(std::move(call));
}

void CourseAgentRailStore::cancelLoad()
{
    m_requests.cancelAll();
}

std::optional<QString> CourseAgentRailStore::courseName(const QString &logicalCoursewareId) const
{
    // Null while no list has been loaded, which makes every lookup give nullopt.
    const std::vector<LogicalCourseware> *coursewares = m_coursewares.state().value();
    if (!coursewares)
        return std::nullopt;
    for (const LogicalCourseware &courseware : *coursewares) {
        if (courseware.id != logicalCoursewareId)
            continue;
        // A courseware whose course id is missing from the map has no name to give.
        const auto course = m_courses.find(courseware.courseId);
        if (course == m_courses.end())
            return std::nullopt;
        return course->second.name;
    }
    return std::nullopt;
}

std::vector<CourseAgentRailStore::Group> CourseAgentRailStore::groups(const std::vector<LogicalCourseware> &coursewares,
                                                                      const QString &search) const
{
    // Trimmed and lowered here, and the haystack is lowered too, so matching ignores case and
    // surrounding spaces.
    const QString query = trimmedHorizontally(search).toLower();
    std::vector<Group> result;
    std::map<QString, std::size_t> positionById;
    for (const LogicalCourseware &courseware : coursewares) {
        const auto found = m_courses.find(courseware.courseId);
        const Course *course = found == m_courses.end() ? nullptr : &found->second;
        const QString name = course ? course->name : QString();
        const QString code = course ? course->code : QString();
        // An empty query keeps every courseware.
        if (!query.isEmpty()) {
            // Joined with single spaces, so a search may run from one text into the next.
            const QString haystack = (courseware.title + u' ' + name + u' ' + code).toLower();
            if (!haystack.contains(query))
                continue;
        }
        // positionById maps a course id to its index in result. Example: coursewares of courses A,
        // B, A give group A with two items, then group B.
        auto position = positionById.find(courseware.courseId);
        if (position == positionById.end()) {
            position = positionById.emplace(courseware.courseId, result.size()).first;
            // Coursewares whose course is missing still group together under their shared id, with
            // the fallback title and an empty code.
            result.push_back(Group{courseware.courseId, course ? name : QStringLiteral("其他课程"), code, {}});
        }
        result[position->second].items.push_back(courseware);
    }
    return result;
}
