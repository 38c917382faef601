#include "common/Await.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "features/review/ReviewStore.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {
// One card object as the service writes it, with `extra` merged in (null values remove keys).
Json cardJson(const char *id, const Json &extra = Json::object())
{
    Json card{{"id", id},
              {"knowledge_point_id", std::string("kp_") + id},
              {"quiz_item_id", std::string("q_") + id},
              {"title", "标题"},
              {"prompt", "问题"}};
    card.merge_patch(extra);
    return card;
}

} // namespace

class TestReviewStore : public SignedInServiceTest
{
    Q_OBJECT

    // Answers the next `times` grade requests with `status` (0: the real answer) and `body`, once
    // `gate` is released when one is named.
    void holdAttempts(const std::string &gate, int status = 0, const Json &body = Json(), int times = 1)
    {
        if (status == 0)
            service->hold("POST", "review/attempts", gate, times);
        else
            service->answer("POST", "review/attempts", status, body, {.times = times, .hold = gate});
    }

    void loaded(ReviewStore &store)
    {
        await(store.load());
        QVERIFY2(store.state().isLoaded(), qPrintable(store.state().message()));
    }

private Q_SLOTS:
    // The round asks for twenty cards and takes the seeded five in the service's order.
    void loadsTodaysCards()
    {
        ReviewStore store;
        QVERIFY(store.state().isIdle());
        QCOMPARE(store.counterText(), QStringLiteral("0/0"));
        auto task = store.load();
        QVERIFY(store.state().isLoading());
        await(std::move(task));
        const auto sent = service->requestsTo(QStringLiteral("/review/today"), "GET");
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(sent[0].at("query").get<std::string>()), QStringLiteral("limit=20"));
        QVERIFY(store.state().isLoaded());
        QCOMPARE(store.cardCount(), 5);
        QCOMPARE(store.current()->item.id, QStringLiteral("rc_pk_half_life"));
        QCOMPARE(store.counterText(), QStringLiteral("1/5"));
        QCOMPARE(store.progress(), 0.0);
        QVERIFY(store.current()->lastReviewAt.has_value());
    }

    // How each grade travels: the service knows "again" and "good"; "hard" is good with a hint.
    void gradeOnTheWire_data()
    {
        QTest::addColumn<ReviewGrade>("grade");
        QTest::addColumn<QString>("selfGrade");
        QTest::addColumn<bool>("usedHint");
        QTest::addColumn<int>("remembered");
        QTest::newRow("again") << ReviewGrade::Again << "again" << false << 0;
        QTest::newRow("hard") << ReviewGrade::Hard << "good" << true << 0;
        QTest::newRow("good") << ReviewGrade::Good << "good" << false << 1;
    }

    void gradeOnTheWire()
    {
        QFETCH(ReviewGrade, grade);
        QFETCH(QString, selfGrade);
        QFETCH(bool, usedHint);
        QFETCH(int, remembered);
        ReviewStore store;
        loaded(store);
        const ReviewItem first = store.current()->item;
        store.flip();
        await(store.grade(grade));
        const auto sent = service->requestsTo(QStringLiteral("/review/attempts"), "POST");
        QCOMPARE(sent.size(), std::size_t(1));
        const Json expected{{"knowledge_point_id", first.knowledgePointId.toStdString()},
                            {"quiz_item_id", first.quizItemId.toStdString()},
                            {"answer", nullptr},
                            {"used_hint", usedHint},
                            {"self_grade", selfGrade.toStdString()}};
        QCOMPARE(QString::fromStdString(jsonText(StudyService::bodyOf(sent[0]))),
                 QString::fromStdString(jsonText(expected)));
        QCOMPARE(store.remembered(), remembered);
        QCOMPARE(store.syncFailures(), 0);
        QVERIFY(!store.selfGradeIgnored());
        QCOMPARE(store.pendingWrites(), 0);
    }

    // One card that cannot be read fails the whole answer; a missing or null time is no time.
    void lastReviewAtDecoding_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("hasTime");
        QTest::newRow("number") << jq("{'last_review_at':5}") << false << false;
        QTest::newRow("null") << jq("{'last_review_at':null}") << true << false;
        QTest::newRow("missing") << jq("{}") << true << false;
        QTest::newRow("text") << jq("{'last_review_at':'2026-12-14T01:00:00Z'}") << true << true;
    }

    void lastReviewAtDecoding()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, loads);
        QFETCH(bool, hasTime);
        Json card = cardJson("a");
        const Json extraJson = jsonFrom(extra.toStdString());
        for (auto it = extraJson.begin(); it != extraJson.end(); ++it)
            card[it.key()] = it.value(); // set as written: a null stays a null on the wire
        const Json answer{{"items", Json::array({cardJson("b"), card})}};
        service->answer("GET", "review/today", 200, answer);
        ReviewStore store;
        await(store.load());
        QCOMPARE(store.state().isLoaded(), loads);
        if (!loads) {
            QVERIFY(store.state().isFailed());
            QVERIFY(!store.state().message().isEmpty());
            return;
        }
        QCOMPARE(store.cardCount(), 2);
        QCOMPARE(store.state().value()->at(1).lastReviewAt.has_value(), hasTime);
    }

    // Grading needs a turned card in front; turning needs a card face down.
    void flipAndGradeGuards()
    {
        ReviewStore store;
        store.flip(); // nothing loaded
        QVERIFY(!store.flipped());
        loaded(store);
        await(store.grade(ReviewGrade::Good)); // face down
        QCOMPARE(store.index(), 0);
        QVERIFY(service->requestsTo(QStringLiteral("/review/attempts"), "POST").empty());
        for (int i = 0; i < 5; ++i) {
            store.flip();
            store.flip(); // a second turn changes nothing
            QVERIFY(store.flipped());
            await(store.grade(i % 2 ? ReviewGrade::Again : ReviewGrade::Good));
            QVERIFY(!store.flipped());
        }
        QVERIFY(store.isDone());
        QCOMPARE(store.index(), 5);
        QVERIFY(!store.current());
        QCOMPARE(store.progress(), 1.0);
        QCOMPARE(store.counterText(), QStringLiteral("5/5"));
        QCOMPARE(store.remembered(), 3);
        store.flip();
        QVERIFY(!store.flipped());
        await(store.grade(ReviewGrade::Good)); // the round is done
        QCOMPARE(service->requestsTo(QStringLiteral("/review/attempts"), "POST").size(), std::size_t(5));
        QCOMPARE(store.summaryText(), QStringLiteral("5 张卡片，3 张记住了。下一轮会按各自的间隔重新排队。"));
        // The service took every grade: a new round finds nothing due.
        await(store.load());
        QVERIFY(store.state().isLoaded());
        QCOMPARE(store.cardCount(), 0);
        QCOMPARE(store.counterText(), QStringLiteral("0/0"));
        QVERIFY(!store.isDone());
    }

    // A failed load shows its text; the next load tries again.
    void failedLoadThenRetry()
    {
        service->fail("GET", "review/today", 503);
        ReviewStore store;
        await(store.load());
        QVERIFY(store.state().isFailed());
        QVERIFY(!store.state().message().isEmpty());
        loaded(store);
        QCOMPARE(store.cardCount(), 5);
    }

    // Cancelling a reload brings back the cards shown before it (or nothing, if there were none).
    void cancelledReloadRestoresCards()
    {
        ReviewStore store;
        service->hold("GET", "review/today", "load"); // answered only once the client goes
        auto first = store.load();
        // Cancelled before it reached the service, the request would leave the hold to the next
        // load, which would then wait for good.
        QTRY_COMPARE(service->heldCount("load"), 1);
        store.cancelLoad();
        await(std::move(first));
        QVERIFY(store.state().isIdle());
        QTRY_COMPARE(service->heldCount("load"), 0);

        loaded(store);
        store.flip();
        await(store.grade(ReviewGrade::Good));
        service->hold("GET", "review/today", "load");
        auto reload = store.load();
        QVERIFY(store.state().isLoading());
        QCOMPARE(store.index(), 0);
        QTRY_COMPARE(service->heldCount("load"), 1);
        store.cancelLoad();
        await(std::move(reload));
        QVERIFY(store.state().isLoaded());
        QCOMPARE(store.cardCount(), 5);
    }

    // Two failed grades of a round are counted and named in the summary; a refused "good" is
    // flagged.
    void syncFailuresAndRefusedGood()
    {
        const Json answer{{"items", Json::array({cardJson("a"), cardJson("b"), cardJson("c")})}};
        service->answer("GET", "review/today", 200, answer);
        ReviewStore store;
        loaded(store);
        holdAttempts({}, 200, Json{{"attempt_id", "a"}, {"correct", false}});
        holdAttempts({}, 500);
        holdAttempts({}, 503);
        // One at a time, so each request meets its planned answer.
        const ReviewGrade grades[] = {ReviewGrade::Good, ReviewGrade::Again, ReviewGrade::Hard};
        for (const ReviewGrade grade : grades) {
            store.flip();
            await(store.grade(grade));
        }
        QVERIFY(store.isDone());
        QCOMPARE(store.syncFailures(), 2);
        QVERIFY(store.selfGradeIgnored());
        QCOMPARE(store.pendingWrites(), 0);
        QCOMPARE(
            store.summaryText(),
            QStringLiteral(
                "3 张卡片，1 张记住了。下一轮会按各自的间隔重新排队。 其中 2 张同步失败，会继续保留在复习队列中。"));
    }

    // A 2xx answer that is no attempt (a required field missing) is a grade that did not sync:
    // counted as a failure, and never read as a refusal.
    void incompleteAttemptIsASyncFailure_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("failures");
        QTest::newRow("without attempt_id") << jq("{'correct':false}") << 1;
        QTest::newRow("without correct") << jq("{'attempt_id':'a'}") << 1;
        QTest::newRow("complete") << jq("{'attempt_id':'a','correct':true}") << 0;
    }

    void incompleteAttemptIsASyncFailure()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, failures);
        ReviewStore store;
        loaded(store);
        holdAttempts({}, 200, jsonFrom(body.toStdString()));
        store.flip();
        await(store.grade(ReviewGrade::Good));
        QCOMPARE(store.syncFailures(), failures);
        QVERIFY(!store.selfGradeIgnored());
        QCOMPARE(store.pendingWrites(), 0);
    }

    // A "good" refused by the service flags the round; an "again" answered false does not.
    void refusalCountsOnlyForGood_data()
    {
        QTest::addColumn<ReviewGrade>("grade");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("good") << ReviewGrade::Good << true;
        QTest::newRow("hard") << ReviewGrade::Hard << true;
        QTest::newRow("again") << ReviewGrade::Again << false;
    }

    void refusalCountsOnlyForGood()
    {
        QFETCH(ReviewGrade, grade);
        QFETCH(bool, flagged);
        ReviewStore store;
        loaded(store);
        holdAttempts({}, 200, Json{{"attempt_id", "a"}, {"correct", false}});
        store.flip();
        await(store.grade(grade));
        QCOMPARE(store.selfGradeIgnored(), flagged);
        QCOMPARE(store.syncFailures(), 0);
    }

    // A new round starts while the old round's requests still run: its counters start at zero,
    // and what the old requests end with only lowers the count of requests in flight.
    void lateResultsOfAnOldRound_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("late failure") << 500 << QByteArray();
        QTest::newRow("late refusal") << 200 << jq("{'attempt_id':'a','correct':false}");
    }

    void lateResultsOfAnOldRound()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ReviewStore store;
        loaded(store);
        // The old round's answers are held until the new round is on show.
        holdAttempts("old", status, body.isEmpty() ? Json() : jsonFrom(body.toStdString()), 2);
        std::vector<QCoro::Task<void>> inFlight;
        for (int i = 0; i < 2; ++i) {
            store.flip();
            inFlight.push_back(store.grade(ReviewGrade::Good));
        }
        QCOMPARE(store.remembered(), 2);
        QCOMPARE(store.pendingWrites(), 2);
        const int before = store.round();
        await(store.load());
        QCOMPARE(store.round(), before + 1);
        QCOMPARE(store.index(), 0);
        QCOMPARE(store.remembered(), 0);
        QCOMPARE(store.pendingWrites(), 2); // runs on across rounds
        service->release("old");
        for (auto &task : inFlight)
            await(std::move(task));
        QCOMPARE(store.pendingWrites(), 0);
        QCOMPARE(store.syncFailures(), 0);
        QVERIFY(!store.selfGradeIgnored());
    }

    // Of two overlapping loads the older answers last, with other cards: it changes nothing.
    void olderLoadAnsweringLastChangesNothing()
    {
        ReviewStore store;
        loaded(store);
        service->clearLog();
        const Json older{{"items", Json::array({cardJson("a"), cardJson("b")})}};
        service->answer("GET", "review/today", 200, older, {.hold = "older"});
        auto first = store.load();
        QTRY_COMPARE(service->heldCount("older"), 1);
        auto second = store.load();
        await(std::move(second));
        QCOMPARE(store.cardCount(), 5);
        const int round = store.round();
        service->release("older");
        await(std::move(first));
        QVERIFY(store.state().isLoaded());
        QCOMPARE(store.cardCount(), 5);
        QCOMPARE(store.round(), round);
    }

    // A grade of the round before that settles while the next load is out counts for neither
    // round: the new round starts clean once its cards arrive.
    void gradeSettlingDuringALoad()
    {
        ReviewStore store;
        loaded(store);
        holdAttempts({}, 500);
        service->hold("GET", "review/today", "load"); // until the grade has settled
        store.flip();
        auto grading = store.grade(ReviewGrade::Good);
        auto loading = store.load();
        std::optional<bool> loadingWhenSettled;
        connect(&store, &ReviewStore::gradeSettled, &store, [&] { loadingWhenSettled = store.state().isLoading(); });
        await(std::move(grading));
        QVERIFY2(loadingWhenSettled == std::optional<bool>(true), "the grade settled after the load");
        QCOMPARE(store.syncFailures(), 0);
        service->release("load");
        await(std::move(loading));
        QVERIFY(store.state().isLoaded());
        QCOMPARE(store.index(), 0);
        QCOMPARE(store.remembered(), 0);
        QCOMPARE(store.syncFailures(), 0);
        QCOMPARE(store.pendingWrites(), 0);
    }
};

ORVANE_TEST_MAIN(TestReviewStore)
#include "tst_reviewstore.moc"
