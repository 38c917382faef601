#include "app/PendingWork.h"
#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/ScreenProbe.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/ToastLog.h"
#include "common/WidgetQueries.h"
#include "design/ErrorState.h"
#include "design/LoadingState.h"
#include "design/PillButton.h"
#include "design/Tag.h"
#include "features/library/LibraryScreens.h"
#include "features/library/NotebookCard.h"
#include "features/library/NotebookEditorStore.h"
#include "features/library/NotebookEditorView.h"
#include "features/library/NotebookPage.h"
#include "features/library/NotebookWebController.h"
#include "features/library/NotebooksAPI.h"
#include "features/library/NotebooksView.h"
#include "features/library/web/NotebookWebEditor.h"
#include "network/Session.h"
#include "shell/MainSplitView.h"
#include "shell/MainWindow.h"
#include "shell/RootView.h"
#include "support/AppBus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegion>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QWheelEvent>

#include <csignal>

#include <sys/types.h>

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

// The page's body as the document holds it: `document.body` is whatever element the notes name
// "body", this is not.
const QString realBody =
    QStringLiteral("Object.getOwnPropertyDescriptor(Document.prototype, 'body').get.call(document)");

QString bodyHtml(NotebookWebEditor *editor)
{
    return evaluated(editor->page(), realBody + QStringLiteral(".innerHTML")).toString();
}

// A 120×90 PNG of one colour saved in `folder` as `name`, a picture a student would pick; its
// path, empty if it could not be written.
QString savedPicture(const QTemporaryDir &folder, const QString &name, Qt::GlobalColor colour)
{
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path = folder.filePath(name);
    return picture.save(path, "PNG") ? path : QString();
}

// Puts the caret at the end of the page's text, where a student would type or paste.
void caretAtEnd(NotebookWebEditor *editor)
{
    evaluated(editor->page(), QStringLiteral("(() => { const body = ") + realBody +
                                  QStringLiteral("; body.focus(); const s = document.getSelection(); "
                                                 "s.selectAllChildren(body); s.collapseToEnd(); return true; })()"));
    editor->view()->setFocus();
}

