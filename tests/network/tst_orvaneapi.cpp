/*
 * Tests the shared OrvaneAPI calls in three ways: as endpoint descriptions checked without
 * sending, as encoded request bodies, and as round trips against the test service that the base
 * class provides as `service`. The data functions only build table rows. Each matching test
 * function then runs the current row through a shared checker: checkEndpoint, checkRefusedId or
 * checkRoundTrip. Round trips and the other service tests call an API function and block on its
 * result through await, then inspect what the service logged. Each test starts from the base
 * class's state and signs in itself when a call needs an account.
 */
#include "common/Await.h"
#include "common/ServiceCalls.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/TestSupport.h"
#include "network/APIClient.h"
#include "network/OrvaneAPI/Community.h"
#include "network/OrvaneAPI/Courses.h"
#include "network/OrvaneAPI/Dashboard.h"
#include "network/OrvaneAPI/Messages.h"
#include "network/OrvaneAPI/Moodle.h"
#include "network/OrvaneAPI/Notifications.h"
#include "network/OrvaneAPI/Profile.h"
#include "network/OrvaneAPI/Resources.h"
#include "network/OrvaneAPI/Uploads.h"
#include "network/OrvaneStreams.h"
#include "network/PushRegistrationCoordinator.h"
#include "network/TokenStore.h"

#include <QSettings>

#include <QTest>

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>

using namespace ServiceCalls;

namespace {

// The author object embedded in every post this file builds, written with single quotes like the
// other JSON texts here.
const char *const user = "{'id':'u1','name':'林知夏','initials':'林'}";

// A post with every field a decoded post needs: all counts zero and every viewer flag false. The
// feed rows set it beside a bare {'id':'p2'}, which lacks these fields and so fails decoding.
QByteArray postJson(const char *id)
{
    return QByteArray("{'id':'") + id + "','body':'b','author':" + user +
           ",'counts':{'likes':0,'bookmarks':0,'reposts':0,'replies':0},"
           "'viewer':{'liked':false,'bookmarked':false,'reposted':false}}";
}

} // namespace

