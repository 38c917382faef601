/*
 * Runs each shared API call once against a local study service. Before every row the service is
 * reset, given an in-memory token store and signed in, so each row starts from the same seeded
 * data. Rows are added through ServiceCalls helpers as a name, an expected string and a call. The
 * call awaits its request and reduces the result to a short string, which checkSeededAnswer
 * compares with the expected one. Stream rows read to the end and turn each update into a word,
 * and upload rows presign, put the bytes, then complete or sign the object.
 */
#include "common/Await.h"
#include "common/ServiceCalls.h"
#include "common/StudyService.h"
#include "common/TestMain.h"
#include "network/APIClient.h"
#include "network/OrvaneAPI/Community.h"
#include "network/OrvaneAPI/Courses.h"
#include "network/OrvaneAPI/Messages.h"
#include "network/OrvaneAPI/Moodle.h"
#include "network/OrvaneAPI/Notifications.h"
#include "network/OrvaneAPI/Profile.h"
#include "network/OrvaneAPI/Resources.h"
#include "network/OrvaneAPI/Uploads.h"
#include "network/OrvaneStreams.h"
#include "network/TokenStore.h"

#include <QTest>

using ServiceCalls::readAll;
using ServiceCalls::yes;

namespace {

// Ids are joined with commas in the order the container yields them, so comparing with "a,b"
// checks order as well. An empty container gives an empty string.
template<class Items> QString idsOf(const Items &items)
{
    QStringList ids;
    for (const auto &item : items)
        ids << item.id;
    return ids.join(u',');
}

// Presigns one small file of `purpose`, puts its bytes and returns the presigned item.
PresignedUpload::Item uploadedFile(const QString &purpose, const QByteArray &bytes)
{
    // The declared size is taken from the bytes, so the presign request and the later put describe
    // the same file.
    const std::vector<OrvaneAPI::UploadFileBody> files{
        {QStringLiteral("a.png"), QStringLiteral("image/png"), bytes.size()}};
    const PresignedUpload presigned = await(OrvaneAPI::presignUploads(purpose, files));
    // at(0) throws if the service presigned nothing, which fails the row instead of reading past
    // the end.
    const PresignedUpload::Item item = presigned.items.at(0);
    // The bytes are put to the presigned target but not completed; callers complete or sign the
    // returned item themselves.
    await(OrvaneAPI::upload(bytes, item.upload));
    return item;
}

} // namespace

// Every shared call against the seeded local study service (ServiceCalls::checkSeededAnswer);
// each area's own calls are checked the same way in that area's tests.
class TestCatalogue : public QObject
{
    Q_OBJECT

    std::unique_ptr<StudyService> service;

private Q_SLOTS:
    void initTestCase()
    {
        // One service serves the whole test case; if it did not start, QVERIFY2 stops here instead
        // of failing every row.
        service = std::make_unique<StudyService>();
        QVERIFY2(service->isRunning(), "the local study service did not start");
    }

    void init()
    {
        // The seeded data is reset before each row, because rows create posts, resources and
        // uploads that would change later answers.
        service->reset();
        // The memory token backend is installed before signIn, so each row works from a fresh
        // sign-in's tokens.
        TokenStore::setBackend(makeMemoryTokenBackend());
        service->signIn();
    }

    void cleanupTestCase() { service.reset(); }

