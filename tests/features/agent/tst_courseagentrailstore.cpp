#include "common/Await.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TaskEnd.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/TestSupport.h"
#include "features/agent/CourseAgentRailStore.h"
#include "features/agent/CourseAgentTestSupport.h"
#include "network/APIClient.h"

#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

const std::string coursewarePath = "/api/v1/logical-courseware";
const std::string coursesPath = "/api/v1/courses";

// The groups as "course:item,item", joined with "|".
QString shapeOf(const std::vector<CourseAgentRailStore::Group> &groups)
{
    QStringList parts;
    for (const CourseAgentRailStore::Group &group : groups) {
        QStringList ids;
        for (const LogicalCourseware &item : group.items)
            ids << item.id;
        parts << group.id + u':' + ids.join(u',');
    }
    return parts.join(u'|');
}

QStringList idsOf(const std::vector<LogicalCourseware> &coursewares)
{
    QStringList ids;
    for (const LogicalCourseware &item : coursewares)
        ids << item.id;
    return ids;
}

} // namespace

class TestCourseAgentRailStore : public SignedInServiceTest
{
    Q_OBJECT

    Json coursewareTemplate;
    Json courseTemplate;

    Json courseware(const char *id, const char *title, const char *courseId)
    {
        Json unit = coursewareTemplate;
        unit["id"] = id;
        unit["title"] = title;
        unit["course_id"] = courseId;
        return unit;
    }

    Json course(const char *id, const char *name, const char *code)
    {
        Json made = courseTemplate;
        made["id"] = id;
        made["name"] = name;
        made["code"] = code;
        return made;
    }

    // Two courses and two that the student's list lacks; course A is listed twice, and the later
    // entry is the one that counts.
    void loadFixture(CourseAgentRailStore &store)
    {
        service->answer(
            "GET", coursewarePath, 200,
            Json{{"items", Json::array({courseware("w1", "Intro", "A"), courseware("w2", "Kinetics", "B"),
                                        courseware("w3", "Receptors", "A"), courseware("w4", "Orphan", "c_gone"),
                                        courseware("w5", "Orphan two", "c_gone2")})}});
        service->answer("GET", coursesPath, 200,
                        Json{{"items", Json::array({course("A", "旧名称", "old"), course("B", "Chemistry", "CHM101"),
                                                    course("A", "药理学", "abc")})}});
        await(store.load());
        QVERIFY(store.state().isLoaded());
    }

