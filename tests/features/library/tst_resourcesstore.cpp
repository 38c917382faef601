/*
 * Tests ResourcesStore against the fake study service: searches that wait for a pause on a manual
 * clock, category filters, answers dropped after typing goes on, failed reloads, downloads through
 * a grant and the object store, naming in the save panel, a download that stalls, grants and
 * fetches that are refused, opening in the browser, and proposed file names. setUpTest gives each
 * test a new clock, toast sink, log, temporary folder and store. makeStore can rebuild the store
 * for another storage domain. Its reveal hook records the paths it is given, and its open hook
 * does nothing unless a test replaces it. Results are read from the service's request log.
 */
#include "app/QtTranslations.h"
#include "app/Toasts.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/ToastLog.h"
#include "common/WidgetQueries.h"
#include "features/library/LibraryTestSupport.h"
#include "features/library/ResourcesStore.h"
#include "network/APIConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The requests that reached the object store rather than the service.
std::vector<Json> objectRequests(StudyService &service)
{
    // Keeps only the logged entries whose path starts with /_objects/, which tells object store
    // fetches apart from calls to the API.
    std::vector<Json> out;
    for (const Json &entry : service.requestsTo(QString()))
        if (QString::fromStdString(entry.at("path").get<std::string>()).startsWith(QStringLiteral("/_objects/")))
            out.push_back(entry);
    return out;
}

} // namespace

// Each test gets a new store in setUpTest, so loads, pending pauses and logs never carry over
// between tests.
class TestResourcesStore : public SignedInServiceTest
{
    Q_OBJECT

    std::unique_ptr<ManualSleepClock> clock;
    // The store is given a pointer to these toasts; toastLog records each text shown, in order.
    std::unique_ptr<Toasts> toasts;
    std::unique_ptr<ToastLog> toastLog;
    std::unique_ptr<ResourcesStore> store;
    // Every path the store asks to reveal, in order; a failed download must leave it empty.
    QStringList revealed;
    // A fresh temporary folder per test, so file listings see only what that test wrote.
    std::unique_ptr<QTemporaryDir> folder;

    void setUpTest() override
    {
        clock = std::make_unique<ManualSleepClock>();
        toasts = std::make_unique<Toasts>();
        toastLog = std::make_unique<ToastLog>(*toasts);
        revealed.clear();
        folder = std::make_unique<QTemporaryDir>();
        // The default trusted storage domain; grantsAndFetchesThatFail swaps in another one
        // through makeStore.
        makeStore(APIConfig::storageDomain());
    }

    void tearDownTest() override
    {
        // The store goes before the toast log and the toasts, because it holds a pointer to the
        // toasts.
        store.reset();
        toastLog.reset();
        toasts.reset();
    }

    void makeStore(const QString &domain)
    {
        // Replacing the store destroys the previous one, along with any state it had loaded.
        store = std::make_unique<ResourcesStore>(domain, toasts.get(), *clock);
        store->setReveal([this](const QString &path) { revealed << path; });
        // Opening URLs does nothing by default, so no test launches a browser unless it installs
        // its own hook.
        store->setOpenURL([](const QUrl &) {});
    }

    // Only GETs to the resource list; object fetches and download grants are not counted.
    std::vector<Json> listRequests() { return service->requestsTo(listPath, "GET"); }

