#include "common/Await.h"
#include "common/StudyService.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "features/CoursesTestSupport.h"
#include "features/lessons/LessonStore.h"
#include "features/lessons/LessonTestSupport.h"
#include "network/APIError.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString sulfonamides = QStringLiteral("l_sar_sulfonamides"); // c_medchem

// A lesson of `progress` percent with `items` quiz items, the first `attempted` of them answered
// in an earlier visit.
Json lessonJson(int progress, int items, int attempted)
{
    Json quiz = Json::array();
    for (int i = 0; i < items; ++i) {
        Json item{{"id", "q" + std::to_string(i)}, {"knowledge_point_id", "kp"}, {"prompt", "p"}};
        if (i < attempted)
            item["viewer_attempt"] = Json{{"attempt_id", "a" + std::to_string(i)}, {"correct", i % 2 == 0}};
        quiz.push_back(item);
    }
    Json lesson{{"id", "l_made"}, {"course_id", "c_pharmacology"}, {"title", "t"}, {"progress", progress}};
    if (items > 0)
        lesson["quiz"] = quiz;
    return lesson;
}

QuizItem itemOf(const LessonStore &store, const QString &id)
{
    for (const QuizItem &item : *store.state().value()->quiz) {
        if (item.id == id)
            return item;
    }
    return {};
}

} // namespace

class TestLessonStore : public SignedInServiceTest
{
    Q_OBJECT

    std::vector<std::string> paths() { return loggedPaths(service->log()); }

private Q_SLOTS:
    // The lesson, then its course for the outline. The same id again sends nothing; a forced load
    // passes through loading with an empty quiz state and fetches the lesson alone; another lesson
    // of the same course keeps the outline without a second course request.
    void loadsOnceForcesAndKeepsTheOutline()
    {
        LessonStore store;
        await(store.load(halfLife, false));
        QVERIFY(store.state().isLoaded());
        QCOMPARE(paths(), (std::vector<std::string>{"lessons/l_pk_halflife", "courses/c_pharmacology"}));
        QCOMPARE(store.course()->id, QStringLiteral("c_pharmacology"));
        QCOMPARE(store.outline().size(), std::size_t(2));

        await(store.answer(halfLife, itemOf(store, QStringLiteral("q_pk_1")), 1));
        QCOMPARE(store.results().size(), std::size_t(1));
        service->clearLog();
        await(store.load(halfLife, false));
        QVERIFY(paths().empty());
        QCOMPARE(store.results().size(), std::size_t(1));

        const qint64 round = store.round();
        Launched forced = launch(store.load(halfLife, true));
        QVERIFY(store.state().isLoading());
        QVERIFY(store.results().empty() && store.answers().empty());
        QCOMPARE(store.round(), round + 1);
        QTRY_VERIFY(forced.done());
        QVERIFY(store.state().isLoaded());
        QCOMPARE(paths(), std::vector<std::string>{"lessons/l_pk_halflife"});

        service->clearLog();
        await(store.load(receptors, false));
        QCOMPARE(store.state().value()->id, receptors);
        QCOMPARE(paths(), std::vector<std::string>{"lessons/l_receptor_theory"});
        QCOMPARE(store.outline().size(), std::size_t(2));
    }

    // A failure stays until the retry forces the load; the course is not asked for.
    void failureStaysUntilForced()
    {
        service->fail("GET", "lessons/l_pk_halflife", 503);
        LessonStore store;
        await(store.load(halfLife, false));
        QVERIFY(store.state().isFailed());
        QVERIFY(!store.state().message().isEmpty());
        await(store.load(halfLife, false));
        QVERIFY(store.state().isFailed());
        QCOMPARE(paths(), std::vector<std::string>{"lessons/l_pk_halflife"});
        await(store.load(halfLife, true));
        QVERIFY(store.state().isLoaded());
    }

    // Whatever the lesson asked for first brings back once another was asked for changes nothing:
    // its lesson, its failure, or its course.
    void laterLoadOwnsTheStore_data()
    {
        QTest::addColumn<bool>("earlierFails");
        QTest::newRow("earlier answers late") << false;
        QTest::newRow("earlier fails late") << true;
    }