    void seededAnswers_data()
    {
        ServiceCalls::seededAnswerColumns();
        using namespace OrvaneAPI;
        // Each row is given a name, the expected answer and a callable that returns the observed
        // answer.
        const auto row = &ServiceCalls::seededRow;

        // Moodle, notifications and the profile
        row("syncMoodle", "ok", [] { return await(syncMoodle()), QStringLiteral("ok"); });
        row("markNotificationRead", "n_dm_zhouyiming yes", [] {
            const OrvaneNotification read = await(markNotificationRead(QStringLiteral("n_dm_zhouyiming")));
            // The expected text means the same notification came back with its read flag set.
            return read.id + u' ' + yes(read.read);
        });
        row("updateProfile", "复习中", [] {
            ProfilePatch patch;
            patch.bio = QStringLiteral("复习中");
            // A missing bio becomes an empty string, which fails against the expected text instead
            // of throwing.
            return await(updateProfile(patch)).bio.value_or(QString());
        });

        // Courses and the two streams
        row("course", "c_pharmacology yes", [] {
            const Course course = await(OrvaneAPI::course(QStringLiteral("c_pharmacology")));
            // This is yes only when lessons are present and the list is not empty.
            return course.id + u' ' + yes(course.lessons && !course.lessons->empty());
        });
        row("courses", "7", [] { return QString::number(await(courses()).size()); });
        row("streamAgentEvents", "event", [] {
            // readAll joins the words for the updates with commas, as the assistant row shows, so
            // "event" means exactly one event arrived.
            return readAll(streamAgentEvents(QStringLiteral("job_pharm_ch3"), false),
                           [](const AgentEvent &) { return QStringLiteral("event"); });
        });
        row("streamAssistant", "meta,delta,done", [] {
            return readAll(streamAssistant(QStringLiteral("半衰期是什么？"), QStringLiteral("l_pk_halflife"),
                                           QStringLiteral("c_pharmacology"), std::nullopt, std::nullopt, true),
                           [](const AssistantStreamUpdate &update) {
                               // The three cases cover every kind; the empty string after the
                               // switch is reached only by a value outside them.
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
            // The row name is formatted with the mode, so addRow is used directly. The lambda
            // captures a pointer to a string literal, which outlives the row.
            QTest::addRow("feed: %s", mode)
                << Call([mode] { return yes(!await(feed(QString::fromLatin1(mode), 30)).empty()); })
                << QStringLiteral("yes");
        }
        row("post: with replies, oldest first", "p_hplc_notes r_hplc_31,r_hplc_32", [] {
            const Post post = await(OrvaneAPI::post(QStringLiteral("p_hplc_notes")));
            // A post with no replies gives an empty list, so the expected text checks both which
            // replies come back and that they are oldest first.
            return post.id + u' ' + idsOf(post.replies.value_or(std::vector<Post>{}));
        });
        row("createPost", "新帖", [] { return await(createPost(QStringLiteral("新帖"), std::nullopt, {})).body; });
        row("createPost: reply", "p_exam_tips", [] {
            // The reply comes back pointing at the post it answers; a missing replyToId reads as
            // empty and fails.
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
            // The follow and the unfollow are both awaited; the row passes only if neither throws.
            await(setFollow(QStringLiteral("u_songjiahe"), true));
            await(setFollow(QStringLiteral("u_songjiahe"), false));
            return QStringLiteral("ok");
        });
        row("people", "yes", [] { return yes(!await(people(std::nullopt)).empty()); });
        // The search by name is expected to return exactly one person.
        row("people: search", "u_zhouyiming", [] { return idsOf(await(people(QStringLiteral("周一鸣")))); });
        row("createMessageRequest", "ok", [] {
            return await(createMessageRequest(QStringLiteral("u_liyutong"), QStringLiteral("你好"))),
                   QStringLiteral("ok");
        });
        row("acceptMessageRequest", "ok",
            [] { return await(acceptMessageRequest(QStringLiteral("mr_xuruonan"))), QStringLiteral("ok"); });
        row("rejectMessageRequest", "ok",
            [] { return await(rejectMessageRequest(QStringLiteral("mr_xuruonan"))), QStringLiteral("ok"); });
        row("resources", "5", [] { return QString::number(await(resources(std::nullopt, std::nullopt)).size()); });
        row("resources: search", "res_hplc_cheatsheet",
            [] { return idsOf(await(resources(QStringLiteral("HPLC"), std::nullopt))); });
        row("completeResource", "yes", [] {
            // The resource is created with a raw POST of the encoded body. Its bytes then go to
            // the returned upload target, and completeResource gets the same size that the body
            // declared.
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
            // Without an upload target the row answers "no upload", so the failure shows what went
            // wrong instead of "no".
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
            // With one item, idsOf is just that item's id, so this checks that completion returned
            // exactly the uploaded item.
            return yes(idsOf(completed.items) == item.id);
        });
        row("signUploadedObject", "yes", [] {
            const PresignedUpload::Item item = uploadedFile(QStringLiteral("note_image"), QByteArray(16, 'p'));
            // The object is completed before signing, and the signature must carry a URL and a
            // positive expiry.
            await(completeUploads({item.id}));
            const SignedObject signed_ = await(signUploadedObject(item.objectKey));
            return yes(!signed_.url.isEmpty() && signed_.expiresIn > 0);
        });
    }
    // Runs the current row's call and compares its answer with the row's expected string.
    void seededAnswers() { ServiceCalls::checkSeededAnswer(); }
};

ORVANE_TEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
