/*
 * Exercises MoodleSettingsStore against the scripted study service: loading the link and its
 * course catalog, which of two overlapping loads wins, saving the selection and schedule with or
 * without a sync, the policy-link flag, re-reading the catalog, and unlinking. Each case builds
 * its own store and drives it with await or launch. It then checks two things: what the store
 * publishes, and the request log that moodleCalls and bodyOfCall filter. Replies are scripted
 * before the store acts, through answer, fail, fault and hold. clearLog and clearFaults reset the
 * service between phases, so later checks see only the step under test.
 */
#include "app/Toasts.h"
#include "common/Await.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/ToastLog.h"
#include "features/account/AccountAPI.h"
#include "features/account/MoodleSettingsStore.h"
#include "support/AppBus.h"

#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;

namespace {

// Course ids the seeded service reports as selected; both the load case and the re-read case
// compare the store's selection to this set, so it has to follow the service's seed data.
const std::set<QString> seededSelection{"m_1201", "m_1202", "m_1203", "m_1204", "m_1105", "m_1206"};

// What the store showed at a change: "idle", "loading", "loaded" or "failed".
QString stateName(const Loadable<MoodleConnection> &state)
{
    // The first matching check wins, so a reload that still holds an earlier connection reads as
    // loading; a state that answers none of the three reads idle.
    if (state.isLoading())
        return QStringLiteral("loading");
    if (state.isLoaded())
        return QStringLiteral("loaded");
    if (state.isFailed())
        return QStringLiteral("failed");
    return QStringLiteral("idle");
}

// The method and path of every settings call the service saw, in order.
QStringList moodleCalls(StudyService &service)
{
    QStringList calls;
    // The log is a JSON array of request entries; `at` throws if an entry lacks a path or method,
    // which fails the case instead of skipping the entry.
    const Json log = service.log();
    for (const Json &entry : log) {
        const QString path = QString::fromStdString(entry.at("path").get<std::string>());
        // Keeps only the settings endpoints and strips the API prefix, so
        // "/api/v1/integrations/moodle/courses" becomes "GET integrations/moodle/courses".
        if (path.contains(QStringLiteral("integrations/moodle")))
            calls << QString::fromStdString(entry.at("method").get<std::string>()) + u' ' +
                         path.section(QStringLiteral("/api/v1/"), 1);
    }
    return calls;
}

// Body of the first request to the suffix with that method, or a null Json when none was made, so
// a later comparison fails rather than indexing an empty list.
Json bodyOfCall(StudyService &service, const QString &suffix, const QByteArray &method)
{
    const auto entries = service.requestsTo(suffix, method);
    return entries.empty() ? Json() : StudyService::bodyOf(entries.front());
}

} // namespace

