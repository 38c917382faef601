#include "common/Await.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/TestSupport.h"
#include "features/messages/MessagesInboxStore.h"
#include "features/messages/MessagesTestSupport.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// One inbox row as the service writes it, with `extra` merged in (null values remove keys).
Json row(const char *id, const char *state, const Json &extra = Json::object())
{
    Json written{{"id", id}, {"relationship_state", state}};
    written.merge_patch(extra);
    return written;
}

Json person(const char *id)
{
    return Json{{"id", id}, {"name", "同学"}, {"initials", "T"}};
}

Json request(const char *sender, const char *recipient)
{
    return Json{{"id", "mr_1"}, {"sender_id", sender}, {"recipient_id", recipient}, {"state", "pending"}};
}

} // namespace

class TestMessagesInboxStore : public SignedInServiceTest
{
    Q_OBJECT

    void serve(const Json &rows) { service->answer("GET", "threads", 200, Json{{"items", rows}}); }

    void loaded(MessagesInboxStore &store)
    {
        await(store.load());
        QVERIFY2(store.state().isLoaded(), qPrintable(store.state().message()));
    }

private Q_SLOTS:
    // A pending row is a request only when it is addressed to the viewer; ids compare as
    // optional values, so with nobody known a row without a request counts as one.
    void partition_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<Json>("request"); // null: none
        QTest::addColumn<std::optional<QString>>("viewer");
        QTest::addColumn<bool>("isRequest");
        const Json none;
        const std::optional<QString> nobody;

