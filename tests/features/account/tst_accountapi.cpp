/*
 * Checks the account area's service calls against the test study service while signed in. The
 * endpoints table pins each AccountAPI::Endpoints request: name, method, path under the API base,
 * JSON body, and optional trailing cells, which checkEndpoint compares row by row. signInCalls
 * reads the requests the service logged to show that the sign-in calls go out without the stored
 * bearer and that a 401 on verify-code fails without a token refresh. seededAnswers runs each call
 * against the service's seeded data and boils the answer down to a short string that is compared
 * with the row's text.
 */
#include "common/Await.h"
#include "common/ServiceCalls.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "features/account/AccountAPI.h"
#include "network/APIError.h"
#include "network/TokenStore.h"

#include <QTest>

#include <nlohmann/json.hpp>

using namespace ServiceCalls;

namespace {

// One address shared by the sign-in rows and signInCalls, so the expected bodies and the seeded
// sign-in all refer to the same account.
const QString demoEmail = QStringLiteral("linzhixia@stu.fengda.edu.cn");

} // namespace

// The account area's own calls, checked like the shared ones in tests/network.
class TestAccountAPI : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a name, the built request, its method, its path under the API base, and the
    // expected body written with single quotes. A number and a flag may follow, with meanings set
    // by endpointColumns; the flag is set only on the two sign-in calls here.
    void endpoints_data()
    {
        endpointColumns();
        namespace E = AccountAPI::Endpoints;
        // Forwards any number of cells, so a row may stop after the path, after the body or after
        // the number.
        const auto row = [](const auto &...cells) { endpointRow(cells...); };

        row("sendCode", E::sendCode(demoEmail), "POST", "auth/email/send-code",
            "{'email':'linzhixia@stu.fengda.edu.cn'}", 30, true);
        // verifyCode adds device and client fields that the caller never passes, so the expected
        // body lists them as well.
        row("verifyCode", E::verifyCode(demoEmail, QStringLiteral("246810")), "POST", "auth/email/verify-code",
            "{'email':'linzhixia@stu.fengda.edu.cn','code':'246810','device_name':'Orvane "
            "macOS','client_type':'macos'}",
            30, true);
        // The password keeps its surrounding spaces in the body. This row and refreshMoodleCourses
        // carry 120 in the number cell, against 30 for the sign-in calls.
        row("testMoodle: untrimmed, long", E::testMoodle(QStringLiteral("s123"), QStringLiteral(" pw ")), "POST",
            "integrations/moodle/test", "{'username':'s123','password':' pw '}", 120);
        // With no avatar, the avatar_object_id key is left out of the body entirely; the next row
        // shows it present when one is given.
        row("updateIdentity: no avatar", E::updateIdentity(QStringLiteral("林知夏"), std::nullopt, true), "PUT",
            "me/profile", "{'name':'林知夏','mark_complete':true}");
        row("updateIdentity: avatar", E::updateIdentity(QStringLiteral("林"), QStringLiteral("o1"), false), "PUT",
            "me/profile", "{'name':'林','avatar_object_id':'o1','mark_complete':false}");
        row("moodleConnection", E::moodleConnection(), "GET", "integrations/moodle");
        row("moodleCourses", E::moodleCourses(), "GET", "integrations/moodle/courses");
        // An empty body string is given so that the number cell can follow; this POST is checked
        // as sending no fields.
        row("refreshMoodleCourses: long", E::refreshMoodleCourses(), "POST", "integrations/moodle/courses/refresh", "",
            120);
        row("disconnectMoodle", E::disconnectMoodle(), "DELETE", "integrations/moodle");
        row("billingSummary", E::billingSummary(), "GET", "billing/summary");
    }
    // Runs once per row above and reads the cells that endpoints_data fetched.
    void endpoints() { checkEndpoint(); }

    // Sign-in calls never carry the stored bearer and never answer a 401 with a refresh.
    void signInCalls()
    {
        // Signs in through the service first so that a bearer is stored; the sign-in calls below
        // must neither send it nor replace it.
        const QString stored = service->signIn().accessToken;
        const QString email = demoEmail;
        await(AccountAPI::sendCode(email));
        const AuthTokens tokens = await(AccountAPI::verifyCode(email, QStringLiteral("246810")));
        QVERIFY(!tokens.accessToken.isEmpty());

        // Only one verify-code request exists at this point, because the failing call further down
        // has not been made yet.
        const auto verify = service->requestsTo(QStringLiteral("/auth/email/verify-code"), "POST");
        QCOMPARE(verify.size(), std::size_t(1));
        QVERIFY(!verify[0].at("headers").contains("authorization"));
        QCOMPARE(StudyService::header(verify[0], "content-type"), QStringLiteral("application/json"));
        const auto body = jsonFrom(verify[0].at("body").get<std::string>());
        QCOMPARE(body.at("device_name").get<std::string>(), std::string("Orvane macOS"));
        QCOMPARE(body.at("client_type").get<std::string>(), std::string("macos"));

        // From here on, verify-code answers 401. The catch expects the plain unauthorized error,
        // and the checks after it show that no refresh was tried and the stored token was left
        // unchanged.
        service->fault(fixture(fault("POST", "auth/email/verify-code", 401, "{'detail':'invalid_code'}")));
        try {
            await(AccountAPI::verifyCode(email, QStringLiteral("000000")));
            QFAIL("a 401 on verify-code must fail");
        } catch (const APIError &e) {
            QCOMPARE(e, APIError::unauthorized());
        }
        QVERIFY(service->requestsTo(QStringLiteral("/auth/refresh")).empty());
        // value_or turns an empty store into an empty string, which would differ from the
        // signed-in token and fail the check.
        QCOMPARE(await(TokenStore::accessToken()).value_or(QString()), stored);
    }

    // Each row pairs a name and the expected text with a function that makes calls on the seeded
    // service and reduces the answer to that text.
    void seededAnswers_data()
    {
        seededAnswerColumns();
        using namespace AccountAPI;
        const auto row = &seededRow;

        // The seeded service returns the code in devCode. An absent code becomes an empty string
        // and fails the row.
        row("sendCode", "246810", [] { return await(sendCode(demoEmail)).devCode.value_or(QString()); });
        // A code is sent first so that verify has one to accept; the user id is read as proof that
        // the sign-in succeeded.
        row("verifyCode", "u_linzhixia", [] {
            await(sendCode(demoEmail));
            const AuthTokens tokens = await(verifyCode(demoEmail, QStringLiteral("246810")));
            return tokens.user ? tokens.user->id : QString();
        });
        row("testMoodle", "yes 9", [] {
            const MoodleTestResult result = await(testMoodle(QStringLiteral("2022011523"), QStringLiteral("pw")));
            // An absent course list counts as zero courses.
            return yes(result.ok) + u' ' + QString::number(result.courses.value_or(std::vector<MoodleCourse>{}).size());
        });
        // The seeded service refuses this password with ok set to false, not with a thrown error.
        row("testMoodle: rejected", "no",
            [] { return yes(await(testMoodle(QStringLiteral("2022011523"), QStringLiteral("wrong"))).ok); });
        row("connectMoodle", "connected weekly", [] {
            const OrvaneAPI::MoodleConnectBody body{QStringLiteral("2022011523"),
                                                    QStringLiteral("pw"),
                                                    QStringLiteral("weekly"),
                                                    {QStringLiteral("m_1201")}};
            const MoodleConnection link = await(connectMoodle(body));
            return link.status + u' ' + link.schedule.value_or(QString());
        });
        row("updateIdentity", "林知夏",
            [] { return await(updateIdentity(QStringLiteral("林知夏"), std::nullopt, true)).name; });
        row("moodleConnection", "connected daily", [] {
            const MoodleConnection link = await(moodleConnection());
            return link.status + u' ' + link.schedule.value_or(QString());
        });
        row("moodleCourses", "9 m_1201", [] {
            const std::vector<MoodleCourse> courses = await(moodleCourses());
            return QString::number(courses.size()) + u' ' + courses.front().id;
        });
        row("refreshMoodleCourses", "6", [] { return QString::number(await(refreshMoodleCourses()).selectedCount); });
        // After disconnecting, the status is read back through moodleConnection.
        row("disconnectMoodle", "not_connected", [] {
            await(disconnectMoodle());
            return await(moodleConnection()).status;
        });
        row("billingSummary", "plus 1860", [] {
            const BillingSummary summary = await(billingSummary());
            // Missing credits read as -1, so they cannot pass for the expected count.
            return summary.plan + u' ' + QString::number(summary.availableCredits.value_or(-1));
        });
    }
    void seededAnswers() { checkSeededAnswer(); }
};

ORVANE_TEST_GUILESS_MAIN(TestAccountAPI)
#include "tst_accountapi.moc"
