/*
 * Widget tests for the resources screen and its upload sheet, run against a scripted study service
 * that each test can answer, delay or fault, and whose request log it reads back. setUpTest builds
 * a manual clock, a shell already on the Resources destination, a toast log on that shell and a
 * scratch folder; showScreen then builds the view on the shell and clock. The helpers find the
 * cards, write files into the folder, open and fill the upload sheet, pick context-menu entries
 * and send drops. The tests then check the list, its empty and loading states, what each card
 * shows, downloads, uploads and how the sheet reads files.
 */
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/FileCutter.h"
#include "common/ManualSleepClock.h"
#include "common/ScreenProbe.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/ToastLog.h"
#include "common/WidgetQueries.h"
#include "design/EmptyState.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/PillButton.h"
#include "design/PillTextEditor.h"
#include "design/PillTextField.h"
#include "design/PillToggle.h"
#include "design/SubjectTone.h"
#include "features/library/LibraryTestSupport.h"
#include "features/library/ResourceCard.h"
#include "features/library/ResourceUploadSheet.h"
#include "features/library/ResourceUploadStore.h"
#include "features/library/ResourcesStore.h"
#include "features/library/ResourcesView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// Returns a base record with `extra` merged over it: a non-null value replaces or adds its key and
// a null value erases it. For example, {"file_name": "README"} keeps the other six base fields and
// changes only the file name.
Json resourceJson(Json extra)
{
    Json record = {{"id", "r1"},
                   {"title", "一份资料"},
                   {"category", "笔记"},
                   {"file_name", "a.pdf"},
                   {"mime_type", "application/pdf"},
                   {"size_bytes", 2048},
                   {"owner", {{"id", "u1"}, {"name", "宋嘉禾"}, {"initials", "宋"}}}};
    for (const auto &[key, value] : extra.items()) {
        // A null entry removes the base field outright, so a row can test a record that lacks one.
        if (value.is_null())
            record.erase(key);
        else
            record[key] = value;
    }
    return record;
}

// A small but real PDF, as a student would pick one.
QByteArray pdfFileBytes()
{
    // The header, one object and the trailer, which is enough to be read as a PDF.
    QByteArray bytes("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
    // Pads the file by 3000 bytes, so its size is the header's length plus 3000.
    bytes += QByteArray(3000, 'x');
    return bytes;
}

} // namespace

// Each test gets fresh fixtures from setUpTest. The view is owned here and is built only when a
// test calls showScreen, so it stays null until then.
class TestResourcesView : public SignedInServiceTest
{
    Q_OBJECT

    std::unique_ptr<ManualSleepClock> clock;
    std::unique_ptr<ShellStore> shell;
    std::unique_ptr<ToastLog> toasts;
    // Holds references to *shell and *clock, so it has to go before them.
    std::unique_ptr<ResourcesView> view;
    // Not reset in tearDownTest. The next setUpTest replaces it, and the old directory and its
    // files are removed then.
    std::unique_ptr<QTemporaryDir> folder;

    void setUpTest() override
    {
        // The clock starts at the base's `now`, so the search debounce and the relative dates on
        // cards follow only clock->advance.
        clock = std::make_unique<ManualSleepClock>(now);
        shell = std::make_unique<ShellStore>();
        // Selected before any view exists, so the view starts on its own destination.
        shell->select(AppDestination::Resources);
        // Records the toasts posted through the shell, which lets the tests compare their texts in
        // order.
        toasts = std::make_unique<ToastLog>(shell->toasts());
        folder = std::make_unique<QTemporaryDir>();
    }

    // The order matters: the view refers to the shell and clock, and the toast log watches the
    // shell's toasts, so both go before the shell.
    void tearDownTest() override
    {
        view.reset();
        toasts.reset();
        shell.reset();
    }

    void showScreen()
    {
        // Building the view starts its first list request, and the loading state shows until the
        // answer arrives.
        view = std::make_unique<ResourcesView>(*shell, *clock);
        // The reveal callback takes a path and does nothing, so no finished download calls
        // anything outside the test.
        view->store().setReveal([](const QString &) {});
        // A fixed size gives every run the same grid layout.
        view->resize(1280, 900);
        view->show();
    }

