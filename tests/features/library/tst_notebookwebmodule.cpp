/*
 * Checks that the notebook editor's web library and the web engine load only when the first editor
 * page is made, by reading the process's mapped libraries before and after. openEditor builds a
 * session, shell store, screen registry and main split view, navigates to one course's notebook
 * and returns the editor on screen. cleanup tears these down and clears the module path override.
 * Slots run in declaration order: the first points the module at a file that is not there and
 * expects a plain-text reason with nothing mapped. The second expects both libraries mapped once
 * the page loads, then saves one edit made inside the page with a single PUT.
 */
#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/ManualSleepClock.h"
#include "common/ProcessMaps.h"
#include "common/ScreenProbe.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "design/Tag.h"
#include "features/library/LibraryScreens.h"
#include "features/library/NotebookEditorStore.h"
#include "features/library/NotebookEditorSurface.h"
#include "features/library/NotebookEditorView.h"
#include "features/library/NotebookWebController.h"
#include "features/library/NotebookWebModule.h"
#include "network/Session.h"
#include "shell/MainSplitView.h"

#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The service path that notebook saves go to; the second test counts the PUT requests sent here.
const QString notebookPath = QStringLiteral("/api/v1/courses/c_pharmacology/notebook");

// The web engine's core library, looked for by this file name among the process's mapped files.
const QString webEngine = QStringLiteral("libQt6WebEngineCore.so");
// The module's own file name, used both to build a path that does not exist and to look for the
// module among the mappings.
const QString webModule = QString::fromLatin1(NotebookWebModule::fileName);

} // namespace

// The editor screen loads the web page's library, and with it the web engine, only when its first
// page is made. This test links neither: what it maps comes from the screen's own loading.
class TestNotebookWebModule : public SignedInServiceTest
{
    Q_OBJECT

public:
    // As main() does before the application object, for the web engine loaded later.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private:
    // Handed to every editor the route builds, so the wait before a save ends only when the test
    // advances it.
    ManualSleepClock clock;
    // Owned here rather than by a test slot, so cleanup can destroy them in a set order after each
    // test.
    std::unique_ptr<Session> session;
    std::unique_ptr<ShellStore> shell;
    std::unique_ptr<ScreenRegistry> screens;
    std::unique_ptr<MainSplitView> split;

    NotebookEditorView *openEditor()
    {
        // Everything is built fresh on each call, which replaces what an earlier call left behind.
        session = std::make_unique<Session>();
        shell = std::make_unique<ShellStore>();
        screens = std::make_unique<ScreenRegistry>();
        registerLibraryScreens(*screens);
        // Added after the library screens are registered; this route builds the editor with the
        // test's manual clock.
        screens->addRoute(DetailRoute::Kind::Notebook, [this](const ScreenContext &context, const DetailRoute &route) {
            return new NotebookEditorView(std::get<DetailRoute::Notebook>(route.value).courseId, context.shell, clock);
        });
        // The split view is built from references to the session, shell and registry, so all three
        // must outlive it.
        split = std::make_unique<MainSplitView>(*session, *shell, *screens);
        split->resize(1400, 900);
        shell->select(AppDestination::Notebooks);
        // Selecting the destination and then setting the path leaves the notebook editor as the
        // split view's current screen.
        shell->setPath({DetailRoute::notebook(QStringLiteral("c_pharmacology"))});
        split->show();
        // qobject_cast gives null when the current screen is not an editor, which the callers'
        // QVERIFY catches.
        return qobject_cast<NotebookEditorView *>(split->currentScreen());
    }

private Q_SLOTS:
    void cleanup()
    {
        // The split view is reset first because it refers to the other three objects.
        split.reset();
        screens.reset();
        shell.reset();
        session.reset();
        // An empty path clears the override set by missingLibraryShowsWhy, so the next test loads
        // the module from its default place.
        NotebookWebModule::setPath(QString());
    }

    // A broken installation: the notebook still opens, and the page's place says why it cannot
    // edit, in plain text.
    void missingLibraryShowsWhy()
    {
        QTemporaryDir empty;
        // The directory is new and empty, so this file cannot exist.
        const QString missing = empty.path() + u'/' + webModule;
        NotebookWebModule::setPath(missing);
        QPointer<NotebookEditorView> editor = openEditor();
        QVERIFY(editor);
        // Waits until the notebook data has loaded, so the checks below see the finished screen
        // and not its loading state.
        QTRY_VERIFY(editor->store().state().isLoaded());
        auto *reason = child<QLabel>(editor, QStringLiteral("notebookUnavailableReason"));
        QVERIFY(reason->isVisibleTo(editor));
        // Plain text, so the path appears exactly as written and is never read as markup.
        QCOMPARE(reason->textFormat(), Qt::PlainText);
        QVERIFY2(reason->text().contains(missing), qPrintable(reason->text()));
        QVERIFY(shows(editor, QStringLiteral("笔记编辑器无法载入")));
        QVERIFY(!editor->webEditor());
        QVERIFY(shows(editor, QStringLiteral("PHAR301")));
        // A load that fails maps neither library.
        QVERIFY(!isMapped(webEngine));
        QVERIFY(!isMapped(webModule));
    }

    // Nothing of the web engine until the first editor; then the page loads, and an edit in it
    // is saved.
    void firstEditorLoadsTheWebEngine()
    {
        // Holds only because the earlier slot never loaded the module; run first, this slot sees a
        // clean process too.
        QVERIFY(!isMapped(webEngine));
        QVERIFY(!isMapped(webModule));
        QPointer<NotebookEditorView> editor = openEditor();
        QVERIFY(editor);
        // Allows up to a minute for the engine to start and the page to finish loading.
        QTRY_VERIFY_WITH_TIMEOUT(editor->webEditor() && editor->webEditor()->isLoaded(), 60'000);
        QVERIFY(isMapped(webEngine));
        QVERIFY(isMapped(webModule));
        QCOMPARE(editor->webEditor()->objectName(), QStringLiteral("notebookPage"));

        NotebookEditorStore &store = editor->store();
        // Appends a paragraph to the page and calls the page's change hook, as an edit typed there
        // would.
        store.editor().evaluate(
            QStringLiteral("document.body.insertAdjacentHTML('beforeend', '<p>载入后</p>'); window.orvaneChanged();"));
        // The edit has reached the store once its HTML holds the new text.
        QTRY_VERIFY_WITH_TIMEOUT(store.html().contains(QStringLiteral("载入后")), 20'000);
        // Lets the editor's pending wait run out on the manual clock, so the save is sent.
        clock.advance(900ms);
        QTRY_COMPARE(child<Tag>(editor, QStringLiteral("notebookStatus"))->text(), QStringLiteral("已同步"));
        const std::vector<Json> saves = service->requestsTo(notebookPath, "PUT");
        // Exactly one PUT, so the edit went out in a single save.
        QCOMPARE(saves.size(), std::size_t(1));
        QVERIFY(StudyService::bodyOf(saves[0]).at("content_html").get<std::string>().find("载入后") !=
                std::string::npos);
    }
};

ORVANE_TEST_MAIN(TestNotebookWebModule)
#include "tst_notebookwebmodule.moc"