    SharedResource loaded(const QString &id)
    {
        // Loads just once per store, then reuses what the store already holds.
        if (!store->state().isLoaded())
            await(store->load());
        for (const SharedResource &resource : *store->state().value()) {
            if (resource.id == id)
                return resource;
        }
        QTest::qFail("no such resource", __FILE__, __LINE__);
        // qFail records the failure but returns to this function, so it must still return a value;
        // the caller then goes on with an empty resource.
        return {};
    }

private Q_SLOTS:
    // One request after the typing pauses, with everything typed; trimmed, and a search of spaces
    // alone sends no key.
    void searchWaitsForThePause()
    {
        // At times 0, 200 and 400 ms. Each edit starts its own 350 ms wait, and only the last, due
        // at 750 ms, is still pending.
        store->setSearch(QStringLiteral("a"));
        clock->advance(200ms);
        store->setSearch(QStringLiteral("ab"));
        clock->advance(200ms);
        store->setSearch(QStringLiteral(" abc "));
        // Brings the clock to 749 ms, one short of the last wait's end, so nothing has been sent
        // yet.
        clock->advance(349ms);
        // Each edit waits its own full pause; only the last one's is still under way.
        QCOMPARE(clock->asked(), (std::vector<std::chrono::milliseconds>{350ms, 350ms, 350ms}));
        QCOMPARE(clock->pending(), std::vector<std::chrono::milliseconds>{350ms});
        // Reaches 750 ms; the last wait ends and sends one request holding the text typed last.
        clock->advance(1ms);
        QTRY_COMPARE(listRequests().size(), std::size_t(1));
        // The spaces around " abc " are trimmed before the text is sent.
        QCOMPARE(QString::fromStdString(listRequests().front().at("query").get<std::string>()),
                 QStringLiteral("search=abc"));
        QTRY_VERIFY(store->state().isLoaded());

        store->setSearch(QStringLiteral("   "));
        clock->advance(350ms);
        QTRY_COMPARE(listRequests().size(), std::size_t(2));
        // Text that trims to nothing sends a list request with an empty query, not an empty search
        // key.
        QCOMPARE(listRequests().back().at("query").get<std::string>(), std::string());
    }

    // Return in the field: the search runs now, and the pause under way ends without a second one.
    void returnSearchesAtOnce()
    {
        store->setSearch(QStringLiteral("HPLC"));
        // The typed text starts a wait of the store's own searchDebounce.
        QCOMPARE(clock->pending(), std::vector<std::chrono::milliseconds>{ResourcesStore::searchDebounce});
        store->searchNow();
        QVERIFY(clock->pending().empty()); // the pause ends without a search of its own
        QTRY_VERIFY(store->state().isLoaded());
        // One resource matches HPLC in the fake service's data.
        QCOMPARE(store->state().value()->size(), std::size_t(1));
        // The wait cleared by searchNow never adds a second request.
        QCOMPARE(listRequests().size(), std::size_t(1));
    }

    void categoriesFilterOnce()
    {
        await(store->load());
        // The first load has no category and sends an empty query.
        QCOMPARE(listRequests().back().at("query").get<std::string>(), std::string());
        store->select(QStringLiteral("笔记"));
        QVERIFY(store->state().isLoading()); // the grid gives way at once
        QTRY_VERIFY(store->state().isLoaded());
        QCOMPARE(
            QUrl::fromPercentEncoding(QByteArray::fromStdString(listRequests().back().at("query").get<std::string>())),
            QStringLiteral("category=笔记"));
        // Decoded, the query names the category; one resource falls in it.
        QCOMPARE(store->state().value()->size(), std::size_t(1));

        store->select(QStringLiteral("笔记"));
        // Picking the category already selected stays loaded, with no new load started.
        QVERIFY(store->state().isLoaded());
        store->select(ResourcesStore::allCategories());
        // Going back to all categories sends the third request, with an empty query again.
        QTRY_COMPARE(listRequests().size(), std::size_t(3));
        QCOMPARE(listRequests().back().at("query").get<std::string>(), std::string());
        QCOMPARE(listRequests().size(), std::size_t(3)); // the chip selected again sent nothing
    }

    // An answer for a search the student has typed past is dropped, though nothing newer ran.
    void answerAfterFurtherTypingIsDropped()
    {
        await(store->load());
        const std::size_t all = store->state().value()->size();
        // The next resource-list GET is held back under the name "answer" until it is released.
        service->hold("GET", "resources", "answer");
        store->setSearch(QStringLiteral("药理"));
        const Launched searching = launch(store->load());
        QTRY_COMPARE(service->heldCount("answer"), 1);
        // Typed on while the request is under way, before the new text's search starts; the
        // answer then comes, and the load ends with it.
        store->setSearch(QStringLiteral("药理学x"));
        service->release("answer");
        QTRY_VERIFY(searching.done());
        // Two list requests: the first load and the held search. The new text has sent nothing.
        QCOMPARE(listRequests().size(), std::size_t(2));
        QCOMPARE(
            QUrl::fromPercentEncoding(QByteArray::fromStdString(listRequests().back().at("query").get<std::string>())),
            QStringLiteral("search=药理"));
        // The held answer was dropped, so the list still holds the full first load.
        QCOMPARE(store->state().value()->size(), all);
        // The new text still waits for its pause.
        QCOMPARE(clock->pending(), std::vector<std::chrono::milliseconds>{ResourcesStore::searchDebounce});
    }