    // The cards in the grid, those scrolled out of sight too.
    QList<ResourceCard *> cards() const
    {
        // isVisibleTo(view) is true for a card that is off screen only because of scrolling, but
        // false for one that is hidden.
        QList<ResourceCard *> out;
        for (ResourceCard *card : view->findChildren<ResourceCard *>())
            if (card->isVisibleTo(view.get()))
                out << card;
        return out;
    }
    // Searches by resource id and returns null when no shown card has it, so callers QVERIFY the
    // result.
    ResourceCard *card(const QString &id) const
    {
        for (ResourceCard *card : cards())
            if (card->resource().id == id)
                return card;
        return nullptr;
    }

    // Any open failure or short write stops the whole run with qFatal instead of letting a test
    // work on a partial file. Returns the file's full path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Returns the sheet once its course list has loaded, or null if no sheet opened or loading
    // took longer than 10 s.
    ResourceUploadSheet *openSheet(bool byShortcut = false)
    {
        if (byShortcut) {
            // The Ctrl+U shortcut only reaches the view when its window is active and the view has
            // focus.
            view->activateWindow();
            view->setFocus();
            QTest::keyClick(view.get(), Qt::Key_U, Qt::ControlModifier);
        } else {
            view->showUpload();
        }
        ResourceUploadSheet *sheet = view->uploadSheet();
        // Later steps read and set the course menu, which needs the courses to be loaded first.
        if (sheet && !QTest::qWaitFor([sheet] { return !sheet->store().coursesLoading(); }, 10000))
            return nullptr;
        return sheet;
    }

    // The form filled in, with `file` read.
    void fill(ResourceUploadSheet *sheet, const QString &file, const QString &title = {})
    {
        // The file is read in full before the title is set, because reading a file can fill in the
        // title from the file name.
        ResourceUploadStore &store = sheet->store();
        await(store.loadFile(file));
        // With no title given, the title the store derived from the file stays in place.
        if (!title.isEmpty())
            child<PillTextField>(sheet, QStringLiteral("resourceUploadTitle"))->setText(title);
        child<QCheckBox>(sheet, QStringLiteral("resourceUploadRights"))->setChecked(true);
    }

    // Opens the card's menu, as a right click does, and picks `text`; false when the menu showed
    // no such entry.
    static bool chooseFromMenu(ResourceCard *card, const QString &text)
    {
        // A timer polls every 10 ms for an open popup. When it finds one it stops, then either
        // triggers the matching entry with Return or closes the menu. `found` is read right after
        // sendEvent returns, so it is set only if the card's handler keeps the menu open inside
        // that call.
        bool found = false;
        QTimer picker;
        connect(&picker, &QTimer::timeout, [&picker, &found, text] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            picker.stop();
            for (QAction *action : menu->actions())
                if (action->text() == text) {
                    // With two entries of the same text, the last one becomes the active action.
                    menu->setActiveAction(action);
                    found = true;
                }
            if (found)
                QTest::keyClick(menu, Qt::Key_Return);
            else
                menu->close();
        });
        picker.start(10);
        const QPoint at(20, 20);
        // The point (20, 20) lies inside the card, and its global position is mapped from the
        // card.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, card->mapToGlobal(at));
        QCoreApplication::sendEvent(card, &event);
        return found;
    }

    // Goes over every widget in the application, because a dialog can be a top-level window rather
    // than a child of the view.
    static bool shownFileDialog()
    {
        for (QWidget *widget : QApplication::allWidgets())
            if (qobject_cast<QFileDialog *>(widget) && widget->isVisible())
                return true;
        return false;
    }

    // Returns whether the sheet's file box accepted the drop.
    static bool drop(ResourceUploadSheet *sheet, const QList<QUrl> &urls)
    {
        QWidget *box = child<QWidget>(sheet, QStringLiteral("resourceUploadFileBox"));
        QMimeData data;
        data.setUrls(urls);
        // Qt hands a drop only to the widget that took the drag's entry.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // An event starts out accepted, so the flag is cleared first. The result then shows only
        // the box's own acceptance.
        event.setAccepted(false);
        QCoreApplication::sendEvent(box, &event);
        return event.isAccepted();
    }