// The base class supplies `service`, the test service each round trip and log check runs against.
class TestOrvaneAPI : public SignedOutServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    // Every shared call: what it puts on the wire, without sending anything. The calls of one
    // area are checked the same way in that area's tests.
    void endpoints_data()
    {
        // Declares the columns that endpointRow fills and checkEndpoint reads back for the current
        // row.
        endpointColumns();
        namespace E = OrvaneAPI::Endpoints;
        // Forwards any number of cells, so a row may stop after the path or the body, or go on to
        // the timeout. For example, agentEvents passes an empty body only so that it can reach the
        // 120 timeout.
        const auto row = [](const auto &...cells) { endpointRow(cells...); };

        // Profile, Moodle and notifications
        row("markNotificationRead", E::markNotificationRead(hostileId), "POST", withId("notifications/{id}/read"));
        row("dashboard", E::dashboard(), "GET", "dashboard");
        // Only three fields are set, and the expected body holds just those three keys in
        // snake_case.
        OrvaneAPI::ProfilePatch onboarding;
        onboarding.program = QStringLiteral("药学");
        onboarding.yearLabel = QStringLiteral("大二");
        onboarding.onboardingCompleted = true;
        row("updateProfile: onboarding", E::updateProfile(onboarding), "PATCH", "me",
            "{'program':'药学','year_label':'大二','onboarding_completed':true}");

        // Courses and the assistant's stream
        row("course", E::course(hostileId), "GET", withId("courses/{id}"));
        row("courses", E::courses(), "GET", "courses");
        // The last two fields are nullopt and are missing from the body, while the three given
        // values keep their order; 120 is the long timeout column.
        row("assistantChatStream: absent ids left out, long",
            E::assistantChatStream(
                {QStringLiteral("问题"), QStringLiteral("l1"), QStringLiteral("c1"), std::nullopt, std::nullopt}),
            "POST", "assistant/chat/stream", "{'message':'问题','lesson_id':'l1','course_id':'c1'}", 120);
        // A job's events may be quiet for a while as it works: the stream waits the long timeout.
        row("agentEvents: long", E::agentEvents(hostileId), "GET", withId("agent-jobs/{id}/events"), "", 120);

        // Library, community and messages
        row("feed", E::feed(QStringLiteral("following"), 30), "GET", "feed?mode=following&limit=30");
        row("post", E::post(hostileId), "GET", withId("posts/{id}"));
        // Dots are refused only as a whole id (refusedPathIds); anything more is one segment.
        row("post: three dots", E::post(QStringLiteral("...")), "GET", "posts/...");
        row("post: leading dot", E::post(QStringLiteral(".p1")), "GET", "posts/.p1");
        // The slash is encoded as %2F, so "../" stays one segment and not a step up the path.
        row("post: dots and a slash", E::post(QStringLiteral("../")), "GET", "posts/..%2F");
        // The percent sign itself is encoded as %25, so the text "%2E%2E" is never read back as
        // two dots.
        row("post: encoded dots stay text", E::post(QStringLiteral("%2E%2E")), "GET", "posts/%252E%252E");
        row("post: a space", E::post(QStringLiteral(" ")), "GET", "posts/%20");
        // With no reply id, reply_to_id is left out entirely, while media is still sent as an
        // empty array.
        row("createPost: no media, no reply", E::createPost(QStringLiteral("hi"), std::nullopt, {}), "POST", "posts",
            "{'body':'hi','visibility':'public','media':[]}");
        // Traces how media fields are written. i1 has a nullopt motion id, so motion_id is absent
        // and its empty alt is sent as ''. i2 has an empty but present motion id, which is sent as
        // ''. i3 sends both values.
        const std::vector<OrvaneAPI::PostMediaBody> media{
            {QStringLiteral("i1"), std::nullopt, QString()},
            {QStringLiteral("i2"), QString(), QStringLiteral("图")},
            {QStringLiteral("i3"), QStringLiteral("m3"), QStringLiteral("alt")}};
        row("createPost: reply with media", E::createPost(QStringLiteral("re"), QStringLiteral("p1"), media), "POST",
            "posts",
            "{'body':'re','visibility':'public','reply_to_id':'p1','media':[{'id':'i1','alt':''},"
            "{'id':'i2','alt':'图','motion_id':''},{'id':'i3','alt':'alt','motion_id':'m3'}]}");
        // Turning an interaction on is a POST and turning it off is a DELETE, to the same path
        // with the kind as the last segment.
        row("setInteraction: on", E::setInteraction(hostileId, QStringLiteral("likes"), true), "POST",
            withId("posts/{id}/likes"));
        row("setInteraction: off", E::setInteraction(hostileId, QStringLiteral("bookmarks"), false), "DELETE",
            withId("posts/{id}/bookmarks"));
        row("setFollow: on", E::setFollow(hostileId, true), "POST", withId("users/{id}/follow"));
        row("setFollow: off", E::setFollow(hostileId, false), "DELETE", withId("users/{id}/follow"));
        // A nullopt search and an empty one both give a bare "users", but a single space is a real
        // search and is sent as %20.
        row("people: none", E::people(std::nullopt), "GET", "users");
        row("people: empty left out", E::people(QString()), "GET", "users");
        row("people: one space sent as typed", E::people(QStringLiteral(" ")), "GET", "users?search=%20");
        row("createMessageRequest", E::createMessageRequest(QStringLiteral("u2"), QStringLiteral("你好")), "POST",
            "message-requests", "{'recipient_id':'u2','body':'你好'}");
        row("acceptMessageRequest", E::acceptMessageRequest(hostileId), "POST", withId("message-requests/{id}/accept"));
        row("rejectMessageRequest", E::rejectMessageRequest(hostileId), "POST", withId("message-requests/{id}/reject"));
        // Each filter is dropped when it is empty. When both are given, search comes before
        // category.
        row("resources: neither", E::resources(std::nullopt, std::nullopt), "GET", "resources");
        row("resources: empty search left out", E::resources(QString(), QStringLiteral("lab")), "GET",
            "resources?category=lab");
        row("resources: empty category left out", E::resources(QStringLiteral("x"), QString()), "GET",
            "resources?search=x");
        row("resources: both, in order", E::resources(QStringLiteral("a b"), QStringLiteral("lab")), "GET",
            "resources?search=a%20b&category=lab");
        // The size goes in the body as expected_size; only the id is in the path.
        row("completeResource", E::completeResource(hostileId, 1024), "POST", withId("resources/{id}/complete"),
            "{'expected_size':1024}");
        row("resourceDownload", E::resourceDownload(hostileId), "GET", withId("resources/{id}/download"));

        // Uploads
        const std::vector<OrvaneAPI::UploadFileBody> files{{QStringLiteral("a.png"), QStringLiteral("image/png"), 10},
                                                           {QStringLiteral("b.jpg"), QStringLiteral("image/jpeg"), 20}};
        // The files keep their given order in the array, each with its three fields renamed.
        row("presignUploads", E::presignUploads(QStringLiteral("note_image"), files), "POST", "uploads/presign",
            "{'purpose':'note_image','files':[{'file_name':'a.png','mime_type':'image/png','size_bytes':10},"
            "{'file_name':'b.jpg','mime_type':'image/jpeg','size_bytes':20}]}");
        // An empty id list is still sent as [] and not left out, and this call waits for the long
        // timeout.
        row("completeUploads: empty, long", E::completeUploads({}), "POST", "uploads/complete", "{'object_ids':[]}",
            120);
        row("signUploadedObject", E::signUploadedObject(QStringLiteral("notes/a.png")), "POST", "uploads/sign",
            "{'object_key':'notes/a.png'}");
    }
    void endpoints() { checkEndpoint(); }

    // The bodies that callers outside this catalogue fill in, and the one thing that fails.
    void bodies_data()
    {
        using namespace OrvaneAPI;
        // An empty optional means encodeBody refused the value.
        QTest::addColumn<std::optional<QByteArray>>("encoded");
        QTest::addColumn<QByteArray>("expected"); // empty: cannot be encoded

        QTest::newRow("push device")
            << encodeBody(PushDeviceBody{"t", "production", "local.qovi.orvane", "i1", "1.0", "zh_CN"})
            << jq("{'device_token':'t','environment':'production','bundle_id':'local.qovi.orvane',"
                  "'installation_id':'i1','app_version':'1.0','locale':'zh_CN'}");
        // Empty optionals are left out, so only the message remains.
        QTest::newRow("assistant: message only")
            << encodeBody(AssistantBody{"m", {}, {}, {}, {}}) << jq("{'message':'m'}");
        QTest::newRow("assistant: everything")
            << encodeBody(AssistantBody{"m", QStringLiteral("l1"), QStringLiteral("c1"), QStringLiteral("v1"),
                                        QStringLiteral("s")})
            << jq("{'message':'m','lesson_id':'l1','course_id':'c1','conversation_id':'v1','selected_text':'s'}");
        // A default JSONValue is written as an explicit null, unlike an absent optional, which is
        // dropped.
        QTest::newRow("self grade: null answer written as null")
            << encodeBody(SelfGradeBody{"k1", "q1", JSONValue(), true, "good"})
            << jq("{'knowledge_point_id':'k1','quiz_item_id':'q1','answer':null,'used_hint':true,'self_grade':'good'}");
        // Keys inside generation_spec are sent as given: lessonCount is not converted to
        // snake_case, and a null value is kept.
        QTest::newRow("agent message: spec keys unconverted")
            << encodeBody(AgentThreadMessageBody{
                   "go", true, {{QStringLiteral("lessonCount"), 3}, {QStringLiteral("approved_count"), JSONValue()}}})
            << jq("{'message':'go','start_generation':true,'generation_spec':{'lessonCount':3,'approved_count':null}}");
        // The fourth field is empty, so no course key appears between category and file_name.
        QTest::newRow("resource: no course")
            << encodeBody(ResourceBody{"t", "d", "lab", {}, "a.pdf", "application/pdf", 2048})
            << jq("{'title':'t','description':'d','category':'lab','file_name':'a.pdf','mime_type':'application/pdf',"
                  "'size_bytes':2048}");
        QTest::newRow("moodle connect")
            << encodeBody(MoodleConnectBody{"s", "p", "daily", {QStringLiteral("m1")}})
            << jq("{'username':'s','password':'p','schedule':'daily','selected_course_ids':['m1']}");
        QTest::newRow("message") << encodeBody(MessageBody{"hi"}) << jq("{'body':'hi'}");
        QTest::newRow("post medium by itself") << encodeBody(PostMediaBody{"i1", QStringLiteral("m1"), "a"})
                                               << jq("{'id':'i1','motion_id':'m1','alt':'a'}");

        // Both NaN and infinity make encoding fail, whether at the top level or nested inside an
        // array within the spec.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("non-finite answer")
            << encodeBody(SelfGradeBody{"k", "q", JSONValue(nan), false, "again"}) << QByteArray();
        QTest::newRow("non-finite deep in a spec")
            << encodeBody(
                   AgentThreadMessageBody{"go", true, {{QStringLiteral("w"), JSONValue::Array{1, JSONValue(inf)}}}})
            << QByteArray();
    }
    void bodies()
    {
        QFETCH(std::optional<QByteArray>, encoded);
        QFETCH(QByteArray, expected);
        // An empty expected value marks a row whose encoding must fail, so the test only checks
        // that nothing was produced.
        if (expected.isEmpty()) {
            QVERIFY(!encoded);
            return;
        }
        QVERIFY(encoded);
        QCOMPARE(canonical(*encoded), canonical(expected));
    }

    // The onboarding save writes exactly the three keys it holds, and the service takes them.
    void onboardingSave()
    {
        service->signIn();
        OrvaneAPI::ProfilePatch patch;
        patch.program = QStringLiteral("临床药学");
        patch.yearLabel = QStringLiteral("大三");
        patch.onboardingCompleted = true;
        // The returned user is decoded from the service's answer, so the two fields show that the
        // service stored what was sent.
        const OrvaneUser updated = await(OrvaneAPI::updateProfile(patch));
        QCOMPARE(updated.program.value_or(QString()), QStringLiteral("临床药学"));
        QCOMPARE(updated.yearLabel.value_or(QString()), QStringLiteral("大三"));

        // Exactly one PATCH must reach /me. The key names are sorted before comparing, because the
        // order of an object's keys is not fixed.
        const auto sent = service->requestsTo(QStringLiteral("/me"), "PATCH");
        QCOMPARE(sent.size(), std::size_t(1));
        const auto body = jsonFrom(sent[0].at("body").get<std::string>());
        QStringList keys;
        for (const auto &[key, value] : body.items())
            keys << QString::fromStdString(key);
        keys.sort();
        QCOMPARE(keys, (QStringList{"onboarding_completed", "program", "year_label"}));
    }

    // An id that can be no path segment fails every shared call that puts one in its path
    // (ServiceCalls::checkRefusedId says why).
    void refusedPathIds_data()
    {
        using namespace OrvaneAPI;
        // A valid post id, so that in the "kind" row only the kind can be the refused segment.
        const QString ok = QStringLiteral("p1");
        refusedIdRows({
            {"markNotificationRead", [](const QString &id) { await(markNotificationRead(id)); }},
            {"course", [](const QString &id) { await(course(id)); }},
            {"post", [](const QString &id) { await(post(id)); }},
            {"setInteraction: post",
             [](const QString &id) { await(setInteraction(id, QStringLiteral("likes"), true)); }},
            {"setInteraction: kind", [ok](const QString &id) { await(setInteraction(ok, id, false)); }},
            {"setFollow", [](const QString &id) { await(setFollow(id, true)); }},
            {"acceptMessageRequest", [](const QString &id) { await(acceptMessageRequest(id)); }},
            {"rejectMessageRequest", [](const QString &id) { await(rejectMessageRequest(id)); }},
            {"completeResource", [](const QString &id) { await(completeResource(id, 1)); }},
            {"resourceDownload", [](const QString &id) { await(resourceDownload(id)); }},
            {"streamAgentEvents",
             [](const QString &id) {
                 // The stream is created, then awaited for its first event, so that the call is
                 // actually made.
                 EventStream<AgentEvent> events = streamAgentEvents(id, false);
                 await(events.next());
             }},
        });
    }
    // Runs each row's call with every refused id against the service.
    void refusedPathIds() { checkRefusedId(*service); }

    // The installation id comes from the user's settings, so an edited one is refused as well;
    // signing out goes on.
    void pushInstallationIdIsOneSegment()
    {
        service->signIn();
        // An edited installation id of ".." must be refused as a path segment, even though the
        // user is signed in.
        QSettings().setValue(QStringLiteral("local.qovi.orvane.installation-id"), QStringLiteral(".."));
        await(PushRegistrationCoordinator::shared().unregisterCurrentInstallation());
        // Removes the setting so that later tests get a freshly made id.
        QSettings().remove(QStringLiteral("local.qovi.orvane.installation-id"));
        // An empty log shows that the DELETE never reached the service.
        QCOMPARE(QString::fromStdString(jsonText(service->log())), QStringLiteral("[]"));
    }

    // Calls against the service: what arrives there, and what the caller gets back.
    void roundTrips_data()
    {
        // The row cells, in order, are: the service fault, the call, its expected text, and the
        // method, path and query the service should see, followed by a flag.
        roundTripColumns();

        // Joins the item ids with commas. For example, a feed answering p2 then p1 gives "p2,p1".
        const auto ids = [](const auto &items) {
            QStringList out;
            for (const auto &item : items)
                out << item.id;
            return out.join(u',');
        };

        // The answer's total of 99 is ignored; only the items come back, in the order they were
        // sent.
        QTest::newRow("feed: items in order, total dropped")
            << fault("GET", "feed", 200, "{'items':[" + postJson("p2") + "," + postJson("p1") + "],'total':99}")
            << Call([ids] { return ids(await(OrvaneAPI::feed(QStringLiteral("following"), 30))); }) << "p2,p1"
            << "GET"
            << "feed"
            << "mode=following&limit=30" << false;
        // The second item lacks author, counts and viewer, so the whole list fails and the call's
        // text is "decoding".
        QTest::newRow("feed: one bad element fails the list")
            << fault("GET", "feed", 200, "{'items':[" + postJson("p1") + ",{'id':'p2'}]}")
            << Call([ids] { return ids(await(OrvaneAPI::feed(QStringLiteral("recommended"), 30))); }) << "decoding"
            << "GET"
            << "feed"
            << "mode=recommended&limit=30" << false;
        // The id "p/1" goes out as p%2F1. The false value passes through arg as an integer, so the
        // result reads "likes 0 3".
        QTest::newRow("interaction off: DELETE")
            << fault("DELETE", "posts/*", 200, "{'post_id':'p/1','kind':'likes','active':false,'count':3}") << Call([] {
                   const auto r =
                       await(OrvaneAPI::setInteraction(QStringLiteral("p/1"), QStringLiteral("likes"), false));
                   return QStringLiteral("%1 %2 %3").arg(r.kind).arg(r.active).arg(r.count);
               })
            << "likes 0 3"
            << "DELETE"
            << "posts/p%2F1/likes"
            << "" << false;
        // The comma operator drops the call's result and returns "ok" once it has not thrown. A
        // 2xx reply that is not JSON is therefore accepted.
        QTest::newRow("unfollow: DELETE, any 2xx body")
            << rawFault("DELETE", "users/*", 200, "not json")
            << Call([] { return await(OrvaneAPI::setFollow(QStringLiteral("u2"), false)), QStringLiteral("ok"); })
            << "ok"
            << "DELETE"
            << "users/u2/follow"
            << "" << false;
        // A 204 with an empty body still counts as success.
        QTest::newRow("accept: POST without body, 204")
            << rawFault("POST", "message-requests/*", 204, "")
            << Call([] { return await(OrvaneAPI::acceptMessageRequest(QStringLiteral("r1"))), QStringLiteral("ok"); })
            << "ok"
            << "POST"
            << "message-requests/r1/accept"
            << "" << false;
        QTest::newRow("reject: POST without body")
            << fault("POST", "message-requests/*", 200, "{}")
            << Call([] { return await(OrvaneAPI::rejectMessageRequest(QStringLiteral("r1"))), QStringLiteral("ok"); })
            << "ok"
            << "POST"
            << "message-requests/r1/reject"
            << "" << false;
        QTest::newRow("people: a space is sent")
            << fault("GET", "users", 200, "{'items':[{'id':'u2','name':'周','initials':'周'}]}")
            << Call([ids] { return ids(await(OrvaneAPI::people(QStringLiteral(" ")))); }) << "u2"
            << "GET"
            << "users"
            << "search=%20" << false;
        // The endpoint is built by hand because encodeBody returns nothing for infinity. The
        // request then goes out with no body, and the service still answers.
        QTest::newRow("body that cannot be encoded goes without one")
            << fault("POST", "review/attempts", 200, "{}") << Call([] {
                   Endpoint endpoint{QStringLiteral("review/attempts"), QStringLiteral("POST")};
                   endpoint.body = OrvaneAPI::encodeBody(OrvaneAPI::SelfGradeBody{
                       "k", "q", JSONValue(std::numeric_limits<double>::infinity()), false, "again"});
                   return await(APIClient::shared().send(endpoint)), QStringLiteral("ok");
               })
            << "ok"
            << "POST"
            << "review/attempts"
            << "" << false;
    }
    // Runs the current row's call against the service and compares the result and the logged
    // request.
    void roundTrips() { checkRoundTrip(*service); }
};

ORVANE_TEST_GUILESS_MAIN(TestOrvaneAPI)
#include "tst_orvaneapi.moc"
