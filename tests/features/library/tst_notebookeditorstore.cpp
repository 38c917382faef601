#include "app/PendingWork.h"
#include "app/QtTranslations.h"
#include "app/Toasts.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/PhotoFixtures.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/ToastLog.h"
#include "common/WidgetQueries.h"
#include "design/media/JpegEncoder.h"
#include "features/library/LibraryTestSupport.h"
#include "features/library/NotebookEditorStore.h"
#include "features/library/NotebookPage.h"
#include "features/library/NotebookWebController.h"
#include "features/library/NotebooksAPI.h"

#include <QBuffer>
#include <QDirIterator>
#include <QEventLoop>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString pharmacology = QStringLiteral("c_pharmacology");
const QString notebookPath = QStringLiteral("/api/v1/courses/c_pharmacology/notebook");

// The states a store went through, each change of state once.
struct SaveStates
{
    explicit SaveStates(NotebookEditorStore &store)
    {
        QObject::connect(&store, &NotebookEditorStore::changed, &context, [this, &store] {
            if (seen.empty() || seen.back() != store.saveState())
                seen.push_back(store.saveState());
        });
    }
    QObject context;
    std::vector<NotebookSaveState> seen;
};

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        qFatal("fixture could not be encoded as %s", format);
    return bytes;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A JPEG whose Exif block asks for a quarter turn to the right (orientation 6).
QByteArray turnedRight(const QByteArray &jpeg)
{
    const QByteArray exif = QByteArray("Exif", 4) + bytes({0, 0}) + QByteArray("MM", 2) +
                            bytes({0x00, 0x2A, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0});
    const int length = int(exif.size()) + 2;
    return jpeg.left(2) + bytes({0xFF, 0xE1, length >> 8, length & 0xFF}) + exif + jpeg.mid(2);
}

QByteArray fetch(const QUrl &url)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

// The picture the insertion script carries, with the attributes of its fragment.
struct Inserted
{
    QString url;
    QString objectKey;
    QString alt;
};

std::optional<Inserted> insertedImage(const QStringList &scripts)
{
    static const QRegularExpression literal(QStringLiteral("^window\\.orvane\\.insert\\((\".*\")\\);$"));
    static const QRegularExpression attributes(
        QStringLiteral("<img src=\"([^\"]*)\" data-object-key=\"([^\"]*)\" alt=\"([^\"]*)\"><p><br></p>"));
    for (const QString &script : scripts) {
        const auto found = literal.match(script);
        if (!found.hasMatch())
            continue;
        const QString fragment =
            QJsonDocument::fromJson((u'[' + found.captured(1) + u']').toUtf8()).array().at(0).toString();
        const auto parts = attributes.match(fragment);
        if (!parts.hasMatch())
            return Inserted{};
        const auto plain = [](QString text) { return text.replace(QStringLiteral("&amp;"), QStringLiteral("&")); };
        return Inserted{plain(parts.captured(1)), parts.captured(2), parts.captured(3)};
    }
    return std::nullopt;
}

} // namespace

class TestNotebookEditorStore : public SignedInServiceTest
{
    Q_OBJECT

    std::unique_ptr<ManualSleepClock> clock;
    std::unique_ptr<Toasts> toasts;
    std::unique_ptr<ToastLog> shown;
    std::unique_ptr<NotebookEditorStore> store;
    QStringList scripts;

    void setUpTest() override
    {
        clock = std::make_unique<ManualSleepClock>();
        toasts = std::make_unique<Toasts>();
        shown = std::make_unique<ToastLog>(*toasts);
        scripts.clear();
        open(pharmacology);
    }

    void tearDownTest() override
    {
        store.reset();
        shown.reset();
        toasts.reset();
        clock.reset();
    }

    void open(const QString &courseId)
    {
        store = std::make_unique<NotebookEditorStore>(courseId, *clock);
        store->setToasts(toasts.get());
        store->editor().attach([this](const QString &script) { scripts << script; });
        await(store->loadIfNeeded());
        QVERIFY(store->state().isLoaded());
        service->clearLog();
    }

    std::vector<Json> saves() { return service->requestsTo(notebookPath, "PUT"); }