// Each private slot is one case; the base class supplies the `service` member that every case
// scripts and inspects.
class TestMoodleSettingsStore : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    // A first load makes exactly two GETs, connection then courses in that order, and leaves 9
    // courses with the 6 seeded ones ticked.
    void loadsTheSeededLink()
    {
        MoodleSettingsStore store;
        QStringList trail;
        // Records the state's name at every `changed` emission, so the order of published states
        // can be checked afterwards.
        QObject::connect(&store, &MoodleSettingsStore::changed, &store, [&] { trail << stateName(store.state()); });
        await(store.load());
        QVERIFY(store.state().isLoaded());
        QVERIFY(store.state().value()->connected);
        QCOMPARE(store.schedule(), QStringLiteral("daily"));
        QVERIFY(!store.paused());
        QCOMPARE(store.courses().size(), std::size_t(9));
        QCOMPARE(store.selected(), seededSelection);
        QCOMPARE(trail.first(), QStringLiteral("loading"));
        QCOMPARE(moodleCalls(*service), (QStringList{QStringLiteral("GET integrations/moodle"),
                                                     QStringLiteral("GET integrations/moodle/courses")}));

        // A second load shows "loading" again over the connection on show.
        trail.clear();
        await(store.load());
        QCOMPARE(trail.first(), QStringLiteral("loading"));
        QCOMPARE(trail.last(), QStringLiteral("loaded"));
    }

    // The service's own choice: selected and not known to be gone.
    void serviceSelectionRule()
    {
        // Traced through the rule: "gone" is ticked but marked unavailable, so it drops; "kept" is
        // ticked with no availability field, so it stays; "open" has no tick and "off" an explicit
        // false, so neither counts.
        service->answer("GET", "integrations/moodle/courses", 200,
                        fixture("{'items':["
                                "{'id':'gone','name':'a','is_selected':true,'is_available':false},"
                                "{'id':'kept','name':'b','is_selected':true},"
                                "{'id':'open','name':'c','is_available':true},"
                                "{'id':'off','name':'d','is_selected':false,'is_available':true}],'total':4}"));
        MoodleSettingsStore store;
        await(store.load());
        QCOMPARE(store.selected(), std::set<QString>{QStringLiteral("kept")});
    }

    // Not linked: no course call; an answer without schedule or pause reads daily and running.
    void notLinkedMakesNoCourseCall()
    {
        // The answer carries a null schedule and no pause field at all.
        service->answer("GET", "integrations/moodle", 200,
                        fixture("{'status':'not_connected','connected':false,'schedule':null}"));
        MoodleSettingsStore store;
        // Local edits made before the load are overwritten by it: the schedule falls back to daily
        // and the pause to running.
        store.setSchedule(QStringLiteral("weekly"));
        store.setPaused(true);
        await(store.load());
        QVERIFY(store.state().isLoaded());
        QVERIFY(!store.state().value()->connected);
        QCOMPARE(store.schedule(), QStringLiteral("daily"));
        QVERIFY(!store.paused());
        QVERIFY(store.courses().empty());
        QVERIFY(store.selected().empty());
        // With the link absent the store stops after the connection call and never asks for
        // courses.
        QCOMPARE(service->requestCount("GET", "integrations/moodle/courses"), std::size_t(0));
    }

    // Only the newest load applies anything: the older one's failure, let back while the newer
    // one's answer is still held, never shows.
    void supersededLoadPublishesNothing()
    {
        // Only the first connection GET fails with 500, and its reply is held under "older" until
        // released.
        service->fault(
            fixture("{'method':'GET','path':'/api/v1/integrations/moodle','status':500,'body':{'detail':'boom'},"
                    "'hold':'older','times':1}"));
        MoodleSettingsStore store;
        QStringList trail;
        QObject::connect(&store, &MoodleSettingsStore::changed, &store, [&] { trail << stateName(store.state()); });
        // launch starts the load without waiting; the QTRY waits until its request has reached the
        // service and is held.
        Launched older = launch(store.load());
        QTRY_COMPARE(service->heldCount("older"), 1);
        // The second load's reply is held under a different key, so the two replies can be let
        // back in either order.
        service->hold("GET", "integrations/moodle", "newer");
        Launched newer = launch(store.load());
        QTRY_COMPARE(service->heldCount("newer"), 1);
        // The older failure arrives while the newer load is still pending; it finishes, yet it
        // must never put "failed" on the trail.
        service->release("older");
        QTRY_VERIFY(older.done());
        QVERIFY(!newer.done());
        service->release("newer");
        QTRY_VERIFY(newer.done());
        QVERIFY(!trail.contains(QStringLiteral("failed")));
        QVERIFY(store.state().isLoaded());

        // A failure of the newest load does show, over a connection on show.
        service->fail("GET", "integrations/moodle/courses", 503);
        await(store.load());
        QCOMPARE(store.state().message(), QStringLiteral("服务端返回了错误（503）。"));
        // A load failure shows in the state's message only; the action error text stays empty.
        QVERIFY(!store.errorText());
    }

    // Paused: selection and schedule only, no sync, no signal.
    void pausedSaveQueuesNoSync()
    {
        MoodleSettingsStore store;
        Toasts toasts;
        ToastLog shown(toasts);
        // The spy is created before the load, so its count of 0 covers the whole case, not just
        // the save.
        QSignalSpy syncStarted(&AppBus::instance(), &AppBus::moodleSyncStarted);
        await(store.load());
        // Cleared after the load so the call list below holds only the save's requests.
        service->clearLog();
        store.setPaused(true);
        store.setSchedule(QStringLiteral("weekly"));
        // Paused, the save stores the selection with a PUT and the schedule with a PATCH, and
        // makes no sync POST.
        QVERIFY(await(store.saveAndSync(toasts)));
        QCOMPARE(moodleCalls(*service), (QStringList{QStringLiteral("PUT integrations/moodle/courses"),
                                                     QStringLiteral("PATCH integrations/moodle")}));
        // Comparing serialized text checks the PATCH body field for field, so an extra key would
        // also fail.
        QCOMPARE(QString::fromStdString(jsonText(bodyOfCall(*service, QStringLiteral("integrations/moodle"), "PATCH"))),
                 QString::fromStdString(jsonText(fixture("{'schedule':'weekly','paused':true}"))));
        QCOMPARE(shown.last(), std::optional(QStringLiteral("Moodle 设置已保存")));
        QCOMPARE(syncStarted.size(), 0);
        // A successful PATCH is reflected in the store's connection value, not only sent.
        QCOMPARE(store.state().value()->paused, std::optional(true));
        QVERIFY(!store.isSaving());
    }

    // Nothing ticked: nothing sent, nothing published, an earlier error stays.
    void emptySelectionSendsNothing()
    {
        MoodleSettingsStore store;
        Toasts toasts;
        await(store.load());
        // A failed first save leaves an error text behind for the empty save to keep.
        service->fail("PUT", "integrations/moodle/courses", 500);
        QVERIFY(!await(store.saveAndSync(toasts)));
        const std::optional<QString> earlier = store.errorText();
        QVERIFY(earlier);
        service->clearFaults();
        service->clearLog();
        store.setSelected({});
        // The spy starts after setSelected, so it counts only what the empty save emits.
        QSignalSpy changed(&store, &MoodleSettingsStore::changed);
        // An empty selection makes the save return false before any request, with no emission and
        // the earlier error left as it was.
        QVERIFY(!await(store.saveAndSync(toasts)));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(store.errorText(), earlier);
        QVERIFY(moodleCalls(*service).isEmpty());
    }

    // A schedule failure after the selection was stored: false, the service's text, and the
    // selection stays saved (nothing is rolled back).
    void scheduleFailureKeepsTheSelection()
    {
        MoodleSettingsStore store;
        Toasts toasts;
        await(store.load());
        store.setSelected({QStringLiteral("m_1201")});
        // The PUT of the selection succeeds and only the schedule PATCH fails.
        service->fail("PATCH", "integrations/moodle", 500);
        QVERIFY(!await(store.saveAndSync(toasts)));
        QCOMPARE(store.errorText(), std::optional(QStringLiteral("服务端返回了错误（500）。")));
        // A plain 500 is not the policy failure, so no policy link is asked for.
        QVERIFY(!store.needsPolicyLink());
        QVERIFY(!store.isSaving());
        QCOMPARE(service->requestCount("POST", "integrations/moodle/sync"), std::size_t(0));
        // Reading the courses straight from the service shows the selection it stored; the store's
        // own list agrees, so neither side rolled back.
        QCOMPARE(MoodleSettingsStore::serviceSelection(await(AccountAPI::moodleCourses())),
                 std::set<QString>{QStringLiteral("m_1201")});
        QCOMPARE(MoodleSettingsStore::serviceSelection(store.courses()), std::set<QString>{QStringLiteral("m_1201")});
    }

    // The policy failure asks for the link until the next load, re-read or save starts.
    void policyLinkUntilTheNextAction_data()
    {
        // Each row names the action run after the policy failure; each must clear both the link
        // flag and the error.
        QTest::addColumn<QString>("next");
        QTest::newRow("load") << "load";
        QTest::newRow("re-read") << "refresh";
        QTest::newRow("save") << "save";
    }
    void policyLinkUntilTheNextAction()
    {
        QFETCH(QString, next);
        MoodleSettingsStore store;
        Toasts toasts;
        await(store.load());
        // A 409 whose detail is moodle_policy_acceptance_required on the re-read is what turns the
        // policy link on.
        service->answer("POST", "integrations/moodle/courses/refresh", 409,
                        fixture("{'detail':'moodle_policy_acceptance_required'}"));
        await(store.refreshCatalog());
        QVERIFY(store.needsPolicyLink());
        QVERIFY(store.errorText());
        if (next == QStringLiteral("load"))
            await(store.load());
        else if (next == QStringLiteral("refresh"))
            await(store.refreshCatalog());
        else
            QVERIFY(await(store.saveAndSync(toasts)));
        QVERIFY(!store.needsPolicyLink());
        QVERIFY(!store.errorText());
    }

    // A re-read brings the course the school opened since, with the service's ticks.
    void reReadReplacesTicks()
    {
        // The local tick of m_1207 is discarded: after the re-read the selection is the service's
        // again.
        MoodleSettingsStore store;
        await(store.load());
        store.setSelected({QStringLiteral("m_1207")});
        await(store.refreshCatalog());
        // The re-read grows the catalog from 9 to 10 courses, with m_1208 added at the end.
        QCOMPARE(store.courses().size(), std::size_t(10));
        QCOMPARE(store.courses().back().id, QStringLiteral("m_1208"));
        QCOMPARE(store.selected(), seededSelection);
        QVERIFY(store.state().isLoaded());
    }

    void unlinkThenLoads()
    {
        MoodleSettingsStore store;
        Toasts toasts;
        ToastLog shown(toasts);
        await(store.load());
        // The first unlink fails with 502: an error text appears and the link still shows as
        // connected.
        service->fail("DELETE", "integrations/moodle", 502);
        await(store.disconnect(toasts));
        QVERIFY(store.errorText());
        QVERIFY(store.state().value()->connected);
        service->clearFaults();
        // Once the fault is cleared the second unlink succeeds: a toast, a loaded state that is no
        // longer connected, and the error cleared.
        await(store.disconnect(toasts));
        QCOMPARE(shown.last(), std::optional(QStringLiteral("Moodle 已断开")));
        QVERIFY(store.state().isLoaded());
        QVERIFY(!store.state().value()->connected);
        QVERIFY(!store.errorText());
    }
};

// The generated moc file is included after the main macro because the Q_OBJECT class is declared
// in this source file.
ORVANE_TEST_GUILESS_MAIN(TestMoodleSettingsStore)
#include "tst_moodlesettingsstore.moc"