// Types at the end of the page's text, as a student would.
void typeAtEnd(NotebookWebEditor *editor, const QString &text)
{
    caretAtEnd(editor);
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

// Whether every stored picture of the page (one with an object key) has been fetched and decoded.
bool storedPicturesShown(NotebookWebEditor *editor)
{
    return evaluated(
               editor->page(),
               QStringLiteral("(() => { const all = Array.from(document.querySelectorAll('img[data-object-key]'));"
                              " return all.length > 0 && all.every(i => i.complete && i.naturalWidth > 0); })()"))
        .toBool();
}

// Ends the page's renderer process as the kernel's out-of-memory killer would.
void endRenderer(NotebookWebEditor *editor)
{
    QVERIFY(editor);
    QTRY_VERIFY_WITH_TIMEOUT(editor->page()->renderProcessPid() > 0, 20'000);
    QCOMPARE(::kill(pid_t(editor->page()->renderProcessPid()), SIGKILL), 0);
}

// While on, each editing page made has its document request answered by `requested` instead of
// the page's own handler, which is passed along (`served`) for the document a test lets through.
class PageDocuments : public QObject
{
public:
    PageDocuments() { qApp->installEventFilter(this); }
    ~PageDocuments() override { qApp->removeEventFilter(this); }

    bool on = true;

protected:
    virtual void requested(QWebEngineUrlRequestJob *job, QWebEngineUrlSchemeHandler *served) = 0;

    // A page is put into its sheet right after it is made, before its document is asked for.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (on && event->type() == QEvent::ChildAdded) {
            if (auto *page = qobject_cast<NotebookWebEditor *>(static_cast<QChildEvent *>(event)->child())) {
                QWebEngineProfile *profile = page->page()->profile();
                auto *served =
                    const_cast<QWebEngineUrlSchemeHandler *>(profile->urlSchemeHandler(NotebookWebEditor::scheme));
                profile->removeUrlScheme(NotebookWebEditor::scheme);
                profile->installUrlSchemeHandler(NotebookWebEditor::scheme, new Answering(this, served, profile));
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    class Answering : public QWebEngineUrlSchemeHandler
    {
    public:
        Answering(PageDocuments *owner, QWebEngineUrlSchemeHandler *served, QObject *parent)
            : QWebEngineUrlSchemeHandler(parent)
            , m_owner(owner)
            , m_served(served)
        {}
        void requestStarted(QWebEngineUrlRequestJob *job) override
        {
            if (m_owner)
                m_owner->requested(job, m_served);
            else if (m_served)
                m_served->requestStarted(job);
        }

    private:
        QPointer<PageDocuments> m_owner;
        QPointer<QWebEngineUrlSchemeHandler> m_served;
    };
};

// The request failing as a broken installation's or a starved engine's would.
class FailingDocuments : public PageDocuments
{
public:
    int served = 0;

protected:
    void requested(QWebEngineUrlRequestJob *job, QWebEngineUrlSchemeHandler *) override
    {
        ++served;
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
    }
};

// The request left waiting, as an engine that never gets to it would, until release(): the page
// is there and shows nothing.
class HeldDocuments : public PageDocuments
{
public:
    int held() const { return int(m_held.size()); }
    // Serves every held document that is still asked for, and from now on each one as it is
    // asked for (a busy engine may ask only after this).
    void release()
    {
        m_released = true;
        for (const auto &[job, served] : std::exchange(m_held, {}))
            if (job && served)
                served->requestStarted(job);
    }

protected:
    void requested(QWebEngineUrlRequestJob *job, QWebEngineUrlSchemeHandler *served) override
    {
        if (m_released && served)
            served->requestStarted(job);
        else
            m_held.emplace_back(job, served);
    }

private:
    bool m_released = false;
    std::vector<std::pair<QPointer<QWebEngineUrlRequestJob>, QPointer<QWebEngineUrlSchemeHandler>>> m_held;
};

// The darkest ink `widget` draws, over white: 0 for black, 255 for nothing drawn.
int darkestInk(QWidget *widget)
{
    QImage drawn(widget->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::white);
    widget->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    int darkest = 255;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            darkest = std::min(darkest, qGray(drawn.pixel(x, y)));
    return darkest;
}

std::size_t signRequests(StudyService &service)
{
    return service.requestsTo(QStringLiteral("/api/v1/uploads/sign"), "POST").size();
}

std::string sentHtml(const Json &entry)
{
    return StudyService::bodyOf(entry).at("content_html").get<std::string>();
}

// The library's screens, signed in, the editor on a clock of the test's own.
struct NotebookScreens
{
    NotebookScreens()
        : toasts(shell.toasts())
    {
        registerLibraryScreens(screens);
        screens.addRoute(DetailRoute::Kind::Notebook, [this](const ScreenContext &context, const DetailRoute &route) {
            return new NotebookEditorView(std::get<DetailRoute::Notebook>(route.value).courseId, context.shell, clock);
        });
    }

    // The course's notebook pushed onto `split`, once its page is there. A busy machine's engine
    // may keep a page waiting for its renderer, without a word, for tens of seconds or for good
    // (its document served, no renderer, no load finished). The test does not sit that out in
    // real time, which would outlast a request it holds meanwhile (a request gives up after
    // 30 s): past 10 s it reaches the screen's own bound on the screen's clock, as the student
    // would after 30 s, and waits for the page made again. Those losses and their toasts are
    // then let go, so the test starts as after any open.
    NotebookEditorView *open(MainSplitView *split, const QString &courseId)
    {
        NotebookEditorView *editor = push(split, courseId);
        if (!editor)
            return nullptr;
        const auto ready = [editor] { return editor->webEditor() && editor->webEditor()->isLoaded(); };
        int madeAgain = 0;
        // Short of the losses that put the error in the page's place.
        while (!QTest::qWaitFor(ready, 10'000) && madeAgain < NotebookEditorView::pageLossLimit - 1) {
            qWarning("the notebook page was not ready after 10 s: the screen's bound is reached");
            clock.advance(NotebookEditorView::pageReadyBound);
            ++madeAgain;
        }
        if (!ready() && !QTest::qWaitFor(ready, 20'000))
            return nullptr;
        if (madeAgain > 0) {
            clock.advance(NotebookEditorView::pageLossWindow);
            toasts.clear();
        }
        return editor;
    }

    // The course's notebook pushed onto `split`, its page on its way.
    NotebookEditorView *push(MainSplitView *split, const QString &courseId)
    {
        shell.setPath({DetailRoute::notebook(courseId)});
        return qobject_cast<NotebookEditorView *>(split->currentScreen());
    }

    ManualSleepClock clock;
    Session session;
    ShellStore shell;
    ToastLog toasts;
    ScreenRegistry screens;
};

// The main window's split view alone, on the notebooks destination.
struct NotebookWindow : NotebookScreens
{
    NotebookWindow()
    {
        split = std::make_unique<MainSplitView>(session, shell, screens);
        split->resize(1400, 900);
        shell.select(AppDestination::Notebooks);
        split->show();
    }

    NotebookEditorView *open(const QString &courseId = QStringLiteral("c_pharmacology"))
    {
        return NotebookScreens::open(split.get(), courseId);
    }

    NotebookEditorView *push() { return NotebookScreens::push(split.get(), QStringLiteral("c_pharmacology")); }

    std::unique_ptr<MainSplitView> split;
};

// The whole main window, with its menu, the sidebar and the start-up of the session.
struct NotebookApp : NotebookScreens
{
    NotebookApp()
    {
        window = std::make_unique<MainWindow>(session, shell, screens);
        window->show();
    }

    bool ready()
    {
        return QTest::qWaitFor([this] { return session.phase() == Session::Phase::ready(); }, 20'000);
    }

    NotebookEditorView *open()
    {
        shell.select(AppDestination::Notebooks);
        return NotebookScreens::open(window->rootView()->splitView(), QStringLiteral("c_pharmacology"));
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

// The editor in a real web engine, offscreen, against the local study service.
class TestNotebookEditorView : public SignedInServiceTest
{
    Q_OBJECT

public:
    // Each page's way to ready goes to the output, so a slow or failed run says where a page
    // stopped.
    TestNotebookEditorView() { QLoggingCategory::setFilterRules(QStringLiteral("orvane.notebook.page.debug=true")); }

private:
    std::vector<Json> saves() { return service->requestsTo(notebookPath, "PUT"); }

    // Edits a test left unsaved are kept for the signed-in run; the next test starts without them.
    void tearDownTest() override { Q_EMIT AppBus::instance().signedOut(); }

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
        NotebookWebEditor editor(stored, controller, [&reports](const QString &html, int) { reports << html; });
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

    // Whatever the notes hold, saved or pasted, one typed character gives one report: the body
    // as the document has it. Nothing after the notes is parsed into the body.
    void everyEditReportsTheBody_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("pasted");
        const QString named = QStringLiteral("<img name=\"body\" alt=\"图\" src=\"data:image/gif;base64,"
                                             "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7\">");
        QTest::newRow("named image pasted") << "<p>a</p>" << QStringLiteral("<p>copied</p>") + named;
        QTest::newRow("named image saved") << QStringLiteral("<p>a</p>") + named << QString();
        QTest::newRow("unclosed textarea") << "<p>a</p><textarea>" << QString();
        QTest::newRow("unclosed style") << "<p>a</p><style>" << QString();
        QTest::newRow("unclosed noscript") << "<p>a</p><noscript>" << QString();
        QTest::newRow("unclosed comment") << "<p>a</p><!--" << QString();
        QTest::newRow("plaintext") << "<p>a</p><plaintext>x</plaintext>" << QString();
        QTest::newRow("plain paragraph") << "<p>a</p>" << QString();
    }
    void everyEditReportsTheBody()
    {
        QFETCH(QString, stored);
        QFETCH(QString, pasted);
        NotebookWebController controller;
        QStringList reports;
        NotebookWebEditor editor(stored, controller, [&reports](const QString &html, int) { reports << html; });
        editor.resize(800, 600);
        editor.show();
        QTRY_VERIFY_WITH_TIMEOUT(editor.isLoaded(), 60'000);
        QVERIFY(!bodyHtml(&editor).endsWith(u'\n'));
        if (!pasted.isEmpty()) {
            auto *copied = new QMimeData;
            copied->setHtml(pasted);
            copied->setText(QStringLiteral("copied"));
            QGuiApplication::clipboard()->setMimeData(copied);
            caretAtEnd(&editor);
            QTest::keyClick(pageKeys(&editor), Qt::Key_V, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(bodyHtml(&editor).contains(QStringLiteral("name=\"body\"")), 20'000);
            QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty() && reports.last() == bodyHtml(&editor), 20'000);
            reports.clear();
        }
        typeAtEnd(&editor, QStringLiteral("z"));
        QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), 20'000);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.front(), bodyHtml(&editor));
        QVERIFY(reports.front().contains(u'z'));
    }

    // Load, type, save, load again: the notes come back exactly as typed, with nothing added.
    void notesComeBackAsTyped()
    {
        await(NotebooksAPI::saveNotebook(QStringLiteral("c_pharmacology"), QStringLiteral("<p>a</p>"), 7));
        ManualSleepClock clock;
        for (const QString &expected : {QStringLiteral("<p>a</p>"), QStringLiteral("<p>ax</p>")}) {
            NotebookEditorStore store(QStringLiteral("c_pharmacology"), clock);
            await(store.load());
            NotebookWebEditor editor(store.html(), store.editor(), [&store](const QString &html, int generation) {
                store.pageReported(html, generation);
            });
            editor.resize(800, 600);
            editor.show();
            QTRY_VERIFY_WITH_TIMEOUT(editor.isLoaded(), 60'000);
            QCOMPARE(bodyHtml(&editor), expected);
            if (expected != QStringLiteral("<p>a</p>"))
                break;
            typeAtEnd(&editor, QStringLiteral("x"));
            QTRY_VERIFY_WITH_TIMEOUT(store.hasPendingEdits(), 20'000);
            await(store.saveNow());
            QCOMPARE(store.saveState(), NotebookSaveState::Saved);
            QCOMPARE(QString::fromStdString(sentHtml(saves().back())), QStringLiteral("<p>ax</p>"));
        }
    }

    // Ctrl with the wheel, +, = , - or 0 zooms a web page; the notebook's page keeps its size.
    // Typed text after the attempts shows they all reached the page before the size is read.
    void pageKeepsItsSize()
    {
        NotebookWebController controller;
        QStringList reports;
        NotebookWebEditor editor(QStringLiteral("<p>早上好</p>"), controller,
                                 [&reports](const QString &html, int) { reports << html; });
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
        NotebookWindow window;
        ManualSleepClock &clock = window.clock;
        ShellStore &shell = window.shell;
        MainSplitView &split = *window.split;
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

    // Leaving starts the save of the last edit; the notebook opened again while that save is held
    // shows the edit, and its next save goes on from the version the held one made.
    void reopeningWhileTheLeaveSaveRuns()
    {
        NotebookWindow window;
        NotebookEditorView *first = window.open();
        QVERIFY(first);
        typeAtEnd(pageOf(first), QStringLiteral("held"));
        QTRY_VERIFY_WITH_TIMEOUT(first->store().html().contains(QStringLiteral("held")), 20'000);
        service->hold("PUT", "courses/c_pharmacology/notebook", "leave");
        window.shell.setPath({});
        QTRY_COMPARE(saves().size(), std::size_t(1));

        NotebookEditorView *again = window.open();
        QVERIFY(again);
        QVERIFY(bodyHtml(pageOf(again)).contains(QStringLiteral("held")));
        QCOMPARE(service->heldCount("leave"), 1);
        service->release("leave");
        Tag *chip = child<Tag>(again, QStringLiteral("notebookStatus"));
        QTRY_COMPARE_WITH_TIMEOUT(chip->text(), QStringLiteral("已同步"), 20'000);
        typeAtEnd(pageOf(again), QStringLiteral("more"));
        QTRY_VERIFY_WITH_TIMEOUT(again->store().html().contains(QStringLiteral("more")), 20'000);
        window.clock.advance(900ms);
        QTRY_COMPARE(saves().size(), std::size_t(2));
        QTRY_COMPARE(chip->text(), QStringLiteral("已同步"));
        QCOMPARE(StudyService::bodyOf(saves()[1]).at("expected_version").get<int>(), 8);
        QVERIFY(sentHtml(saves()[1]).find("heldmore") != std::string::npos);
        QVERIFY(window.toasts.texts().empty());
    }

    // A conflict shows the banner; "重新载入" puts the service's copy in the page.
    void conflictBannerReloadsTheServicesCopy()
    {
        NotebookWindow window;
        NotebookEditorView *editor = window.open();
        QVERIFY(editor);
        auto *banner = child<QWidget>(editor, QStringLiteral("notebookConflict"));
        QVERIFY(!banner->isVisibleTo(editor));
        await(NotebooksAPI::saveNotebook(QStringLiteral("c_pharmacology"), QStringLiteral("<p>另一台设备</p>"), 7));
        typeAtEnd(pageOf(editor), QStringLiteral("mine"));
        QTRY_VERIFY_WITH_TIMEOUT(editor->store().hasPendingEdits(), 20'000);
        window.clock.advance(900ms);
        Tag *chip = child<Tag>(editor, QStringLiteral("notebookStatus"));
        QTRY_COMPARE(chip->text(), QStringLiteral("版本冲突"));
        QVERIFY(banner->isVisibleTo(editor));
        QVERIFY(shows(editor, QStringLiteral("笔记在另一台设备上已更新")));

        // The student was typing: the button leaves the keyboard in the page, and what is typed
        // next goes on after the service's text, not before it.
        caretAtEnd(pageOf(editor));
        QTest::mouseClick(child<PillButton>(editor, QStringLiteral("notebookReload")), Qt::LeftButton);
        QTRY_COMPARE(window.toasts.last(), QStringLiteral("已载入云端版本 v8"));
        QVERIFY(!banner->isVisibleTo(editor));
        QCOMPARE(chip->text(), QStringLiteral("已同步"));
        QTRY_COMPARE_WITH_TIMEOUT(bodyHtml(pageOf(editor)), QStringLiteral("<p>另一台设备</p>"), 20'000);
        QTest::keyClicks(pageKeys(pageOf(editor)), QStringLiteral("Q"));
        QTRY_COMPARE_WITH_TIMEOUT(bodyHtml(pageOf(editor)), QStringLiteral("<p>另一台设备Q</p>"), 20'000);
    }

    // While a picture goes in, its button shows a spinner and takes no click.
    void imageButtonIsBusyWhileAPictureGoesIn()
    {
        NotebookWindow window;
        NotebookEditorView *editor = window.open();
        QVERIFY(editor);
        QTemporaryDir folder;
        const QString path = savedPicture(folder, QStringLiteral("细胞.png"), Qt::gray);
        QVERIFY(!path.isEmpty());
        auto *button = child<QAbstractButton>(editor, QStringLiteral("notebookInsertImage"));
        QVERIFY(button->isEnabled());
        service->hold("POST", "uploads/presign", "presign");
        const Launched inserting = launch(editor->store().insertImageFrom(path));
        QVERIFY(!button->isEnabled());
        QVERIFY(child<QWidget>(button, QStringLiteral("notebookFormatSpinner"))->isVisibleTo(button));
        QTRY_COMPARE(service->heldCount("presign"), 1);
        QVERIFY(!button->isEnabled()); // still busy while the upload waits
        service->release("presign");
        QTRY_VERIFY_WITH_TIMEOUT(inserting.done(), 20'000);
        QVERIFY(button->isEnabled());
        QVERIFY(!child<QWidget>(button, QStringLiteral("notebookFormatSpinner"))->isVisibleTo(button));
        QTRY_VERIFY_WITH_TIMEOUT(bodyHtml(pageOf(editor)).contains(QStringLiteral("alt=\"细胞\"")), 20'000);
        // Shown from the store it was uploaded to.
        QTRY_VERIFY_WITH_TIMEOUT(storedPicturesShown(pageOf(editor)), 20'000);
    }

    // A picture put in from the toolbar lands in the notes, wherever the page's caret was or
    // was not, and is saved with its object key; nothing selected goes.
    void insertedPictureLandsAndIsSaved_data()
    {
        QTest::addColumn<QString>("before"); // what the student did in the page first
        QTest::addColumn<int>("position");   // where the new picture is among the page's pictures
        QTest::newRow("page never had the focus") << "nothing" << 2;
        QTest::newRow("first picture clicked, then Ctrl+End") << "click" << 2;
        QTest::newRow("first picture selected") << "select" << 1;
    }
    void insertedPictureLandsAndIsSaved()
    {
        QFETCH(QString, before);
        QFETCH(int, position);
        NotebookWindow window;
        NotebookEditorView *editor = window.open(QStringLiteral("c_biochem"));
        QVERIFY(editor);
        NotebookWebEditor *page = pageOf(editor);
        QTRY_VERIFY_WITH_TIMEOUT(storedPicturesShown(page), 20'000);
        const QString firstPicture = QStringLiteral("document.querySelector('img')");
        if (before == u"click") {
            const QVariantList box =
                evaluated(page->page(), QStringLiteral("(() => { const r = %1.getBoundingClientRect();"
                                                       " return [r.x, r.y, r.width, r.height]; })()")
                                            .arg(firstPicture))
                    .toList();
            QCOMPARE(box.size(), 4);
            const QRect shown(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt());
            QVERIFY(!shown.isEmpty());
            QTest::mouseClick(pageKeys(page), Qt::LeftButton, {}, shown.center());
            QTest::keyClick(pageKeys(page), Qt::Key_End, Qt::ControlModifier);
        } else if (before == u"select") {
            evaluated(page->page(), QStringLiteral("(() => { const r = document.createRange(); r.selectNode(%1);"
                                                   " const s = document.getSelection(); s.removeAllRanges();"
                                                   " s.addRange(r); return true; })()")
                                        .arg(firstPicture));
        }
        service->clearLog();
        QTemporaryDir folder;
        const QString path = savedPicture(folder, QStringLiteral("新图.png"), Qt::darkCyan);
        QVERIFY(!path.isEmpty());
        await(editor->store().insertImageFrom(path));

        const QString keys =
            QStringLiteral("Array.from(document.querySelectorAll('img')).map(i => i.dataset.objectKey)");
        QTRY_COMPARE_WITH_TIMEOUT(evaluated(page->page(), keys).toStringList().size(), 3, 20'000);
        const QStringList shownKeys = evaluated(page->page(), keys).toStringList();
        const QString curve = QStringLiteral("notes/u_linzhixia/michaelis-curve.png");
        QCOMPARE(shownKeys.count(curve), 2);
        const QString inserted = shownKeys[position];
        QVERIFY2(inserted != curve && !inserted.isEmpty(), qPrintable(shownKeys.join(u',')));

        window.clock.advance(900ms);
        QTRY_COMPARE_WITH_TIMEOUT(editor->store().saveState(), NotebookSaveState::Saved, 20'000);
        QCOMPARE(service->requestsTo(QStringLiteral("/api/v1/courses/c_biochem/notebook"), "PUT").size(),
                 std::size_t(1));
        const Notebook stored = await(NotebooksAPI::notebook(QStringLiteral("c_biochem")));
        const QString html = stored.contentHtml.value_or(QString());
        QVERIFY2(html.contains(QStringLiteral("data-object-key=\"") + inserted + u'"'), qPrintable(html));
        QCOMPARE(html.count(curve), 2);
        QVERIFY(window.toasts.texts().empty());
    }

    // A picture the page could not take is told, and nothing is saved for it.
    void aPictureThatCannotGoInIsTold()
    {
        NotebookWindow window;
        NotebookEditorView *editor = window.open();
        QVERIFY(editor);
        NotebookWebEditor *page = pageOf(editor);
        const QString unchanged = bodyHtml(page);
        // Nowhere to put it: the notes take no input.
        evaluated(page->page(), realBody + QStringLiteral(".setAttribute('contenteditable', 'false'); true"));
        service->clearLog();
        QTemporaryDir folder;
        const QString path = savedPicture(folder, QStringLiteral("新图.png"), Qt::darkCyan);
        QVERIFY(!path.isEmpty());
        await(editor->store().insertImageFrom(path));

        QTRY_VERIFY_WITH_TIMEOUT(!window.toasts.texts().empty(), 20'000);
        QCOMPARE(window.toasts.last(), QStringLiteral("图片未能插入笔记，请再试一次。"));
        // A report the page sent would have come before this answer.
        evaluated(page->page(), QStringLiteral("true"));
        window.clock.advance(900ms);
        QTRY_VERIFY(!editor->store().saveInFlight());
        QVERIFY(!editor->store().hasPendingEdits());
        QVERIFY(saves().empty());
        QCOMPARE(bodyHtml(page), unchanged);
    }

    // What the page may fetch: pictures over https from the internet and the object store, and
    // nothing else.
    void pageRequests_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("storage");
        QTest::addColumn<bool>("allowed");
        const int image = QWebEngineUrlRequestInfo::ResourceTypeImage;
        const QString cloud = QStringLiteral("storage.orvane.cn");
        const QString local = QStringLiteral("127.0.0.1");
        QTest::newRow("https picture on the web") << "https://upload.wikimedia.org/a/b.png" << image << cloud << true;
        QTest::newRow("https picture at a public address") << "https://93.184.216.34/b.png" << image << cloud << true;
        QTest::newRow("https picture in the store") << "https://storage.orvane.cn/k.png" << image << cloud << true;
        QTest::newRow("https 172.32.0.1, outside 172.16/12") << "https://172.32.0.1/b.png" << image << cloud << true;
        QTest::newRow("https 10.x") << "https://10.1.2.3/b.png" << image << cloud << false;
        QTest::newRow("https 192.168.x") << "https://192.168.1.1/b.png" << image << cloud << false;
        QTest::newRow("https 172.16.x") << "https://172.16.0.1/b.png" << image << cloud << false;
        QTest::newRow("https 172.31.x") << "https://172.31.255.254/b.png" << image << cloud << false;
        QTest::newRow("https 169.254.x") << "https://169.254.169.254/latest" << image << cloud << false;
        QTest::newRow("https 127.x") << "https://127.0.0.2/b.png" << image << cloud << false;
        QTest::newRow("https 127.x beside a loopback store") << "https://127.0.0.2/b.png" << image << local << false;
        QTest::newRow("https 0.0.0.0") << "https://0.0.0.0/b.png" << image << cloud << false;
        QTest::newRow("https localhost") << "https://localhost/b.png" << image << cloud << false;
        QTest::newRow("https LOCALHOST.") << "https://LOCALHOST./b.png" << image << cloud << false;
        QTest::newRow("https a name under localhost") << "https://nas.localhost/b.png" << image << cloud << false;
        QTest::newRow("https [::1]") << "https://[::1]/b.png" << image << cloud << false;
        QTest::newRow("https [fd00::1]") << "https://[fd00::1]/b.png" << image << cloud << false;
        QTest::newRow("https [fc00::1]") << "https://[fc00::1]/b.png" << image << cloud << false;
        QTest::newRow("https [fe80::1]") << "https://[fe80::1]/b.png" << image << cloud << false;
        QTest::newRow("https [::ffff:192.168.0.1]") << "https://[::ffff:192.168.0.1]/b.png" << image << cloud << false;
        QTest::newRow("https [::ffff:7f00:1]") << "https://[::ffff:7f00:1]/b.png" << image << cloud << false;
        QTest::newRow("https [::10.0.0.1]") << "https://[::10.0.0.1]/b.png" << image << cloud << false;
        QTest::newRow("https public IPv6") << "https://[2606:4700::1111]/b.png" << image << cloud << true;
        QTest::newRow("http on the web") << "http://upload.wikimedia.org/a/b.png" << image << cloud << false;
        QTest::newRow("http to a store on the web") << "http://storage.orvane.cn/k.png" << image << cloud << false;
        QTest::newRow("http to the loopback store") << "http://127.0.0.1:8123/_objects/k" << image << local << true;
        QTest::newRow("http to another loopback address") << "http://127.0.0.2:8123/k" << image << local << false;
        QTest::newRow("http localhost beside the loopback store")
            << "http://localhost:8123/k" << image << local << false;
        QTest::newRow("file") << "file:///etc/passwd" << image << local << false;
        QTest::newRow("ftp") << "ftp://upload.wikimedia.org/b.png" << image << cloud << false;
        QTest::newRow("blob") << "blob:https://example.com/0a1b" << image << cloud << false;
        const std::pair<const char *, QWebEngineUrlRequestInfo::ResourceType> others[] = {
            {"script", QWebEngineUrlRequestInfo::ResourceTypeScript},
            {"frame", QWebEngineUrlRequestInfo::ResourceTypeSubFrame},
            {"xhr", QWebEngineUrlRequestInfo::ResourceTypeXhr},
            {"stylesheet", QWebEngineUrlRequestInfo::ResourceTypeStylesheet},
            {"font", QWebEngineUrlRequestInfo::ResourceTypeFontResource},
            {"media", QWebEngineUrlRequestInfo::ResourceTypeMedia},
            {"favicon", QWebEngineUrlRequestInfo::ResourceTypeFavicon},
            {"ping", QWebEngineUrlRequestInfo::ResourceTypePing},
        };
        for (const auto &[name, type] : others) {
            QTest::addRow("https web picture as %s", name)
                << "https://upload.wikimedia.org/a/b.png" << int(type) << cloud << false;
            QTest::addRow("loopback store as %s", name)
                << "http://127.0.0.1:8123/_objects/k" << int(type) << local << false;
        }
        QTest::newRow("the document") << "orvane-notebook:notebook"
                                      << int(QWebEngineUrlRequestInfo::ResourceTypeMainFrame) << cloud << true;
        QTest::newRow("data picture") << "data:image/gif;base64,R0lGODlhAQABAAAAACw=" << image << cloud << true;
    }
    void pageRequests()
    {
        QFETCH(QString, url);
        QFETCH(int, type);
        QFETCH(QString, storage);
        QFETCH(bool, allowed);
        QCOMPARE(NotebookWebEditor::mayLoad(QUrl(url), QWebEngineUrlRequestInfo::ResourceType(type), storage), allowed);
    }

    // The biochemistry notebook's stored picture (twice in the notes) is fetched from the object
    // store and shown; a picture on this machine outside the store is never asked for.
    void storedPicturesShowAndNothingElseLoads()
    {
        // Every address of this machine but the store's own: 127.0.0.2, and localhost over https,
        // which the page's policy alone would let through.
        QTcpServer elsewhere;
        QVERIFY(elsewhere.listen(QHostAddress::Any, 0));
        NotebookWindow window;
        NotebookEditorView *editor = window.open(QStringLiteral("c_biochem"));
        QVERIFY(editor);
        NotebookWebEditor *page = pageOf(editor);
        QTRY_VERIFY_WITH_TIMEOUT(storedPicturesShown(page), 20'000);
        QCOMPARE(
            evaluated(page->page(), QStringLiteral("document.querySelectorAll('img[data-object-key]').length")).toInt(),
            2);
        QCOMPARE(signRequests(*service), std::size_t(1));
        QVERIFY(!service->requestsTo(QStringLiteral("/michaelis-curve.png"), "GET").empty());

        for (const QString &away :
             {QStringLiteral("http://127.0.0.2:%1/picture.png"), QStringLiteral("https://localhost:%1/picture.png")}) {
            const QString address = away.arg(elsewhere.serverPort());
            evaluated(page->page(), QStringLiteral("(() => { const i = document.createElement('img'); i.id = 'away';"
                                                   " i.src = %1; document.body.appendChild(i); return true; })()")
                                        .arg(NotebookPage::js(address)));
            // Refused, the picture ends at once; asked for, the listener here never answers.
            QTRY_VERIFY_WITH_TIMEOUT(
                elsewhere.hasPendingConnections() ||
                    evaluated(page->page(), QStringLiteral("document.getElementById('away').complete")).toBool(),
                20'000);
            QCOMPARE(evaluated(page->page(), QStringLiteral("document.getElementById('away').naturalWidth")).toInt(),
                     0);
            QVERIFY2(!elsewhere.hasPendingConnections(), qPrintable(address));
            evaluated(page->page(), QStringLiteral("document.getElementById('away').remove(); true"));
        }
    }

    // A notebook opened again from the store its last showing left (its saves fail) asks for
    // its pictures' addresses again, and shows them; the edits stay.
    void reopenedNotebookSignsItsPicturesAgain()
    {
        NotebookWindow window;
        service->fail("PUT", "courses/c_biochem/notebook", 500, {.times = StudyService::untilCleared});
        NotebookEditorView *editor = window.open(QStringLiteral("c_biochem"));
        QVERIFY(editor);
        QTRY_VERIFY_WITH_TIMEOUT(storedPicturesShown(pageOf(editor)), 20'000);
        NotebookEditorStore *store = &editor->store();
        typeAtEnd(pageOf(editor), QStringLiteral("keep"));
        QTRY_VERIFY_WITH_TIMEOUT(store->html().contains(QStringLiteral("keep")), 20'000);
        window.clock.advance(900ms);
        QTRY_COMPARE(store->saveState(), NotebookSaveState::Failed);
        QCOMPARE(signRequests(*service), std::size_t(1));

        window.shell.setPath({});
        QTRY_VERIFY(!window.split->currentScreen()->inherits("NotebookEditorView"));
        editor = window.open(QStringLiteral("c_biochem"));
        QVERIFY(editor);
        QCOMPARE(&editor->store(), store);
        QTRY_COMPARE_WITH_TIMEOUT(signRequests(*service), std::size_t(2), 20'000);
        QTRY_VERIFY_WITH_TIMEOUT(storedPicturesShown(pageOf(editor)), 20'000);
        QVERIFY(bodyHtml(pageOf(editor)).contains(QStringLiteral("keep")));
        // The notes keep the key, not an address.
        QVERIFY(NotebookPage::canonicalHtml(store->html()).contains(QStringLiteral("data-object-key=")));
        QVERIFY(!NotebookPage::canonicalHtml(store->html()).contains(QStringLiteral("_objects")));
    }

    // The page of a screen torn down after the next screen's page on the same notes is there (a
    // notebook opened again while the last showing is still going) leaves the scripts to that one.
    void pageGoingAfterItsSuccessorLeavesItTheScripts()
    {
        NotebookWebController controller;
        const auto unheard = [](const QString &, int) {};
        auto first = std::make_unique<NotebookWebEditor>(QStringLiteral("<p>一</p>"), controller, unheard);
        first->show();
        QTRY_VERIFY_WITH_TIMEOUT(first->isLoaded(), 60'000);
        NotebookWebEditor second(QStringLiteral("<p>二</p>"), controller, unheard);
        second.show();
        QTRY_VERIFY_WITH_TIMEOUT(second.isLoaded(), 60'000);
        first.reset();
        QVERIFY(controller.isAttached());
        controller.evaluate(QStringLiteral("document.title = 'reached';"));
        QTRY_COMPARE_WITH_TIMEOUT(second.page()->title(), QStringLiteral("reached"), 20'000);
    }

    // The page's process ends (a crash, the out-of-memory killer) with a save under way: a new
    // page comes at once with the notes the old one reported, its pictures signed again and the
    // caret at the end; the save goes on, the student is told, and what is typed next is saved.
    void endedPageComesBackWithTheNotes()
    {
        NotebookWindow window;
        window.split->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.split.get()));
        NotebookEditorView *editor = window.open(QStringLiteral("c_biochem"));
        QVERIFY(editor);
        QPointer<NotebookWebEditor> first = pageOf(editor);
        QTRY_VERIFY_WITH_TIMEOUT(storedPicturesShown(first), 20'000);
        NotebookEditorStore &store = editor->store();
        typeAtEnd(first, QStringLiteral("before"));
        QTRY_VERIFY_WITH_TIMEOUT(store.html().contains(QStringLiteral("before")), 20'000);
        service->hold("PUT", "courses/c_biochem/notebook", "save");
        window.clock.advance(900ms);
        QTRY_COMPARE(service->heldCount("save"), 1);
        const std::size_t signedBefore = signRequests(*service);

        endRenderer(first);
        QTRY_VERIFY_WITH_TIMEOUT(!first, 20'000);
        QTRY_VERIFY_WITH_TIMEOUT(pageOf(editor) && pageOf(editor)->isLoaded(), 60'000);
        NotebookWebEditor *page = pageOf(editor);
        QCOMPARE(window.toasts.texts(), std::vector<QString>{QStringLiteral("笔记页面意外停止，已重新载入。")});
        QVERIFY(bodyHtml(page).contains(QStringLiteral("before")));
        QTRY_VERIFY_WITH_TIMEOUT(signRequests(*service) > signedBefore, 20'000);
        QTRY_VERIFY_WITH_TIMEOUT(storedPicturesShown(page), 20'000);
        QCOMPARE(child<Tag>(editor, QStringLiteral("notebookStatus"))->text(), QStringLiteral("正在同步"));
        service->release("save");
        QTRY_COMPARE_WITH_TIMEOUT(store.saveState(), NotebookSaveState::Saved, 20'000);

        // No caret is put anywhere by the test: keys go where the new page left it.
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("after"));
        QTRY_VERIFY_WITH_TIMEOUT(store.html().contains(QStringLiteral("beforeafter")), 20'000);
        window.clock.advance(900ms);
        const auto biochemSaves = [this] {
            return service->requestsTo(QStringLiteral("/api/v1/courses/c_biochem/notebook"), "PUT");
        };
        QTRY_COMPARE_WITH_TIMEOUT(biochemSaves().size(), std::size_t(2), 20'000);
        QTRY_COMPARE_WITH_TIMEOUT(store.saveState(), NotebookSaveState::Saved, 20'000);
        const std::vector<Json> sent = biochemSaves();
        QVERIFY(sentHtml(sent[0]).find("before") != std::string::npos);
        QVERIFY(sentHtml(sent[1]).find("beforeafter") != std::string::npos);
        QCOMPARE(StudyService::bodyOf(sent[1]).at("expected_version").get<int>(),
                 StudyService::bodyOf(sent[0]).at("expected_version").get<int>() + 1);
        QCOMPARE(window.toasts.texts().size(), std::size_t(1));
    }

    // A page that keeps ending is not made again for ever: the third end within a minute leaves
    // the error with "重新加载" in its place, while the chip, "重试同步" and the quit guard go on
    // from the store. An end a minute after the first is one more page made again.
    void pageThatKeepsEndingShowsTheError_data()
    {
        QTest::addColumn<bool>("minuteBeforeTheThird");
        QTest::addColumn<bool>("error");
        QTest::newRow("three within a minute") << false << true;
        QTest::newRow("the third a minute later") << true << false;
    }
    void pageThatKeepsEndingShowsTheError()
    {
        QFETCH(bool, minuteBeforeTheThird);
        QFETCH(bool, error);
        NotebookWindow window;
        NotebookEditorView *editor = window.open();
        QVERIFY(editor);
        NotebookEditorStore &store = editor->store();
        service->fail("PUT", "courses/c_pharmacology/notebook", 503, {.times = StudyService::untilCleared});
        typeAtEnd(pageOf(editor), QStringLiteral("kept"));
        QTRY_VERIFY_WITH_TIMEOUT(store.html().contains(QStringLiteral("kept")), 20'000);
        window.clock.advance(900ms);
        Tag *chip = child<Tag>(editor, QStringLiteral("notebookStatus"));
        QTRY_COMPARE(chip->text(), QStringLiteral("同步失败"));

        for (int end = 1; end <= NotebookEditorView::pageLossLimit; ++end) {
            if (end == NotebookEditorView::pageLossLimit && minuteBeforeTheThird)
                window.clock.advance(NotebookEditorView::pageLossWindow);
            QPointer<NotebookWebEditor> page = pageOf(editor);
            endRenderer(page);
            QTRY_VERIFY_WITH_TIMEOUT(!page, 20'000);
            if (end < NotebookEditorView::pageLossLimit || !error)
                QTRY_VERIFY_WITH_TIMEOUT(pageOf(editor) && pageOf(editor)->isLoaded(), 60'000);
        }
        const std::vector<QString> told = window.toasts.texts();
        QCOMPARE(std::count(told.begin(), told.end(), QStringLiteral("笔记页面意外停止，已重新载入。")), error ? 2 : 3);
        auto *shown = editor->findChild<ErrorState *>(QStringLiteral("notebookPageError"));
        if (!error) {
            QVERIFY(!shown);
            QVERIFY(bodyHtml(pageOf(editor)).contains(QStringLiteral("kept")));
            return;
        }
        QVERIFY(shown);
        QTRY_VERIFY(shown->isVisibleTo(editor));
        QVERIFY(!pageOf(editor));
        QCOMPARE(shown->messageLabel()->text(), QStringLiteral("笔记页面多次意外停止。"));
        QCOMPARE(shown->retryButton()->text(), QStringLiteral("重新加载"));
        QCOMPARE(chip->text(), QStringLiteral("同步失败"));
        QVERIFY(PendingWork::instance().hasUnsaved());
        service->clearFaults();
        QTest::mouseClick(child<PillButton>(editor, QStringLiteral("notebookRetrySave")), Qt::LeftButton);
        QTRY_COMPARE(chip->text(), QStringLiteral("已同步"));
        QVERIFY(sentHtml(saves().back()).find("kept") != std::string::npos);

        QTest::mouseClick(shown->retryButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(pageOf(editor) && pageOf(editor)->isLoaded(), 60'000);
        QTRY_VERIFY(!editor->findChild<ErrorState *>(QStringLiteral("notebookPageError")));
        QVERIFY(bodyHtml(pageOf(editor)).contains(QStringLiteral("kept")));
        // The press starts a new count: one more end makes the page again.
        QPointer<NotebookWebEditor> page = pageOf(editor);
        endRenderer(page);
        QTRY_VERIFY_WITH_TIMEOUT(pageOf(editor) && pageOf(editor) != page && pageOf(editor)->isLoaded(), 60'000);
    }

    // A document that does not load is a lost page too: made again, and after the third failure
    // in a minute the error, whose "重新加载" brings the notes once the page loads again.
    void pageThatFailsToLoadShowsTheError()
    {
        FailingDocuments failing;
        NotebookWindow window;
        NotebookEditorView *editor = window.push();
        QVERIFY(editor);
        QPointer<ErrorState> shown;
        QTRY_VERIFY_WITH_TIMEOUT(shown = editor->findChild<ErrorState *>(QStringLiteral("notebookPageError")), 60'000);
        QCOMPARE(failing.served, NotebookEditorView::pageLossLimit);
        QCOMPARE(shown->retryButton()->text(), QStringLiteral("重新加载"));
        QVERIFY(!pageOf(editor));

        failing.on = false;
        QTest::mouseClick(shown->retryButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(pageOf(editor) && pageOf(editor)->isLoaded(), 60'000);
        QCOMPARE(bodyHtml(pageOf(editor)), editor->store().html());
        QVERIFY(!editor->store().html().isEmpty());
    }

    // Without a page to act on (the error in its place, or a page made again that has not loaded)
    // the toolbar is disabled, and what the student did before (a picture on its way) is not
    // kept for the next page: that one shows the notes exactly as the store holds them, and
    // nothing is saved.
    void clicksWithoutAPageActOnNothing_data()
    {
        QTest::addColumn<bool>("error");
        QTest::newRow("the error in the page's place") << true;
        QTest::newRow("between two pages") << false;
    }
    void clicksWithoutAPageActOnNothing()
    {
        QFETCH(bool, error);
        NotebookWindow window;
        NotebookEditorView *editor = window.open();
        QVERIFY(editor);
        NotebookEditorStore &store = editor->store();
        QTemporaryDir folder;
        const QString path = savedPicture(folder, QStringLiteral("新图.png"), Qt::darkCyan);
        QVERIFY(!path.isEmpty());
        auto *bold = child<QAbstractButton>(editor, QStringLiteral("notebookFormat.bold"));
        const int enabledInk = darkestInk(bold);
        service->hold("POST", "uploads/sign", "sign");
        const Launched inserting = launch(store.insertImageFrom(path));
        QTRY_COMPARE_WITH_TIMEOUT(service->heldCount("sign"), 1, 20'000);

        std::optional<HeldDocuments> held;
        const int ends = error ? NotebookEditorView::pageLossLimit : 1;
        for (int end = 1; end <= ends; ++end) {
            if (end == ends)
                held.emplace();
            QPointer<NotebookWebEditor> page = pageOf(editor);
            endRenderer(page);
            QTRY_VERIFY_WITH_TIMEOUT(!page, 20'000);
            if (end < ends)
                QTRY_VERIFY_WITH_TIMEOUT(pageOf(editor) && pageOf(editor)->isLoaded(), 60'000);
        }
        if (error) {
            QVERIFY(editor->findChild<ErrorState *>(QStringLiteral("notebookPageError")));
        } else {
            // The next page is there, its document asked for and not served.
            QTRY_COMPARE_WITH_TIMEOUT(held->held(), 1, 60'000);
            QVERIFY(pageOf(editor) && !pageOf(editor)->isLoaded());
        }
        const QString kept = store.html();

        // The picture is ready with no page for it: the student hears it did not go in.
        service->release("sign");
        QTRY_VERIFY_WITH_TIMEOUT(inserting.done(), 20'000);
        QTRY_COMPARE(window.toasts.last(), QStringLiteral("图片未能插入笔记，请再试一次。"));
        const QStringList buttons = {
            QStringLiteral("notebookFormat.bold"),
            QStringLiteral("notebookFormat.italic"),
            QStringLiteral("notebookFormat.underline"),
            QStringLiteral("notebookFormat.textformat.size.larger"),
            QStringLiteral("notebookFormat.text.justify.left"),
            QStringLiteral("notebookFormat.list.bullet"),
            QStringLiteral("notebookFormat.list.number"),
            QStringLiteral("notebookInsertImage"),
        };
        for (const QString &name : buttons) {
            auto *button = child<QAbstractButton>(editor, name);
            QVERIFY2(!button->isEnabled(), qPrintable(name));
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // Visibly so: its symbol is drawn faint.
        QVERIFY2(darkestInk(bold) > enabledInk + 60,
                 qPrintable(QStringLiteral("%1 disabled, %2 enabled").arg(darkestInk(bold)).arg(enabledInk)));

        held->on = false;
        if (error)
            QTest::mouseClick(editor->findChild<ErrorState *>(QStringLiteral("notebookPageError"))->retryButton(),
                              Qt::LeftButton);
        else
            held->release();
        QTRY_VERIFY_WITH_TIMEOUT(pageOf(editor) && pageOf(editor)->isLoaded(), 60'000);
        NotebookWebEditor *page = pageOf(editor);
        // The caret is placed after anything the page was given on its way; a report of a change
        // would have come before this answer.
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(bodyHtml(page), kept);
        QCOMPARE(store.html(), kept);
        for (const QString &name : buttons)
            QVERIFY2(child<QAbstractButton>(editor, name)->isEnabled(), qPrintable(name));
        window.clock.advance(900ms);
        QTRY_VERIFY(!store.saveInFlight());
        QVERIFY(!store.hasPendingEdits());
        QVERIFY(saves().empty());
    }

    // A page lost out of the student's sight is not made again, and nothing is said: the screen
    // makes one once it is shown again. A quit or a sign-out saving first makes none either,
    // unless the student stays.
    void pageLostOutOfSightIsMadeWhenShown_data()
    {
        QTest::addColumn<QString>("out");
        QTest::newRow("screen hidden") << "hidden";
        QTest::newRow("sign-out saving, then signed out") << "left";
        QTest::newRow("sign-out saving, then the student stays") << "stayed";
    }
    void pageLostOutOfSightIsMadeWhenShown()
    {
        QFETCH(QString, out);
        const QString lostText = QStringLiteral("笔记页面意外停止，已重新载入。");
        NotebookApp app;
        QVERIFY(app.ready());
        QPointer<NotebookEditorView> editor = app.open();
        QVERIFY(editor);
        QPointer<NotebookWebEditor> first = pageOf(editor);
        if (out == u"hidden") {
            app.window->hide();
        } else {
            typeAtEnd(first, QStringLiteral("bye"));
            QTRY_VERIFY_WITH_TIMEOUT(editor->store().html().contains(QStringLiteral("bye")), 20'000);
            service->holdAnswer("PUT", "courses/c_pharmacology/notebook", "save", 1,
                                out == u"stayed" ? std::optional<int>(503) : std::nullopt);
            QTest::mouseClick(child<QAbstractButton>(app.window.get(), QStringLiteral("sidebarSignOut")),
                              Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(service->heldCount("save"), 1, 20'000);
        }
        endRenderer(first);
        QTRY_VERIFY_WITH_TIMEOUT(!first, 20'000);
        QVERIFY(!pageOf(editor));
        QVERIFY(app.toasts.texts().empty());

        if (out == u"hidden") {
            app.window->show();
            QTRY_VERIFY_WITH_TIMEOUT(pageOf(editor) && pageOf(editor)->isLoaded(), 60'000);
            QVERIFY(app.toasts.texts().empty());
        } else if (out == u"left") {
            service->release("save");
            QTRY_COMPARE_WITH_TIMEOUT(app.session.phase(), Session::Phase::signedOut(), 20'000);
            QVERIFY(!editor || !pageOf(editor));
            QVERIFY(app.toasts.texts().empty());
            return;
        } else {
            service->release("save");
            QPointer<QMessageBox> asked;
            QTRY_VERIFY_WITH_TIMEOUT(asked = app.window->findChild<QMessageBox *>(QStringLiteral("leaveGuardConfirm")),
                                     20'000);
            QVERIFY(!pageOf(editor));
            QTest::mouseClick(asked->findChild<QPushButton *>(QStringLiteral("leaveGuardCancel")), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(pageOf(editor) && pageOf(editor)->isLoaded(), 60'000);
            const std::vector<QString> told = app.toasts.texts();
            QCOMPARE(std::count(told.begin(), told.end(), lostText), 1);
            QCOMPARE(told.back(), lostText);
        }
        QCOMPARE(bodyHtml(pageOf(editor)), NotebookPage::canonicalHtml(editor->store().html()));
    }

    // The page made again shows where its caret is, the end of the notes: in a long notebook,
    // and in one whose pictures above the end arrive only after the caret was placed.
    void pageMadeAgainShowsItsCaret_data()
    {
        QTest::addColumn<QString>("course");
        QTest::newRow("long notes") << "c_pharmacology";
        QTest::newRow("pictures above the end") << "c_biochem";
    }
    void pageMadeAgainShowsItsCaret()
    {
        QFETCH(QString, course);
        const bool pictures = course == u"c_biochem";
        if (!pictures) {
            QString notes;
            for (int paragraph = 1; paragraph <= 120; ++paragraph)
                notes += QStringLiteral("<p>第 %1 段</p>").arg(paragraph);
            const Notebook stored = await(NotebooksAPI::notebook(course));
            await(NotebooksAPI::saveNotebook(course, notes, stored.version));
        }
        NotebookWindow window;
        NotebookEditorView *editor = window.open(course);
        QVERIFY(editor);
        QPointer<NotebookWebEditor> first = pageOf(editor);
        endRenderer(first);
        QTRY_VERIFY_WITH_TIMEOUT(!first, 20'000);
        QTRY_VERIFY_WITH_TIMEOUT(pageOf(editor) && pageOf(editor)->isLoaded(), 60'000);
        if (pictures)
            QTRY_VERIFY_WITH_TIMEOUT(storedPicturesShown(pageOf(editor)), 20'000);
        const QString caretShown =
            QStringLiteral("(() => { const s = document.getSelection(); if (!s.rangeCount) return false;"
                           " const at = s.getRangeAt(0).endContainer; const last = document.body.lastElementChild;"
                           " const box = last.getBoundingClientRect();"
                           " return last.contains(at) || at === document.body ? (window.scrollY > 0 && box.top >= 0 &&"
                           " box.bottom <= window.innerHeight) : false; })()");
        QTRY_VERIFY_WITH_TIMEOUT(evaluated(pageOf(editor)->page(), caretShown).toBool(), 20'000);
    }

    // A page deleted while its notes are being filled in never becomes ready: the controller is
    // left detached, and the next page gets the scripts given before it has loaded.
    void pageGoingWhileFilledLeavesTheScriptsToTheNext()
    {
        NotebookWebController controller;
        const auto unheard = [](const QString &, int) {};
        // Deleted on the turn after its document loaded: the filling was sent then, and its answer
        // needs the renderer. Should the answer win the race, the page is made again.
        bool deletedWhileFilling = false;
        for (int attempt = 0; attempt < 5 && !deletedWhileFilling; ++attempt) {
            auto *page = new NotebookWebEditor(QStringLiteral("<p>一</p>"), controller, unheard);
            int readied = 0;
            connect(page, &NotebookEditorSurface::loaded, this, [&readied] { ++readied; });
            bool gone = false;
            connect(page->page(), &QWebEnginePage::loadFinished, this, [&, page](bool ok) {
                QVERIFY(ok);
                QTimer::singleShot(0, this, [&, page] {
                    deletedWhileFilling = !page->isLoaded();
                    delete page;
                    gone = true;
                });
            });
            page->show();
            QTRY_VERIFY_WITH_TIMEOUT(gone, 60'000);
            QCOMPARE(readied, deletedWhileFilling ? 0 : 1);
            QVERIFY(!controller.isAttached());
        }
        QVERIFY(deletedWhileFilling);

        NotebookWebEditor next(QStringLiteral("<p>二</p>"), controller, unheard);
        controller.evaluate(QStringLiteral("document.title = 'reached';"));
        next.show();
        QTRY_VERIFY_WITH_TIMEOUT(next.isLoaded(), 60'000);
        QTRY_COMPARE_WITH_TIMEOUT(next.page()->title(), QStringLiteral("reached"), 20'000);
    }

    // A page whose document never comes is not waited for without end: past the bound it counts
    // as lost and is made again, with the notes.
    void pageNeverReadyIsMadeAgain()
    {
        HeldDocuments held;
        NotebookWindow window;
        NotebookEditorView *editor = window.push();
        QVERIFY(editor);
        QTRY_VERIFY_WITH_TIMEOUT(pageOf(editor) && held.held() == 1, 60'000);
        QPointer<NotebookWebEditor> first = pageOf(editor);
        window.clock.advance(NotebookEditorView::pageReadyBound - 1s);
        QVERIFY(first);
        QVERIFY(window.toasts.texts().empty());

        held.on = false;
        QTest::ignoreMessage(QtWarningMsg, "orvane: the notebook page is lost: it was not ready after 30 s");
        window.clock.advance(1s);
        QTRY_VERIFY_WITH_TIMEOUT(!first, 20'000);
        QTRY_VERIFY_WITH_TIMEOUT(pageOf(editor) && pageOf(editor)->isLoaded(), 60'000);
        QCOMPARE(bodyHtml(pageOf(editor)), editor->store().html());
        QVERIFY(!editor->store().html().isEmpty());
        QCOMPARE(window.toasts.texts(), std::vector<QString>{QStringLiteral("笔记页面意外停止，已重新载入。")});
    }

    // The toolbar is on the keyboard's way (Tab reaches its buttons, one after the other), but a
    // click on it leaves the keyboard in the page.
    void toolbarTakesTabButNotAClick()
    {
        NotebookWindow window;
        window.split->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.split.get()));
        NotebookEditorView *editor = window.open();
        QVERIFY(editor);
        auto *bold = child<QAbstractButton>(editor, QStringLiteral("notebookFormat.bold"));
        auto *italic = child<QAbstractButton>(editor, QStringLiteral("notebookFormat.italic"));
        child<PillButton>(editor, QStringLiteral("notebookExport"))->setFocus(Qt::TabFocusReason);
        for (int step = 0; step < 4 && QApplication::focusWidget() != bold; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), bold);
        QTest::keyClick(bold, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), italic);

        caretAtEnd(pageOf(editor));
        QWidget *typing = QApplication::focusWidget();
        QVERIFY(typing && pageOf(editor)->isAncestorOf(typing));
        QTest::mouseClick(bold, Qt::LeftButton);
        QVERIFY(QApplication::focusWidget() != bold);
        QVERIFY(pageOf(editor)->isAncestorOf(QApplication::focusWidget()));
    }

    // In a wide window the whole column, top bar included, keeps to 1040 at the leading edge.
    void columnKeepsItsWidth()
    {
        NotebookWindow window;
        window.split->resize(1900, 900);
        NotebookEditorView *editor = window.open();
        QVERIFY(editor);
        const auto rightEdge = [editor](const char *name) {
            auto *part = child<QWidget>(editor, QString::fromLatin1(name));
            return part->mapTo(editor, QPoint(part->width(), 0)).x();
        };
        QCOMPARE(rightEdge("notebookExport"), 44 + 1040);
        QVERIFY(rightEdge("notebookPage") <= 44 + 1040);
        QCOMPARE(child<QWidget>(editor, QStringLiteral("notebookBack"))->mapTo(editor, QPoint(0, 0)).x(), 44);
    }

    // Keys that reach the page before the stored notes are in it change nothing: the body takes
    // no input until its first filling, and nothing is reported or saved. Afterwards the page
    // holds the stored notes and takes typing.
    void keysBeforeTheFillAreNotTaken()
    {
        ManualSleepClock clock;
        NotebookEditorStore store(QStringLiteral("c_pharmacology"), clock);
        await(store.load());
        service->clearLog();
        NotebookWebEditor editor(store.html(), store.editor(), [&store](const QString &html, int generation) {
            store.pageReported(html, generation);
        });
        // As keys typed into the empty page the moment it is there, before the notes go in.
        QWebEngineScript early;
        early.setInjectionPoint(QWebEngineScript::DocumentReady);
        early.setWorldId(QWebEngineScript::MainWorld);
        early.setSourceCode(QStringLiteral("document.body.focus(); document.execCommand('insertText', false, '早');"
                                           "document.title = String(document.body.isContentEditable);"));
        editor.page()->scripts().insert(early);
        editor.resize(800, 600);
        editor.show();
        QTRY_VERIFY_WITH_TIMEOUT(editor.isLoaded(), 60'000);
        QCOMPARE(editor.page()->title(), QStringLiteral("false"));
        QCOMPARE(bodyHtml(&editor), store.html());
        QVERIFY(!store.hasPendingEdits());

        typeAtEnd(&editor, QStringLiteral("xy"));
        QTRY_VERIFY_WITH_TIMEOUT(store.html().contains(QStringLiteral("xy")), 20'000);
        QVERIFY(!store.html().contains(u'早'));
        clock.advance(900ms);
        QTRY_COMPARE(saves().size(), std::size_t(1));
        QVERIFY(sentHtml(saves()[0]).find("早") == std::string::npos);
    }

    // After a click on a toolbar button the keyboard is the page's again: typing goes on there.
    void typingGoesOnAfterAToolbarClick()
    {
        NotebookWindow window;
        window.split->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.split.get()));
        NotebookEditorView *editor = window.open();
        QVERIFY(editor);
        caretAtEnd(pageOf(editor));
        QTest::mouseClick(child<QAbstractButton>(editor, QStringLiteral("notebookFormat.bold")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            evaluated(pageOf(editor)->page(), QStringLiteral("document.queryCommandState('bold')")).toBool(), 20'000);
        QVERIFY(QApplication::focusWidget());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        QTRY_VERIFY_WITH_TIMEOUT(editor->store().html().contains(QStringLiteral("abc")), 20'000);
        QVERIFY(bodyHtml(pageOf(editor)).contains(QStringLiteral("<b>abc</b>")));
    }

    // A notebook whose saves fail keeps its edits for the signed-in run: opened again it shows
    // them with the failed chip, Ctrl+Q asks instead of quitting, and once the service is back
    // "重试同步" saves them.
    void unsavedEditsOutliveTheScreen()
    {
        NotebookApp app;
        QVERIFY(app.ready());
        service->fail("PUT", "courses/c_pharmacology/notebook", 503, {.times = StudyService::untilCleared});
        NotebookEditorView *editor = app.open();
        QVERIFY(editor);
        typeAtEnd(pageOf(editor), QStringLiteral("keepme"));
        QTRY_VERIFY_WITH_TIMEOUT(editor->store().html().contains(QStringLiteral("keepme")), 20'000);
        app.clock.advance(900ms);
        QTRY_COMPARE(child<Tag>(editor, QStringLiteral("notebookStatus"))->text(), QStringLiteral("同步失败"));

        app.shell.setPath({});
        QTRY_VERIFY(!app.window->rootView()->splitView()->currentScreen()->inherits("NotebookEditorView"));
        editor = app.open();
        QVERIFY(editor);
        QVERIFY(bodyHtml(pageOf(editor)).contains(QStringLiteral("keepme")));
        Tag *chip = child<Tag>(editor, QStringLiteral("notebookStatus"));
        QTRY_VERIFY(!editor->store().saveInFlight());
        QCOMPARE(chip->text(), QStringLiteral("同步失败"));

        // Quitting, closing the window and signing out ask first; "取消" leaves everything as it was.
        const std::function<void()> leaving[] = {
            [&app] { QTest::keyClick(app.window.get(), Qt::Key_Q, Qt::ControlModifier); },
            [&app] { app.window->close(); },
            [&app] {
                QTest::mouseClick(child<QAbstractButton>(app.window.get(), QStringLiteral("sidebarSignOut")),
                                  Qt::LeftButton);
            },
        };
        for (const auto &leave : leaving) {
            leave();
            QPointer<QMessageBox> asked;
            QTRY_VERIFY_WITH_TIMEOUT(asked = app.window->findChild<QMessageBox *>(QStringLiteral("leaveGuardConfirm")),
                                     20'000);
            QCOMPARE(asked->text(), QStringLiteral("笔记还没有保存到云端，现在退出会丢失这些修改。"));
            QCOMPARE(asked->findChild<QPushButton *>(QStringLiteral("leaveGuardLeave"))->text(),
                     QStringLiteral("仍然退出"));
            QTest::mouseClick(asked->findChild<QPushButton *>(QStringLiteral("leaveGuardCancel")), Qt::LeftButton);
            QTRY_VERIFY(!asked);
            QVERIFY(app.window->isVisible());
            QCOMPARE(app.session.phase(), Session::Phase::ready());
            QCOMPARE(app.window->rootView()->splitView()->currentScreen(), editor);
        }

        service->clearFaults();
        QTest::mouseClick(child<PillButton>(editor, QStringLiteral("notebookRetrySave")), Qt::LeftButton);
        QTRY_COMPARE(chip->text(), QStringLiteral("已同步"));
        QVERIFY(sentHtml(saves().back()).find("keepme") != std::string::npos);
        QVERIFY(!PendingWork::instance().hasUnsaved());
    }

    // After "仍然退出" the edits the student gave up are not sent again and nothing waits on them:
    // with the service holding every save from then on, and never letting one go, signing out
    // ends, and quitting leaves main() nothing to wait for.
    void leavingAnywayWaitsOnNoSave_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::newRow("sign-out") << false;
        QTest::newRow("Ctrl+Q") << true;
    }
    void leavingAnywayWaitsOnNoSave()
    {
        QFETCH(bool, quit);
        NotebookApp app;
        QVERIFY(app.ready());
        service->fail("PUT", "courses/c_pharmacology/notebook", 503, {.times = StudyService::untilCleared});
        NotebookEditorView *editor = app.open();
        QVERIFY(editor);
        typeAtEnd(pageOf(editor), QStringLiteral("givenup"));
        QTRY_VERIFY_WITH_TIMEOUT(editor->store().html().contains(QStringLiteral("givenup")), 20'000);
        app.clock.advance(900ms);
        QTRY_COMPARE(child<Tag>(editor, QStringLiteral("notebookStatus"))->text(), QStringLiteral("同步失败"));

        // The question comes once the retry on leaving has failed too; from then on saves stall.
        const auto leaveAnyway = [this, &app] {
            auto *asked = app.window->findChild<QMessageBox *>(QStringLiteral("leaveGuardConfirm"));
            if (!asked || !asked->isVisible())
                return false;
            service->clearFaults();
            service->hold("PUT", "courses/c_pharmacology/notebook", "given up", StudyService::untilCleared);
            service->clearLog();
            QTest::mouseClick(asked->findChild<QPushButton *>(QStringLiteral("leaveGuardLeave")), Qt::LeftButton);
            return true;
        };
        bool left = false;
        if (!quit) {
            QTest::mouseClick(child<QAbstractButton>(app.window.get(), QStringLiteral("sidebarSignOut")),
                              Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(left || (left = leaveAnyway()), 20'000);
            QTRY_COMPARE_WITH_TIMEOUT(app.session.phase(), Session::Phase::signedOut(), 20'000);
        } else {
            QTimer watch;
            watch.setSingleShot(true); // the service's control calls run the event loop
            connect(&watch, &QTimer::timeout, [&] {
                left = leaveAnyway();
                if (!left)
                    watch.start(50);
            });
            watch.start(50);
            QTimer::singleShot(0, app.window.get(),
                               [&app] { QTest::keyClick(app.window.get(), Qt::Key_Q, Qt::ControlModifier); });
            QTimer keptRunning;
            keptRunning.setSingleShot(true);
            connect(&keptRunning, &QTimer::timeout, [] { QCoreApplication::exit(1); });
            keptRunning.start(60'000);
            QCOMPARE(QApplication::exec(), 0);
            QVERIFY(left);
        }
        // What main() waits on once the event loop has ended: nothing.
        QCOMPARE(PendingWork::instance().count(), 0);
        QVERIFY(!PendingWork::instance().hasUnsaved());
        QCOMPARE(service->heldCount("given up"), 0);
        QVERIFY(saves().empty());
    }

    // An edit still inside the autosave's pause goes to the service, with the account's token,
    // before the sign-out tells the service and drops the tokens.
    void signOutSavesThePendingEditFirst()
    {
        NotebookApp app;
        QVERIFY(app.ready());
        NotebookEditorView *editor = app.open();
        QVERIFY(editor);
        typeAtEnd(pageOf(editor), QStringLiteral("leaving"));
        QTRY_VERIFY_WITH_TIMEOUT(editor->store().html().contains(QStringLiteral("leaving")), 20'000);
        service->clearLog();
        app.session.signOut();
        QTRY_COMPARE_WITH_TIMEOUT(app.session.phase(), Session::Phase::signedOut(), 20'000);

        QStringList steps;
        for (const Json &entry : service->log())
            steps << QString::fromStdString(entry.at("method").get<std::string>() + ' ' +
                                            entry.at("path").get<std::string>());
        const int put = int(steps.indexOf(QStringLiteral("PUT ") + notebookPath));
        QVERIFY2(put >= 0 && put < steps.indexOf(QStringLiteral("POST /api/v1/auth/logout")),
                 qPrintable(steps.join(u',')));
        const Json sent = service->log()[std::size_t(put)];
        QVERIFY(sentHtml(sent).find("leaving") != std::string::npos);
        QVERIFY(StudyService::header(sent, "authorization").startsWith(QStringLiteral("Bearer ")));
    }

    // An edit typed a moment before Ctrl+Q reaches the service before the process ends; while its
    // save waits for the answer, the window says so.
    void quitWaitsForThePendingEdit()
    {
        NotebookApp app;
        QVERIFY(app.ready());
        MainWindow &window = *app.window;
        QPointer<NotebookEditorView> editorView = app.open();
        QVERIFY(editorView);
        QVERIFY(pageOf(editorView));
        typeAtEnd(pageOf(editorView), QStringLiteral("bye"));
        QTRY_VERIFY_WITH_TIMEOUT(editorView->store().html().contains(QStringLiteral("bye")), 20'000);
        QVERIFY(saves().empty());

        service->hold("PUT", "courses/c_pharmacology/notebook", "save");
        QString saying;
        QTimer watch;
        watch.setSingleShot(true); // reading the log runs the event loop: no second round inside it
        connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = window.findChild<QProgressDialog *>(QStringLiteral("leaveGuardSaving"));
            if (!dialog || !dialog->isVisible() || saves().empty()) {
                watch.start(50);
                return;
            }
            saying = dialog->labelText();
            service->releaseLater("save");
        });
        watch.start(50);
        QTimer::singleShot(0, &window, [&window] { QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier); });
        QTimer keptRunning;
        keptRunning.setSingleShot(true);
        connect(&keptRunning, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        keptRunning.start(60'000);
        QCOMPARE(QApplication::exec(), 0);
        // What main() does once the event loop has ended (with room for a slow machine).
        QVERIFY(PendingWork::instance().finish(60s));
        QCOMPARE(saying, QStringLiteral("正在保存笔记…"));
        const std::vector<Json> sent = saves();
        QCOMPARE(sent.size(), std::size_t(1));
        QVERIFY(sentHtml(sent[0]).find("bye") != std::string::npos);
    }
};

ORVANE_TEST_MAIN(TestNotebookEditorView)
#include "tst_notebookeditorview.moc"