    void failedReloadShowsTheFailure()
    {
        await(store->load());
        QVERIFY(!store->state().value()->empty());
        // Every list GET from here on fails with status 500.
        service->fail("GET", "resources", 500);
        await(store->load());
        // A failed reload replaces the earlier list with the failed state, not the old results.
        QVERIFY(store->state().isFailed());
        QCOMPARE(store->state().message(), QStringLiteral("服务端返回了错误（500）。"));
    }

    void downloadReplacesTheFileAndReloads()
    {
        const SharedResource resource = loaded(QStringLiteral("res_hplc_cheatsheet"));
        const QString path = folder->filePath(QStringLiteral("saved.pdf"));
        // An existing, longer file at the target path shows that a download replaces it and does
        // not write over only its start.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file that is longer than nothing");
        old.close();
        // Clears the log so the counts below cover this download alone.
        service->clearLog();

        Launched running = launch(store->downloadTo(resource, path));
        // Marked as downloading as soon as the download starts, before it ends.
        QVERIFY(store->isDownloading(resource.id));
        QTRY_VERIFY(*running.ended);
        QVERIFY(!store->isDownloading(resource.id));
        QCOMPARE(toastLog->texts(), std::vector<QString>{QStringLiteral("已下载 HPLC速查表.pdf")});
        QCOMPARE(revealed, QStringList{path});
        const QByteArray saved = fileBytes(path);
        QVERIFY(saved.startsWith("%PDF"));
        // The same size as the resource, so nothing of the older, longer file is left.
        QCOMPARE(qint64(saved.size()), resource.sizeBytes);
        const std::vector<Json> fetched = objectRequests(*service);
        QCOMPARE(fetched.size(), std::size_t(1));
        const auto object = fetched.begin();
        // The object store hears nothing of the session.
        QVERIFY(!StudyService::hasHeader(*object, "authorization"));
        QVERIFY(!StudyService::hasHeader(*object, "cookie"));
        QCOMPARE(listRequests().size(), std::size_t(1)); // the reload after it
        // The folder holds only the target file, with nothing else left beside it.
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{QStringLiteral("saved.pdf")});
    }

    // A name typed without an extension takes the resource's own: when that file is there
    // already, the panel asks before replacing it. Declining keeps the file and the panel;
    // accepting downloads into it.
    void downloadTypedWithoutExtensionAsksBeforeReplacing_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        // Declining the replace question leaves the panel open, and the test then cancels it.
        QTest::newRow("否, then 取消") << QMessageBox::No;
        QTest::newRow("是") << QMessageBox::Yes;
    }
    void downloadTypedWithoutExtensionAsksBeforeReplacing()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        // A static local installs the translations once per process, for all rows and later tests;
        // the panel's texts below come from them.
        static const bool translated = QtTranslations::install();
        QVERIFY(translated);
        const SharedResource resource = loaded(QStringLiteral("res_biochem_slides"));
        QCOMPARE(resource.fileName, QStringLiteral("糖代谢复习.pptx"));
        // The name typed below with the resource's extension added, already present in the folder.
        const QString existing = folder->filePath(QStringLiteral("复习.pptx"));
        QFile earlier(existing);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("my own slides");
        earlier.close();
        service->clearLog();

        QWidget window;
        window.show();
        const Launched downloading = launch(store->download(resource, &window));
        QTRY_VERIFY(openPanel());
        QFileDialog *panel = openPanel();
        panel->setDirectory(folder->path());
        // Returns the text of the replace question and answers it with this row's button.
        QCOMPARE(typeNameAndAccept(panel, QStringLiteral("复习"), answer),
                 QStringLiteral("复习.pptx 已存在。\n您想要替换它吗？"));
        if (answer == QMessageBox::No) {
            QVERIFY(panel->isVisible());
            QPushButton *cancel = panelButton(panel, QStringLiteral("取消"));
            QVERIFY(cancel);
            cancel->click();
        }
        QTRY_VERIFY(downloading.done());
        QVERIFY(!store->isDownloading(resource.id));
        // Either way the folder still holds one file under the same name.
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{QStringLiteral("复习.pptx")});
        if (answer == QMessageBox::No) {
            QCOMPARE(fileBytes(existing), QByteArray("my own slides"));
            // No object was fetched and no toast shown after declining.
            QCOMPARE(objectRequests(*service).size(), std::size_t(0));
            QVERIFY(toastLog->texts().empty());
        } else {
            QVERIFY(fileBytes(existing).startsWith("%PDF")); // the seeded file, whatever its name
            QCOMPARE(qint64(fileBytes(existing).size()), resource.sizeBytes);
            QCOMPARE(toastLog->texts(), std::vector<QString>{QStringLiteral("已下载 糖代谢复习.pptx")});
            // Accepting downloads into the existing file and reveals that path.
            QCOMPARE(revealed, QStringList{existing});
        }
    }

    // A name typed without the resource's own extension at its end gets it, dots in the name or
    // not, once the dots and spaces it ends in are dropped (those go from a resource's name without
    // an extension too), before the panel asks about a file that is there; one that ends in it, in
    // any case, stays as typed. A name of dots and spaces only is none: the panel stays with it
    // and writes nothing (Qt alone would write "   .pptx" or a hidden "..."), and a name typed
    // after it is saved as any.
    void downloadTypedNameGetsTheExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("existing");
        // Empty when the typed name is refused and the test types another one.
        QTest::addColumn<QString>("written");  // none: the panel stays, then "复习" is typed
        // Replaces the resource's own file name when not empty.
        QTest::addColumn<QString>("listedAs"); // the resource's file name; the seeded one when none
        QTest::newRow("a dot in the name")
            << QStringLiteral("复习 v1.2") << QString() << QStringLiteral("复习 v1.2.pptx") << QString();
        QTest::newRow("a dot in the name of a file that is there")
            << QStringLiteral("第1.2章") << QStringLiteral("第1.2章.pptx") << QStringLiteral("第1.2章.pptx")
            << QString();
        QTest::newRow("the extension in capitals")
            << QStringLiteral("复习.PPTX") << QString() << QStringLiteral("复习.PPTX") << QString();
        QTest::newRow("a space at the end")
            << QStringLiteral("复习 ") << QString() << QStringLiteral("复习.pptx") << QString();
        // As a Chinese input method types it.
        QTest::newRow("a full-width space at the end")
            << QStringLiteral("复习\u3000") << QString() << QStringLiteral("复习.pptx") << QString();
        QTest::newRow("spaces and dots at the end of a file that is there")
            << QStringLiteral("第1.2章 . ") << QStringLiteral("第1.2章.pptx") << QStringLiteral("第1.2章.pptx")
            << QString();
        // The trailing dot is dropped, and the listed name "糖代谢复习" has no extension to give, so
        // the file is written as "复习".
        QTest::newRow("a dot at the end, no extension to give")
            << QStringLiteral("复习.") << QString() << QStringLiteral("复习") << QStringLiteral("糖代谢复习");
        // These four rows give names made only of spaces or dots, which the panel refuses.
        QTest::newRow("spaces only") << QStringLiteral("   ") << QString() << QString() << QString();
        QTest::newRow("a full-width space only") << QStringLiteral("\u3000") << QString() << QString() << QString();
        QTest::newRow("dots only") << QStringLiteral("...") << QString() << QString() << QString();
        QTest::newRow("dots and spaces only") << QStringLiteral(". .") << QString() << QString() << QString();
    }
    void downloadTypedNameGetsTheExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, existing);
        QFETCH(QString, written);
        QFETCH(QString, listedAs);
        static const bool translated = QtTranslations::install();
        QVERIFY(translated);
        SharedResource resource = loaded(QStringLiteral("res_biochem_slides"));
        // Changes only this copy of the resource; the store's loaded list keeps the service's
        // name.
        if (!listedAs.isEmpty())
            resource.fileName = listedAs;
        if (!existing.isEmpty()) {
            // Seeds a file that the replace question must ask about.
            QFile earlier(folder->filePath(existing));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("my own slides");
        }
        service->clearLog();

        QWidget window;
        window.show();
        const Launched downloading = launch(store->download(resource, &window));
        QTRY_VERIFY(openPanel());
        QFileDialog *panel = openPanel();
        QVERIFY(openFolderIn(panel, folder->path()));
        const QString asked = typeNameAndAccept(panel, typed, QMessageBox::Yes);
        // A question comes only when a file with the final name already exists.
        QCOMPARE(asked, existing.isEmpty() ? QString() : existing + QStringLiteral(" 已存在。\n您想要替换它吗？"));
        if (written.isEmpty()) {
            QVERIFY(panel->isVisible());
            // A refused name stays in the panel's name field exactly as typed.
            QCOMPARE(panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(), typed);
            // After a refused name the test types "复习", which is saved as "复习.pptx" with no
            // question asked.
            written = QStringLiteral("复习.pptx");
            QCOMPARE(typeNameAndAccept(panel, QStringLiteral("复习"), QMessageBox::Yes), QString());
        }
        QTRY_VERIFY(downloading.done());
        // Hidden files too: a name that starts with a dot is one.
        const QStringList files = QDir(folder->path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files, QStringList{written});
        const QString path = folder->filePath(written);
        QCOMPARE(qint64(fileBytes(path).size()), resource.sizeBytes);
        // The toast uses the resource's file name, including an overridden one, not the name typed
        // in the panel.
        QCOMPARE(toastLog->texts(), std::vector<QString>{QStringLiteral("已下载 ") + resource.fileName});
        QCOMPARE(revealed, QStringList{path});
    }

    // A file the object store stops sending ends the download after the silence the store
    // allows, with the timeout's text; the same file can then be fetched again.
    void stalledDownloadEnds()
    {
        const SharedResource resource = loaded(QStringLiteral("res_hplc_cheatsheet"));
        const QString path = folder->filePath(QStringLiteral("h.pdf"));
        // Holds every object fetch for ten seconds, far longer than the timeout set next.
        service->delay("GET", "/_objects/*", 10s);
        store->setDownloadTimeout(200ms);
        const Launched stalled = launch(store->downloadTo(resource, path));
        // Waits up to eight seconds for the 200 ms silence to end the download.
        QTRY_VERIFY_WITH_TIMEOUT(stalled.done(), 8000);
        QCOMPARE(toastLog->texts(), std::vector<QString>{QStringLiteral("请求超时了，稍后再试一次。")});
        QVERIFY(!store->isDownloading(resource.id));
        // A timed-out download leaves nothing at the target path.
        QVERIFY(!QFile::exists(path));

        // With the store's normal timeout back, a second download of the same resource to the same
        // path succeeds.
        store->setDownloadTimeout(ResourcesStore::downloadTimeout);
        await(store->downloadTo(resource, path));
        QCOMPARE(toastLog->last(), QStringLiteral("已下载 HPLC速查表.pdf"));
        QVERIFY(fileBytes(path).startsWith("%PDF"));
    }

    void grantsAndFetchesThatFail_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("resourceId");
        QTest::addColumn<Json>("fault");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("fetched");
        const QString unsafe = QStringLiteral("下载地址不在可信的存储域名上，已拒绝打开。");
        const QString failed = QStringLiteral("文件下载失败，请稍后再试。");
        // Builds a fault that replaces the resource's download grant with a 200 carrying the given
        // URL.
        const auto grant = [](const char *url) {
            return Json{{"method", "GET"},
                        {"path", "/api/v1/resources/res_hplc_cheatsheet/download"},
                        {"status", 200},
                        {"body",
                         {{"resource_id", "res_hplc_cheatsheet"},
                          {"state", "clean"},
                          {"download_url", url},
                          {"expires_in", 300}}}};
        };
        // Plain http is refused before anything is fetched.
        QTest::newRow("http grant") << "storage.test"
                                    << "res_hplc_cheatsheet" << grant("http://storage.test/_objects/a.pdf") << unsafe
                                    << false;
        // "evilstorage.test" ends in "storage.test" but is not within that domain, and is refused.
        QTest::newRow("host that only ends in the domain")
            << "storage.test"
            << "res_hplc_cheatsheet" << grant("https://evilstorage.test/a.pdf") << unsafe << false;
        // A download_url that is not an address is refused the same way.
        QTest::newRow("no address") << "storage.test"
                                    << "res_hplc_cheatsheet" << grant("not a url") << unsafe << false;
        // The object store is reached once and answers 404, giving the general failure text.
        QTest::newRow("404 from the store")
            << QString() << "res_hplc_cheatsheet"
            << Json{{"method", "GET"}, {"path", "/_objects/*"}, {"status", 404}, {"body", {{"error", "gone"}}}}
            << failed << true;
        // A redirect from the object store is a failure, not something to follow; one object
        // request is logged.
        QTest::newRow("redirect from the store") << QString() << "res_hplc_cheatsheet"
                                                 << Json{{"method", "GET"},
                                                         {"path", "/_objects/*"},
                                                         {"status", 302},
                                                         {"raw_body", ""},
                                                         {"headers", {{"Location", "https://elsewhere.example/a.pdf"}}}}
                                                 << failed << true;
        // Without any fault, this resource's grant reports it is still being scanned, so nothing
        // is fetched.
        QTest::newRow("still scanning") << QString() << "res_rutin_report" << Json()
                                        << QStringLiteral("这份资料还在安全扫描中，稍后再下载。") << false;
    }
    void grantsAndFetchesThatFail()
    {
        QFETCH(QString, domain);
        QFETCH(QString, resourceId);
        QFETCH(Json, fault);
        QFETCH(QString, toast);
        QFETCH(bool, fetched);
        const SharedResource resource = loaded(resourceId);
        // Built after loaded(), so the resource comes from the default store while the download
        // runs on a store trusting only this row's domain.
        if (!domain.isEmpty())
            makeStore(domain);
        if (!fault.is_null())
            service->fault(fault);
        service->clearLog();
        const QString path = folder->filePath(QStringLiteral("kept.pdf"));
        // An existing file at the target shows that a failed download leaves it untouched.
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
        kept.close();

        Launched running = launch(store->downloadTo(resource, path));
        QVERIFY(store->isDownloading(resource.id));
        QTRY_VERIFY(*running.ended);
        QVERIFY(!store->isDownloading(resource.id));
        QCOMPARE(toastLog->texts(), std::vector<QString>{toast});
        QCOMPARE(objectRequests(*service).size(), std::size_t(fetched ? 1 : 0));
        QCOMPARE(fileBytes(path), QByteArray("kept"));
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.pdf")});
        QVERIFY(revealed.isEmpty());
        // A failed download sends no list request afterwards, unlike a successful one.
        QCOMPARE(listRequests().size(), std::size_t(0)); // no reload after a failure
    }

    void openingTakesTheSameGate()
    {
        const SharedResource resource = loaded(QStringLiteral("res_hplc_cheatsheet"));
        QList<QUrl> opened;
        store->setOpenURL([&opened](const QUrl &url) { opened << url; });
        service->clearLog();
        // Opening goes through the same download grant and hands the object store URL to the open
        // hook.
        await(store->openInBrowser(resource));
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.front().path().startsWith(QStringLiteral("/_objects/")));
        // One list request after opening, as after a download.
        QCOMPARE(listRequests().size(), std::size_t(1));

        // A store trusting only storage.test refuses the default grant's host and opens nothing
        // more.
        makeStore(QStringLiteral("storage.test"));
        store->setOpenURL([&opened](const QUrl &url) { opened << url; });
        await(store->openInBrowser(resource));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(toastLog->last(), QStringLiteral("下载地址不在可信的存储域名上，已拒绝打开。"));
    }

    void proposedNames_data()
    {
        QTest::addColumn<QString>("serviceName");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("plain") << "药理学思维导图.pdf"
                               << "药理学思维导图.pdf";
        // Only the last path component is kept, so "../a/b.pdf" becomes "b.pdf" and "/etc/passwd"
        // becomes "passwd".
        QTest::newRow("climbs out") << "../a/b.pdf"
                                    << "b.pdf";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "passwd";
        // A colon and a control character each become a hyphen.
        QTest::newRow("colon and control") << "a:b\x01.pdf"
                                           << "a-b-.pdf";
        // A backslash becomes a hyphen too, so "..\x.pdf" stays one name and does not climb out.
        QTest::newRow("backslash") << "..\\x.pdf"
                                   << "..-x.pdf";
        // A name that is empty, ends in a slash, or is made only of dots and spaces (full-width
        // ones included) gets the fallback name.
        QTest::newRow("only a folder") << "a/"
                                       << "资料";
        QTest::newRow("dots") << ".."
                              << "资料";
        QTest::newRow("more dots") << "..."
                                   << "资料";
        QTest::newRow("dots and spaces") << ". .\u3000"
                                         << "资料";
        QTest::newRow("empty") << ""
                               << "资料";
    }
    void proposedNames()
    {
        QFETCH(QString, serviceName);
        QFETCH(QString, proposed);
        QCOMPARE(ResourcesStore::proposedFileName(serviceName), proposed);
    }
};

ORVANE_TEST_MAIN(TestResourcesStore)
#include "tst_resourcesstore.moc"
