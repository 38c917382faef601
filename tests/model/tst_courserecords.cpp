/*
 * Checks, through Qt Test data-driven slots, how the course, courseware, generation-agent,
 * deadline, dashboard and Moodle record types decode from JSON: which keys each one requires,
 * which may be null, and which wrong kinds make a whole record fail. The helpers in the anonymous
 * namespace splice extra key text into fixed fixture objects, so each row differs from a valid
 * base by a single key. Separate slots check that equality notices an edit, that encoding drops
 * absent optionals and reads back equal, and that free-form JSON values keep their keys
 * unconverted. The last slots check that an artifact's draft content can be read a second time as
 * lesson content, and that a full dashboard survives a round trip.
 */
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "model/AgentRecords.h"
#include "model/CourseRecords.h"
#include "model/DashboardRecord.h"
#include "model/DeadlineRecord.h"
#include "model/ListEnvelope.h"
#include "model/MoodleRecords.h"

#include <QTest>

namespace {

// Building blocks of the fixtures below, in the wire form.
const char *const kCourseware = "{'id':'lc1','title':'第一讲','course_id':'c1','created_at':'2024-03-05T01:02:03Z',"
                                "'manifest':{'sources':[]}}";
// job() below chops this text's closing brace so that further keys can be spliced in before it. It
// carries every key an AgentJob needs, and it has no generation_spec.
const char *const kJob = "{'id':'j1','state':'running','current_stage':'parse','progress':10,"
                         "'approval_state':'none','stages':[],'artifacts':[]}";
// This is bare key text without braces. dashboard() wraps it, so each extra piece added to it must
// begin with a comma.
const char *const kDashboardBase =
    "'stats':{'courses':1,'reviews_due':2,'deadlines_open':3},'courses':[],'deadlines':[]";

// Builds a thread with the kCourseware object nested under "courseware". extra is raw key text
// that must begin with a comma. Passing an empty extra leaves out generation_spec, which is how
// the thread rows test that key.
QByteArray agentThread(const char *extra)
{
    return jq("{'id':'t1','logical_courseware_id':'lc1','mode':'guided','title':'t','state':'open',"
              "'messages':[],'courseware':") +
           jq(kCourseware) + jq(extra) + "}";
}

// Reopens kJob so keys can be appended. For ",'generation_spec':null" the result is kJob up to
// "'artifacts':[]", then that text, then a new closing brace. A row that adds 'stages' therefore
// puts that key twice in one object.
QByteArray job(const char *extraKeys)
{
    QByteArray out = jq(kJob);
    // chop(1) drops exactly one character, so kJob must end in '}' with nothing after it.
    out.chop(1);
    return out + jq(extraKeys) + "}";
}

// contentKey is spliced between 'state' and 'updated_at', so it must end with a comma. An empty
// argument yields an artifact with no content key at all.
QByteArray artifact(const char *contentKey)
{
    return jq("{'id':'a1','artifact_type':'lesson_draft','title':'草稿','state':'ready',") + jq(contentKey) +
           jq("'updated_at':'2024-03-05T01:02:03Z'}");
}

QByteArray dashboard(const char *extra)
{
    // With an empty extra this is the smallest dashboard that decodes.
    return "{" + jq(kDashboardBase) + jq(extra) + "}";
}

} // namespace

