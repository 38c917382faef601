/*
 * Turns the course-list filter into stable raw strings and display labels, decides which courses
 * each filter keeps, and combines that with a search box. apply trims and lowercases the search,
 * matches it as a substring of name or code, and keeps a course only if it passes both the search
 * and the filter.
 */
#include "features/courses/CourseListFilter.h"

namespace {

// Separator_Space also catches spaces such as the no-break or ideographic space.
bool isBlank(QChar c)
{
    // Spaces and tabs, not line breaks: a pasted line break belongs to what was searched for.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

namespace CourseListFilters {

QString rawValue(CourseListFilter filter)
{
    switch (filter) {
    case CourseListFilter::All:
        return QStringLiteral("all");
    case CourseListFilter::Active:
        return QStringLiteral("active");
    case CourseListFilter::Fresh:
        return QStringLiteral("fresh");
    case CourseListFilter::Done:
        return QStringLiteral("done");
    }
    return {};
}

// Inverse of rawValue by exact, case-sensitive comparison: "ALL" or an unknown string gives
// nullopt.
std::optional<CourseListFilter> fromRawValue(const QString &raw)
{
    for (CourseListFilter filter : allCases) {
        if (rawValue(filter) == raw)
            return filter;
    }
    return std::nullopt;
}

QString label(CourseListFilter filter)
{
    switch (filter) {
    case CourseListFilter::All:
        return QStringLiteral("全部");
    case CourseListFilter::Active:
        return QStringLiteral("进行中");
    case CourseListFilter::Fresh:
        return QStringLiteral("有新课件");
    case CourseListFilter::Done:
        return QStringLiteral("已完成");
    }
    return {};
}

// Active and Done split on progress: 100 is Done only and 99 is Active only.
bool keeps(CourseListFilter filter, const Course &course)
{
    switch (filter) {
    case CourseListFilter::All:
        return true;
    case CourseListFilter::Active:
        return course.progress < 100;
    case CourseListFilter::Fresh:
        return course.pendingCount.value_or(0) > 0;
    case CourseListFilter::Done:
        return course.progress > 99;
    }
    return true;
}

std::vector<Course> apply(CourseListFilter filter, const std::vector<Course> &courses, const QString &search)
{
    // A search of only blanks becomes empty, so every course passes the search part. For example,
    // "  CS " becomes "cs" and matches a code like "CS101".
    const QString query = trimmedBlanks(search).toLower();
    // Courses are copied out in their input order.
    std::vector<Course> kept;
    for (const Course &course : courses) {
        const bool found =
            query.isEmpty() || course.name.toLower().contains(query) || course.code.toLower().contains(query);
        if (found && keeps(filter, course))
            kept.push_back(course);
    }
    return kept;
}

} // namespace CourseListFilters
