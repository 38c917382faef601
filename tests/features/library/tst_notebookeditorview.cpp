#include "app/PendingWork.h"
#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/ScreenProbe.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "design/LoadingState.h"
#include "design/PillButton.h"
#include "design/Tag.h"
#include "features/library/LibraryScreens.h"
#include "features/library/NotebookCard.h"
#include "features/library/NotebookEditorStore.h"
#include "features/library/NotebookEditorView.h"
#include "features/library/NotebookPage.h"
#include "features/library/NotebookWebController.h"
#include "features/library/NotebooksView.h"
#include "features/library/web/NotebookWebEditor.h"
#include "network/Session.h"
#include "shell/MainSplitView.h"
#include "shell/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QRegion>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>

using namespace std::chrono_literals;

namespace {

const QString notebookPath = QStringLiteral("/api/v1/courses/c_pharmacology/notebook");

// The value of `script` in the page, waited for; an invalid value when none came in time.
QVariant evaluated(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
        loop.quit();
    });
    limit.start(20'000);
    if (!done)
        loop.exec();
    return result;
}

// Puts the caret at the end of the page's text and types there, as a student would.
void typeAtEnd(NotebookWebEditor *editor, const QString &text)
{
    evaluated(editor->page(),
              QStringLiteral("(() => { document.body.focus(); const s = document.getSelection(); "
                             "s.selectAllChildren(document.body); s.collapseToEnd(); return true; })()"));
    editor->view()->setFocus();
    QWidget *target = editor->view()->focusProxy() ? editor->view()->focusProxy() : editor->view();
    QTest::keyClicks(target, text);
}

QWidget *pageKeys(NotebookWebEditor *editor)
{
    return editor->view()->focusProxy() ? editor->view()->focusProxy() : editor->view();
}

// The screen's page, which it made through the library this test links.
NotebookWebEditor *pageOf(const NotebookEditorView *editor)
{
    return qobject_cast<NotebookWebEditor *>(editor->webEditor());
}

std::string sentHtml(const Json &entry)
{
    return StudyService::bodyOf(entry).at("content_html").get<std::string>();
}

} // namespace