// Each *_data slot fills a table, and Qt Test runs the slot of the same name once per row of that
// table.
class TestCourseRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void moodleConnected_data()
    {
        // json is the raw text and decodes says whether decoding must succeed. connected is
        // compared only when decoding does succeed.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<bool>("connected");
        // The rows pin down connected. When status is exactly "connected", a missing or null key
        // counts as true, but an explicit false wins. With any other status the key is taken as
        // given, and an absent key means false.
        QTest::newRow("connected, key missing") << jq("{'status':'connected'}") << true << true;
        QTest::newRow("connected, key null") << jq("{'status':'connected','connected':null}") << true << true;
        QTest::newRow("connected, key false") << jq("{'status':'connected','connected':false}") << true << false;
        QTest::newRow("other status, key true") << jq("{'status':'paused','connected':true}") << true << true;
        QTest::newRow("other status, key missing") << jq("{'status':'paused'}") << true << false;
        // status is compared case-sensitively, and it is required and must be a string.
        QTest::newRow("capitalised status") << jq("{'status':'Connected'}") << true << false;
        QTest::newRow("no status") << jq("{'connected':true,'course_count':3}") << false << false;
        QTest::newRow("null status") << jq("{'status':null}") << false << false;
        // connected given as text makes the whole record fail rather than being read as a bool.
        QTest::newRow("connected as text") << jq("{'status':'connected','connected':'true'}") << false << false;
    }
    void moodleConnected()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(bool, connected);
        // parseJson runs before the decode, so every row's text must be well-formed JSON.
        // tryDecode reports a decode failure as an empty optional, which the has_value comparison
        // relies on.
        const auto connection = tryDecode<MoodleConnection>(parseJson(json));
        QCOMPARE(connection.has_value(), decodes);
        if (connection)
            QCOMPARE(connection->connected, connected);
    }

    void moodleRecords()
    {
        const auto connection = decodeJson<MoodleConnection>(
            fixture("{'status':'connected','username_masked':'s***1','schedule':'weekly','selected_course_count':4}"));
        // Absent optional fields, such as course_count here, come out empty.
        QCOMPARE(connection.usernameMasked, std::optional<QString>(QStringLiteral("s***1")));
        QCOMPARE(connection.selectedCourseCount, std::optional<qint64>(4));
        QVERIFY(!connection.courseCount);
        // A compile-time check that MoodleConnection satisfies the coding::DecodeOnly concept.
        // This test never encodes it.
        static_assert(coding::DecodeOnly<MoodleConnection>);

        // A catalog needs selected_count as well as items and total. The next check drops
        // selected_count and expects failure.
        QVERIFY(tryDecode<MoodleCourseCatalog>("{'items':[],'total':0,'selected_count':0}"));
        QVERIFY(!tryDecode<MoodleCourseCatalog>("{'items':[],'total':0}"));
        // Only ok is required in a test result. status, message and courses stay empty when they
        // are absent.
        const auto test = tryDecode<MoodleTestResult>("{'ok':false}");
        QVERIFY(test);
        QVERIFY(!test->status && !test->message && !test->courses);

        const auto bare = decodeJson<MoodleCourse>(fixture("{'id':'m1','name':'药理学'}"));
        // Leaving out the optional bools leaves them empty. That differs from an explicit false,
        // as the inequality check below shows.
        QVERIFY(!bare.isArchived && !bare.isSelected && !bare.isAvailable);
        const auto offered = decodeJson<MoodleCourse>(fixture("{'id':'m1','name':'药理学','is_available':false}"));
        QCOMPARE(offered.isAvailable, std::optional<bool>(false));
        QVERIFY(!(bare == offered));
        // Encoding writes back only the keys that were present, in snake case, and it keeps an
        // explicit false.
        QCOMPARE(QByteArray::fromStdString(jsonText(encodeJson(offered))),
                 jq("{'id':'m1','name':'药理学','is_available':false}"));
        // The envelope decodes without total, so only items is required here.
        QVERIFY(tryDecode<ListEnvelope<MoodleCourse>>("{'items':[{'id':'m1','name':'n'}]}"));
    }

    void strictness_data()
    {
        QTest::addColumn<QByteArray>("json");
        // DecodeCheck holds a pointer to a decodes<T> instance, which lets one table mix rows for
        // many record types. Each call receives the raw text and returns whether it decoded.
        QTest::addColumn<DecodeCheck>("decode");
        QTest::addColumn<bool>("expected");

        // Courses and courseware.
        QTest::newRow("course, minimal") << jq("{'id':'c1','name':'药剂学','code':'PHA201','progress':40}")
                                         << &decodes<Course> << true;
        // progress is required on a course. term may be null but must not be a number.
        QTest::newRow("course without progress")
            << jq("{'id':'c1','name':'药剂学','code':'PHA201'}") << &decodes<Course> << false;
        QTest::newRow("course, term null")
            << jq("{'id':'c1','name':'n','code':'c','progress':0,'term':null}") << &decodes<Course> << true;
        QTest::newRow("course, term a number")
            << jq("{'id':'c1','name':'n','code':'c','progress':0,'term':3}") << &decodes<Course> << false;
        // A nested record that is present must decode in full. A next_deadline stub without title
        // or personal_state fails the course.
        QTest::newRow("course, deadline stub without title")
            << jq("{'id':'c1','name':'n','code':'c','progress':0,'next_deadline':{'id':'d1'}}")
            << &decodes<Course> << false;
        // One lesson missing its title fails the whole course, not only that lesson.
        QTest::newRow("course, one broken lesson")
            << jq("{'id':'c1','name':'n','code':'c','progress':0,'lessons':[{'id':'l1','course_id':'c1','title':'t'},"
                  "{'id':'l2','course_id':'c1'}]}")
            << &decodes<Course> << false;
        // %1 marks where QString::arg inserts extra keys. With "'not_queued':2," it yields a
        // complete status; with "" it yields the same status minus not_queued.
        const char *status = "{'state':'running','total':5,'published':1,'remaining':4,'queued':1,'running':1,"
                             "'failed':0,%1'overall_progress':20}";
        // awaiting_approval is never given in either row, so it is optional, while not_queued is
        // required.
        QTest::newRow("status without awaiting_approval")
            << jq(QString::fromLatin1(status).arg("'not_queued':2,").toUtf8().constData())
            << &decodes<CourseGenerationStatus> << true;
        QTest::newRow("status without not_queued") << jq(QString::fromLatin1(status).arg("").toUtf8().constData())
                                                   << &decodes<CourseGenerationStatus> << false;
        QTest::newRow("courseware, minimal") << jq(kCourseware) << &decodes<LogicalCourseware> << true;
        // Courseware needs a manifest, and the manifest needs sources, even if that is an empty
        // list.
        QTest::newRow("courseware without manifest")
            << jq("{'id':'lc1','title':'t','course_id':'c1','created_at':'x'}") << &decodes<LogicalCourseware> << false;
        QTest::newRow("manifest without sources")
            << jq("{'id':'lc1','title':'t','course_id':'c1','created_at':'x','manifest':{}}")
            << &decodes<LogicalCourseware> << false;
        // source_pages on a manifest source must be text. A list of page numbers fails the whole
        // courseware.
        QTest::newRow("source pages as a list")
            << jq("{'id':'lc1','title':'t','course_id':'c1','created_at':'x','manifest':{'sources':[{'id':'s1',"
                  "'filename':'a.pdf','section_label':'第一周','mime_type':'application/pdf','source_pages':[1,2]}]}}")
            << &decodes<LogicalCourseware> << false;
        // A latest_job inside courseware needs current_stage.
        QTest::newRow("latest job without current_stage")
            << jq("{'id':'lc1','title':'t','course_id':'c1','created_at':'x','manifest':{'sources':[]},"
                  "'latest_job':{'id':'j1','state':'failed','progress':0}}")
            << &decodes<LogicalCourseware> << false;

        // Generation agent.
        QTest::newRow("thread, empty spec") << agentThread(",'generation_spec':{}") << &decodes<AgentThread> << true;
        // On a thread, generation_spec is required and must not be null. An empty object is
        // enough.
        QTest::newRow("thread without spec") << agentThread("") << &decodes<AgentThread> << false;
        QTest::newRow("thread, null spec") << agentThread(",'generation_spec':null") << &decodes<AgentThread> << false;
        // This is the thread that agentThread builds, but without courseware, which is required.
        QTest::newRow("thread without courseware")
            << jq("{'id':'t1','logical_courseware_id':'lc1','mode':'guided','title':'t','state':'open','messages':[],"
                  "'generation_spec':{}}")
            << &decodes<AgentThread> << false;
        // A stage missing its state makes the nested latest_job fail, and with it the thread.
        QTest::newRow("thread with a broken stage")
            << agentThread(",'generation_spec':{},'latest_job':{'id':'j1','state':'running','current_stage':'parse','"
                           "progress':10,"
                           "'approval_state':'none','stages':[{'id':'s1','stage_name':'parse'}],'artifacts':[]}")
            << &decodes<AgentThread> << false;
        // Unlike a thread, a job decodes with generation_spec either absent or null.
        QTest::newRow("job without spec") << jq(kJob) << &decodes<AgentJob> << true;
        QTest::newRow("job, null spec") << job(",'generation_spec':null") << &decodes<AgentJob> << true;
        // stages is required on a job, even though it may be an empty list.
        QTest::newRow("job without stages") << jq("{'id':'j1','state':'running','current_stage':'parse','progress':10,'"
                                                  "approval_state':'none','artifacts':[]}")
                                            << &decodes<AgentJob> << false;
        // A stage's output may be null, but a list is refused. The job row below shows that
        // refusal reaching a job built through job().
        QTest::newRow("stage, output null")
            << jq("{'id':'s1','stage_name':'parse','state':'done','output':null}") << &decodes<AgentStage> << true;
        QTest::newRow("stage, output a list")
            << jq("{'id':'s1','stage_name':'parse','state':'done','output':[]}") << &decodes<AgentStage> << false;
        QTest::newRow("job with a list as stage output")
            << job(",'stages':[{'id':'s1','stage_name':'parse','state':'done','output':[]}]")
            << &decodes<AgentJob> << false;
        // An artifact's content key must be present. Its value may be null, text, or an array of
        // mixed values.
        QTest::newRow("artifact, content null") << artifact("'content':null,") << &decodes<AgentArtifact> << true;
        QTest::newRow("artifact without content") << artifact("") << &decodes<AgentArtifact> << false;
        QTest::newRow("artifact, content a text") << artifact("'content':'纲要',") << &decodes<AgentArtifact> << true;
        QTest::newRow("artifact, content a list")
            << artifact("'content':[1,'a',null],") << &decodes<AgentArtifact> << true;
        // Event data must be an object, which may be empty but never null. sequence is required.
        QTest::newRow("event, empty data")
            << jq("{'id':'e1','sequence':1,'event_type':'done','data':{},'created_at':'x'}")
            << &decodes<AgentEvent> << true;
        QTest::newRow("event, null data")
            << jq("{'id':'e1','sequence':1,'event_type':'done','data':null,'created_at':'x'}")
            << &decodes<AgentEvent> << false;
        QTest::newRow("event without sequence")
            << jq("{'id':'e1','event_type':'done','data':{},'created_at':'x'}") << &decodes<AgentEvent> << false;

        // Deadlines.
        QTest::newRow("deadline, minimal")
            << jq("{'id':'d1','title':'实验报告','personal_state':'open'}") << &decodes<Deadline> << true;
        // personal_state is required, but any text passes. due_at is kept without being read as a
        // date.
        QTest::newRow("deadline without personal state")
            << jq("{'id':'d1','title':'t'}") << &decodes<Deadline> << false;
        QTest::newRow("deadline, unknown state, odd due time")
            << jq("{'id':'d1','title':'t','personal_state':'snoozed','due_at':'next friday'}")
            << &decodes<Deadline> << true;
        // is_overdue accepts only a bool or null. The text "true" and the number 1 both fail the
        // deadline.
        QTest::newRow("deadline, overdue null")
            << jq("{'id':'d1','title':'t','personal_state':'open','is_overdue':null}") << &decodes<Deadline> << true;
        QTest::newRow("deadline, overdue a text")
            << jq("{'id':'d1','title':'t','personal_state':'open','is_overdue':'true'}") << &decodes<Deadline> << false;
        QTest::newRow("deadline, overdue 1")
            << jq("{'id':'d1','title':'t','personal_state':'open','is_overdue':1}") << &decodes<Deadline> << false;

        // The dashboard.
        QTest::newRow("dashboard, minimal") << dashboard("") << &decodes<Dashboard> << true;
        // stats, courses and deadlines are each required on a dashboard, and stats in turn needs
        // reviews_due.
        QTest::newRow("dashboard without stats") << jq("{'courses':[],'deadlines':[]}") << &decodes<Dashboard> << false;
        QTest::newRow("dashboard without courses")
            << jq("{'stats':{'courses':1,'reviews_due':2,'deadlines_open':3},'deadlines':[]}")
            << &decodes<Dashboard> << false;
        QTest::newRow("dashboard without deadlines")
            << jq("{'stats':{'courses':1,'reviews_due':2,'deadlines_open':3},'courses':[]}")
            << &decodes<Dashboard> << false;
        QTest::newRow("stats without reviews due")
            << jq("{'stats':{'courses':1,'deadlines_open':3},'courses':[],'deadlines':[]}")
            << &decodes<Dashboard> << false;
        // A week needs a summary. With a summary and an empty days list it decodes.
        QTest::newRow("week without summary") << dashboard(",'week':{'days':[]}") << &decodes<Dashboard> << false;
        QTest::newRow("week without days")
            << dashboard(",'week':{'days':[],'summary':'本周'}") << &decodes<Dashboard> << true;
        // Each day needs correct, and is_today must be a real bool, not 1.
        QTest::newRow("day, today as 1") << dashboard(",'week':{'summary':'s','days':[{'date':'2024-03-05','label':'二'"
                                                      ",'attempts':3,'correct':2,'is_today':1}]}")
                                         << &decodes<Dashboard> << false;
        QTest::newRow("day without correct")
            << dashboard(
                   ",'week':{'summary':'s','days':[{'date':'2024-03-05','label':'二','attempts':3,'is_today':true}]}")
            << &decodes<Dashboard> << false;
        // Activity entries need initials alongside id and text.
        QTest::newRow("chatter, minimal")
            << dashboard(",'activities':[{'id':'a1','initials':'L','text':'早'}]") << &decodes<Dashboard> << true;
        QTest::newRow("chatter without initials")
            << dashboard(",'activities':[{'id':'a1','text':'早'}]") << &decodes<Dashboard> << false;
        // The moodle status and its job both decode as empty objects, so every field in both is
        // optional.
        QTest::newRow("empty moodle status and job")
            << dashboard(",'moodle':{'job':{}}") << &decodes<Dashboard> << true;
        // A deadline missing personal_state fails the whole dashboard.
        QTest::newRow("broken deadline") << jq("{'stats':{'courses':1,'reviews_due':2,'deadlines_open':3},'courses':[],"
                                               "'deadlines':[{'id':'d1','title':'t'}]}")
                                         << &decodes<Dashboard> << false;
        // A user nested in the dashboard needs initials, just as a standalone user record does.
        QTest::newRow("user without initials")
            << dashboard(",'user':{'id':'u1','name':'林'}") << &decodes<Dashboard> << false;
    }
    void strictness()
    {
        QFETCH(QByteArray, json);
        QFETCH(DecodeCheck, decode);
        QFETCH(bool, expected);
        QCOMPARE(decode(json), expected);
    }

    void courseEqualityAndEncoding()
    {
        // sync_status is set and term is left out, so the encoded form can be checked for both.
        const QByteArray json =
            jq("{'id':'c1','name':'药剂学','code':'PHA201','progress':40,'sync_status':'healthy',"
               "'lessons':[{'id':'l1','course_id':'c1','title':'片剂'},{'id':'l2','course_id':'c1','title':'胶囊'}]}");
        const auto course = decodeJson<Course>(json);
        auto changed = course;
        // A fresh copy compares equal. Changing the second lesson's summary then breaks equality,
        // so equality reaches into nested lessons.
        QCOMPARE(changed, course);
        (*changed.lessons)[1].summary = QStringLiteral("新");
        QVERIFY(!(changed == course));

        // No term: no key at all, never a null; lessons come back whole.
        const Json written = encodeJson(course);
        // term was absent, so no term key is written at all.
        QVERIFY(!written.contains("term"));
        QCOMPARE(QString::fromStdString(written.at("sync_status").get<std::string>()), QStringLiteral("healthy"));
        // Decoding the encoded Json gives back a course equal to the original, including both
        // lessons.
        QCOMPARE(decodeJson<Course>(written), course);

        const auto deadline =
            decodeJson<Deadline>(fixture("{'id':'d1','title':'t','personal_state':'open','is_overdue':false}"));
        const Json deadlineJson = encodeJson(deadline);
        // An absent due_at is omitted from the output, while an explicit false is written as
        // false.
        QVERIFY(!deadlineJson.contains("due_at"));
        QVERIFY(deadlineJson.at("is_overdue") == Json(false));
    }

    void agentFreeFormValues()
    {
        // Keys inside free-form objects are data: never converted either way.
        const QByteArray json = job(",'generation_spec':{'approved_count':3,'lessonStyle':'brief'}");
        const auto decoded = decodeJson<AgentJob>(json);
        // generationSpec is an optional keyed container of values. Both the snake_case and the
        // camelCase key survive decoding and encoding unchanged.
        QVERIFY(decoded.generationSpec->count(QStringLiteral("approved_count")));
        QVERIFY(decoded.generationSpec->count(QStringLiteral("lessonStyle")));
        const Json written = encodeJson(decoded);
        QVERIFY(written.at("generation_spec").contains("approved_count"));
        QVERIFY(written.at("generation_spec").contains("lessonStyle"));

        // A null content stays a null value and is written as null.
        const auto nullContent = decodeJson<AgentArtifact>(artifact("'content':null,"));
        // isNull means the JSON null. Encoding writes null rather than dropping the key, and
        // reading that back gives an equal artifact.
        QVERIFY(nullContent.content.isNull());
        QVERIFY(encodeJson(nullContent).at("content").is_null());
        QCOMPARE(decodeJson<AgentArtifact>(encodeJson(nullContent)), nullContent);
        auto emptyText = nullContent;
        // An empty string is a different value from null, so the two artifacts differ.
        emptyText.content = JSONValue("");
        QVERIFY(!(emptyText == nullContent));

        // Same event by identity, yet a different value.
        const auto first = decodeJson<AgentEvent>(
            fixture("{'id':'e1','sequence':1,'event_type':'stage_started','data':{'stage':'parse'},'created_at':'x'}"));
        auto second = first;
        // Changing only data leaves id equal, yet == compares every field, so the two events
        // differ.
        second.data[QStringLiteral("stage")] = JSONValue("publish");
        QCOMPARE(second.id, first.id);
        QVERIFY(!(second == first));
    }

    void lessonDraftReadsAsLessonContent_data()
    {
        QTest::addColumn<QByteArray>("content");
        // sections is the expected section count. -1 means the content must not read as
        // LessonContent at all.
        QTest::addColumn<int>("sections"); // -1: no draft
        // The draft keeps lesson data under an inner "content" key, next to other keys such as
        // knowledge_points, which the second reading ignores.
        QTest::newRow("draft")
            << jq("{'knowledge_points':[1,2],'content':{'objectives':['a'],'sections':[{'heading':'A',"
                  "'image_index':'p3','source_pages':'3-4'},{'body':'b'}]}}")
            << 2;
        // An empty inner object reads as a lesson with no sections, which counts as 0.
        QTest::newRow("empty draft") << jq("{'content':{}}") << 0;
        // Inner content given as text, or no inner content key at all, gives no lesson.
        QTest::newRow("content a text") << jq("{'content':'text'}") << -1;
        QTest::newRow("no content entry") << jq("{'units':[]}") << -1;
        // A text image_index inside a block fails the whole lesson.
        QTest::newRow("block index a text") << jq("{'content':{'sections':[{'blocks':[{'image_index':'3'}]}]}}") << -1;
    }
    void lessonDraftReadsAsLessonContent()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, sections);
        // The row's content is inserted as raw JSON text, followed by the comma that artifact()
        // needs.
        const auto draft = decodeJson<AgentArtifact>(artifact(("'content':" + content + ",").constData()));
        // find returns null when the free-form content has no "content" key, and that yields no
        // lesson.
        const JSONValue *inner = draft.content.find(QStringLiteral("content"));
        // decodeJSONValueAs gives an empty optional when the inner value does not decode as
        // LessonContent.
        const auto lesson = inner ? decodeJSONValueAs<LessonContent>(*inner) : std::nullopt;
        QCOMPARE(lesson.has_value(), sections >= 0);
        if (!lesson)
            return;
        // Absent sections count as zero, matching the empty-draft row.
        QCOMPARE(lesson->sections ? int(lesson->sections->size()) : 0, sections);
        if (sections == 2) {
            // The snake-case keys held as data are converted at this second reading.
            const auto &first = lesson->sections->front();
            QCOMPARE(first.heading, std::optional<QString>(QStringLiteral("A")));
            QCOMPARE(first.sourcePages, std::optional<QString>(QStringLiteral("3-4")));
            // The section's 'p3' is expected to come out as 3, and source_pages is kept as the
            // text '3-4'.
            QCOMPARE(first.imageIndex, std::optional<qint64>(3));
        }
    }

    void dashboardContents()
    {
        // One dashboard carries a week, a week course, a moodle job and next_lesson, so each
        // nested optional record can be checked.
        const auto board = decodeJson<Dashboard>(dashboard(
            ",'week':{'summary':'s','days':[{'date':'2024-03-05','label':'二','attempts':3,'correct':2,'is_today':true}"
            "],"
            "'courses':[{'id':'c1','name':'n','total_points':10,'mastered_points':4}]},"
            "'moodle':{'job':{'state':'reindexing'}},'next_lesson':{'id':'l1','course_id':'c1','title':'t'}"));
        QCOMPARE(board.stats.reviewsDue, qint64(2));
        QVERIFY(!board.stats.notificationsUnread);
        // A day's identity() is its date.
        QCOMPARE(board.week->days.front().identity(), QStringLiteral("2024-03-05"));
        QCOMPARE(board.moodle->job->state, std::optional<QString>(QStringLiteral("reindexing")));
        // The moodle job gives only state, so progress stays empty.
        QVERIFY(!board.moodle->job->progress);
        QCOMPARE(board.nextLesson->id, QStringLiteral("l1"));
        // Written back, it reads the same.
        const auto again = decodeJson<Dashboard>(encodeJson(board));
        // After encoding and decoding again, nested values such as the week course's mastered
        // points and the stats are unchanged.
        QCOMPARE(again.week->courses->front().masteredPoints, qint64(4));
        QCOMPARE(again.stats.deadlinesOpen, qint64(3));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestCourseRecords)
#include "tst_courserecords.moc"
