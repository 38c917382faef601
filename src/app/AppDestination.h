#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>
#include <variant>

// The nine places of the sidebar; each picks the root screen of the navigation stack.
enum class AppDestination { Home, Courses, Review, Deadlines, Community, Bookmarks, Resources, Messages, Notebooks };

namespace Destinations {

inline constexpr std::array<AppDestination, 9> allCases = {
    AppDestination::Home,      AppDestination::Courses,   AppDestination::Review,
    AppDestination::Deadlines, AppDestination::Community, AppDestination::Bookmarks,
    AppDestination::Resources, AppDestination::Messages,  AppDestination::Notebooks};

QString rawValue(AppDestination destination);
// Exact, case-sensitive match of the whole text.
std::optional<AppDestination> fromRawValue(const QString &raw);
QString title(AppDestination destination);
// The name of its icon in the bundled icon set.
QString symbolName(AppDestination destination);

} // namespace Destinations

// One screen pushed above a destination's root.
struct DetailRoute
{
    struct Course
    {
        QString id;
        friend bool operator==(const Course &, const Course &) = default;
    };
    struct Lesson
    {
        QString id;
        friend bool operator==(const Lesson &, const Lesson &) = default;
    };
    struct Post
    {
        QString id;
        friend bool operator==(const Post &, const Post &) = default;
    };
    struct Thread
    {
        QString id;
        friend bool operator==(const Thread &, const Thread &) = default;
    };
    struct Notebook
    {
        QString courseId;
        friend bool operator==(const Notebook &, const Notebook &) = default;
    };
    struct CourseAgent
    {
        std::optional<QString> logicalId;
        friend bool operator==(const CourseAgent &, const CourseAgent &) = default;
    };

    std::variant<Course, Lesson, Post, Thread, Notebook, CourseAgent> value;

    // The case of `value`, in the same order: what a screen is registered for.
    enum class Kind { Course, Lesson, Post, Thread, Notebook, CourseAgent };
    Kind kind() const { return Kind(value.index()); }

    static DetailRoute course(const QString &id) { return {Course{id}}; }
    static DetailRoute lesson(const QString &id) { return {Lesson{id}}; }
    static DetailRoute post(const QString &id) { return {Post{id}}; }
    static DetailRoute thread(const QString &id) { return {Thread{id}}; }
    static DetailRoute notebook(const QString &courseId) { return {Notebook{courseId}}; }
    static DetailRoute courseAgent(std::optional<QString> logicalId) { return {CourseAgent{std::move(logicalId)}}; }

    // The destination that opening this route selects.
    AppDestination destination() const;
    // The title of a screen of this kind that is not built yet.
    static QString title(Kind kind);

    friend bool operator==(const DetailRoute &, const DetailRoute &) = default;
};

size_t qHash(const DetailRoute &route, size_t seed = 0);