    void laterLoadOwnsTheStore()
    {
        QFETCH(bool, earlierFails);
        // The earlier answer is held until the later load has ended.
        if (earlierFails)
            service->fail("GET", "lessons/l_sar_sulfonamides", 503, {.hold = "earlier"});
        else
            service->hold("GET", "lessons/l_sar_sulfonamides", "earlier");
        LessonStore store;
        Launched earlier = launch(store.load(sulfonamides, false));
        QTRY_COMPARE(service->heldCount("earlier"), 1);
        await(store.load(halfLife, false));
        service->release("earlier");
        QTRY_VERIFY(earlier.done());
        QCOMPARE(store.state().value()->id, halfLife);
        QCOMPARE(store.course()->id, QStringLiteral("c_pharmacology"));
        QVERIFY(service->requestsTo(QStringLiteral("/courses/c_medchem")).empty());
    }

    // The answers of an earlier visit are results, not picks, and count for the progress.
    void earlierAttemptsAreResults()
    {
        LessonStore store;
        await(store.load(receptors, false));
        QCOMPARE(store.results().size(), std::size_t(2));
        QCOMPARE(store.results().at(QStringLiteral("q_rc_1")).attemptId, QStringLiteral("att_seed_rc1"));
        QVERIFY(store.results().count(QStringLiteral("q_rc_2")));
        QVERIFY(store.answers().empty());

        // A pick on it sends nothing.
        service->clearLog();
        await(store.answer(receptors, itemOf(store, QStringLiteral("q_rc_1")), 2));
        QVERIFY(paths().empty());
    }

    void progress_data()
    {
        QTest::addColumn<int>("lessonProgress");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("attempted");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("30, 1 of 4 answered") << 30 << 4 << 1 << qint64(30);
        QTest::newRow("30, 3 of 4 answered") << 30 << 4 << 3 << qint64(75);
        QTest::newRow("30, 4 of 4 answered") << 30 << 4 << 4 << qint64(100);
        QTest::newRow("120 without quiz") << 120 << 0 << 0 << qint64(120);
        QTest::newRow("120 with 4 items") << 120 << 4 << 0 << qint64(100);
        QTest::newRow("1 of 3 cut toward zero") << 0 << 3 << 1 << qint64(33);
    }

    void progress()
    {
        QFETCH(int, lessonProgress);
        QFETCH(int, items);
        QFETCH(int, attempted);
        QFETCH(qint64, expected);
        LessonStore store;
        QCOMPARE(store.progress(), qint64(0)); // nothing loaded
        service->answer("GET", "lessons/l_made", 200, lessonJson(lessonProgress, items, attempted));
        await(store.load(QStringLiteral("l_made"), false));
        QCOMPARE(store.progress(), expected);
    }

    // A pick is posted once; a second pick on the item, while it is sent and after, sends
    // nothing; sends for other items run alongside and none aborts another.
    void picksArePostedOncePerItem()
    {
        LessonStore store;
        await(store.load(halfLife, false));
        service->clearLog();
        // The first send is held until the other item's has ended beside it.
        service->hold("POST", "lessons/l_pk_halflife/quiz-attempts", "first");

        Launched first = launch(store.answer(halfLife, itemOf(store, QStringLiteral("q_pk_2")), 2));
        QCOMPARE(store.answers().at(QStringLiteral("q_pk_2")), qint64(2));
        QVERIFY(store.submitting().count(QStringLiteral("q_pk_2")));
        QTRY_COMPARE(service->heldCount("first"), 1);
        Launched again = launch(store.answer(halfLife, itemOf(store, QStringLiteral("q_pk_2")), 0));
        QVERIFY(again.done());
        Launched other = launch(store.answer(halfLife, itemOf(store, QStringLiteral("q_pk_3")), 0));
        QTRY_VERIFY(other.done());
        QVERIFY(!first.done());
        service->release("first");
        QTRY_VERIFY(first.done());

        const auto posts = service->requestsTo(QStringLiteral("/lessons/l_pk_halflife/quiz-attempts"), "POST");
        QCOMPARE(posts.size(), std::size_t(2));
        Json bodies = Json::array();
        for (const Json &post : posts)
            bodies.push_back(jsonFrom(post.at("body").get<std::string>()));
        QVERIFY(std::find(bodies.begin(), bodies.end(),
                          Json{{"quiz_item_id", "q_pk_2"}, {"answer", 2}, {"used_hint", false}}) != bodies.end());
        QVERIFY(store.results().at(QStringLiteral("q_pk_2")).correct);
        QVERIFY(!store.results().at(QStringLiteral("q_pk_3")).correct);
        QVERIFY(store.submitting().empty() && store.errors().empty());
        QCOMPARE(store.answers().at(QStringLiteral("q_pk_2")), qint64(2));
        QCOMPARE(store.progress(), qint64(66)); // 60 from the service, 2 of 3 answered

        await(store.answer(halfLife, itemOf(store, QStringLiteral("q_pk_2")), 1));
        QCOMPARE(service->requestsTo(QStringLiteral("/quiz-attempts"), "POST").size(), std::size_t(2));
    }

