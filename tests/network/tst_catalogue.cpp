#include "common/TestMain.h"
#include "common/Await.h"
#include "common/StudyService.h"
#include "network/APIClient.h"
#include "network/OrvaneAPI.h"
#include "network/OrvaneStreams.h"
#include "network/TokenStore.h"
#include "network/Uploads.h"

#include <QTest>

#include <functional>

// Runs one call (or the few calls it needs first) and returns a short text of what it decoded.
using Call = std::function<QString()>;

Q_DECLARE_METATYPE(Call)

namespace {

const QString demoEmail = QStringLiteral("linzhixia@stu.fengda.edu.cn");

QString yes(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

template<class Items> QString idsOf(const Items &items)
{
    QStringList ids;
    for (const auto &item : items)
        ids << item.id;
    return ids.join(u',');
}

// Every event of a stream, read to its end; the kinds (or names) joined.
template<class T, class Name> QString readAll(EventStream<T> events, Name name)
{
    QStringList seen;
    while (true) {
        std::optional<T> event = await(events.next());
        if (!event)
            break;
        seen << name(*event);
    }
    seen.removeDuplicates();
    return seen.join(u',');
}

// Presigns one small file of `purpose`, puts its bytes and returns the presigned item.
PresignedUpload::Item uploadedFile(const QString &purpose, const QByteArray &bytes)
{
    const std::vector<OrvaneAPI::UploadFileBody> files{
        {QStringLiteral("a.png"), QStringLiteral("image/png"), bytes.size()}};
    const PresignedUpload presigned = await(OrvaneAPI::presignUploads(purpose, files));
    const PresignedUpload::Item item = presigned.items.at(0);
    await(OrvaneAPI::upload(bytes, item.upload));
    return item;
}

} // namespace

// Every call of the catalogue against the seeded local study service: each seeded answer must
// decode into the client's records, so an answer they cannot read fails here rather than on a
// screen. Each row starts from a fresh seed.
class TestCatalogue : public QObject
{
    Q_OBJECT

    std::unique_ptr<StudyService> service;

private Q_SLOTS:
    void initTestCase()
    {
        service = std::make_unique<StudyService>();
        QVERIFY2(service->isRunning(), "the local study service did not start");
    }

    void init()
    {
        service->reset();
        TokenStore::setBackend(makeMemoryTokenBackend());
        service->signIn();
    }

    void cleanupTestCase() { service.reset(); }

    void seededAnswers_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("decoded");
        using namespace OrvaneAPI;
        const auto row = [](const char *name, const char *decoded, Call call) {
            QTest::newRow(name) << call << QString::fromUtf8(decoded);
        };

