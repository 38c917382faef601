/*
 * Checks the DeadlinesAPI calls through the shared helpers of SignedInServiceTest. Each slot pairs
 * a `_data` table with a check helper. `endpoints_data` lists the method, path and body each
 * endpoint builder yields. `refusedPathIds_data` feeds ids to `setDeadlineState` for
 * `checkRefusedId`. `roundTrips_data` scripts one service answer with `fault` and compares the
 * call's result and the request it sent. `seededAnswers_data` runs real calls against the seeded
 * service. Each table calls its column helper before adding rows.
 */
#include "common/Await.h"
#include "common/ServiceCalls.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "features/library/DeadlinesAPI.h"

#include <QTest>

using namespace ServiceCalls;

// The deadlines screen's own calls, checked like the shared ones in tests/network.
class TestDeadlinesAPI : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void endpoints_data()
    {
        namespace E = DeadlinesAPI::Endpoints;
        endpointColumns();
        // `std::nullopt` leaves the query out entirely, while an empty QString on the next row
        // still sends `personal_state` with no value; these two rows pin that difference.
        endpointRow("deadlines: none", E::deadlines(std::nullopt), "GET", QStringLiteral("deadlines"));
        endpointRow("deadlines: empty sent", E::deadlines(QString()), "GET",
                    QStringLiteral("deadlines?personal_state="));
        endpointRow("deadlines: all", E::deadlines(QStringLiteral("all")), "GET",
                    QStringLiteral("deadlines?personal_state=all"));
        endpointRow("setDeadlineState", E::setDeadlineState(hostileId, QStringLiteral("completed")), "PATCH",
                    withId("deadlines/{id}/personal-state"), "{'personal_state':'completed'}");
    }
    void endpoints() { checkEndpoint(); }

    void refusedPathIds_data()
    {
        refusedIdRows({{"setDeadlineState", [](const QString &id) {
                            await(DeadlinesAPI::setDeadlineState(id, QStringLiteral("completed")));
                        }}});
    }
    void refusedPathIds() { checkRefusedId(*service); }

    void roundTrips_data()
    {
        roundTripColumns();
        // An empty item list gives a size of 0, returned as the text "0". The query must still
        // carry the empty state as "personal_state=".
        QTest::newRow("deadlines: empty state is sent")
            << fault("GET", "deadlines", 200, "{'items':[]}")
            << Call([] { return QString::number(await(DeadlinesAPI::deadlines(QString())).size()); }) << "0"
            << "GET"
            << "deadlines"
            << "personal_state=" << false;
        // A 422 refusal must reach the caller as the text "server 422 invalid_personal_state"
        // instead of a Deadline id.
        QTest::newRow("setDeadlineState: refused state reaches the caller")
            << fault("PATCH", "deadlines/*", 422, "{'detail':'invalid_personal_state'}")
            << Call([] { return await(DeadlinesAPI::setDeadlineState(QStringLiteral("d1"), QStringLiteral("x"))).id; })
            << "server 422 invalid_personal_state"
            << "PATCH"
            << "deadlines/d1/personal-state"
            << "" << true;
    }
    void roundTrips() { checkRoundTrip(*service); }

    void seededAnswers_data()
    {
        seededAnswerColumns();
        // Takes the optional by value and moves it on, so each row can pass nullopt or a state;
        // returns the list's size as text.
        const auto count = [](std::optional<QString> state) {
            return QString::number(await(DeadlinesAPI::deadlines(std::move(state))).size());
        };
        // No filter and "all" both give the 8 seeded deadlines, while "completed" gives 2.
        seededRow("deadlines", "8", [count] { return count(std::nullopt); });
        seededRow("deadlines: all", "8", [count] { return count(QStringLiteral("all")); });
        seededRow("deadlines: completed", "2", [count] { return count(QStringLiteral("completed")); });
        seededRow("deadlines: dismissed", "dl_biochem_reading",
                  [] { return await(DeadlinesAPI::deadlines(QStringLiteral("dismissed"))).at(0).id; });
        seededRow("setDeadlineState", "dl_pharm_lab3 dismissed", [] {
            const Deadline deadline =
                await(DeadlinesAPI::setDeadlineState(QStringLiteral("dl_pharm_lab3"), QStringLiteral("dismissed")));
            return deadline.id + u' ' + deadline.personalState;
        });
    }
    void seededAnswers() { checkSeededAnswer(); }
};

ORVANE_TEST_GUILESS_MAIN(TestDeadlinesAPI)
#include "tst_deadlinesapi.moc"