        QTest::newRow("pending to the viewer") << "pending" << request("u_2", "u_linzhixia") << me << true;
        QTest::newRow("pending from the viewer") << "pending" << request("u_linzhixia", "u_2") << me << false;
        QTest::newRow("pending without request") << "pending" << none << me << false;
        QTest::newRow("no viewer, pending without request") << "pending" << none << nobody << true;
        QTest::newRow("no viewer, pending with request") << "pending" << request("u_2", "u_3") << nobody << false;
        QTest::newRow("active to the viewer") << "active" << request("u_2", "u_linzhixia") << me << false;
        QTest::newRow("rejected to the viewer") << "rejected" << request("u_2", "u_linzhixia") << me << false;
        QTest::newRow("Pending to the viewer") << "Pending" << request("u_2", "u_linzhixia") << me << false;
    }
    void partition()
    {
        QFETCH(QString, state);
        QFETCH(Json, request);
        QFETCH(std::optional<QString>, viewer);
        QFETCH(bool, isRequest);
        serve(Json::array({row("t1", state.toUtf8().constData(), {{"request", request}})}));
        MessagesInboxStore store;
        loaded(store);
        QCOMPARE(ids(store.requests(viewer)), isRequest ? QStringLiteral("t1") : QString());
        QCOMPARE(ids(store.inbox(viewer)), isRequest ? QString() : QStringLiteral("t1"));
    }

    // The AI correspondent's rows lead, whether flagged or known by its user id; otherwise the
    // service's order stands.
    void aiRowsFirst()
    {
        serve(Json::array(
            {row("t_old", "active", {{"other_user", person("u_2")}}), row("t_flag", "active", {{"is_orvane_ai", true}}),
             row("t_newer", "active", {{"other_user", person("u_3")}}),
             row("t_by_id", "active", {{"is_orvane_ai", false}, {"other_user", person("orvane-intelligence")}})}));
        MessagesInboxStore store;
        loaded(store);
        QCOMPARE(ids(store.inbox(me)), QStringLiteral("t_flag,t_by_id,t_old,t_newer"));
        QCOMPARE(ids(*store.state().value()), QStringLiteral("t_old,t_flag,t_newer,t_by_id"));
    }

    // The seeded inbox: the AI thread first, the request from 许若楠 on its own tab.
    void seededInbox()
    {
        MessagesInboxStore store;
        loaded(store);
        QCOMPARE(ids(store.inbox(me)), QStringLiteral("t_orvane_ai,t_zhouyiming,t_chensiyuan,t_songjiahe"));
        QCOMPARE(ids(store.requests(me)), QStringLiteral("t_xuruonan"));
        QCOMPARE(store.thread(QStringLiteral("t_zhouyiming"))->unreadCount, 1);
        QVERIFY(!store.thread(QStringLiteral("t_missing")));
    }

    void threadWithUser()
    {
        serve(Json::array({row("t_rejected", "rejected", {{"other_user", person("u_2")}}),
                           row("t_pending", "pending", {{"other_user", person("u_2")}}),
                           row("t_alone", "rejected", {{"other_user", person("u_3")}})}));
        MessagesInboxStore store;
        QVERIFY(!store.threadWithUser(QStringLiteral("u_2")));
        loaded(store);
        QCOMPARE(store.threadWithUser(QStringLiteral("u_2"))->thread.id, QStringLiteral("t_pending"));
        QVERIFY(!store.threadWithUser(QStringLiteral("u_3")));
    }

    // A fetch started while another runs supersedes it: the older one ends having shown nothing.
    void newestFetchApplies()
    {
        // The older answer is held until the newer fetch has ended.
        service->answer("GET", "threads", 200, Json{{"items", Json::array({row("t_old", "active")})}},
                        {.hold = "older"});
        service->answer("GET", "threads", 200, Json{{"items", Json::array({row("t_new", "active")})}});
        MessagesInboxStore store;
        QStringList shown;
        connect(&store, &MessagesInboxStore::changed, &store, [&] {
            if (const auto *rows = store.state().value())
                shown << ids(*rows);
        });
        QCoro::Task<void> older = store.fetch();
        // The older call has reached the service (and taken the first answer) before the newer starts.
        QTRY_COMPARE(service->heldCount("older"), 1);
        QCoro::Task<void> newer = store.fetch();
        await(std::move(newer));
        service->release("older");
        await(std::move(older));
        QCOMPARE(shown, QStringList{QStringLiteral("t_new")});
    }

    void failures()
    {
        service->fail("GET", "threads", 500);
        MessagesInboxStore first;
        QCoro::Task<void> loading = first.load();
        QVERIFY(first.state().isLoading());
        await(std::move(loading));
        QCOMPARE(first.state().message(), QStringLiteral("服务端返回了错误（500）。"));

        // Rows once shown survive a failed refetch, with no "loading" before it.
        MessagesInboxStore store;
        loaded(store);
        service->fail("GET", "threads", 500);
        QSignalSpy published(&store, &MessagesInboxStore::changed);
        QCoro::Task<void> refetch = store.fetch();
        QVERIFY(store.state().isLoaded());
        await(std::move(refetch));
        QVERIFY(store.state().isLoaded());
        QCOMPARE(ids(store.inbox(me)), QStringLiteral("t_orvane_ai,t_zhouyiming,t_chensiyuan,t_songjiahe"));
        QCOMPARE(published.count(), 1);
        QCOMPARE(service->requestCount("GET", "threads"), std::size_t(3));
    }

    // What the open conversation learned: state, request and a missing person are taken over;
    // a thread that differs only in what the inbox keeps for itself publishes nothing.
    void apply()
    {
        serve(Json::array({row("t1", "pending",
                               {{"request", request("u_2", "u_linzhixia")},
                                {"unread_count", 2},
                                {"last_message", {{"id", "m1"}, {"sender_id", "u_2"}, {"body", "你好"}}}}),
                           row("t2", "active")}));
        MessagesInboxStore store;
        QSignalSpy published(&store, &MessagesInboxStore::changed);
        MessageThread early;
        early.id = QStringLiteral("t1");
        early.relationshipState = QStringLiteral("active");
        store.apply(early); // nothing loaded yet
        QVERIFY(!store.state().isLoaded());
        QCOMPARE(published.count(), 0);
        loaded(store);
        published.clear();

        MessageThread thread = store.thread(QStringLiteral("t1"))->thread;
        thread.lastMessage->body = QStringLiteral("另一条");
        thread.updatedAt = QStringLiteral("2026-12-14T01:00:00Z");
        store.apply(thread);
        QCOMPARE(published.count(), 0);
        QCOMPARE(store.thread(QStringLiteral("t1"))->thread.lastMessage->body, QStringLiteral("你好"));

        thread.relationshipState = QStringLiteral("active");
        thread.request->state = QStringLiteral("accepted");
        thread.otherUser = CommunityPerson{QStringLiteral("u_2"), QStringLiteral("周"), QStringLiteral("Z")};
        store.apply(thread);
        QCOMPARE(published.count(), 1);
        const InboxThread updated = *store.thread(QStringLiteral("t1"));
        QCOMPARE(updated.thread.relationshipState, QStringLiteral("active"));
        QCOMPARE(updated.thread.request->state, QStringLiteral("accepted"));
        QCOMPARE(updated.thread.otherUser->name, QStringLiteral("周"));
        QCOMPARE(updated.thread.lastMessage->body, QStringLiteral("你好"));
        QCOMPARE(updated.unreadCount, 2);
        QCOMPARE(ids(store.requests(me)), QString());

        // Without a request the row loses its own; an absent person leaves the row's.
        thread.request.reset();
        thread.otherUser.reset();
        store.apply(thread);
        QCOMPARE(published.count(), 2);
        QVERIFY(!store.thread(QStringLiteral("t1"))->thread.request);
        QVERIFY(store.thread(QStringLiteral("t1"))->thread.otherUser);

        thread.id = QStringLiteral("t_missing");
        thread.relationshipState = QStringLiteral("blocked");
        store.apply(thread);
        QCOMPARE(published.count(), 2);
    }

    // After a read receipt: no unread count, and a read time on the last message unless it has one.
    void clearUnread()
    {
        MessagesInboxStore store;
        loaded(store);
        const QString keptTime = *store.thread(QStringLiteral("t_chensiyuan"))->thread.lastMessage->readAt;
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        store.clearUnread(QStringLiteral("t_zhouyiming"));
        store.clearUnread(QStringLiteral("t_chensiyuan"));
        const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

        const InboxThread cleared = *store.thread(QStringLiteral("t_zhouyiming"));
        QCOMPARE(cleared.unreadCount, 0);
        const QString written = cleared.thread.lastMessage->readAt.value_or(QString());
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                     .match(written)
                     .hasMatch(),
                 qPrintable(written));
        const QDateTime instant = QDateTime::fromString(written, Qt::ISODate);
        QVERIFY(instant >= before && instant <= after);

        const InboxThread alreadyRead = *store.thread(QStringLiteral("t_chensiyuan"));
        QCOMPARE(alreadyRead.unreadCount, 0);
        QCOMPARE(alreadyRead.thread.lastMessage->readAt, keptTime);
    }
};

ORVANE_TEST_GUILESS_MAIN(TestMessagesInboxStore)
#include "tst_messagesinboxstore.moc"