    // A reset while a send is under way: the answer, when it comes, changes nothing.
    void resetDuringSendLeavesItUnanswered()
    {
        LessonStore store;
        await(store.load(halfLife, false));
        service->hold("POST", "lessons/l_pk_halflife/quiz-attempts", "send");
        Launched send = launch(store.answer(halfLife, itemOf(store, QStringLiteral("q_pk_1")), 1));
        QTRY_COMPARE(service->heldCount("send"), 1);
        store.resetQuiz();
        service->release("send");
        QTRY_VERIFY(send.done());
        QVERIFY(store.results().empty());
        QVERIFY(store.answers().empty());
        QVERIFY(store.submitting().empty());
        QVERIFY(store.errors().empty());

        // Every item takes a new pick after the reset.
        await(store.answer(halfLife, itemOf(store, QStringLiteral("q_pk_1")), 1));
        QCOMPARE(store.results().size(), std::size_t(1));
    }

    // A failed send drops the pick and leaves the failure on its item alone; a new pick clears it.
    void failedSendLeavesItsText()
    {
        LessonStore store;
        await(store.load(halfLife, false));
        service->drop("POST", "lessons/l_pk_halflife/quiz-attempts");
        await(store.answer(halfLife, itemOf(store, QStringLiteral("q_pk_1")), 1));
        QCOMPARE(store.errors().at(QStringLiteral("q_pk_1")), QStringLiteral("提交失败，请再选一次。（") +
                                                                  APIError::offline().errorDescription() +
                                                                  QStringLiteral("）"));
        QVERIFY(!store.answers().count(QStringLiteral("q_pk_1")));
        QVERIFY(store.submitting().empty());

        Launched again = launch(store.answer(halfLife, itemOf(store, QStringLiteral("q_pk_1")), 2));
        QVERIFY(store.errors().empty());
        QTRY_VERIFY(again.done());
        QVERIFY(store.results().count(QStringLiteral("q_pk_1")));
    }

    void failureTexts_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("timed out") << APIError::timedOut().errorDescription()
                                   << QStringLiteral("提交失败，请再选一次。（请求超时了，稍后再试一次。）");
        QTest::newRow("no text") << QString() << QStringLiteral("提交失败，请再选一次。");
    }

    void failureTexts()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(LessonStore::sendFailureText(message), expected);
    }

    // A lesson of another course whose course cannot be fetched: no course, no outline, the
    // lesson on show.
    void failedCourseFetchClearsTheOutline()
    {
        LessonStore store;
        await(store.load(halfLife, false));
        service->fail("GET", "courses/c_medchem", 503);
        await(store.load(sulfonamides, false));
        QCOMPARE(store.state().value()->id, sulfonamides);
        QVERIFY(!store.course());
        QVERIFY(store.outline().empty());
    }
};

ORVANE_TEST_MAIN(TestLessonStore)
#include "tst_lessonstore.moc"
