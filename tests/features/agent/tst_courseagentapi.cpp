/*
 * Table-driven checks of the generation workspace's calls through the shared ServiceCalls helpers.
 * One table compares each built Endpoint with its method, path, body and last value; another runs
 * every call that puts an id in its path with ids the client must refuse. Round trips answer the
 * job actions with a canned job whose state names the action and compare what the client parsed.
 * The last table calls the real service seeded with sample data and compares one short string per
 * call.
 */
#include "common/Await.h"
#include "common/ServiceCalls.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "features/agent/CourseAgentAPI.h"

#include <QTest>

using namespace ServiceCalls;

namespace {

// The state word becomes the job's state, so a round trip can tell that the parsed job came from
// this answer.
QByteArray jobJson(const char *state)
{
    return QByteArray("{'id':'j1','state':'") + state +
           "','current_stage':'outline','progress':40,'approval_state':'pending','stages':[],'artifacts':[]}";
}

} // namespace

// The generation workspace's own calls, checked like the shared ones in tests/network.
class TestCourseAgentAPI : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void endpoints_data()
    {
        endpointColumns();
        namespace E = CourseAgentAPI::Endpoints;
        // Forwards any number of cells to endpointRow, which fills the columns endpointColumns
        // made.
        const auto row = [](const auto &...cells) { endpointRow(cells...); };

        row("logicalCoursewareList", E::logicalCoursewareList(), "GET", "logical-courseware");
        // Rows using hostileId expect the path that withId builds from the same template.
        row("logicalCourseware", E::logicalCourseware(hostileId), "GET", withId("logical-courseware/{id}"));
        // The only row here with a body and a last number; the other rows leave both out.
        row("createThread: long", E::createThread(QStringLiteral("lc1"), QStringLiteral("outline")), "POST",
            "agent-threads", "{'logical_courseware_id':'lc1','mode':'outline'}", 120);
        row("thread", E::thread(hostileId), "GET", withId("agent-threads/{id}"));
        row("cancelJob", E::cancelJob(hostileId), "POST", withId("agent-jobs/{id}/cancel"));
        row("publishJob", E::publishJob(hostileId), "POST", withId("agent-jobs/{id}/publish"));
        row("retryJob", E::retryJob(hostileId), "POST", withId("agent-jobs/{id}/retry"));
    }
    void endpoints() { checkEndpoint(); }

    void refusedPathIds_data()
    {
        using namespace CourseAgentAPI;
        // Each call that takes an id in its path, run by checkRefusedId with every id the client
        // must refuse.
        refusedIdRows({
            {"logicalCourseware", [](const QString &id) { await(logicalCourseware(id)); }},
            {"thread", [](const QString &id) { await(CourseAgentAPI::thread(id)); }},
            {"cancelJob", [](const QString &id) { await(cancelJob(id)); }},
            {"publishJob", [](const QString &id) { await(publishJob(id)); }},
            {"retryJob", [](const QString &id) { await(retryJob(id)); }},
        });
    }
    void refusedPathIds() { checkRefusedId(*service); }

    void roundTrips_data()
    {
        roundTripColumns();
        // One row per job action: any POST under agent-jobs/ is answered with 200 and a job whose
        // state is the action's name.
        for (const char *action : {"cancel", "publish", "retry"}) {
            const QString name = QString::fromLatin1(action);
            QTest::addRow("%s: POST without body", action)
                << fault("POST", "agent-jobs/*", 200, jobJson(action)) << Call([name] {
                       const QString id = QStringLiteral("j1");
                       const AgentJob job = name == u"cancel"    ? await(CourseAgentAPI::cancelJob(id))
                                            : name == u"publish" ? await(CourseAgentAPI::publishJob(id))
                                                                 : await(CourseAgentAPI::retryJob(id));
                       return job.state;
                   })
                << name << "POST"
                << "agent-jobs/j1/" + name << "" << false;
        }
    }
    void roundTrips() { checkRoundTrip(*service); }

    void seededAnswers_data()
    {
        seededAnswerColumns();
        using namespace CourseAgentAPI;
        const auto row = &seededRow;

        // The first listed id and the number of items the seed holds.
        row("logicalCoursewareList", "lc_pharm_ch3 11", [] {
            const std::vector<LogicalCourseware> items = await(logicalCoursewareList());
            return items.front().id + u' ' + QString::number(items.size());
        });
        row("logicalCourseware", "lc_pharm_ch3",
            [] { return await(logicalCourseware(QStringLiteral("lc_pharm_ch3"))).id; });
        // The created thread must echo the course and mode it was asked for.
        row("createThread", "lc_biochem_ch8 guided", [] {
            const AgentThread created = await(createThread(QStringLiteral("lc_biochem_ch8"), QStringLiteral("guided")));
            return created.logicalCoursewareId + u' ' + created.mode;
        });
        row("thread", "at_pharm_ch5 guided", [] {
            const AgentThread fetched = await(CourseAgentAPI::thread(QStringLiteral("at_pharm_ch5")));
            return fetched.id + u' ' + fetched.mode;
        });
        row("cancelJob", "job_pharm_ch5", [] { return await(cancelJob(QStringLiteral("job_pharm_ch5"))).id; });
        row("publishJob", "job_medchem_ch9", [] { return await(publishJob(QStringLiteral("job_medchem_ch9"))).id; });
        row("retryJob", "job_analysis_ch6", [] { return await(retryJob(QStringLiteral("job_analysis_ch6"))).id; });
    }
    void seededAnswers() { checkSeededAnswer(); }
};

ORVANE_TEST_GUILESS_MAIN(TestCourseAgentAPI)
#include "tst_courseagentapi.moc"
