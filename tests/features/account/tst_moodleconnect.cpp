#include "app/WebLinks.h"
#include "common/AnimationClock.h"
#include "common/Await.h"
#include "common/ReplyLog.h"
#include "common/SeededData.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "design/PillButton.h"
#include "design/SpacedText.h"
#include "design/StepTransition.h"
#include "design/sheet/LinkButton.h"
#include "features/account/AuthComponents.h"
#include "features/account/AuthField.h"
#include "features/account/MoodleConnectFlow.h"
#include "features/account/MoodleConnectStore.h"
#include "features/account/MoodleCourseSelector.h"
#include "support/AppBus.h"

#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A flow on screen with the given credentials typed and the consent ticked.
void fillIn(MoodleConnectFlow &flow, const QString &username, const QString &password, bool consent = true)
{
    flow.usernameField()->setText(username);
    flow.passwordField()->setText(password);
    flow.consentToggle()->setOn(consent);
}

} // namespace

class TestMoodleConnect : public SignedOutServiceTest
{
    Q_OBJECT

    std::vector<QUrl> opened;

    void setUpCase() override
    {
        LinkButton::setOpener([this](const QUrl &url) { opened.push_back(url); });
    }

    // A new student, whose account has no Moodle link yet.
    void setUpTest() override
    {
        service->signIn(newStudent);
        opened.clear();
    }

