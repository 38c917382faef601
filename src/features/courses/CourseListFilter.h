#pragma once

#include "model/CourseRecords.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// The four filter pills of the course list.
enum class CourseListFilter { All, Active, Fresh, Done };

namespace CourseListFilters {

inline constexpr std::array<CourseListFilter, 4> allCases = {CourseListFilter::All, CourseListFilter::Active,
                                                             CourseListFilter::Fresh, CourseListFilter::Done};

QString rawValue(CourseListFilter filter);
// Exact match; an unknown text is no filter.
std::optional<CourseListFilter> fromRawValue(const QString &raw);
// The pill's label.
QString label(CourseListFilter filter);
bool keeps(CourseListFilter filter, const Course &course);

// The cards on show: the courses whose name or code holds the search text (trimmed of spaces and
// tabs, any letter case) and that the filter keeps, in the list's order.
std::vector<Course> apply(CourseListFilter filter, const std::vector<Course> &courses, const QString &search);

} // namespace CourseListFilters