    static qint64 expectedVersionOf(const Json &entry)
    {
        return StudyService::bodyOf(entry).at("expected_version").get<qint64>();
    }

private Q_SLOTS:
    // Typing without a pause of 900 ms sends nothing; the save follows 900 ms after the last
    // change, with the canonical HTML and the version the notebook was loaded at.
    void autosaveFollowsTheLastChange()
    {
        SaveStates states(*store);
        const QString typed =
            QStringLiteral("<p>一级消除</p><img src=\"http://x/sig\" data-object-key=\"notes/k\" alt=\"图\">");
        store->editorChanged(QStringLiteral("<p>一</p>"));
        clock->advance(800ms);
        store->editorChanged(QStringLiteral("<p>一级</p>"));
        clock->advance(800ms);
        store->editorChanged(typed);
        clock->advance(899ms);
        QCOMPARE(store->saveState(), NotebookSaveState::Unsaved);
        QVERIFY(saves().empty());
        clock->advance(1ms);
        QTRY_COMPARE(store->saveState(), NotebookSaveState::Saved);

        const std::vector<Json> sent = saves();
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(StudyService::bodyOf(sent[0]).at("content_html").get<std::string>()),
                 NotebookPage::canonicalHtml(typed));
        QCOMPARE(expectedVersionOf(sent[0]), 7);
        QCOMPARE(store->notebook()->version, 8);
        QCOMPARE(states.seen,
                 (std::vector{NotebookSaveState::Unsaved, NotebookSaveState::Saving, NotebookSaveState::Saved}));
    }

    // A change reported while a save is under way goes right after it, with the version it
    // returned, without another wait.
    void editDuringSaveGoesRightAfter()
    {
        SaveStates states(*store);
        bool edited = false;
        QObject context;
        connect(store.get(), &NotebookEditorStore::changed, &context, [this, &edited] {
            if (!edited && store->saveState() == NotebookSaveState::Saving) {
                edited = true;
                store->editorChanged(QStringLiteral("<p>second</p>"));
            }
        });
        store->editorChanged(QStringLiteral("<p>first</p>"));
        clock->advance(900ms);
        QTRY_COMPARE(saves().size(), std::size_t(2));
        QTRY_COMPARE(store->saveState(), NotebookSaveState::Saved);

        const std::vector<Json> sent = saves();
        QCOMPARE(expectedVersionOf(sent[0]), 7);
        QCOMPARE(expectedVersionOf(sent[1]), 8);
        QCOMPARE(StudyService::bodyOf(sent[1]).at("content_html").get<std::string>(), "<p>second</p>");
        QCOMPARE(store->notebook()->version, 9);
        QCOMPARE(states.seen,
                 (std::vector{NotebookSaveState::Unsaved, NotebookSaveState::Saving, NotebookSaveState::Unsaved,
                              NotebookSaveState::Saving, NotebookSaveState::Saved}));
    }

    // Ctrl+S saves at once, adds no request beside one under way, and sends nothing with
    // nothing pending.
    void saveNowSendsOneRequestAtATime()
    {
        await(store->saveNow());
        QVERIFY(saves().empty());

        store->editorChanged(QStringLiteral("<p>now</p>"));
        QCOMPARE(clock->pending(), std::vector<std::chrono::milliseconds>{NotebookEditorStore::autosaveDelay});
        const Launched first = launch(store->saveNow());
        QVERIFY(clock->pending().empty()); // the autosave's wait ended with it
        QCOMPARE(store->saveState(), NotebookSaveState::Saving);
        await(store->saveNow());
        QTRY_VERIFY(first.done());
        QCOMPARE(saves().size(), std::size_t(1));
        QCOMPARE(store->saveState(), NotebookSaveState::Saved);
    }

    // Another device saved first: any 409 is a conflict, and nothing more is saved until the
    // student reloads the service's copy.
    void conflictStopsSavingUntilReload()
    {
        await(NotebooksAPI::saveNotebook(pharmacology, QStringLiteral("<p>另一台设备</p>"), 7));
        service->clearLog();

        store->editorChanged(QStringLiteral("<p>mine</p>"));
        clock->advance(900ms);
        QTRY_COMPARE(store->saveState(), NotebookSaveState::Conflict);
        QCOMPARE(shown->last(), QStringLiteral("笔记在另一台设备上已更新，请重新载入后合并。"));
        QCOMPARE(store->notebook()->version, 7);

        store->editorChanged(QStringLiteral("<p>mine, more</p>"));
        clock->advance(900ms);
        await(store->saveNow());
        QVERIFY(!store->prepareToLeave());
        QCOMPARE(saves().size(), std::size_t(1));
        QCOMPARE(store->saveState(), NotebookSaveState::Conflict);
        QCOMPARE(store->html(), QStringLiteral("<p>mine, more</p>"));

        scripts.clear();
        await(store->reloadFromServer());
        QCOMPARE(store->saveState(), NotebookSaveState::Saved);
        QCOMPARE(store->html(), QStringLiteral("<p>另一台设备</p>"));
        QVERIFY(!store->hasPendingEdits());
        QVERIFY(scripts.contains(NotebookPage::bodyReplacementScript(QStringLiteral("<p>另一台设备</p>"), 1)));
        QCOMPARE(shown->last(), QStringLiteral("已载入云端版本 v8"));
    }

    // The conflict is any 409, whatever its code says.
    void anyConflictStatusIsAConflict()
    {
        service->answer("PUT", "courses/c_pharmacology/notebook", 409, Json{{"detail", "something_else"}});
        store->editorChanged(QStringLiteral("<p>x</p>"));
        await(store->saveNow());
        QCOMPARE(store->saveState(), NotebookSaveState::Conflict);
        QCOMPARE(shown->last(), QStringLiteral("笔记在另一台设备上已更新，请重新载入后合并。"));
    }

    void failedSaveIsRetried()
    {
        service->fail("PUT", "courses/c_pharmacology/notebook", 500);
        store->editorChanged(QStringLiteral("<p>retry me</p>"));
        clock->advance(900ms);
        QTRY_COMPARE(store->saveState(), NotebookSaveState::Failed);
        QVERIFY(shown->last().has_value());
        QVERIFY(store->hasPendingEdits());

        await(store->saveNow());
        QCOMPARE(store->saveState(), NotebookSaveState::Saved);
        const std::vector<Json> sent = saves();
        QCOMPARE(sent.size(), std::size_t(2));
        QCOMPARE(expectedVersionOf(sent[1]), 7);
        QCOMPARE(StudyService::bodyOf(sent[1]).at("content_html").get<std::string>(), "<p>retry me</p>");
    }

    // A save the service stored but whose answer was lost is the student's own text one version
    // ahead, not a conflict: whether Qt's resend of it meets a 409, or no answer comes at all, the
    // next edit's save goes on from that version.
    void lostAnswerIsNoConflict_data()
    {
        QTest::addColumn<bool>("resendAnswered");
        QTest::newRow("the resend meets 409") << true;
        QTest::newRow("no answer at all") << false;
    }
    void lostAnswerIsNoConflict()
    {
        QFETCH(bool, resendAnswered);
        const NotebookSaveState afterFirst = resendAnswered ? NotebookSaveState::Saved : NotebookSaveState::Failed;
        SaveStates states(*store);
        service->loseAnswer("PUT", "courses/c_pharmacology/notebook");
        if (!resendAnswered)
            service->drop("PUT", "courses/c_pharmacology/notebook");
        store->editorChanged(QStringLiteral("<p>第一句</p>"));
        clock->advance(900ms);
        QTRY_VERIFY(!store->saveInFlight() && store->saveState() == afterFirst);
        QVERIFY(saves().size() >= 2); // the stored sending and the HTTP stack's own resend

        store->editorChanged(QStringLiteral("<p>第一句</p><p>第二句</p>"));
        clock->advance(900ms);
        QTRY_COMPARE(store->saveState(), NotebookSaveState::Saved);
        QVERIFY(std::find(states.seen.begin(), states.seen.end(), NotebookSaveState::Conflict) == states.seen.end());
        QVERIFY(!shown->contains(QStringLiteral("笔记在另一台设备上已更新，请重新载入后合并。")));
        const Notebook held = await(NotebooksAPI::notebook(pharmacology));
        QCOMPARE(held.contentHtml, QStringLiteral("<p>第一句</p><p>第二句</p>"));
        QCOMPARE(held.version, 9);
        QCOMPARE(store->notebook()->version, 9);
        QCOMPARE(expectedVersionOf(saves().back()), 8);
    }

    // A gateway or a limiter in front of the service says nothing of whether the save behind it
    // was stored. Stored, the next edit's save goes on from that version; only when someone else
    // has saved since is there a conflict.
    void gatewayErrorAfterAStoredSave_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("otherDeviceSaves");
        QTest::newRow("502") << 502 << false;
        QTest::newRow("503") << 503 << false;
        QTest::newRow("504") << 504 << false;
        QTest::newRow("429") << 429 << false;
        QTest::newRow("502, then another device saved") << 502 << true;
    }
    void gatewayErrorAfterAStoredSave()
    {
        QFETCH(int, status);
        QFETCH(bool, otherDeviceSaves);
        const QString conflict = QStringLiteral("笔记在另一台设备上已更新，请重新载入后合并。");
        SaveStates states(*store);
        service->fault(Json{{"method", "PUT"},
                            {"path", notebookPath.toStdString()},
                            {"status", status},
                            {"body", Json{{"detail", "bad_gateway"}}},
                            {"handled_first", true}});
        store->editorChanged(QStringLiteral("<p>第一句</p>"));
        clock->advance(900ms);
        QTRY_VERIFY(!store->saveInFlight() && store->saveState() == NotebookSaveState::Failed);
        QCOMPARE(await(NotebooksAPI::notebook(pharmacology)).version, 8);
        if (otherDeviceSaves)
            await(NotebooksAPI::saveNotebook(pharmacology, QStringLiteral("<p>另一台设备</p>"), 8));

        store->editorChanged(QStringLiteral("<p>第一句</p><p>第二句</p>"));
        clock->advance(900ms);
        QTRY_VERIFY(!store->saveInFlight() && store->saveState() != NotebookSaveState::Saving);
        const Notebook held = await(NotebooksAPI::notebook(pharmacology));
        if (otherDeviceSaves) {
            QCOMPARE(store->saveState(), NotebookSaveState::Conflict);
            QCOMPARE(shown->last(), conflict);
            QCOMPARE(held.contentHtml, QStringLiteral("<p>另一台设备</p>"));
            QCOMPARE(store->html(), QStringLiteral("<p>第一句</p><p>第二句</p>"));
            return;
        }
        QCOMPARE(store->saveState(), NotebookSaveState::Saved);
        QVERIFY(std::find(states.seen.begin(), states.seen.end(), NotebookSaveState::Conflict) == states.seen.end());
        QVERIFY(!shown->contains(conflict));
        QCOMPARE(held.contentHtml, QStringLiteral("<p>第一句</p><p>第二句</p>"));
        QCOMPARE(held.version, 9);
        QCOMPARE(store->notebook()->version, 9);
        QCOMPARE(saves().size(), std::size_t(2));
        QCOMPARE(expectedVersionOf(saves().back()), 8);
    }

    // Typed while the save that meets the conflict is under way: the autosave that edit armed
    // sends nothing once the conflict shows, and the conflict is said once.
    void autosaveArmedBeforeAConflictSendsNothing()
    {
        const QString conflict = QStringLiteral("笔记在另一台设备上已更新，请重新载入后合并。");
        await(NotebooksAPI::saveNotebook(pharmacology, QStringLiteral("<p>另一台设备</p>"), 7));
        service->clearLog();
        SaveStates states(*store);
        service->hold("PUT", "courses/c_pharmacology/notebook", "save");
        store->editorChanged(QStringLiteral("<p>mine</p>"));
        const Launched saving = launch(store->saveNow());
        QTRY_COMPARE(service->heldCount("save"), 1);
        store->editorChanged(QStringLiteral("<p>mine, more</p>"));
        service->release("save");
        QTRY_VERIFY(saving.done());
        QCOMPARE(store->saveState(), NotebookSaveState::Conflict);

        QVERIFY(clock->pending().empty());
        clock->advance(900ms);
        // Even a drain asked for directly (a flush, a quit) sends nothing in the conflict.
        await(store->drainSaveQueue());
        QTRY_VERIFY(!store->saveInFlight());
        QCOMPARE(saves().size(), std::size_t(1));
        QCOMPARE(store->saveState(), NotebookSaveState::Conflict);
        QCOMPARE(states.seen.back(), NotebookSaveState::Conflict);
        QCOMPARE(std::count(states.seen.begin(), states.seen.end(), NotebookSaveState::Conflict), 1);
        QCOMPARE(std::count(shown->texts().begin(), shown->texts().end(), conflict), 1);
    }

    // Edits the student gave up on leaving ("仍然退出"): their save, or the read of the service's
    // copy after a save whose answer was lost, ends at once and says nothing; none of them is sent
    // again, and nothing is left for the quit or the sign-out to wait on.
    void givenUpEditsEndTheirSave_data()
    {
        QTest::addColumn<bool>("readingBack");
        QTest::newRow("the save held") << false;
        QTest::newRow("the read-back held") << true;
    }
    void givenUpEditsEndTheirSave()
    {
        QFETCH(bool, readingBack);
        if (readingBack) {
            service->fail("PUT", "courses/c_pharmacology/notebook", 502);
            store->editorChanged(QStringLiteral("<p>第一句</p>"));
            await(store->saveNow());
            QCOMPARE(store->saveState(), NotebookSaveState::Failed);
            service->hold("GET", "courses/c_pharmacology/notebook", "given up");
        } else {
            service->hold("PUT", "courses/c_pharmacology/notebook", "given up");
        }
        store->editorChanged(QStringLiteral("<p>第一句</p><p>第二句</p>"));
        const Launched saving = launch(store->saveNow());
        QTRY_COMPARE(service->heldCount("given up"), 1);
        service->clearLog();
        const std::size_t toasted = shown->texts().size();

        PendingWork::instance().abandonUnsaved();
        QTRY_VERIFY(saving.done());
        QVERIFY(!store->saveInFlight());
        QVERIFY(!store->hasPendingEdits());
        QCOMPARE(PendingWork::instance().count(), 0);
        QVERIFY(!PendingWork::instance().hasUnsaved());
        // What a sign-out and a closing screen do next.
        await(PendingWork::instance().settle());
        QVERIFY(!store->prepareToLeave());
        QCOMPARE(shown->texts().size(), toasted);
        QVERIFY(service->log().empty());
        // The service notices the closed connection at its next look, not at once.
        QTRY_COMPARE(service->heldCount("given up"), 0);
    }

    // "重新载入" that ends while a save's read-back waits: the read-back finds the notes replaced,
    // and nothing of the save it was reading for is left to settle.
    void reloadDuringAReadBack()
    {
        service->fault(
            Json{{"method", "PUT"}, {"path", notebookPath.toStdString()}, {"status", 502}, {"handled_first", true}});
        store->editorChanged(QStringLiteral("<p>第一句</p>"));
        await(store->saveNow());
        QCOMPARE(store->saveState(), NotebookSaveState::Failed);
        await(NotebooksAPI::saveNotebook(pharmacology, QStringLiteral("<p>另一台设备</p>"), 8));
        service->clearLog();

        service->hold("GET", "courses/c_pharmacology/notebook", "readBack");
        store->editorChanged(QStringLiteral("<p>第一句</p><p>第二句</p>"));
        const Launched saving = launch(store->saveNow());
        QTRY_COMPARE(service->heldCount("readBack"), 1);
        await(store->reloadFromServer());
        QCOMPARE(store->html(), QStringLiteral("<p>另一台设备</p>"));
        service->release("readBack");
        QTRY_VERIFY(saving.done());
        QCOMPARE(store->saveState(), NotebookSaveState::Saved);
        QVERIFY(!store->hasPendingEdits());
        QCOMPARE(store->notebook()->version, 9);
        QVERIFY(saves().empty());
    }

    // A report made in the body that "重新载入" replaced is of text no longer on the page; one made
    // after it is an edit.
    void reportsFromBeforeAReloadAreDropped_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<bool>("saved");
        QTest::newRow("from before the reload") << 0 << false;
        QTest::newRow("from after it") << 1 << true;
    }
    void reportsFromBeforeAReloadAreDropped()
    {
        QFETCH(int, generation);
        QFETCH(bool, saved);
        await(NotebooksAPI::saveNotebook(pharmacology, QStringLiteral("<p>另一台设备</p>"), 7));
        store->pageReported(QStringLiteral("<p>mine</p>"), store->bodyGeneration());
        clock->advance(900ms);
        QTRY_COMPARE(store->saveState(), NotebookSaveState::Conflict);
        await(store->reloadFromServer());
        service->clearLog();

        store->pageReported(QStringLiteral("<p>mine, typed on</p>"), generation);
        clock->advance(900ms);
        QTRY_VERIFY(!store->saveInFlight());
        QCOMPARE(saves().size(), std::size_t(saved ? 1 : 0));
        QCOMPARE(store->saveState(), NotebookSaveState::Saved);
        QCOMPARE(store->html(), saved ? QStringLiteral("<p>mine, typed on</p>") : QStringLiteral("<p>另一台设备</p>"));
    }

    // Export right after typing: the edit is saved first, so the PDF holds it. When the service
    // will not take it, the toast says the PDF is the cloud's version.
    void exportSavesFirst_data()
    {
        QTest::addColumn<int>("fault"); // 0: none
        QTest::addColumn<QString>("toast");
        const QString cloud = QStringLiteral("已导出 笔记.pdf（云端版本，不含尚未同步的修改）");
        QTest::newRow("saved") << 0 << QStringLiteral("已导出 笔记.pdf");
        QTest::newRow("save fails") << 503 << cloud;
        QTest::newRow("conflict") << 409 << cloud;
    }
    void exportSavesFirst()
    {
        QFETCH(int, fault);
        QFETCH(QString, toast);
        if (fault == 503)
            service->fail("PUT", "courses/c_pharmacology/notebook", 503, {.times = StudyService::untilCleared});
        if (fault == 409)
            await(NotebooksAPI::saveNotebook(pharmacology, QStringLiteral("<p>另一台设备</p>"), 7));
        service->clearLog();
        store->setReveal([](const QString &) {});
        store->editorChanged(QStringLiteral("<p>just typed</p>"));
        QTemporaryDir folder;
        await(store->exportTo(folder.filePath(QStringLiteral("笔记.pdf"))));

        QStringList steps;
        for (const Json &entry : service->log())
            steps << QString::fromStdString(entry.at("method").get<std::string>() + ' ' +
                                            entry.at("path").get<std::string>());
        const QString put = QStringLiteral("PUT ") + notebookPath;
        const QString pdf = QStringLiteral("GET ") + notebookPath + QStringLiteral(".pdf");
        QCOMPARE(steps.count(put), 1);
        QVERIFY2(steps.indexOf(put) < steps.indexOf(pdf), qPrintable(steps.join(u',')));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("笔记.pdf"))));
        QCOMPARE(shown->last(), toast);
    }

    // Two images of one key: one sign request, and the address goes to every image of that key.
    void storedPicturesAreSignedOncePerKey()
    {
        scripts.clear();
        store.reset();
        store = std::make_unique<NotebookEditorStore>(QStringLiteral("c_biochem"), *clock);
        service->clearLog();
        await(store->load());
        QCOMPARE(store->html().count(QStringLiteral("data-object-key=")), 2);

        const std::vector<Json> signs = service->requestsTo(QStringLiteral("/api/v1/uploads/sign"), "POST");
        QCOMPARE(signs.size(), std::size_t(1));
        const std::string key = StudyService::bodyOf(signs[0]).at("object_key").get<std::string>();
        QCOMPARE(key, "notes/u_linzhixia/michaelis-curve.png");

        // The page was not there yet: the script waited, and runs once it is.
        QVERIFY(scripts.isEmpty());
        store->editor().attach([this](const QString &script) { scripts << script; });
        QCOMPARE(scripts.size(), 1);
        QVERIFY(scripts[0].startsWith(
            QStringLiteral("window.orvane.setImageSource(\"notes/u_linzhixia/michaelis-curve.png\", \"http")));
    }

    // A new page's re-sign of the pictures while a reload signs them: neither pass ends the
    // other. The reload ends (its toast, "重新载入" no longer busy) and both addresses reach the
    // page, whichever answer comes first.
    void reSignDuringAReloadLetsBothEnd_data()
    {
        QTest::addColumn<bool>("reloadAnsweredFirst");
        QTest::newRow("reload's answer first") << true;
        QTest::newRow("re-sign's answer first") << false;
    }
    void reSignDuringAReloadLetsBothEnd()
    {
        QFETCH(bool, reloadAnsweredFirst);
        open(QStringLiteral("c_biochem"));
        scripts.clear();
        service->hold("POST", "uploads/sign", "reload");
        const Launched reloading = launch(store->reloadFromServer());
        QTRY_COMPARE(service->heldCount("reload"), 1);
        service->hold("POST", "uploads/sign", "again");
        const Launched signing = launch(store->signImagesAgain());
        QTRY_COMPARE(service->heldCount("again"), 1);
        QVERIFY(store->reloading());

        service->release(reloadAnsweredFirst ? "reload" : "again");
        service->release(reloadAnsweredFirst ? "again" : "reload");
        QTRY_VERIFY(reloading.done() && signing.done());
        QVERIFY(!store->reloading());
        QCOMPARE(shown->last(), QStringLiteral("已载入云端版本 v5"));
        const QString source = QStringLiteral("window.orvane.setImageSource(\"notes/u_linzhixia/michaelis-curve.png\"");
        QCOMPARE(scripts.filter(source).size(), 2);
    }

    void aNotebookWithoutHtmlLoadsEmpty()
    {
        service->answer("GET", "courses/c_pharmacology/notebook", 200,
                        Json{{"id", "nb"}, {"course_id", "c_pharmacology"}, {"title", "药理学 笔记"}, {"version", 3}});
        store.reset();
        store = std::make_unique<NotebookEditorStore>(pharmacology, *clock);
        await(store->load());
        QVERIFY(store->state().isLoaded());
        QCOMPARE(store->html(), QString());
    }

    void failedLoadLeavesNoNotebook()
    {
        store.reset();
        store = std::make_unique<NotebookEditorStore>(pharmacology, *clock);
        service->fail("GET", "courses/c_pharmacology/notebook", 500);
        await(store->loadIfNeeded());
        QVERIFY(store->state().isFailed());
        QVERIFY(!store->notebook());
        await(store->loadIfNeeded());
        QVERIFY(store->state().isLoaded());
    }

    // What a chosen picture becomes on the service, read back through its signed address.
    void insertedPictures_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QColor>("colour");

        QImage large(4000, 3000, QImage::Format_RGB32);
        large.fill(Qt::darkGreen);
        QTest::newRow("4000×3000 becomes 2048×1536")
            << encoded(large, "png") << QSize(2048, 1536) << QPoint(1000, 700) << QColor(Qt::darkGreen);

        QImage small(800, 600, QImage::Format_RGB32);
        small.fill(Qt::darkBlue);
        QTest::newRow("800×600 stays") << encoded(small, "png") << QSize(800, 600) << QPoint(400, 300)
                                       << QColor(Qt::darkBlue);

        QImage clear(64, 64, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        QTest::newRow("transparency becomes white")
            << encoded(clear, "png") << QSize(64, 64) << QPoint(32, 32) << QColor(Qt::white);

        // Stored lying on its side, 200 wide and 100 high, the top half red: upright it stands
        // 100 wide and 200 high with the red half on the right.
        QImage sideways(200, 100, QImage::Format_RGB32);
        sideways.fill(Qt::blue);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 200; ++x)
                sideways.setPixelColor(x, y, Qt::red);
        QTest::newRow("portrait photo upright")
            << turnedRight(encoded(sideways, "jpeg")) << QSize(100, 200) << QPoint(80, 100) << QColor(Qt::red);

        // No image plugin reads HEIC, and this one decoded whole is beyond the image reader's
        // allocation limit. Its name says PNG: the file's own first bytes tell what it holds.
        QFile heic(PhotoFixtures::heic48mp());
        QVERIFY2(heic.open(QIODevice::ReadOnly), qPrintable(heic.fileName()));
        QTest::newRow("48 MP HEIC photo becomes 2048×1536")
            << heic.readAll() << QSize(2048, 1536) << QPoint(500, 768) << QColor(0xd0, 0x30, 0x20);

        // What a 200 MP phone camera saves: read scaled, never whole.
        QTemporaryDir folder;
        const QString phone = folder.filePath(QStringLiteral("photo200mp.jpg"));
        QVERIFY(PhotoFixtures::writeBlockJpeg(phone, {16320, 12240}));
        QFile photo(phone);
        QVERIFY(photo.open(QIODevice::ReadOnly));
        const QByteArray phoneJpeg = photo.readAll();
        QTest::newRow("200 MP phone JPEG becomes 2048×1536")
            << phoneJpeg << QSize(2048, 1536) << QPoint(1536, 768) << PhotoFixtures::rightColour;
        // Two bytes some program left after its start, which the decoder passes over.
        QTest::newRow("200 MP phone JPEG with stray bytes becomes 2048×1536")
            << QByteArray(phoneJpeg).insert(2, QByteArray(2, '\0')) << QSize(2048, 1536) << QPoint(1536, 768)
            << PhotoFixtures::rightColour;
    }
    void insertedPictures()
    {
        QFETCH(QByteArray, file);
        QFETCH(QSize, size);
        QFETCH(QPoint, probe);
        QFETCH(QColor, colour);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("细胞结构.png"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
        out.close();
        await(store->insertImageFrom(path));

        const std::optional<Inserted> inserted = insertedImage(scripts);
        QVERIFY(inserted);
        QCOMPARE(inserted->alt, QStringLiteral("细胞结构"));
        QImage picture;
        QVERIFY(picture.loadFromData(fetch(QUrl(inserted->url)), "JPEG"));
        QCOMPARE(picture.size(), size);
        const QColor seen = picture.pixelColor(probe);
        QVERIFY2(qAbs(seen.red() - colour.red()) < 24 && qAbs(seen.green() - colour.green()) < 24 &&
                     qAbs(seen.blue() - colour.blue()) < 24,
                 qPrintable(seen.name()));
        QVERIFY(!store->insertingImage());
    }

    // Presign, put with the descriptor's own headers, complete, sign, then insert.
    void insertionRunsThePipelineInOrder()
    {
        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("细胞结构.png"));
        QVERIFY(picture.save(path, "PNG"));
        await(store->insertImageFrom(path));

        QStringList steps;
        const Json log = service->log();
        for (const Json &entry : log) {
            const QString path = QString::fromStdString(entry.at("path").get<std::string>());
            steps << QString::fromStdString(entry.at("method").get<std::string>()) + u' ' +
                         (path.startsWith(QStringLiteral("/_objects/")) ? QStringLiteral("/_objects") : path);
        }
        QCOMPARE(steps, (QStringList{"POST /api/v1/uploads/presign", "PUT /_objects", "POST /api/v1/uploads/complete",
                                     "POST /api/v1/uploads/sign"}));
        const Json presign = StudyService::bodyOf(log[0]);
        QCOMPARE(presign.at("purpose").get<std::string>(), "note_image");
        QCOMPARE(presign.at("files")[0].at("file_name").get<std::string>(), "note-image.jpg");
        QCOMPARE(presign.at("files")[0].at("mime_type").get<std::string>(), "image/jpeg");
        QVERIFY(!StudyService::hasHeader(log[1], "authorization"));

        const std::optional<Inserted> inserted = insertedImage(scripts);
        QVERIFY(inserted);
        QCOMPARE(inserted->alt, QStringLiteral("细胞结构"));
        QCOMPARE(inserted->objectKey,
                 QString::fromStdString(StudyService::bodyOf(log[3]).at("object_key").get<std::string>()));
    }

    void refusedPicturesInsertNothing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QString>("presignFault"); // a status for the presign, or empty
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("requests");

        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QByteArray png = encoded(picture, "png");
        QTest::newRow("a text file named .png") << QByteArray("just some notes\n") << NotebookEditorStore::imageByteCap
                                                << QString() << QStringLiteral("这张图片读不出来，换一张试试。") << 0;
        QTest::newRow("over the cap") << png << qint64(100) << QString()
                                      << QStringLiteral("图片压缩后仍超过 20 MB，请换一张更小的。") << 0;
        QTest::newRow("presign fails") << png << NotebookEditorStore::imageByteCap << QStringLiteral("500") << QString()
                                       << 1;
        // Decoding it whole would take 800 MB: it is too large, not unreadable.
        QTest::newRow("200 MP TIFF") << PhotoFixtures::tiffSharingOneStrip({16320, 12240})
                                     << NotebookEditorStore::imageByteCap << QString()
                                     << QStringLiteral("这张图片太大了，换一张小一点的试试。") << 0;
    }
    void refusedPicturesInsertNothing()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint64, cap);
        QFETCH(QString, presignFault);
        QFETCH(QString, toast);
        QFETCH(int, requests);

        if (!presignFault.isEmpty())
            service->fail("POST", "uploads/presign", presignFault.toInt());
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("细胞结构.png"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
        out.close();
        store->setImageByteCap(cap);
        await(store->insertImageFrom(path));

        QVERIFY(!insertedImage(scripts));
        QVERIFY(shown->last().has_value());
        if (!toast.isEmpty())
            QCOMPARE(*shown->last(), toast);
        QCOMPARE(int(service->log().size()), requests);
        QVERIFY(!store->insertingImage());
    }

    // Two terabytes named .jpg (sparse: the file takes no room) are refused from their first
    // bytes, never read whole.
    void hugeFileIsRefusedUnread()
    {
        QTemporaryDir folder;
        QFile huge(folder.filePath(QStringLiteral("huge.jpg")));
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(2) << 40));
        huge.close();
        await(store->insertImageFrom(huge.fileName()));
        QCOMPARE(shown->texts(), std::vector<QString>{QStringLiteral("这张图片读不出来，换一张试试。")});
        QVERIFY(service->log().empty());
    }

    // The largest JPEG, 20 MB, is accepted at exactly its size and refused one byte over it.
    void byteCapIsInclusive_data()
    {
        QTest::addColumn<int>("over");
        QTest::addColumn<bool>("inserted");
        QTest::newRow("exactly the cap") << 0 << true;
        QTest::newRow("one byte over") << 1 << false;
    }
    void byteCapIsInclusive()
    {
        QFETCH(int, over);
        QFETCH(bool, inserted);
        QCOMPARE(NotebookEditorStore::imageByteCap, qint64(20'971'520));
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QByteArray png = encoded(picture, "png");
        const JpegOptions options{NotebookEditorStore::imageSide,
                                  NotebookEditorStore::imageByteCap,
                                  {NotebookEditorStore::imageQuality},
                                  Qt::white};
        const auto jpeg = JpegEncoder::encode(png, options);
        QVERIFY(std::holds_alternative<QByteArray>(jpeg));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("图.png"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(png) == png.size());
        out.close();

        store->setImageByteCap(std::get<QByteArray>(jpeg).size() - over);
        await(store->insertImageFrom(path));
        QCOMPARE(insertedImage(scripts).has_value(), inserted);
        if (!inserted)
            QCOMPARE(shown->texts(), std::vector<QString>{QStringLiteral("图片压缩后仍超过 20 MB，请换一张更小的。")});
    }

    // A signed address off the object store never reaches the page: the signing pass skips its
    // key, an insertion inserts nothing and says so.
    void offStoreAddressesStayOutOfThePage_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("signing pass") << false;
        QTest::newRow("insertion") << true;
    }
    void offStoreAddressesStayOutOfThePage()
    {
        QFETCH(bool, inserting);
        service->answer("POST", "uploads/sign", 200,
                        Json{{"url", "https://elsewhere.example/k.jpg"}, {"expires_in", 600}},
                        {.times = StudyService::untilCleared});
        scripts.clear();
        if (inserting) {
            QTemporaryDir folder;
            const QString path = folder.filePath(QStringLiteral("图.png"));
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            QVERIFY(picture.save(path, "PNG"));
            await(store->insertImageFrom(path));
            QCOMPARE(shown->texts(), std::vector<QString>{QStringLiteral("服务端返回了错误（0）。")});
        } else {
            store = std::make_unique<NotebookEditorStore>(QStringLiteral("c_biochem"), *clock);
            store->editor().attach([this](const QString &script) { scripts << script; });
            await(store->load());
            QVERIFY(store->state().isLoaded());
        }
        QCOMPARE(service->requestCount("POST", "uploads/sign"), std::size_t(1));
        QVERIFY(scripts.isEmpty());
    }

    void exportWritesTheServicesPdf()
    {
        QStringList revealed;
        store->setReveal([&revealed](const QString &path) { revealed << path; });
        QTemporaryDir folder;
        const QString path = folder.filePath(NotebookPage::pdfFileName(QStringLiteral("药理学 2024/25: 笔记")));
        await(store->exportTo(path));

        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), await(NotebooksAPI::notebookPDF(pharmacology)));
        QCOMPARE(shown->last(), QStringLiteral("已导出 药理学 2024-25- 笔记.pdf"));
        QCOMPARE(revealed, QStringList{path});
        QVERIFY(!store->exporting());
    }

    // A name typed without its extension is the PDF's name: when that PDF is there already, the
    // panel asks before replacing it. Declining keeps the file and the panel; accepting writes the
    // export there.
    void exportTypedWithoutExtensionAsksBeforeReplacing_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("否, then 取消") << QMessageBox::No;
        QTest::newRow("是") << QMessageBox::Yes;
    }
    void exportTypedWithoutExtensionAsksBeforeReplacing()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        static const bool translated = QtTranslations::install();
        QVERIFY(translated);
        QTemporaryDir folder;
        const QString existing = folder.filePath(QStringLiteral("笔记.pdf"));
        QFile earlier(existing);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier export");
        earlier.close();
        store->setReveal([](const QString &) {});
        service->clearLog();

        QWidget window;
        window.show();
        const Launched exporting = launch(store->exportPDF(&window));
        QTRY_VERIFY(openPanel());
        QFileDialog *panel = openPanel();
        panel->setDirectory(folder.path());
        QCOMPARE(typeNameAndAccept(panel, QStringLiteral("笔记"), answer),
                 QStringLiteral("笔记.pdf 已存在。\n您想要替换它吗？"));
        if (answer == QMessageBox::No) {
            QVERIFY(panel->isVisible());
            QPushButton *cancel = panelButton(panel, QStringLiteral("取消"));
            QVERIFY(cancel);
            cancel->click();
        }
        QTRY_VERIFY(exporting.done());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("笔记.pdf")});
        if (answer == QMessageBox::No) {
            QCOMPARE(fileBytes(existing), QByteArray("an earlier export"));
            QCOMPARE(service->requestCount("GET", "courses/c_pharmacology/notebook.pdf"), std::size_t(0));
            QVERIFY(shown->texts().empty());
        } else {
            QCOMPARE(fileBytes(existing), await(NotebooksAPI::notebookPDF(pharmacology)));
            QCOMPARE(shown->last(), QStringLiteral("已导出 笔记.pdf"));
        }
    }

    // A name typed without ".pdf" at its end gets it, dots in the name or not, once the dots and
    // spaces it ends in are dropped, before the panel asks about a file that is there; one that
    // ends in ".pdf", in any case, stays as typed. A name of dots and spaces only, in a folder
    // typed before it or not, is none: the panel stays with it and writes nothing (Qt alone would
    // write "..." or ". .", hidden), and a name typed after it is saved as any.
    void exportTypedNameGetsTheExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("written"); // none: the panel stays, then "笔记" is typed
        QTest::newRow("a dot in the name") << QStringLiteral("notes.v2") << QString() << QStringLiteral("notes.v2.pdf");
        QTest::newRow("a dot in the name of a PDF that is there")
            << QStringLiteral("第1.2章") << QStringLiteral("第1.2章.pdf") << QStringLiteral("第1.2章.pdf");
        QTest::newRow("the extension in capitals")
            << QStringLiteral("notes.PDF") << QString() << QStringLiteral("notes.PDF");
        QTest::newRow("a dot at the end") << QStringLiteral("notes.") << QString() << QStringLiteral("notes.pdf");
        QTest::newRow("the extension, then a dot")
            << QStringLiteral("notes.pdf.") << QString() << QStringLiteral("notes.pdf");
        QTest::newRow("dots and spaces at the end") << QStringLiteral("a . .") << QString() << QStringLiteral("a.pdf");
        QTest::newRow("a dot at the end of a PDF that is there")
            << QStringLiteral("笔记.") << QStringLiteral("笔记.pdf") << QStringLiteral("笔记.pdf");
        QTest::newRow("dots only") << QStringLiteral("...") << QString() << QString();
        QTest::newRow("dots and spaces only") << QStringLiteral(". .") << QString() << QString();
        QTest::newRow("a full-width space only") << QStringLiteral("\u3000") << QString() << QString();
        QTest::newRow("dots only in a folder") << QStringLiteral("sub/...") << QString() << QString();
    }
    void exportTypedNameGetsTheExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, existing);
        QFETCH(QString, written);
        static const bool translated = QtTranslations::install();
        QVERIFY(translated);
        QTemporaryDir folder;
        if (!existing.isEmpty()) {
            QFile earlier(folder.filePath(existing));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("an earlier export");
        }
        if (typed.contains(u'/'))
            QVERIFY(QDir(folder.path()).mkdir(typed.section(u'/', 0, 0)));
        store->setReveal([](const QString &) {});
        service->clearLog();

        QWidget window;
        window.show();
        const Launched exporting = launch(store->exportPDF(&window));
        QTRY_VERIFY(openPanel());
        QFileDialog *panel = openPanel();
        QVERIFY(openFolderIn(panel, folder.path()));
        const QString asked = typeNameAndAccept(panel, typed, QMessageBox::Yes);
        QCOMPARE(asked, existing.isEmpty() ? QString() : existing + QStringLiteral(" 已存在。\n您想要替换它吗？"));
        if (written.isEmpty()) {
            QVERIFY(panel->isVisible());
            QCOMPARE(panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(), typed);
            written = QStringLiteral("笔记.pdf");
            QCOMPARE(typeNameAndAccept(panel, QStringLiteral("笔记"), QMessageBox::Yes), QString());
        }
        QTRY_VERIFY(exporting.done());
        // Hidden files too, in folders too: a name of dots is one.
        QStringList files;
        for (QDirIterator found(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             found.hasNext();)
            files << QDir(folder.path()).relativeFilePath(found.next());
        QCOMPARE(files, QStringList{written});
        QCOMPARE(service->requestCount("GET", "courses/c_pharmacology/notebook.pdf"), std::size_t(1));
        QCOMPARE(fileBytes(folder.filePath(written)), await(NotebooksAPI::notebookPDF(pharmacology)));
        QCOMPARE(shown->last(), QStringLiteral("已导出 ") + written);
    }

    // "." and ".." name folders, also after a folder's name: the panel opens that folder, as Qt's
    // own does, and writes nothing.
    void exportDotsNameAFolder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened"); // the panel starts in "sub"
        QTest::newRow("this folder") << QStringLiteral(".") << QStringLiteral("sub");
        QTest::newRow("the folder above") << QStringLiteral("..") << QStringLiteral(".");
        QTest::newRow("a folder, then a dot") << QStringLiteral("inner/.") << QStringLiteral("sub/inner");
    }
    void exportDotsNameAFolder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        static const bool translated = QtTranslations::install();
        QVERIFY(translated);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("sub/inner")));
        service->clearLog();

        QWidget window;
        window.show();
        const Launched exporting = launch(store->exportPDF(&window));
        QTRY_VERIFY(openPanel());
        QFileDialog *panel = openPanel();
        QVERIFY(openFolderIn(panel, folder.filePath(QStringLiteral("sub"))));
        QCOMPARE(typeNameAndAccept(panel, typed, QMessageBox::Yes), QString());
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->directory().canonicalPath(), QDir(folder.filePath(opened)).canonicalPath());
        QPushButton *cancel = panelButton(panel, QStringLiteral("取消"));
        QVERIFY(cancel);
        cancel->click();
        QTRY_VERIFY(exporting.done());
        QVERIFY(!QDirIterator(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories).hasNext());
        QCOMPARE(service->requestCount("GET", "courses/c_pharmacology/notebook.pdf"), std::size_t(0));
    }

    void failedDownloadWritesNothing_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("toast");
        QTest::newRow("an error answer") << false << QStringLiteral("服务端返回了错误（500）。");
        // The head came whole, the body did not: a shorter file would look like a whole one.
        QTest::newRow("an answer cut after its head") << true << QStringLiteral("网络似乎断开了，检查连接后再试。");
    }
    void failedDownloadWritesNothing()
    {
        QFETCH(bool, cut);
        QFETCH(QString, toast);
        QStringList revealed;
        store->setReveal([&revealed](const QString &path) { revealed << path; });
        if (cut)
            service->cut("GET", "courses/c_pharmacology/notebook.pdf", 8);
        else
            service->fail("GET", "courses/c_pharmacology/notebook.pdf", 500);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("x.pdf"));
        await(store->exportTo(path));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(shown->last(), std::optional(toast));
        QVERIFY(revealed.isEmpty());
    }
};

ORVANE_TEST_MAIN(TestNotebookEditorStore)
#include "tst_notebookeditorstore.moc"