    void tearDownCase() override { LinkButton::setOpener({}); }

private Q_SLOTS:
    // The primary action needs the consent, a user name that is more than blanks and a
    // password (blanks count); while it is not allowed, Return in a field sends nothing.
    void primaryNeedsConsentAndCredentials_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("consent");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all given") << "2023010001"
                                   << "secret" << true << true;
        QTest::newRow("consent unticked") << "2023010001"
                                          << "secret" << false << false;
        QTest::newRow("user name of blanks and tabs") << " \t\u3000"
                                                      << "secret" << true << false;
        QTest::newRow("empty password") << "2023010001"
                                        << "" << true << false;
        QTest::newRow("password of blanks") << "2023010001"
                                            << "   " << true << true;
    }

    void primaryNeedsConsentAndCredentials()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, consent);
        QFETCH(bool, enabled);
        MoodleConnectFlow flow(false, {}, {});
        flow.show();
        QVERIFY(!flow.consentToggle()->isOn()); // always starts unticked
        fillIn(flow, username, password, consent);
        QCOMPARE(flow.primaryEnabled(), enabled);
        QCOMPARE(flow.primaryButton()->isEnabled(), enabled);
        QTest::keyClick(flow.passwordField()->entry(), Qt::Key_Return);
        QCOMPARE(flow.isWorking(), enabled);
        QTRY_VERIFY(!flow.isWorking());
        const auto sent = service->requestsTo(QStringLiteral("/integrations/moodle/test"), "POST");
        QCOMPARE(sent.size(), std::size_t(enabled ? 1 : 0));
        if (enabled) // the password travels exactly as typed
            QCOMPARE(QString::fromStdString(StudyService::bodyOf(sent[0]).at("password").get<std::string>()), password);
    }

    // Clicking the consent statement flips the box like its own label would.
    void consentStatementFlipsTheBox()
    {
        MoodleConnectFlow flow(false, {}, {});
        flow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flow));
        QWidget *statement = flow.consentToggle()->statement();
        QTest::mouseClick(statement, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(flow.sensitiveConsent());
        QTest::mouseClick(statement, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!flow.sensitiveConsent());
        QCOMPARE(flow.consentToggle()->checkbox()->accessibleName(), QStringLiteral("单独同意处理 Moodle 账号与密码"));
    }

    // What a test answer or failure leaves on the credentials stage.
    void testOutcomes_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("policyLink");
        QTest::newRow("rejected without message") << jq("{'status':200,'body':{'ok':false}}") << "secret"
                                                  << "Moodle 用户名或密码无效。" << false;
        QTest::newRow("rejected with message")
            << jq("{'status':200,'body':{'ok':false,'message':'账号已停用'}}") << "secret"
            << "账号已停用" << false;
        QTest::newRow("no courses") << jq("{'status':200,'body':{'ok':true}}") << "secret"
                                    << "连接成功，但 Moodle 没有返回可选课程。" << false;
        QTest::newRow("empty course list") << jq("{'status':200,'body':{'ok':true,'courses':[]}}") << "secret"
                                           << "连接成功，但 Moodle 没有返回可选课程。" << false;
        QTest::newRow("undecodable answer") << jq("{'status':200,'body':{'courses':3}}") << "secret"
                                            << "服务端返回的数据看不懂，可能是版本不匹配。" << false;
        QTest::newRow("site agreement pending")
            << QByteArray() << "policy"
            << "Moodle 有新的站点协议等待你确认。请前往 Moodle 阅读并确认后重试；原有课程和选择已保留。" << true;
    }

    void testOutcomes()
    {
        QFETCH(QByteArray, fault);
        QFETCH(QString, password);
        QFETCH(QString, error);
        QFETCH(bool, policyLink);
        if (!fault.isEmpty()) {
            Json spec = parseJson(fault);
            spec["method"] = "POST";
            spec["path"] = "/api/v1/integrations/moodle/test";
            service->fault(spec);
        }
        MoodleConnectFlow flow(false, {}, {});
        flow.show();
        fillIn(flow, QStringLiteral("  2023010001 "), password);
        flow.primaryAction();
        QTRY_VERIFY(!flow.isWorking());
        QCOMPARE(flow.stage(), MoodleConnectFlow::Stage::Credentials);
        QCOMPARE(flow.errorText().value_or(QString()), error);
        QVERIFY(flow.errorLine()->isVisibleTo(&flow));
        QCOMPARE(flow.showsPolicyLink(), policyLink);
        QCOMPARE(flow.policyLink()->isVisibleTo(&flow), policyLink);
        const auto sent = service->requestsTo(QStringLiteral("/integrations/moodle/test"), "POST");
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(StudyService::bodyOf(sent[0]).at("username").get<std::string>(), std::string("2023010001"));

        // Pressing again hides the error and the link until the next answer.
        flow.primaryAction();
        QVERIFY(!flow.errorText() && !flow.showsPolicyLink() && !flow.policyLink()->isVisibleTo(&flow));
        QTRY_VERIFY(!flow.isWorking());
        if (policyLink) {
            QTest::mouseClick(flow.policyLink(), Qt::LeftButton);
            QCOMPARE(opened.size(), std::size_t(1));
            QCOMPARE(opened[0], WebLinks::moodlePolicy());
        }
    }

    // A successful test preselects every course not archived (an unavailable one included) and
    // shows them; back keeps the selection, a new test replaces it; connect sends the ids in
    // text order with the daily schedule, asks for a sync, clears the password and finishes.
    void testThenConnect()
    {
        AnimationClock clock;
        int finished = 0;
        QSignalSpy syncStarted(&AppBus::instance(), &AppBus::moodleSyncStarted);
        MoodleConnectFlow flow(true, [&finished] { ++finished; }, {});
        flow.show();
        fillIn(flow, QStringLiteral("2023010001"), QStringLiteral("secret"));
        flow.primaryAction();
        QVERIFY(flow.primaryButton()->isLoading());
        QVERIFY(!flow.skipButton()->isEnabled());
        QTRY_COMPARE(flow.stage(), MoodleConnectFlow::Stage::Courses);
        QCOMPARE(flow.courses().size(), std::size_t(9));
        const std::set<QString> current{"m_1201", "m_1202", "m_1203", "m_1204", "m_1105", "m_1206", "m_1207"};
        QCOMPARE(flow.selected(), current);
        QCOMPARE(flow.selector()->selected(), current);
        QCOMPARE(flow.intro()->text(), QStringLiteral("选择要进入 Orvane 的课程，其余课程不会下载。"));
        QCOMPARE(flow.primaryButton()->title(), QStringLiteral("连接并同步"));
        QCOMPARE(flow.primaryButton()->pillStyle(), PillButton::Style::Ink);
        QVERIFY(flow.backButton()->isVisibleTo(&flow));
        clock.settle();
        QVERIFY(!flow.findChild<StepTransition *>()->isAnimating());

        // The student drops one course in the selector; back and forth keeps it dropped until
        // a new test answers.
        std::set<QString> fewer = current;
        fewer.erase(QStringLiteral("m_1207"));
        flow.selector()->setSelected(fewer);
        Q_EMIT flow.selector()->selectedChanged(fewer);
        QCOMPARE(flow.selected(), fewer);
        QTest::mouseClick(flow.backButton(), Qt::LeftButton);
        QCOMPARE(flow.stage(), MoodleConnectFlow::Stage::Credentials);
        QCOMPARE(flow.selected(), fewer);
        QCOMPARE(flow.passwordField()->text(), QStringLiteral("secret"));
        flow.primaryAction();
        QTRY_COMPARE(flow.stage(), MoodleConnectFlow::Stage::Courses);
        QCOMPARE(flow.selected(), current);
        flow.selector()->setSelected(fewer);
        Q_EMIT flow.selector()->selectedChanged(fewer);

        service->answer("POST", "integrations/moodle/sync", 503, {{"detail", "busy"}});
        flow.primaryAction();
        QVERIFY(flow.isWorking() && !flow.backButton()->isEnabled());
        QTRY_COMPARE(finished, 1);
        QCOMPARE(syncStarted.size(), 1);
        QVERIFY(!flow.isWorking());
        QVERIFY(flow.password().isEmpty() && flow.passwordField()->text().isEmpty());
        QCOMPARE(flow.username(), QStringLiteral("2023010001"));
        QVERIFY(flow.sensitiveConsent());
        QCOMPARE(flow.stage(), MoodleConnectFlow::Stage::Courses);
        QVERIFY(!flow.errorText()); // a failed sync request is not shown

        const auto connects = service->requestsTo(QStringLiteral("/integrations/moodle"), "PUT");
        QCOMPARE(connects.size(), std::size_t(1));
        const Json body = StudyService::bodyOf(connects[0]);
        QVERIFY(body.at("schedule") == Json("daily"));
        QVERIFY(body.at("password") == Json("secret"));
        QVERIFY(body.at("selected_course_ids") == fixture("['m_1105','m_1201','m_1202','m_1203','m_1204','m_1206']"));
        QCOMPARE(service->requestCount("POST", "/integrations/moodle/sync"), std::size_t(1));

        // The cleared password can never go out in a second connect.
        QVERIFY(!flow.primaryEnabled());
        flow.primaryAction();
        QVERIFY(!flow.isWorking());
        QCOMPARE(service->requestCount("PUT", "/integrations/moodle"), std::size_t(1));
    }

    // Ids are texts: 9 and 10 go out as "10", "9". A failed connect stays on the courses stage
    // with everything kept and the Moodle text shown.
    void connectOrderAndFailure()
    {
        service->fault(
            fixture("{'method':'POST','path':'/api/v1/integrations/moodle/test','status':200,'body':{'ok':true,"
                    "'courses':[{'id':'9','name':'A'},{'id':'10','name':'B','is_available':false},"
                    "{'id':'11','name':'C','is_archived':true}]}}"));
        service->fault(fixture("{'method':'PUT','path':'/api/v1/integrations/moodle','status':409,"
                               "'body':{'detail':'moodle_policy_acceptance_required'}}"));
        int finished = 0;
        MoodleConnectFlow flow(false, [&finished] { ++finished; }, {});
        flow.show();
        QVERIFY(!flow.skipButton());
        fillIn(flow, QStringLiteral("2023010001"), QStringLiteral("secret"));
        flow.primaryAction();
        QTRY_COMPARE(flow.stage(), MoodleConnectFlow::Stage::Courses);
        QCOMPARE(flow.selected(), (std::set<QString>{"9", "10"}));
        flow.primaryAction();
        QTRY_VERIFY(!flow.isWorking());
        QCOMPARE(finished, 0);
        QCOMPARE(flow.stage(), MoodleConnectFlow::Stage::Courses);
        QVERIFY(flow.showsPolicyLink());
        QVERIFY(flow.errorText()->contains(QStringLiteral("站点协议")));
        QCOMPARE(flow.password(), QStringLiteral("secret"));
        const auto connects = service->requestsTo(QStringLiteral("/integrations/moodle"), "PUT");
        QCOMPARE(connects.size(), std::size_t(1));
        QVERIFY(StudyService::bodyOf(connects[0]).at("selected_course_ids") == fixture("['10','9']"));

        // Back clears the error and the link but keeps the selection.
        QTest::mouseClick(flow.backButton(), Qt::LeftButton);
        QVERIFY(!flow.errorText() && !flow.showsPolicyLink());
        QCOMPARE(flow.selected(), (std::set<QString>{"9", "10"}));
    }

    // The skip row calls its callback and is disabled while a request runs.
    void skipRow()
    {
        int skipped = 0;
        MoodleConnectFlow flow(true, {}, [&skipped] { ++skipped; });
        flow.show();
        QCOMPARE(flow.skipButton()->title(), QStringLiteral("稍后再连接"));
        QTest::mouseClick(flow.skipButton(), Qt::LeftButton);
        QCOMPARE(skipped, 1);
        service->hold("POST", "integrations/moodle/test", "test");
        fillIn(flow, QStringLiteral("2023010001"), QStringLiteral("secret"));
        flow.primaryAction();
        QVERIFY(!flow.skipButton()->isEnabled());
        QTRY_COMPARE(service->heldCount("test"), 1);
        QTest::mouseClick(flow.skipButton(), Qt::LeftButton);
        QCOMPARE(skipped, 1);
        QVERIFY(!flow.skipButton()->isEnabled());
        service->release("test");
        QTRY_VERIFY(flow.skipButton()->isEnabled());
    }

    // Once started, a connect runs to its end even when the flow is gone: the host still hears
    // of the link, and nothing touches the destroyed flow.
    void connectOutlivesTheFlow()
    {
        int finished = 0;
        QSignalSpy syncStarted(&AppBus::instance(), &AppBus::moodleSyncStarted);
        QPointer<MoodleConnectFlow> flow = new MoodleConnectFlow(true, [&finished] { ++finished; }, {});
        flow->show();
        fillIn(*flow, QStringLiteral("2023010001"), QStringLiteral("secret"));
        flow->primaryAction();
        QTRY_COMPARE(flow->stage(), MoodleConnectFlow::Stage::Courses);
        service->hold("PUT", "integrations/moodle", "connect");
        flow->primaryAction();
        delete flow.data();
        QTRY_COMPARE(service->heldCount("connect"), 1);
        QCOMPARE(finished, 0);
        service->release("connect");
        QTRY_COMPARE(finished, 1);
        QCOMPARE(syncStarted.size(), 1);
        QCOMPARE(service->requestCount("POST", "/integrations/moodle/sync"), std::size_t(1));
    }

    // The store makes the calls, with no screen at all: the test reads the courses and
    // preselects them, the connect stores the link, asks for a sync and tells the host.
    void storeLinksWithoutAScreen()
    {
        int linked = 0;
        MoodleConnectStore store([&linked] { ++linked; });
        int changes = 0;
        connect(&store, &MoodleConnectStore::changed, this, [&changes] { ++changes; });
        store.setUsername(QStringLiteral(" 2023010001 "));
        store.setPassword(QStringLiteral("secret"));
        store.primaryAction();
        QVERIFY(!store.isWorking()); // no consent yet: nothing sent
        store.setSensitiveConsent(true);
        store.primaryAction();
        QVERIFY(store.isWorking());
        QTRY_COMPARE(store.stage(), MoodleConnectStore::Stage::Courses);
        QVERIFY(!store.isWorking());
        QCOMPARE(store.selected().size(), std::size_t(7));
        store.primaryAction();
        QVERIFY(store.isConnecting());
        QTRY_COMPARE(linked, 1);
        QTRY_VERIFY(!store.isWorking());
        QVERIFY(!store.isConnecting());
        QVERIFY(store.password().isEmpty());
        QVERIFY(changes > 0);
        QCOMPARE(service->requestCount("POST", "/integrations/moodle/test"), std::size_t(1));
        QCOMPARE(service->requestCount("PUT", "/integrations/moodle"), std::size_t(1));
        QCOMPARE(service->requestCount("POST", "/integrations/moodle/sync"), std::size_t(1));
        QVERIFY(StudyService::bodyOf(service->requestsTo(QStringLiteral("/integrations/moodle/test"), "POST")[0])
                    .at("username") == Json("2023010001"));
    }

    // A flow that goes takes its store with it, aborting a running test; only a running
    // connect keeps the store until the connect has ended, and then the store goes too.
    void storeGoesWithTheFlowUnlessConnecting_data()
    {
        QTest::addColumn<bool>("connecting");
        QTest::newRow("during the test") << false;
        QTest::newRow("during the connect") << true;
    }

    void storeGoesWithTheFlowUnlessConnecting()
    {
        QFETCH(bool, connecting);
        int finished = 0;
        auto *flow = new MoodleConnectFlow(false, [&finished] { ++finished; }, {});
        fillIn(*flow, QStringLiteral("2023010001"), QStringLiteral("secret"));
        if (connecting) {
            flow->primaryAction();
            QTRY_COMPARE(flow->stage(), MoodleConnectFlow::Stage::Courses);
            service->hold("PUT", "integrations/moodle", "held");
        } else {
            service->hold("POST", "integrations/moodle/test", "held"); // answered only once the client goes
        }
        QPointer<MoodleConnectStore> store = flow->store();
        ReplyLog replies;
        flow->primaryAction();
        QVERIFY(store->isWorking());
        delete flow;
        if (!connecting) {
            QVERIFY(!store);
            // The aborted test has ended; it never comes back into the deleted store.
            QTRY_COMPARE(replies.ended(QStringLiteral("/api/v1/integrations/moodle/test")), 1);
            QCoreApplication::sendPostedEvents();
            QCOMPARE(finished, 0);
            return;
        }
        QVERIFY(store);
        QTRY_COMPARE(service->heldCount("held"), 1);
        QVERIFY(store);
        service->release("held");
        QTRY_COMPARE(finished, 1);
        QTRY_VERIFY(!store);
        QCOMPARE(service->requestCount("POST", "/integrations/moodle/sync"), std::size_t(1));
    }
};

ORVANE_TEST_MAIN(TestMoodleConnect)
#include "tst_moodleconnect.moc"