    // Real records of the seed, which the cases vary.
    void setUpCase() override
    {
        service->resetSignedIn();
        coursewareTemplate = fetched(QStringLiteral("logical-courseware")).at("items").at(0);
        courseTemplate = fetched(QStringLiteral("courses")).at("items").at(0);
    }

private Q_SLOTS:
    // The seeded lists as the service sends them: both asked for once, the coursewares kept in
    // the service's order, grouped by course in order of first appearance.
    void loadsSeededLists()
    {
        CourseAgentRailStore store;
        QVERIFY(store.state().isIdle());
        QCOMPARE(store.courseName(QStringLiteral("lc_pharm_ch4")), std::optional<QString>());
        auto load = store.load();
        QVERIFY(store.state().isLoading());
        await(std::move(load));

        QVERIFY(store.state().isLoaded());
        QCOMPARE(idsOf(*store.state().value()),
                 QStringList({"lc_pharm_ch3", "lc_pharm_ch4", "lc_pharm_ch5", "lc_medchem_ch9", "lc_analysis_ch6",
                              "lc_biochem_ch8", "lc_tox_ch1", "lc_tox_ch2", "lc_tox_ch3", "lc_tox_ch4", "lc_tox_ch5"}));
        QCOMPARE(service->requestsTo(QString::fromStdString(coursewarePath), "GET").size(), std::size_t(1));
        QCOMPARE(service->requestsTo(QString::fromStdString(coursesPath), "GET").size(), std::size_t(1));
        QCOMPARE(store.courseName(QStringLiteral("lc_pharm_ch4")), std::optional<QString>(QStringLiteral("药理学")));

        const auto groups = store.groups(*store.state().value(), QString());
        QCOMPARE(shapeOf(groups),
                 QStringLiteral("c_pharmacology:lc_pharm_ch3,lc_pharm_ch4,lc_pharm_ch5|"
                                "c_medchem:lc_medchem_ch9|c_pharm_analysis:lc_analysis_ch6|"
                                "c_biochem:lc_biochem_ch8|"
                                "c_toxicology:lc_tox_ch1,lc_tox_ch2,lc_tox_ch3,lc_tox_ch4,lc_tox_ch5"));
        QCOMPARE(groups.front().title, QStringLiteral("药理学"));
        QCOMPARE(groups.front().code, QStringLiteral("PHAR301"));
        // A course code typed in another case still finds its course.
        QCOMPARE(shapeOf(store.groups(*store.state().value(), QStringLiteral("phar301"))),
                 QStringLiteral("c_pharmacology:lc_pharm_ch3,lc_pharm_ch4,lc_pharm_ch5"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("groups");
        const QString all = QStringLiteral("A:w1,w3|B:w2|c_gone:w4|c_gone2:w5");
        QTest::newRow("empty: A, B, A groups as A (2), B") << QString() << all;
        QTest::newRow("blanks only") << QStringLiteral(" \t\u3000 ") << all;
        QTest::newRow("ideographic space and tabs around a capital code")
            << QStringLiteral("\u3000\tABC\t ") << QStringLiteral("A:w1,w3");
        QTest::newRow("line break is not trimmed") << QStringLiteral("\nabc") << QString();
        QTest::newRow("course name") << QStringLiteral("chemistry") << QStringLiteral("B:w2");
        QTest::newRow("one title keeps its course") << QStringLiteral("RECEPT") << QStringLiteral("A:w3");
        QTest::newRow("across the joining space") << QStringLiteral("intro 药理") << QStringLiteral("A:w1");
        QTest::newRow("title into code") << QStringLiteral("学 abc") << QStringLiteral("A:w1,w3");
        QTest::newRow("the replaced course's code") << QStringLiteral("old") << QString();
        QTest::newRow("orphans by their titles") << QStringLiteral("orphan") << QStringLiteral("c_gone:w4|c_gone2:w5");
        QTest::newRow("the fallback title is not searched") << QStringLiteral("其他课程") << QString();
    }
    void search()
    {
        QFETCH(QString, search);
        QFETCH(QString, groups);
        CourseAgentRailStore store;
        loadFixture(store);
        QCOMPARE(shapeOf(store.groups(*store.state().value(), search)), groups);
    }

    // Groups are keyed by course id: a course the list lacks is "其他课程" with no code, and two
    // such ids give two groups of that title.
    void groupLabels()
    {
        CourseAgentRailStore store;
        loadFixture(store);
        QStringList labels;
        for (const CourseAgentRailStore::Group &group : store.groups(*store.state().value(), QString()))
            labels << group.title + u'/' + group.code;
        QCOMPARE(labels, QStringList({"药理学/abc", "Chemistry/CHM101", "其他课程/", "其他课程/"}));
    }

    void courseName_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::newRow("known course, later entry wins") << "w3" << std::optional<QString>(QStringLiteral("药理学"));
        QTest::newRow("other course") << "w2" << std::optional<QString>(QStringLiteral("Chemistry"));
        QTest::newRow("course missing") << "w4" << std::optional<QString>();
        QTest::newRow("not in the list") << "w9" << std::optional<QString>();
    }
    void courseName()
    {
        QFETCH(QString, id);
        QFETCH(std::optional<QString>, name);
        CourseAgentRailStore store;
        loadFixture(store);
        QCOMPARE(store.courseName(id), name);
    }

    void emptyList()
    {
        CourseAgentRailStore store;
        service->answer("GET", coursewarePath, 200, Json{{"items", Json::array()}});
        await(store.load());
        QVERIFY(store.state().isLoaded());
        QVERIFY(store.state().value()->empty());
        QVERIFY(store.groups(*store.state().value(), QString()).empty());
    }

    // Either call failing fails a first load with its text. A failed courseware call cancels the
    // course call and waits for it: the course call held back for a minute would hang the load.
    void failedFirstLoad_data()
    {
        QTest::addColumn<bool>("coursewaresFail");
        QTest::newRow("coursewares") << true;
        QTest::newRow("courses") << false;
    }
    void failedFirstLoad()
    {
        QFETCH(bool, coursewaresFail);
        CourseAgentRailStore store;
        if (coursewaresFail) {
            service->fail("GET", coursewarePath, 503);
            service->hold("GET", coursesPath, "held"); // answered only once the client goes
        } else {
            service->fail("GET", coursesPath, 502);
        }
        await(store.load());
        QVERIFY(store.state().isFailed());
        QCOMPARE(store.state().message(), serverText(coursewaresFail ? 503 : 502));
        QCOMPARE(store.courseName(QStringLiteral("lc_pharm_ch4")), std::optional<QString>());

        // The retry starts from loading and shows the lists.
        auto retry = store.load();
        QVERIFY(store.state().isLoading());
        await(std::move(retry));
        QVERIFY(store.state().isLoaded());
    }

    // A reload leaves the list on screen while it runs, and a failed one leaves list and names
    // as they were without a word.
    void failedReloadKeepsListAndNames_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("coursewares") << QString::fromStdString(coursewarePath);
        QTest::newRow("courses") << QString::fromStdString(coursesPath);
    }
    void failedReloadKeepsListAndNames()
    {
        QFETCH(QString, failing);
        CourseAgentRailStore store;
        loadFixture(store);
        service->fail("GET", failing.toStdString(), 500);
        int published = 0;
        connect(&store, &CourseAgentRailStore::changed, this, [&] { ++published; });
        auto reload = store.load();
        QVERIFY(store.state().isLoaded());
        await(std::move(reload));

        QVERIFY(store.state().isLoaded());
        QVERIFY(store.state().message().isEmpty());
        QCOMPARE(idsOf(*store.state().value()), QStringList({"w1", "w2", "w3", "w4", "w5"}));
        QCOMPARE(store.courseName(QStringLiteral("w1")), std::optional<QString>(QStringLiteral("药理学")));
        QCOMPARE(shapeOf(store.groups(*store.state().value(), QStringLiteral("abc"))), QStringLiteral("A:w1,w3"));
        QCOMPARE(published, 0);
    }