        // Sign-in, account, Moodle and notifications
        row("sendCode", "246810", [] { return await(sendCode(demoEmail)).devCode.value_or(QString()); });
        row("verifyCode", "u_linzhixia", [] {
            await(sendCode(demoEmail));
            const AuthTokens tokens = await(verifyCode(demoEmail, QStringLiteral("246810")));
            return tokens.user ? tokens.user->id : QString();
        });
        row("testMoodle", "yes 9", [] {
            const MoodleTestResult result = await(testMoodle(QStringLiteral("2022011523"), QStringLiteral("pw")));
            return yes(result.ok) + u' ' + QString::number(result.courses.value_or(std::vector<MoodleCourse>{}).size());
        });
        row("testMoodle: rejected", "no",
            [] { return yes(await(testMoodle(QStringLiteral("2022011523"), QStringLiteral("wrong"))).ok); });
        row("connectMoodle", "connected weekly", [] {
            const MoodleConnectBody body{QStringLiteral("2022011523"),
                                         QStringLiteral("pw"),
                                         QStringLiteral("weekly"),
                                         {QStringLiteral("m_1201")}};
            const MoodleConnection link = await(connectMoodle(body));
            return link.status + u' ' + link.schedule.value_or(QString());
        });
        row("syncMoodle", "ok", [] { return await(syncMoodle()), QStringLiteral("ok"); });
        row("updateMoodleSelection", "m_1201,m_1202", [] {
            const MoodleCourseCatalog catalog =
                await(updateMoodleSelection({QStringLiteral("m_1201"), QStringLiteral("m_1202")}));
            QStringList selected;
            for (const MoodleCourse &course : catalog.items) {
                if (course.isSelected.value_or(false))
                    selected << course.id;
            }
            return selected.join(u',');
        });
        row("updateMoodleSchedule", "manual yes", [] {
            const MoodleConnection link = await(updateMoodleSchedule(QStringLiteral("manual"), true));
            return link.schedule.value_or(QString()) + u' ' + yes(link.paused.value_or(false));
        });
        row("markNotificationRead", "n_dm_zhouyiming yes", [] {
            const OrvaneNotification read = await(markNotificationRead(QStringLiteral("n_dm_zhouyiming")));
            return read.id + u' ' + yes(read.read);
        });
        row("updateProfile", "复习中", [] {
            ProfilePatch patch;
            patch.bio = QStringLiteral("复习中");
            return await(updateProfile(patch)).bio.value_or(QString());
        });
        row("updateIdentity", "林知夏",
            [] { return await(updateIdentity(QStringLiteral("林知夏"), std::nullopt, true)).name; });

        // Courses, lessons and generation
        row("course", "c_pharmacology yes", [] {
            const Course course = await(OrvaneAPI::course(QStringLiteral("c_pharmacology")));
            return course.id + u' ' + yes(course.lessons && !course.lessons->empty());
        });
        row("courseGenerationStatus", "running",
            [] { return await(courseGenerationStatus(QStringLiteral("c_pharmacology"))).state; });
        row("lesson", "l_pk_halflife 3", [] {
            const Lesson lesson = await(OrvaneAPI::lesson(QStringLiteral("l_pk_halflife")));
            return lesson.id + u' ' + QString::number(lesson.quiz.value_or(std::vector<QuizItem>{}).size());
        });
        row("submitLessonQuiz", "graded", [] {
            return await(submitLessonQuiz(QStringLiteral("l_pk_halflife"), QStringLiteral("q_pk_1"), 0))
                           .attemptId.isEmpty()
                       ? QStringLiteral("no attempt id")
                       : QStringLiteral("graded");
        });
        row("assistantHistory: all courses", "ok",
            [] { return await(assistantHistory(std::nullopt)), QStringLiteral("ok"); });
        row("assistantHistory: one course", "c_pharmacology user,assistant", [] {
            // Nothing is seeded; one streamed question stores a conversation of two messages.
            readAll(streamAssistant(QStringLiteral("半衰期"), QStringLiteral("l_pk_halflife"),
                                    QStringLiteral("c_pharmacology"), std::nullopt, std::nullopt, true),
                    [](const AssistantStreamUpdate &) { return QString(); });
            const AssistantHistory history = await(assistantHistory(QStringLiteral("c_pharmacology")));
            QStringList roles;
            for (const AssistantHistory::StoredMessage &message : history.items)
                roles << message.role;
            return (history.conversation ? history.conversation->courseId.value_or(QString())
                                         : QStringLiteral("none")) +
                   u' ' + roles.join(u',');
        });
        row("courses", "7", [] { return QString::number(await(courses()).size()); });
        row("logicalCoursewareList", "lc_pharm_ch3 11", [] {
            const std::vector<LogicalCourseware> items = await(logicalCoursewareList());
            return items.front().id + u' ' + QString::number(items.size());
        });
        row("logicalCourseware", "lc_pharm_ch3",
            [] { return await(logicalCourseware(QStringLiteral("lc_pharm_ch3"))).id; });
        row("createAgentThread", "lc_biochem_ch8 guided", [] {
            const AgentThread thread =
                await(createAgentThread(QStringLiteral("lc_biochem_ch8"), QStringLiteral("guided")));
            return thread.logicalCoursewareId + u' ' + thread.mode;
        });
        row("agentThread", "at_pharm_ch5 guided", [] {
            const AgentThread thread = await(agentThread(QStringLiteral("at_pharm_ch5")));
            return thread.id + u' ' + thread.mode;
        });
        row("cancelAgentJob", "job_pharm_ch5",
            [] { return await(cancelAgentJob(QStringLiteral("job_pharm_ch5"))).id; });
        row("publishAgentJob", "job_medchem_ch9",
            [] { return await(publishAgentJob(QStringLiteral("job_medchem_ch9"))).id; });
        row("retryAgentJob", "job_analysis_ch6",
            [] { return await(retryAgentJob(QStringLiteral("job_analysis_ch6"))).id; });
        row("streamAgentEvents", "event", [] {
            return readAll(streamAgentEvents(QStringLiteral("job_pharm_ch3")),
                           [](const AgentEvent &) { return QStringLiteral("event"); });
        });
        row("streamAssistant", "meta,delta,done", [] {
            return readAll(streamAssistant(QStringLiteral("半衰期是什么？"), QStringLiteral("l_pk_halflife"),
                                           QStringLiteral("c_pharmacology"), std::nullopt, std::nullopt, true),
                           [](const AssistantStreamUpdate &update) {
                               switch (update.kind()) {
                               case AssistantStreamUpdate::Kind::Meta:
                                   return QStringLiteral("meta");
                               case AssistantStreamUpdate::Kind::Delta:
                                   return QStringLiteral("delta");
                               case AssistantStreamUpdate::Kind::Done:
                                   return QStringLiteral("done");
                               }
                               return QString();
                           });
        });

