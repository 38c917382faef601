/*
 * Turns a notification record into where it leads, its icon, its link text and its unread state,
 * each by a function of the record alone. detailRoute cuts the path out of the action URL, splits
 * it on "/" and matches it against a fixed set of shapes. routeLabel then words the resulting
 * route, so a row shows a link line exactly when detailRoute finds a route that has a label.
 */
#include "features/notifications/NotificationLinks.h"

#include <QStringList>

namespace {

// True only for a non-empty id made of ASCII letters, digits, "_" and "-": "lesson_7-b" passes,
// while "7%20" or any non-ASCII character fails.
bool isPlainId(const QString &id)
{
    if (id.isEmpty())
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

namespace NotificationLinks {

std::optional<DetailRoute> detailRoute(const OrvaneNotification &notification)
{
    const QString &url = notification.actionUrl;
    qsizetype start = 0;
    while (start < url.size() && url[start] == u'?')
        ++start;
    qsizetype end = url.indexOf(u'?', start);
    if (end < 0)
        end = url.size();
    const QString path = url.mid(start, end - start);
    if (path.isEmpty())
        return std::nullopt;
    // Empty parts are dropped, so "/lessons/7/" reads as ["lessons", "7"]; a scheme and a host add
    // parts, so such a URL falls out by its part count.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    // Only the last part is checked as an id; the first is compared literally below, so
    // "Courses/1" leads nowhere.
    if (parts.size() < 2 || !isPlainId(parts.last()))
        return std::nullopt;
    const QString &first = parts.first();
    const QString &id = parts.last();
    if (parts.size() == 2) {
        if (first == QStringLiteral("lessons"))
            return DetailRoute::lesson(id);
        if (first == QStringLiteral("courses"))
            return DetailRoute::course(id);
        if (first == QStringLiteral("messages"))
            return DetailRoute::thread(id);
        if (first == QStringLiteral("course-agent"))
            return DetailRoute::courseAgent(id);
    }
    if (parts.size() == 3 && first == QStringLiteral("community") && parts[1] == QStringLiteral("posts"))
        return DetailRoute::post(id);
    return std::nullopt;
}

QString symbolName(const OrvaneNotification &notification)
{
    const QString &kind = notification.kind;
    if (kind == QStringLiteral("courseware_ready"))
        return QStringLiteral("sparkles.rectangle.stack.fill");
    if (kind == QStringLiteral("lesson_ready"))
        return QStringLiteral("checkmark.seal.fill");
    if (kind == QStringLiteral("direct_message"))
        return QStringLiteral("bubble.left.and.bubble.right.fill");
    if (kind == QStringLiteral("mention") || kind == QStringLiteral("reply") || kind == QStringLiteral("like") ||
        kind == QStringLiteral("repost"))
        return QStringLiteral("person.2.fill");
    return QStringLiteral("bell.fill");
}

QString routeLabel(const std::optional<DetailRoute> &route)
{
    if (!route)
        return {};
    // A notebook gets no text, and detailRoute never yields one; the return after the switch
    // covers a value outside the enum.
    switch (route->kind()) {
    case DetailRoute::Kind::Course:
        return QStringLiteral("打开课程 →");
    case DetailRoute::Kind::Lesson:
        return QStringLiteral("打开课节 →");
    case DetailRoute::Kind::Post:
        return QStringLiteral("查看讨论 →");
    case DetailRoute::Kind::Thread:
        return QStringLiteral("打开会话 →");
    case DetailRoute::Kind::CourseAgent:
        return QStringLiteral("去创建课程 →");
    case DetailRoute::Kind::Notebook:
        return {};
    }
    return {};
}

bool isUnread(const OrvaneNotification &notification)
{
    return !notification.readAt && !notification.read;
}

} // namespace NotificationLinks
