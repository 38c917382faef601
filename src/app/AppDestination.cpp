/*
 * Maps each sidebar destination to its raw key, display title and icon name, and each detail route
 * to the destination it selects and a placeholder title. fromRawValue inverts rawValue by scanning
 * allCases, so the keys written here are the only texts it accepts. qHash combines the variant's
 * case index with that case's payload, so routes that are equal under the defaulted operator==
 * always hash alike.
 */
#include "app/AppDestination.h"

namespace Destinations {

// The inverse of fromRawValue: renaming a key here means the old text no longer maps to any
// destination.
QString rawValue(AppDestination destination)
{
    switch (destination) {
    case AppDestination::Home:
        return QStringLiteral("home");
    case AppDestination::Courses:
        return QStringLiteral("courses");
    case AppDestination::Review:
        return QStringLiteral("review");
    case AppDestination::Deadlines:
        return QStringLiteral("deadlines");
    case AppDestination::Community:
        return QStringLiteral("community");
    case AppDestination::Bookmarks:
        return QStringLiteral("bookmarks");
    case AppDestination::Resources:
        return QStringLiteral("resources");
    case AppDestination::Messages:
        return QStringLiteral("messages");
    case AppDestination::Notebooks:
        return QStringLiteral("notebooks");
    }
    // Reached only for a value outside the nine enumerators; no key is empty, so this text never
    // reads back through fromRawValue.
    return {};
}

std::optional<AppDestination> fromRawValue(const QString &raw)
{
    // Linear scan of the nine cases, first match wins, so the keys must stay distinct; for example
    // "review" is compared against "home" and "courses" before it matches Review.
    for (const auto destination : allCases) {
        if (rawValue(destination) == raw)
            return destination;
    }
    // Any other text, including other casing such as "Home", surrounding spaces or the empty text,
    // gives nothing.
    return std::nullopt;
}

QString title(AppDestination destination)
{
    switch (destination) {
    case AppDestination::Home:
        return QStringLiteral("首页");
    case AppDestination::Courses:
        return QStringLiteral("课程");
    case AppDestination::Review:
        return QStringLiteral("复习");
    case AppDestination::Deadlines:
        return QStringLiteral("Deadline");
    case AppDestination::Community:
        return QStringLiteral("社区");
    case AppDestination::Bookmarks:
        return QStringLiteral("收藏");
    case AppDestination::Resources:
        return QStringLiteral("资源");
    case AppDestination::Messages:
        return QStringLiteral("消息");
    case AppDestination::Notebooks:
        return QStringLiteral("笔记本");
    }
    // Same fallback as rawValue for a value outside the enumerators.
    return {};
}

QString symbolName(AppDestination destination)
{
    switch (destination) {
    case AppDestination::Home:
        return QStringLiteral("house.fill");
    case AppDestination::Courses:
        return QStringLiteral("graduationcap.fill");
    case AppDestination::Review:
        return QStringLiteral("book.fill");
    case AppDestination::Deadlines:
        return QStringLiteral("calendar");
    case AppDestination::Community:
        return QStringLiteral("person.3.fill");
    case AppDestination::Bookmarks:
        return QStringLiteral("bookmark.fill");
    case AppDestination::Resources:
        return QStringLiteral("folder.fill");
    case AppDestination::Messages:
        return QStringLiteral("bubble.left.and.bubble.right.fill");
    case AppDestination::Notebooks:
        return QStringLiteral("doc.text.fill");
    }
    return {};
}

} // namespace Destinations

AppDestination DetailRoute::destination() const
{
    switch (kind()) {
    case Kind::Post:
        return AppDestination::Community;
    case Kind::Thread:
        return AppDestination::Messages;
    case Kind::Notebook:
        return AppDestination::Notebooks;
    // Course, Lesson and CourseAgent all land here, as would any Kind given no case of its own.
    default:
        return AppDestination::Courses;
    }
}

QString DetailRoute::title(Kind kind)
{
    switch (kind) {
    case Kind::Course:
        return QStringLiteral("课程");
    case Kind::Lesson:
        return QStringLiteral("课时");
    case Kind::Post:
        return QStringLiteral("帖子");
    case Kind::Thread:
        return QStringLiteral("消息");
    case Kind::Notebook:
        return QStringLiteral("笔记本");
    case Kind::CourseAgent:
        return QStringLiteral("课程生成");
    }
    // Reached only for a Kind outside the six enumerators.
    return {};
}

size_t qHash(const DetailRoute &route, size_t seed)
{
    // The case's number, then the payload; an absent generation id hashes apart from an empty one.
    QtPrivate::QHashCombine combine;
    // Hashing the index first keeps Post{"x"} and Thread{"x"} apart even though their payloads are
    // equal.
    seed = combine(seed, route.value.index());
    return std::visit(
        [&](const auto &payload) -> size_t {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, DetailRoute::CourseAgent>) {
                // The defaulted operator== also tells nullopt from an empty id, so this split
                // keeps the hash consistent with equality.
                if (!payload.logicalId)
                    return combine(seed, 0);
                return combine(combine(seed, 1), *payload.logicalId);
            } else if constexpr (std::is_same_v<T, DetailRoute::Notebook>) {
                // Notebook is the only case keyed by its course id.
                return combine(seed, payload.courseId);
            } else {
                // Course, Lesson, Post and Thread all carry a field named id.
                return combine(seed, payload.id);
            }
        },
        route.value);
}