private Q_SLOTS:
    // The loading state and its text are checked before any answer arrives, so they have to be
    // there right after show.
    void firstVisitShowsTheList()
    {
        showScreen();
        QVERIFY(view->findChild<LoadingState *>());
        QVERIFY(shows(view.get(), QStringLiteral("正在读取共享资料…")));
        // The cards come from the service's default list, which includes res_pharm_mindmap in
        // course PHAR301 with 86 downloads.
        QTRY_VERIFY(!cards().isEmpty());
        QCOMPARE(toolTipText(child<PillButton>(view.get(), QStringLiteral("resourcesUpload"))),
                 QStringLiteral("上传资源（Ctrl+U）"));
        ResourceCard *mindmap = card(QStringLiteral("res_pharm_mindmap"));
        QVERIFY(mindmap);
        QCOMPARE(child<QLabel>(mindmap, QStringLiteral("resourceCourse"))->text(), QStringLiteral("PHAR301"));
        QCOMPARE(child<QLabel>(mindmap, QStringLiteral("resourceDownloads"))->text(), QStringLiteral("86 次下载"));
        QCOMPARE(toolTipText(child<PillButton>(mindmap, QStringLiteral("resourceDownload"))),
                 QStringLiteral("下载 药理学思维导图.pdf"));
    }

    // Spaces only still count as a search and get the no-match texts. Nothing typed gets the texts
    // for an empty library.
    void emptyTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::newRow("spaces only") << "   "
                                     << "没有匹配的资料"
                                     << "换个关键词或分类试试。";
        QTest::newRow("no search") << ""
                                   << "还没有共享资料"
                                   << "上传 PDF、PPT 或 Word 文件，与同学共享复习资料。";
    }
    void emptyTexts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        // untilCleared makes every list request, including the reload after the search, come back
        // empty.
        service->answer("GET", "resources", 200, Json{{"items", Json::array()}}, {.times = StudyService::untilCleared});
        showScreen();
        QTRY_VERIFY(view->findChild<EmptyState *>());
        if (!typed.isEmpty()) {
            QTest::keyClicks(child<PillTextField>(view.get(), QStringLiteral("resourcesSearch"))->lineEdit(), typed);
            // Moving the clock by exactly the debounce lets the typed search fire with no real
            // wait.
            clock->advance(ResourcesStore::searchDebounce);
            QTRY_COMPARE(service->requestsTo(listPath, "GET").size(), std::size_t(2));
            // The three spaces are sent as an empty query. The no-match text still shows, so that
            // text follows what was typed and not the query that was sent.
            QCOMPARE(service->requestsTo(listPath, "GET").back().at("query").get<std::string>(), std::string());
        }
        QTRY_VERIFY(shows(view.get(), title));
        QVERIFY(shows(view.get(), detail));
    }

    // A chip gives the grid up at once; Ctrl+R keeps it until the answer.
    void chipShowsLoadingCtrlRKeepsTheList()
    {
        showScreen();
        QTRY_VERIFY(!cards().isEmpty());
        const qsizetype all = cards().size();
        // The reload is held for 200 ms, so the checks below run while it is still pending.
        service->delay("GET", "resources", 200ms);
        QTest::keyClick(view.get(), Qt::Key_R, Qt::ControlModifier);
        // Ctrl+R keeps every card, and no loading state takes their place while the answer is on
        // its way.
        QCOMPARE(cards().size(), all);
        QVERIFY(!view->findChild<LoadingState *>());
        QTRY_COMPARE(service->requestsTo(listPath, "GET").size(), std::size_t(2));

        PillToggle *notes = nullptr;
        // Picks the category chip by its text from the chips that share one object name.
        for (PillToggle *chip : view->findChildren<PillToggle *>(QStringLiteral("resourcesCategory")))
            if (chip->text() == QStringLiteral("笔记"))
                notes = chip;
        QVERIFY(notes);
        QTest::mouseClick(notes, Qt::LeftButton);
        QVERIFY(notes->isOn());
        QVERIFY(shows(view.get(), QStringLiteral("正在读取共享资料…")));
        // Choosing the chip empties the grid at once, and the grid fills again once the filtered
        // answer returns with one card.
        QCOMPARE(cards().size(), 0);
        QTRY_COMPARE(cards().size(), 1);
    }

    // Each row's `extra` is merged into resourceJson's base, so its size of 2048 bytes shows as "2
    // KB". Without a course, the course label falls back to the text in the first row. A course
    // whose code is empty shows an empty label. A created_at value adds a relative age after the
    // size.
    void cardDescribesItsFile_data()
    {
        QTest::addColumn<Json>("extra");
        QTest::addColumn<QString>("course");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("downloads");
        QTest::addColumn<QString>("meta");
        QTest::newRow("no course, no extension, no count") << Json{{"file_name", "README"}} << "共享资料"
                                                           << "文件"
                                                           << "doc.fill"
                                                           << "0 次下载"
                                                           << "2 KB";
        QTest::newRow("course code, upper-case pptx, a date")
            << Json{{"file_name", "deck.PPTX"},
                    {"course_id", "c1"},
                    {"course", {{"id", "c1"}, {"name", "药理学"}, {"code", "PHAR301"}}},
                    {"download_count", 7},
                    {"created_at", "2026-03-10T07:30:00Z"}}
            << "PHAR301"
            << "PPTX"
            << "rectangle.on.rectangle.angled"
            << "7 次下载"
            << "2 KB · 2 小时前";
        QTest::newRow("course without a code")
            << Json{{"course_id", "c1"}, {"course", {{"id", "c1"}, {"name", "药理学"}, {"code", ""}}}} << ""
            << "PDF"
            << "doc.richtext.fill"
            << "0 次下载"
            << "2 KB";
        QTest::newRow("pdf") << Json{{"file_name", "x.pdf"}} << "共享资料"
                             << "PDF"
                             << "doc.richtext.fill"
                             << "0 次下载"
                             << "2 KB";
    }
    void cardDescribesItsFile()
    {
        QFETCH(Json, extra);
        QFETCH(QString, course);
        QFETCH(QString, extension);
        QFETCH(QString, symbol);
        QFETCH(QString, downloads);
        QFETCH(QString, meta);
        service->answer("GET", "resources", 200, Json{{"items", Json::array({resourceJson(extra)})}});
        showScreen();
        QTRY_COMPARE(cards().size(), 1);
        ResourceCard *shown = cards().front();
        QCOMPARE(child<QLabel>(shown, QStringLiteral("resourceCourse"))->text(), course);
        QCOMPARE(child<QLabel>(shown, QStringLiteral("resourceExtension"))->text(), extension);
        QCOMPARE(child<QLabel>(shown, QStringLiteral("resourceSymbol"))->accessibleName(), symbol);
        QCOMPARE(child<QLabel>(shown, QStringLiteral("resourceDownloads"))->text(), downloads);
        QCOMPARE(child<QLabel>(shown, QStringLiteral("resourceMeta"))->text(), meta);
        // The tone comes from course_id when the record has one, otherwise from the category. The
        // course rows use "c1" and the other rows use the base category.
        const QString toneSource = extra.contains("course_id") ? QStringLiteral("c1") : QStringLiteral("笔记");
        QCOMPARE(ResourceCard::tone(shown->resource()), SubjectTone::forId(toneSource));
    }

    // While a download runs, its button is busy and the menu's "下载到…" asks for no place and
    // fetches nothing; "在浏览器中打开" still does.
    void runningDownloadTakesNoSecondStart()
    {
        showScreen();
        QTRY_VERIFY(card(QStringLiteral("res_hplc_cheatsheet")));
        ResourceCard *hplc = card(QStringLiteral("res_hplc_cheatsheet"));
        QList<QUrl> opened;
        view->store().setOpenURL([&opened](const QUrl &url) { opened << url; });
        // `held` keeps the file fetch pending, so the download is still running during the menu
        // checks below.
        service->delay("GET", "/_objects/*", held);
        // Started without waiting for it, so the card shows its busy state meanwhile.
        const Launched running =
            launch(view->store().downloadTo(hplc->resource(), folder->filePath(QStringLiteral("h.pdf"))));
        auto *button = child<PillButton>(hplc, QStringLiteral("resourceDownload"));
        QVERIFY(button->isLoading());
        // The entry is still in the menu. Choosing it only opens no dialog, which shownFileDialog
        // then confirms.
        QVERIFY(chooseFromMenu(hplc, QStringLiteral("下载到…")));
        QVERIFY(!shownFileDialog());
        QVERIFY(chooseFromMenu(hplc, QStringLiteral("在浏览器中打开")));
        QTRY_COMPARE(opened.size(), 1);

        QTRY_VERIFY_WITH_TIMEOUT(running.done(), 10000);
        const QString grants = QStringLiteral("/api/v1/resources/res_hplc_cheatsheet/download");
        QCOMPARE(service->requestsTo(grants).size(), std::size_t(2)); // the download's and the opening's
        // A single toast shows that the menu did not start a second download.
        QCOMPARE(toasts->texts(), std::vector<QString>{QStringLiteral("已下载 HPLC速查表.pdf")});
        QVERIFY(!child<PillButton>(card(QStringLiteral("res_hplc_cheatsheet")), QStringLiteral("resourceDownload"))
                     ->isLoading());
    }

    // Upload, reload, and once the scan is over, download it over a file that is there.
    void uploadThenDownloadEndToEnd()
    {
        showScreen();
        QTRY_VERIFY(!cards().isEmpty());
        // Opened with Ctrl+U, which covers the shortcut path.
        ResourceUploadSheet *sheet = openSheet(true);
        QVERIFY(sheet);
        // A guard pointer, since a finished upload can delete the sheet as well as hide it.
        QPointer<ResourceUploadSheet> watched(sheet);
        int completions = 0;
        connect(sheet, &ResourceUploadSheet::completed, this, [&completions] { ++completions; });
        const QByteArray bytes = pdfFileBytes();
        fill(sheet, write(QStringLiteral("药剂学讲义.pdf"), bytes));
        // The title is the file name without its extension.
        QCOMPARE(sheet->store().title(), QStringLiteral("药剂学讲义"));
        // Clears the log, so the counts below cover only the requests that the submit made.
        service->clearLog();

        QTest::mouseClick(child<PillButton>(sheet, QStringLiteral("resourceUploadSubmit")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!watched || !watched->isVisible(), 10000);
        QCOMPARE(completions, 1);
        QCOMPARE(toasts->texts(), std::vector<QString>{QStringLiteral("资料已上传，通过安全检查后发布")});

        const std::vector<Json> creates = service->requestsTo(listPath, "POST");
        QCOMPARE(creates.size(), std::size_t(1));
        // Compared as dumped JSON, so the keys and values of the create body are checked. With no
        // category chosen, the body carries the one shown here, and size_bytes is the file's exact
        // length.
        const Json expected = {{"title", "药剂学讲义"},          {"description", ""},
                               {"category", "学习资料"},         {"file_name", "药剂学讲义.pdf"},
                               {"mime_type", "application/pdf"}, {"size_bytes", bytes.size()}};
        QCOMPARE(QString::fromStdString(StudyService::bodyOf(creates.front()).dump()),
                 QString::fromStdString(expected.dump()));
        std::vector<Json> puts;
        for (const Json &entry : service->requestsTo(QString(), "PUT"))
            puts.push_back(entry);
        QCOMPARE(puts.size(), std::size_t(1));
        // The file goes by PUT to an /_objects/ path, and that request carries no authorization
        // header.
        QVERIFY(QString::fromStdString(puts.front().at("path").get<std::string>()).startsWith("/_objects/"));
        QVERIFY(!StudyService::hasHeader(puts.front(), "authorization"));
        std::vector<Json> completes;
        for (const Json &entry : service->requestsTo(QStringLiteral("/complete"), "POST"))
            completes.push_back(entry);
        QCOMPARE(completes.size(), std::size_t(1));
        // The completion call sends just the byte count that the server should have received.
        QCOMPARE(QString::fromStdString(StudyService::bodyOf(completes.front()).dump()),
                 QString::fromStdString(Json{{"expected_size", bytes.size()}}.dump()));

        const auto listed = [this] {
            const QList<ResourceCard *> shown = cards();
            return std::any_of(shown.begin(), shown.end(), [](ResourceCard *card) {
                return card->resource().title == QStringLiteral("药剂学讲义");
            });
        };
        // Waits for the list to reload and show the new resource.
        QTRY_VERIFY(listed());
        SharedResource shared;
        for (ResourceCard *card : cards())
            if (card->resource().title == QStringLiteral("药剂学讲义"))
                shared = card->resource();

        // The target already exists with other content, so the download has to replace it.
        const QString target = write(QStringLiteral("saved.pdf"), QByteArray("an older file"));
        const QString done = QStringLiteral("已下载 药剂学讲义.pdf");
        // The service scans for a moment of its own time; until then a grant is refused.
        const auto attempt = [&] {
            await(view->store().downloadTo(shared, target));
            return toasts->last() == done;
        };
        // Each try awaits one full download and passes once the last toast says the file was
        // saved.
        QTRY_VERIFY_WITH_TIMEOUT(attempt(), 15000);
        QCOMPARE(fileBytes(target), bytes);
        // Only one file whose name starts with "saved" is left, so the old file was overwritten in
        // place and no renamed copy was made.
        QCOMPARE(QDir(folder->path()).entryList({QStringLiteral("saved*")}, QDir::Files),
                 QStringList{QStringLiteral("saved.pdf")});
    }

    // `put` says whether the file's PUT ran before the failure. A create answer without an upload
    // leaves nothing to PUT. An upload URL on another host is refused before any request, and its
    // message shows status 0. A failing completion call comes after the PUT.
    void uploadFailuresKeepTheForm_data()
    {
        QTest::addColumn<Json>("fault");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("put");
        const Json withoutUpload = resourceJson(Json{{"id", "res_new"}});
        QTest::newRow("no upload") << Json{{"method", "POST"},
                                           {"path", "/api/v1/resources"},
                                           {"status", 201},
                                           {"body", withoutUpload}}
                                   << "服务端没有返回上传地址，请稍后重试。" << false;
        QTest::newRow("off-domain descriptor")
            << Json{{"method", "POST"},
                    {"path", "/api/v1/resources"},
                    {"status", 201},
                    {"body", resourceJson(Json{{"id", "res_new"},
                                               {"upload",
                                                {{"method", "PUT"},
                                                 {"url", "https://evil.example/_objects/x"},
                                                 {"headers", Json::object()}}}})}}
            << "服务端返回了错误（0）。" << false;
        QTest::newRow("complete fails") << Json{{"method", "POST"},
                                                {"path", "/api/v1/resources/*"},
                                                {"status", 500},
                                                {"body", {{"error", "boom"}}}}
                                        << "服务端返回了错误（500）。" << true;
    }
    void uploadFailuresKeepTheForm()
    {
        QFETCH(Json, fault);
        QFETCH(QString, text);
        QFETCH(bool, put);
        showScreen();
        QTRY_VERIFY(!cards().isEmpty());
        ResourceUploadSheet *sheet = openSheet();
        QVERIFY(sheet);
        fill(sheet, write(QStringLiteral("lab.pdf"), pdfFileBytes()), QStringLiteral("实验"));
        // The surrounding spaces are kept in the store, while the create body carries the trimmed
        // text.
        child<PillTextEditor>(sheet, QStringLiteral("resourceUploadDescription"))->setText(QStringLiteral("  说明 "));
        service->fault(fault);
        service->clearLog();

        await(sheet->store().upload());
        QCOMPARE(child<QLabel>(sheet, QStringLiteral("resourceUploadError"))->text(), text);
        QVERIFY(sheet->isVisible());
        // Counts PUT requests on any path, because the object path is not known ahead of time.
        QCOMPARE(service->requestsTo(QString(), "PUT").size(), std::size_t(put ? 1 : 0));
        const ResourceUploadStore &store = sheet->store();
        QVERIFY(store.file());
        QCOMPARE(store.title(), QStringLiteral("实验"));
        QCOMPARE(store.description(), QStringLiteral("  说明 "));
        QVERIFY(store.confirmsRights());
        QVERIFY(!store.isUploading());
        QCOMPARE(service->requestsTo(listPath, "POST").size(), std::size_t(1));
        QCOMPARE(
            StudyService::bodyOf(service->requestsTo(listPath, "POST").front()).at("description").get<std::string>(),
            std::string("说明"));

        service->clearFaults();
        // With the faults cleared, the same kept form submits again and a second create is sent.
        await(sheet->store().upload());
        QCOMPARE(service->requestsTo(listPath, "POST").size(), std::size_t(2));
    }

    // A file that another program cuts short and lets grow back while the sheet reads it is not
    // taken, and the sheet says why: the file chosen before leaves the box. A read that found the
    // file whole at one of its sizes is taken; the cutting goes on until a read has met a cut.
    void aFileCutShortUnderTheReadIsTold()
    {
        // 8 MiB, that is 8,388,608 bytes, large enough for a read to span several cuts.
        constexpr qint64 full = 8 * 1024 * 1024;
        QByteArray bytes = pdfFileBytes();
        // Pads to exactly `full`, the size the cutter restores the file to.
        bytes.append(QByteArray(full - bytes.size(), 'x'));
        const QString cut = write(QStringLiteral("讲义.pdf"), bytes);
        const QString whole = write(QStringLiteral("课件.pdf"), pdfFileBytes());
        const QString changed = QStringLiteral("文件读取过程中发生变化，请重新选择。");
        showScreen();
        ResourceUploadSheet *sheet = openSheet();
        QVERIFY(sheet);
        ResourceUploadStore &store = sheet->store();
        {
            // The cutter works only inside this block. Leaving the block stops it before the
            // checks below.
            FileCutter cutter(cut, full);
            // Tries at most 1000 rounds. A whole read of the cut file ends no round early; only
            // the error text does.
            for (int round = 0; round < 1000 && store.errorText() != changed; ++round) {
                // The small file loads first, so a file is held when the cut file's read fails,
                // and the check below can see that it left.
                await(store.loadFile(whole));
                QVERIFY(store.file());
                await(store.loadFile(cut));
            }
        }
        QCOMPARE(store.errorText(), std::optional<QString>(changed));
        QVERIFY(!store.file());
        QCOMPARE(child<QLabel>(sheet, QStringLiteral("resourceUploadError"))->text(), changed);
    }

    void sheetReadsFilesAndDrops()
    {
        showScreen();
        ResourceUploadSheet *sheet = openSheet();
        QVERIFY(sheet);
        ResourceUploadStore &store = sheet->store();
        QCOMPARE(child<QLabel>(sheet, QStringLiteral("resourceUploadFileDetail"))->text(),
                 QStringLiteral("点击浏览，或从文件管理器拖入"));
        await(store.loadFile(write(QStringLiteral("课件.pdf"), pdfFileBytes())));
        QCOMPARE(store.title(), QStringLiteral("课件"));
        QCOMPARE(child<PillTextField>(sheet, QStringLiteral("resourceUploadTitle"))->text(), QStringLiteral("课件"));
        // A second file leaves the title set from the first file as it is.
        await(store.loadFile(write(QStringLiteral("别的.docx"), pdfFileBytes())));
        QCOMPARE(store.title(), QStringLiteral("课件"));

        // A refused file takes the one chosen before out of the box.
        await(store.loadFile(write(QStringLiteral("notes.txt"), "text")));
        QVERIFY(!store.file());
        QCOMPARE(child<QLabel>(sheet, QStringLiteral("resourceUploadError"))->text(),
                 QStringLiteral("仅支持 PDF、PPT、PPTX、DOC 与 DOCX。"));

        const QString pdf = write(QStringLiteral("dropped.pdf"), pdfFileBytes());
        // A list with only a web URL is refused.
        QVERIFY(!drop(sheet, {QUrl(QStringLiteral("https://example.com/a.pdf"))}));
        // A mixed list is accepted, and the local file is the one that gets loaded.
        QVERIFY(drop(sheet, {QUrl(QStringLiteral("https://example.com/a.pdf")), QUrl::fromLocalFile(pdf)}));
        QTRY_VERIFY(store.file() && store.file()->name == QStringLiteral("dropped.pdf"));
        QVERIFY(store.errorText() == std::nullopt);

        // While uploading: no drop, no Esc.
        child<QCheckBox>(sheet, QStringLiteral("resourceUploadRights"))->setChecked(true);
        // The create is delayed by 300 ms, so the upload is still running during the checks below.
        service->delay("POST", "resources", 300ms);
        Launched uploading = launch(store.upload());
        QVERIFY(store.isUploading());
        QVERIFY(!drop(sheet, {QUrl::fromLocalFile(write(QStringLiteral("other.pdf"), pdfFileBytes()))}));
        // Neither Esc nor the cancel button closes the sheet while the upload runs.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTest::mouseClick(child<PillButton>(sheet, QStringLiteral("resourceUploadCancel")), Qt::LeftButton);
        QVERIFY(sheet->isVisible());
        // Waits for the upload to end before the sheet and service go away.
        QTRY_VERIFY_WITH_TIMEOUT(*uploading.ended, 10000);
    }

    void courseMenuLabels()
    {
        showScreen();
        ResourceUploadSheet *sheet = openSheet();
        QVERIFY(sheet);
        ResourceUploadStore &store = sheet->store();
        QVERIFY(!store.courses().empty());
        // Shown when no course is chosen and courses exist.
        QCOMPARE(store.selectedCourseLabel(), QStringLiteral("不指定科目"));
        const Course first = store.courses().front();
        store.setCourseId(first.id);
        // A chosen course is labelled with its code, a middle dot and its name. The course
        // control's accessible name matches the label.
        QCOMPARE(store.selectedCourseLabel(), first.code + QStringLiteral(" · ") + first.name);
        QCOMPARE(child<QWidget>(sheet, QStringLiteral("resourceUploadCourse"))->accessibleName(),
                 first.code + QStringLiteral(" · ") + first.name);
        // Rejecting the sheet makes the view drop it, so the next openSheet builds a new one.
        sheet->reject();
        QTRY_VERIFY(!view->uploadSheet());

        service->answer("GET", "courses", 200, Json{{"items", Json::array()}});
        ResourceUploadSheet *empty = openSheet();
        QVERIFY(empty);
        // With no courses, the menu shows this text in place of the no-course text.
        QCOMPARE(empty->store().selectedCourseLabel(), QStringLiteral("没有已同步的课程"));
    }

    // While the courses load, a small spinner stands in the course menu's chevron; the rights box
    // is ticked in the second accent.
    void sheetWhileCoursesLoad()
    {
        showScreen();
        // Holds the course list, so the sheet stays in its loading state.
        service->delay("GET", "courses", held);
        // Calls showUpload directly, because openSheet would wait for the courses to load.
        view->showUpload();
        ResourceUploadSheet *sheet = view->uploadSheet();
        QVERIFY(sheet);
        auto *spinner = child<QWidget>(sheet, QStringLiteral("resourceUploadCoursesLoading"));
        QVERIFY(sheet->store().coursesLoading());
        QVERIFY(spinner->isVisibleTo(sheet));
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->store().coursesLoading(), 10000);
        QVERIFY(!spinner->isVisibleTo(sheet));

        auto *rights = child<QCheckBox>(sheet, QStringLiteral("resourceUploadRights"));
        rights->setChecked(true);
        // Grabs the ticked box and looks for any pixel with saturation above 40 whose hue lies
        // within 12 of accent2's hue. The search stops at the first such pixel.
        const QImage box = rights->grab().toImage();
        bool tinted = false;
        for (int y = 0; y < box.height() && !tinted; ++y)
            for (int x = 0; x < box.width() && !tinted; ++x) {
                const QColor seen = box.pixelColor(x, y);
                tinted = seen.hsvSaturation() > 40 && qAbs(seen.hsvHue() - Organic::accent2.hsvHue()) < 12;
            }
        QVERIFY(tinted);
    }

    void uploadNeedsFileTitleAndTick_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("enabled");
        // Submitting needs a file, a title that is not blank and the tick. Without any one of them
        // the button is disabled.
        QTest::newRow("all three") << true << "标题" << true << true;
        QTest::newRow("no file") << false << "标题" << true << false;
        QTest::newRow("blank title") << true << "   " << true << false;
        QTest::newRow("unticked") << true << "标题" << false << false;
    }
    void uploadNeedsFileTitleAndTick()
    {
        QFETCH(bool, withFile);
        QFETCH(QString, title);
        QFETCH(bool, ticked);
        QFETCH(bool, enabled);
        showScreen();
        ResourceUploadSheet *sheet = openSheet();
        QVERIFY(sheet);
        if (withFile)
            await(sheet->store().loadFile(write(QStringLiteral("x.pdf"), pdfFileBytes())));
        child<PillTextField>(sheet, QStringLiteral("resourceUploadTitle"))->setText(title);
        child<QCheckBox>(sheet, QStringLiteral("resourceUploadRights"))->setChecked(ticked);
        auto *upload = child<PillButton>(sheet, QStringLiteral("resourceUploadSubmit"));
        QCOMPARE(upload->isEnabled(), enabled);
        // A disabled button is drawn at 0.45 opacity, an enabled one at full opacity.
        QCOMPARE(upload->opacity(), enabled ? 1.0 : 0.45);
        service->clearLog();
        QPointer<ResourceUploadSheet> watched(sheet);
        // Return submits only when the button is enabled. isUploading is read right after it, so
        // the upload has to start at the key press.
        QTest::keyClick(sheet, Qt::Key_Return);
        QCOMPARE(sheet->store().isUploading(), enabled);
        if (enabled) // a finished upload closes the sheet
            QTRY_VERIFY_WITH_TIMEOUT(!watched, 10000);
        else
            QCOMPARE(service->requestsTo(listPath, "POST").size(), std::size_t(0));
    }
};

ORVANE_TEST_MAIN(TestResourcesView)
#include "tst_resourcesview.moc"