// The editor in a real web engine, offscreen, against the local study service.
class TestNotebookEditorView : public SignedInServiceTest
{
    Q_OBJECT

private:
    std::vector<Json> saves() { return service->requestsTo(notebookPath, "PUT"); }

private Q_SLOTS:
    // Stored HTML runs nothing under the page's policy; the shim, the tail and the app's own
    // scripts still work, and a link stays in the page.
    void pageRunsOnlyItsOwnScripts()
    {
        const QString stored =
            QStringLiteral("<p id=\"text\">早上好</p>"
                           "<img src=x onerror=\"window.orvaneChanged(); document.title='hacked'\">"
                           "<script>window.webkit.messageHandlers.orvaneInput.postMessage('<p>injected</p>');"
                           "document.title='hacked';</script>"
                           "<a id=\"away\" href=\"https://example.com/\">链接</a>");
        NotebookWebController controller;
        QStringList reports;
        NotebookWebEditor editor(stored, controller, [&reports](const QString &html) { reports << html; });
        QSignalSpy refused(&editor, &NotebookWebEditor::navigationRefused);
        editor.resize(800, 600);
        editor.show();
        // A script given before the page is there waits for it.
        controller.evaluate(QStringLiteral("document.body.dataset.first = 'yes';"));
        QTRY_VERIFY_WITH_TIMEOUT(editor.isLoaded(), 60'000);
        QCOMPARE(evaluated(editor.page(), QStringLiteral("document.body.dataset.first")).toString(),
                 QStringLiteral("yes"));
        QCOMPARE(evaluated(editor.page(), QStringLiteral("document.title")).toString(), QString());
        QCOMPARE(evaluated(editor.page(), QStringLiteral("typeof window.orvaneChanged")).toString(),
                 QStringLiteral("function"));

        typeAtEnd(&editor, QStringLiteral("abc"));
        QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty() && reports.last().contains(QStringLiteral("链接</a>abc")), 20'000);
        // Messages arrive in order: anything the stored HTML had posted would have come first. Each
        // report is a keystroke's, and none carries the tail's script.
        for (const QString &report : std::as_const(reports))
            QVERIFY2(report.contains(QStringLiteral("链接</a>a")) && !report.contains(QStringLiteral("orvaneChanged=")),
                     qPrintable(report));

        // A click on the link (editable text follows none), then the page itself trying to leave:
        // the one request that reaches the page's policy is refused.
        evaluated(editor.page(), QStringLiteral("document.getElementById('away').click(); true"));
        evaluated(editor.page(), QStringLiteral("window.location.href = 'https://example.org/elsewhere'; true"));
        QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, 20'000);
        QCOMPARE(refused.at(0).at(0).toUrl(), QUrl(QStringLiteral("https://example.org/elsewhere")));
        QCOMPARE(evaluated(editor.page(), QStringLiteral("document.body.dataset.first")).toString(),
                 QStringLiteral("yes"));
        QCOMPARE(editor.page()->url(), QUrl(QStringLiteral("orvane-notebook:notebook")));
    }

    // Ctrl with the wheel, +, = , - or 0 zooms a web page; the notebook's page keeps its size.
    // Typed text after the attempts shows they all reached the page before the size is read.
    void pageKeepsItsSize()
    {
        NotebookWebController controller;
        QStringList reports;
        NotebookWebEditor editor(QStringLiteral("<p>早上好</p>"), controller,
                                 [&reports](const QString &html) { reports << html; });
        editor.resize(800, 600);
        editor.show();
        QTRY_VERIFY_WITH_TIMEOUT(editor.isLoaded(), 60'000);
        const double ratio = evaluated(editor.page(), QStringLiteral("window.devicePixelRatio")).toDouble();
        QVERIFY(ratio > 0);

        typeAtEnd(&editor, QStringLiteral("a"));
        QWidget *target = pageKeys(&editor);
        const QPoint middle(target->width() / 2, target->height() / 2);
        for (int step = 0; step < 3; ++step) {
            QWheelEvent wheel(middle, target->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        }
        for (const Qt::Key key : {Qt::Key_Equal, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Minus, Qt::Key_Equal})
            QTest::keyClick(target, key, Qt::ControlModifier);
        QTest::keyClicks(target, QStringLiteral("z"));
        QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty() && reports.last().contains(QStringLiteral("az")), 20'000);

        QCOMPARE(editor.page()->zoomFactor(), 1.0);
        QCOMPARE(evaluated(editor.page(), QStringLiteral("window.devicePixelRatio")).toDouble(), ratio);
    }

    // From the list to the editor, typing, the autosave and Ctrl+S, then leaving with an edit
    // still pending.
    void editingEndToEnd()
    {
        ManualSleepClock clock;
        Session session;
        ShellStore shell;
        ScreenRegistry screens;
        registerLibraryScreens(screens);
        screens.addRoute(DetailRoute::Kind::Notebook, [&clock](const ScreenContext &context, const DetailRoute &route) {
            return new NotebookEditorView(std::get<DetailRoute::Notebook>(route.value).courseId, context.shell, clock);
        });
        MainSplitView split(session, shell, screens);
        split.resize(1400, 900);
        shell.select(AppDestination::Notebooks);
        split.show();
        auto *list = qobject_cast<NotebooksView *>(split.currentScreen());
        QVERIFY(list);
        QTRY_VERIFY(!shownOf<NotebookCard>(list).isEmpty());
        NotebookCard *card = shownOf<NotebookCard>(list).front();
        QCOMPARE(card->notebook().courseId, QStringLiteral("c_pharmacology"));
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, 40));

        QPointer<NotebookEditorView> editorView = qobject_cast<NotebookEditorView *>(split.currentScreen());
        QVERIFY(editorView);
        QVERIFY(shows(editorView, QStringLiteral("正在打开云端笔记…")));
        QVERIFY(!child<Tag>(editorView, QStringLiteral("notebookStatus"))->isVisibleTo(editorView));
        QVERIFY(!child<PillButton>(editorView, QStringLiteral("notebookExport"))->isVisibleTo(editorView));
        QCOMPARE(child<PillButton>(editorView, QStringLiteral("notebookBack"))->toolTip(),
                 QStringLiteral("返回笔记本（Ctrl+[）"));

        NotebookEditorStore &store = editorView->store();
        QStringList chips;
        QObject context;
        Tag *chip = child<Tag>(editorView, QStringLiteral("notebookStatus"));
        connect(&store, &NotebookEditorStore::changed, &context, [&] {
            if (chips.isEmpty() || chips.last() != chip->text())
                chips << chip->text();
        });
        QTRY_VERIFY_WITH_TIMEOUT(editorView->webEditor() && editorView->webEditor()->isLoaded(), 60'000);
        QCOMPARE(chip->text(), QStringLiteral("已同步"));
        QVERIFY(shows(editorView, QStringLiteral("PHAR301")));
        QVERIFY(shows(editorView, QStringLiteral("自动保存 · Ctrl+S 立即同步")));
        QCOMPARE(child<QAbstractButton>(editorView, QStringLiteral("notebookFormat.bold"))->toolTip(),
                 QStringLiteral("加粗（Ctrl+B）"));
        QVERIFY(!child<PillButton>(editorView, QStringLiteral("notebookRetrySave"))->isVisibleTo(editorView));
        chips.clear();

        NotebookWebEditor *page = pageOf(editorView);
        QVERIFY(page);
        // The page is cut to the card's rounded corners: its corner pixel is not the page's.
        const QRegion cut = page->view()->mask();
        QVERIFY(!cut.isEmpty());
        QVERIFY(!cut.contains(QPoint(0, 0)));
        QVERIFY(!cut.contains(QPoint(page->width() - 1, page->height() - 1)));
        QVERIFY(cut.contains(QPoint(page->width() / 2, 0)));
        QVERIFY(cut.contains(QPoint(0, page->height() / 2)));
        typeAtEnd(page, QStringLiteral("xyz"));
        QTRY_VERIFY_WITH_TIMEOUT(store.html().contains(QStringLiteral("xyz")), 20'000);
        QCOMPARE(chip->text(), QStringLiteral("等待同步"));
        QVERIFY(saves().empty());
        clock.advance(900ms);
        QTRY_COMPARE(chip->text(), QStringLiteral("已同步"));
        QCOMPARE(chips, (QStringList{"等待同步", "正在同步", "已同步"}));
        std::vector<Json> sent = saves();
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(sentHtml(sent[0])), NotebookPage::canonicalHtml(store.html()));
        QCOMPARE(StudyService::bodyOf(sent[0]).at("expected_version").get<int>(), 7);

        // Bold, from the toolbar, on the selected word.
        evaluated(page->page(), QStringLiteral("(() => { const r = document.createRange(); "
                                               "r.selectNodeContents(document.querySelector('strong')); "
                                               "const s = document.getSelection(); s.removeAllRanges(); s.addRange(r); "
                                               "return true; })()"));
        QTest::mouseClick(child<QAbstractButton>(editorView, QStringLiteral("notebookFormat.bold")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!store.html().contains(QStringLiteral("<strong>")), 20'000);

        // Ctrl+S with the focus in the page saves at once.
        typeAtEnd(page, QStringLiteral("qqq"));
        QTRY_VERIFY_WITH_TIMEOUT(store.html().contains(QStringLiteral("qqq")), 20'000);
        QTest::keyClick(pageKeys(page), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(saves().size(), std::size_t(2));
        QTRY_COMPARE(chip->text(), QStringLiteral("已同步"));

        // A failed save offers "重试同步", which sends it again.
        service->fail("PUT", "courses/c_pharmacology/notebook", 500);
        typeAtEnd(page, QStringLiteral("www"));
        QTRY_VERIFY_WITH_TIMEOUT(store.html().contains(QStringLiteral("www")), 20'000);
        clock.advance(900ms);
        QTRY_COMPARE(chip->text(), QStringLiteral("同步失败"));
        auto *retry = child<PillButton>(editorView, QStringLiteral("notebookRetrySave"));
        QVERIFY(retry->isVisibleTo(editorView));
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(chip->text(), QStringLiteral("已同步"));
        QVERIFY(!retry->isVisibleTo(editorView));
        QCOMPARE(saves().size(), std::size_t(4));

        // Leaving with an edit the autosave has not sent yet: it is saved after the screen is gone.
        typeAtEnd(page, QStringLiteral("vvv"));
        QTRY_VERIFY_WITH_TIMEOUT(store.html().contains(QStringLiteral("vvv")), 20'000);
        disconnect(&store, nullptr, &context, nullptr); // the chip goes with the screen; the store stays
        QTest::mouseClick(child<PillButton>(editorView, QStringLiteral("notebookBack")), Qt::LeftButton);
        QCOMPARE(shell.path(), std::vector<DetailRoute>{});
        QTRY_VERIFY(!editorView);
        QTRY_COMPARE(saves().size(), std::size_t(5));
        QVERIFY(sentHtml(saves().back()).find("vvv") != std::string::npos);
        QTRY_COMPARE(PendingWork::instance().count(), 0);
    }

    // An edit typed a moment before Ctrl+Q reaches the service before the process ends.
    void quitWaitsForThePendingEdit()
    {
        ManualSleepClock clock;
        Session session;
        ShellStore shell;
        ScreenRegistry screens;
        registerLibraryScreens(screens);
        screens.addRoute(DetailRoute::Kind::Notebook, [&clock](const ScreenContext &context, const DetailRoute &route) {
            return new NotebookEditorView(std::get<DetailRoute::Notebook>(route.value).courseId, context.shell, clock);
        });
        MainWindow window(session, shell, screens);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(session.phase(), Session::Phase::ready(), 20'000);
        shell.select(AppDestination::Notebooks);
        shell.setPath({DetailRoute::notebook(QStringLiteral("c_pharmacology"))});
        QPointer<NotebookEditorView> editorView = window.findChild<NotebookEditorView *>();
        QTRY_VERIFY(editorView = window.findChild<NotebookEditorView *>());
        QTRY_VERIFY_WITH_TIMEOUT(editorView->webEditor() && editorView->webEditor()->isLoaded(), 60'000);
        QVERIFY(pageOf(editorView));
        typeAtEnd(pageOf(editorView), QStringLiteral("bye"));
        QTRY_VERIFY_WITH_TIMEOUT(editorView->store().html().contains(QStringLiteral("bye")), 20'000);
        QVERIFY(saves().empty());

        QTimer::singleShot(0, &window, [&window] { QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier); });
        QTimer keptRunning;
        keptRunning.setSingleShot(true);
        connect(&keptRunning, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        keptRunning.start(60'000);
        QCOMPARE(QApplication::exec(), 0);
        // What main() does once the event loop has ended (with room for a slow machine).
        QVERIFY(PendingWork::instance().finish(60s));
        const std::vector<Json> sent = saves();
        QCOMPARE(sent.size(), std::size_t(1));
        QVERIFY(sentHtml(sent[0]).find("bye") != std::string::npos);
    }
};

ORVANE_TEST_MAIN(TestNotebookEditorView)
#include "tst_notebookeditorview.moc"