    // Cancelling never shows an error: a first load goes back to idle, a loaded list stays.
    void cancelledLoad()
    {
        CourseAgentRailStore store;
        service->hold("GET", coursewarePath, "held"); // answered only once the client goes
        auto load = store.load();
        store.cancelLoad();
        await(std::move(load));
        QVERIFY(store.state().isIdle());

        loadFixture(store);
        service->hold("GET", coursesPath, "held"); // answered only once the client goes
        auto reload = store.load();
        store.cancelLoad();
        await(std::move(reload));
        QVERIFY(store.state().isLoaded());
        QCOMPARE(store.courseName(QStringLiteral("w2")), std::optional<QString>(QStringLiteral("Chemistry")));
    }

    // Two loads that overlap end on the newer one's lists, though the older one's answer comes
    // in last (held until the newer load has ended).
    void newerOfTwoOverlappingLoadsStays()
    {
        CourseAgentRailStore store;
        service->answer("GET", coursewarePath, 200, Json{{"items", Json::array({courseware("old", "Older", "A")})}},
                        {.hold = "older"});
        Launched older = launch(store.load());
        QTRY_COMPARE(service->requestCount("GET", coursewarePath), std::size_t(1));
        service->answer("GET", coursewarePath, 200, Json{{"items", Json::array({courseware("new", "Newer", "A")})}});
        await(store.load());
        QVERIFY(!older.done()); // the older answer really comes in last
        QCOMPARE(idsOf(*store.state().value()), QStringList({"new"}));

        service->release("older");
        QTRY_VERIFY_WITH_TIMEOUT(older.done(), 30000);
        QCOMPARE(idsOf(*store.state().value()), QStringList({"new"}));
    }

    // A store that goes mid-load is never resumed into.
    void storeGoesMidLoad()
    {
        auto store = std::make_unique<CourseAgentRailStore>();
        service->hold("GET", coursewarePath, "held"); // answered only once the client goes
        auto load = store->load();
        store.reset();
        QCOMPARE(endOf(std::move(load)), QStringLiteral("owner gone"));
    }
};

ORVANE_TEST_MAIN(TestCourseAgentRailStore)
#include "tst_courseagentrailstore.moc"