        // Library, community and messages
        for (const char *mode : {"recommended", "following", "bookmarks"}) {
            QTest::addRow("feed: %s", mode)
                << Call([mode] { return yes(!await(feed(QString::fromLatin1(mode), 30)).empty()); })
                << QStringLiteral("yes");
        }
        row("post: with replies, oldest first", "p_hplc_notes r_hplc_31,r_hplc_32", [] {
            const Post post = await(OrvaneAPI::post(QStringLiteral("p_hplc_notes")));
            return post.id + u' ' + idsOf(post.replies.value_or(std::vector<Post>{}));
        });
        row("createPost", "新帖", [] { return await(createPost(QStringLiteral("新帖"), std::nullopt, {})).body; });
        row("createPost: reply", "p_exam_tips", [] {
            return await(createPost(QStringLiteral("同问"), QStringLiteral("p_exam_tips"), {}))
                .replyToId.value_or(QString());
        });
        row("setInteraction: on", "p_exam_tips likes yes", [] {
            const InteractionResult result =
                await(setInteraction(QStringLiteral("p_exam_tips"), QStringLiteral("likes"), true));
            return result.postId + u' ' + result.kind + u' ' + yes(result.active);
        });
        row("setInteraction: off", "bookmarks no", [] {
            const InteractionResult result =
                await(setInteraction(QStringLiteral("p_rutin_tlc"), QStringLiteral("bookmarks"), false));
            return result.kind + u' ' + yes(result.active);
        });
        row("setFollow", "ok", [] {
            await(setFollow(QStringLiteral("u_songjiahe"), true));
            await(setFollow(QStringLiteral("u_songjiahe"), false));
            return QStringLiteral("ok");
        });
        row("people", "yes", [] { return yes(!await(people(std::nullopt)).empty()); });
        row("people: search", "u_zhouyiming", [] { return idsOf(await(people(QStringLiteral("周一鸣")))); });
        row("createMessageRequest", "ok", [] {
            return await(createMessageRequest(QStringLiteral("u_liyutong"), QStringLiteral("你好"))),
                   QStringLiteral("ok");
        });
        row("acceptMessageRequest", "ok",
            [] { return await(acceptMessageRequest(QStringLiteral("mr_xuruonan"))), QStringLiteral("ok"); });
        row("rejectMessageRequest", "ok",
            [] { return await(rejectMessageRequest(QStringLiteral("mr_xuruonan"))), QStringLiteral("ok"); });
        row("deadlines", "7", [] { return QString::number(await(deadlines(std::nullopt)).size()); });
        row("deadlines: completed", "2",
            [] { return QString::number(await(deadlines(QStringLiteral("completed"))).size()); });
        row("setDeadlineState", "dl_pharm_lab3 dismissed", [] {
            const Deadline deadline =
                await(setDeadlineState(QStringLiteral("dl_pharm_lab3"), QStringLiteral("dismissed")));
            return deadline.id + u' ' + deadline.personalState;
        });
        row("notebook", "7", [] { return QString::number(await(notebook(QStringLiteral("c_pharmacology"))).version); });
        row("saveNotebook", "8", [] {
            return QString::number(
                await(saveNotebook(QStringLiteral("c_pharmacology"), QStringLiteral("<p>新笔记</p>"), 7)).version);
        });
        row("notebookPDF", "%PDF-",
            [] { return QString::fromLatin1(await(notebookPDF(QStringLiteral("c_pharmacology"))).left(5)); });
        row("resources", "5", [] { return QString::number(await(resources(std::nullopt, std::nullopt)).size()); });
        row("resources: search", "res_hplc_cheatsheet",
            [] { return idsOf(await(resources(QStringLiteral("HPLC"), std::nullopt))); });
        row("completeResource", "yes", [] {
            const QByteArray bytes(64, 'x');
            const ResourceBody body{QStringLiteral("实验记录"),
                                    QStringLiteral("d"),
                                    QStringLiteral("lab"),
                                    std::nullopt,
                                    QStringLiteral("a.pdf"),
                                    QStringLiteral("application/pdf"),
                                    bytes.size()};
            const Endpoint create{QStringLiteral("resources"), QStringLiteral("POST"), {}, encodeBody(body)};
            const SharedResource created = await(APIClient::shared().send<SharedResource>(create));
            if (!created.upload)
                return QStringLiteral("no upload");
            await(upload(bytes, *created.upload));
            const SharedResource completed = await(completeResource(created.id, bytes.size()));
            return yes(completed.id == created.id);
        });
        row("resourceDownload", "res_hplc_cheatsheet yes", [] {
            const ResourceDownload download = await(resourceDownload(QStringLiteral("res_hplc_cheatsheet")));
            return download.resourceId + u' ' + yes(!download.downloadUrl.isEmpty());
        });

        // Uploads
        row("presign, upload, complete", "yes", [] {
            const PresignedUpload::Item item = uploadedFile(QStringLiteral("note_image"), QByteArray(16, 'p'));
            const CompletedUploads completed = await(completeUploads({item.id}));
            return yes(idsOf(completed.items) == item.id);
        });
        row("signUploadedObject", "yes", [] {
            const PresignedUpload::Item item = uploadedFile(QStringLiteral("note_image"), QByteArray(16, 'p'));
            await(completeUploads({item.id}));
            const SignedObject signed_ = await(signUploadedObject(item.objectKey));
            return yes(!signed_.url.isEmpty() && signed_.expiresIn > 0);
        });
    }
    void seededAnswers()
    {
        QFETCH(Call, call);
        QFETCH(QString, decoded);
        QString outcome;
        try {
            outcome = call();
        } catch (const APIError &e) {
            outcome = QStringLiteral("APIError: ") + e.errorDescription() + u' ' + e.payload() + u' ' +
                      e.code().value_or(QString());
        } catch (const std::exception &e) {
            outcome = QStringLiteral("failed: ") + QString::fromUtf8(e.what());
        }
        QCOMPARE(outcome, decoded);
    }
};

ORVANE_TEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
