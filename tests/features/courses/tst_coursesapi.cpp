/*
 * Checks CoursesAPI's generation-status call through the SignedInServiceTest helpers: its path and
 * method, its refusal of unfit ids, and the state it reads back from the seeded service. Each
 * _data slot only fills rows, and its paired slot runs one shared check on every row.
 */
#include "common/Await.h"
#include "common/ServiceCalls.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "features/courses/CoursesAPI.h"

#include <QTest>

using namespace ServiceCalls;

// The course pages' own call, checked like the shared ones in tests/network.
class TestCoursesAPI : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void endpoints_data()
    {
        endpointColumns();
        endpointRow("generationStatus", CoursesAPI::Endpoints::generationStatus(hostileId), "GET",
                    withId("courses/{id}/generation-status"));
    }
    void endpoints() { checkEndpoint(); }

    void refusedPathIds_data()
    {
        // The call is awaited inside the lambda, so checkRefusedId sees the whole request fail.
        refusedIdRows({{"generationStatus", [](const QString &id) { await(CoursesAPI::generationStatus(id)); }}});
    }
    void refusedPathIds() { checkRefusedId(*service); }

    void seededAnswers_data()
    {
        seededAnswerColumns();
        seededRow("generationStatus", "running",
                  [] { return await(CoursesAPI::generationStatus(QStringLiteral("c_pharmacology"))).state; });
    }
    void seededAnswers() { checkSeededAnswer(); }
};

ORVANE_TEST_GUILESS_MAIN(TestCoursesAPI)
#include "tst_coursesapi.moc"
