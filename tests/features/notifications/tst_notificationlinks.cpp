#include "common/TestMain.h"
#include "features/notifications/NotificationLinks.h"

#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<DetailRoute>)

namespace {

OrvaneNotification withLink(const QString &actionUrl, const QString &kind = QStringLiteral("lesson_ready"))
{
    OrvaneNotification item;
    item.id = QStringLiteral("n1");
    item.kind = kind;
    item.actionUrl = actionUrl;
    return item;
}

} // namespace

// Where a notification leads and which icon it wears, from its record alone.
class TestNotificationLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void routes_data()
    {
        QTest::addColumn<QString>("actionUrl");
        QTest::addColumn<std::optional<DetailRoute>>("route");
        const std::optional<DetailRoute> none;
        QTest::newRow("absolute path") << "/courses/c_12" << std::optional(DetailRoute::course("c_12"));
        QTest::newRow("relative path") << "courses/c_12" << std::optional(DetailRoute::course("c_12"));
        QTest::newRow("doubled and trailing slashes") << "courses//c_12/" << std::optional(DetailRoute::course("c_12"));
        QTest::newRow("query cut off") << "lessons/L-7?tab=quiz" << std::optional(DetailRoute::lesson("L-7"));
        QTest::newRow("leading ? skipped") << "?lessons/L-7?tab=quiz" << std::optional(DetailRoute::lesson("L-7"));
        QTest::newRow("thread") << "messages/t1" << std::optional(DetailRoute::thread("t1"));
        QTest::newRow("course agent") << "course-agent/lc3"
                                      << std::optional(DetailRoute::courseAgent(QStringLiteral("lc3")));
        QTest::newRow("post") << "community/posts/p9" << std::optional(DetailRoute::post("p9"));
        QTest::newRow("post with query") << "/community/posts/p_hplc_notes?reply=r_hplc_31"
                                         << std::optional(DetailRoute::post("p_hplc_notes"));
        QTest::newRow("community without posts") << "community/p9" << none;
        QTest::newRow("community comments") << "community/comments/p9" << none;
        QTest::newRow("four parts") << "courses/c1/lessons/l2" << none;
        QTest::newRow("case of the first part") << "Courses/c1" << none;
        QTest::newRow("dot in the id") << "courses/c.1" << none;
        QTest::newRow("percent escape in the id") << "courses/c%201" << none;
        QTest::newRow("fragment joins the id") << "courses/c1#top" << none;
        QTest::newRow("non-ASCII id") << QStringLiteral("courses/课程") << none;
        QTest::newRow("absolute address") << "https://example.edu/courses/c1" << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("only ?") << "???" << none;
        QTest::newRow("??x=1") << "??x=1" << none;
        QTest::newRow("one part") << "courses" << none;
        QTest::newRow("notebooks are never a route") << "notebooks/c1" << none;
    }
    void routes()
    {
        QFETCH(QString, actionUrl);
        QFETCH(std::optional<DetailRoute>, route);
        const OrvaneNotification item = withLink(actionUrl);
        QCOMPARE(NotificationLinks::detailRoute(item), route);
        // The row's link line follows the same answer.
        QCOMPARE(NotificationLinks::routeLabel(NotificationLinks::detailRoute(item)).isEmpty(), !route.has_value());
    }

    void symbolsAndLabels_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("courseware") << "courseware_ready"
                                    << "sparkles.rectangle.stack.fill";
        QTest::newRow("lesson") << "lesson_ready"
                                << "checkmark.seal.fill";
        QTest::newRow("message") << "direct_message"
                                 << "bubble.left.and.bubble.right.fill";
        QTest::newRow("mention") << "mention"
                                 << "person.2.fill";
        QTest::newRow("reply") << "reply"
                               << "person.2.fill";
        QTest::newRow("like") << "like"
                              << "person.2.fill";
        QTest::newRow("repost") << "repost"
                                << "person.2.fill";
        QTest::newRow("Mention") << "Mention"
                                 << "bell.fill";
        QTest::newRow("empty") << ""
                               << "bell.fill";
        QTest::newRow("unknown") << "system"
                                 << "bell.fill";
    }
    void symbolsAndLabels()
    {
        QFETCH(QString, kind);
        QFETCH(QString, symbol);
        QCOMPARE(NotificationLinks::symbolName(withLink(QString(), kind)), symbol);
    }

    void routeLabels()
    {
        using NotificationLinks::routeLabel;
        QCOMPARE(routeLabel(DetailRoute::course("c")), QStringLiteral("打开课程 →"));
        QCOMPARE(routeLabel(DetailRoute::lesson("l")), QStringLiteral("打开课节 →"));
        QCOMPARE(routeLabel(DetailRoute::post("p")), QStringLiteral("查看讨论 →"));
        QCOMPARE(routeLabel(DetailRoute::thread("t")), QStringLiteral("打开会话 →"));
        QCOMPARE(routeLabel(DetailRoute::courseAgent(std::nullopt)), QStringLiteral("去创建课程 →"));
        QCOMPARE(routeLabel(DetailRoute::notebook("c")), QString());
        QCOMPARE(routeLabel(std::nullopt), QString());
    }

    // The list's unread rule needs both: no read time and no read flag.
    void unreadNeedsBothMarksAbsent()
    {
        OrvaneNotification item = withLink(QString());
        QVERIFY(NotificationLinks::isUnread(item));
        item.read = true;
        QVERIFY(!NotificationLinks::isUnread(item));
        item.read = false;
        item.readAt = QStringLiteral("2025-03-01T08:00:00Z");
        QVERIFY(!NotificationLinks::isUnread(item));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestNotificationLinks)
#include "tst_notificationlinks.moc"
