// Writes a picture of every shared control and of the screens built so far into a folder, for
// people to look at: `orvane-gallery <folder>`. It checks nothing; the tests do.
#include "ControlSamples.h"

#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "app/SleepClock.h"
#include "common/AnimationClock.h"
#include "common/Await.h"
#include "common/StudyService.h"
#include "common/WidgetQueries.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/PillButton.h"
#include "design/PillTextField.h"
#include "design/StepTransition.h"
#include "features/account/AuthField.h"
#include "features/account/LoginStore.h"
#include "features/account/LoginView.h"
#include "features/account/MoodleConnectFlow.h"
#include "features/account/MoodleCourseSelector.h"
#include "features/account/OnboardingView.h"
#include "features/account/ProfileIdentityForm.h"
#include "features/community/CommunityView.h"
#include "features/community/ComposePostSheet.h"
#include "features/courses/CoursesView.h"
#include "features/library/NotebookEditorSurface.h"
#include "features/messages/DMNewMessageSheet.h"
#include "features/messages/DMPersonProfileSheet.h"
#include "features/messages/MessagesInboxStore.h"
#include "features/messages/MessagesView.h"
#include "features/review/ReviewControls.h"
#include "features/review/ReviewStore.h"
#include "features/review/ReviewView.h"
#include "network/Session.h"
#include "network/TokenStore.h"
#include "shell/AreaScreens.h"
#include "shell/MainSplitView.h"
#include "shell/MainWindow.h"
#include "shell/RootView.h"
#include "shell/SettingsWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextStream>
#include <QThreadPool>
#include <QVBoxLayout>

#include <chrono>
#include <functional>

#include <memory>
#include <unistd.h>

namespace {

// Collects every picture into one folder and keeps a list of files that could not be written, so
// one failure does not stop the rest.
class Gallery
{
public:
    // main makes the folder absolute and creates it before constructing the gallery.
    explicit Gallery(QString folder)
        : m_folder(std::move(folder))
    {}

    // Shows `widget`, lets its fades and springs settle, and writes it as `name`.png.
    void save(QWidget &widget, const QString &name)
    {
        widget.show();
        // Waiting for the window to be exposed and then 400 ms more lets fades and springs finish
        // before grab() renders the widget.
        QTest::qWaitForWindowExposed(&widget);
        QTest::qWait(400);
        const QString file = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        // On success the path goes to stdout; a failed write is only recorded, for main to report
        // at the end.
        if (widget.grab().save(file))
            QTextStream(stdout) << file << '\n';
        else
            m_failed << file;
    }

    const QStringList &failed() const { return m_failed; }

private:
    QString m_folder;
    QStringList m_failed;
};

// Runs the event loop until `done` holds or a generous time has passed.
void waitFor(const std::function<bool()> &done)
{
    // Polls every 20 ms for up to 30 seconds; on timeout it returns quietly and the picture is
    // taken in whatever state the widget is in.
    const QDeadlineTimer deadline(30'000);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
}

// Waits until nothing under `root` shows a loading placeholder.
void waitForContent(QWidget &root)
{
    // Visibility is judged relative to root, so a placeholder hidden by any ancestor below root
    // counts as gone; with no placeholders at all the wait ends at once.
    waitFor([&] {
        for (LoadingState *loading : root.findChildren<LoadingState *>()) {
            if (loading->isVisibleTo(&root))
                return false;
        }
        return true;
    });
}

// Paints a frame in the given colour with the content at the top; the stretch below keeps extra
// height blank. The caller owns the frame, which owns the content through its layout.
QWidget *ground(const QColor &colour, QWidget *content, QMargins margins)
{
    auto *frame = new QWidget;
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, colour);
    frame->setPalette(palette);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(margins);
    layout->addWidget(content);
    layout->addStretch(1);
    return frame;
}

// Builds a course with its term and both flags; an empty optional term differs from an empty
// string term.
MoodleCourse course(const QString &id, const QString &name, std::optional<QString> term, bool archived, bool available)
{
    MoodleCourse c;
    c.id = id;
    c.name = name;
    c.term = std::move(term);
    c.isArchived = archived;
    c.isAvailable = available;
    return c;
}

// Each sample is owned by a unique_ptr and deleted right after its picture. adjustSize gives each
// its natural size first; only the "screen" sample is then set to a fixed 1180 × 720.
void controls(Gallery &gallery)
{
    for (const QString &name : ControlSamples::names()) {
        std::unique_ptr<QWidget> sample(ControlSamples::build(name));
        sample->adjustSize();
        if (name == QStringLiteral("screen"))
            sample->resize(1180, 720);
        gallery.save(*sample, QStringLiteral("control-") + name);
    }
}

// Three fresh windows, each with its own Session and store, are built in separate scopes so one is
// destroyed before the service is changed for the next: first against the service as the caller
// left it, then after signIn, then with GET /api/v1/me faulted with 503.
void shell(Gallery &gallery, StudyService &service)
{
    ScreenRegistry screens;
    registerAreaScreens(screens);
    {
        Session session;
        ShellStore store;
        MainWindow window(session, store, screens);
        window.show();
        // The signed-out picture waits for the session to settle in that phase, not just for the
        // window to appear.
        waitFor([&] { return session.phase() == Session::Phase::signedOut(); });
        gallery.save(*window.rootView(), QStringLiteral("shell-signed-out"));
    }
    service.signIn();
    {
        Session session;
        ShellStore store;
        MainWindow window(session, store, screens);
        window.show();
        // The split view opens on the home page; its picture waits for the day's dashboard.
        waitFor([&] {
            // Both must hold: the split view exists and the home page's "homeContent" child has
            // been built.
            return window.rootView()->splitView() != nullptr &&
                   window.findChild<QWidget *>(QStringLiteral("homeContent")) != nullptr;
        });
        gallery.save(*window.rootView(), QStringLiteral("shell-split-view"));
    }
    service.fault({{"method", "GET"}, {"path", "/api/v1/me"}, {"status", 503}});
    {
        Session session;
        ShellStore store;
        MainWindow window(session, store, screens);
        window.show();
        // The fault on /me is what drives the session into the Unavailable phase.
        waitFor([&] { return session.phase().kind == Session::Phase::Kind::Unavailable; });
        gallery.save(*window.rootView(), QStringLiteral("shell-unavailable"));
    }
    // The service is reset before the next section.
    service.reset();
}

// Every screen the areas registered, in the split view of a signed-in window: the root of each
// destination, then the screens of the detail routes over the seeded data.
void screens(Gallery &gallery, StudyService &service)
{
    // resetSignedIn restores the seeded, signed-in service after the faults and sign-ins above.
    service.resetSignedIn();
    ScreenRegistry screens;
    registerAreaScreens(screens);
    Session session;
    ShellStore store;
    MainWindow window(session, store, screens);
    window.resize(1280, 860);
    window.show();
    // Destinations are only selected once the split view exists; before that there is no screen to
    // switch.
    waitFor([&] { return window.rootView()->splitView() != nullptr; });
    // The loop covers every case of Destinations::allCases, each named "screen-" plus that
    // destination's raw value.
    for (const AppDestination destination : Destinations::allCases) {
        store.select(destination);
        waitForContent(*window.rootView());
        gallery.save(*window.rootView(), QStringLiteral("screen-") + Destinations::rawValue(destination));
    }
    // Each entry pairs the destination to select with the route to push and the picture's file
    // name; the ids refer to records in the service's seeded data.
    const std::pair<AppDestination, std::pair<DetailRoute, const char *>> routes[] = {
        {AppDestination::Courses, {DetailRoute::course(QStringLiteral("c_pharmacology")), "route-course"}},
        // In mid-generation: the generation card shows the stage being written.
        {AppDestination::Courses, {DetailRoute::course(QStringLiteral("c_toxicology")), "route-course-live"}},
        {AppDestination::Courses, {DetailRoute::lesson(QStringLiteral("l_pk_halflife")), "route-lesson"}},
        {AppDestination::Courses, {DetailRoute::lesson(QStringLiteral("l_tablet_coating")), "route-lesson-layouts"}},
        {AppDestination::Courses, {DetailRoute::courseAgent(QStringLiteral("lc_pharm_ch4")), "route-workspace"}},
        {AppDestination::Community, {DetailRoute::post(QStringLiteral("p_hplc_notes")), "route-post"}},
    };
    for (const auto &[destination, route] : routes) {
        store.select(destination);
        // The destination is selected before the path is set, and the path holds exactly one
        // route, so each picture shows that route directly over its area.
        store.setPath({route.first});
        waitForContent(*window.rootView());
        gallery.save(*window.rootView(), QString::fromLatin1(route.second));
    }
    // The notebook editor: its page waits for the web engine to load the document.
    store.select(AppDestination::Notebooks);
    store.setPath({DetailRoute::notebook(QStringLiteral("c_pharmacology"))});
    waitFor([&] {
        const auto *page = window.findChild<NotebookEditorSurface *>(QStringLiteral("notebookPage"));
        return page && page->isLoaded();
    });
    gallery.save(*window.rootView(), QStringLiteral("route-notebook"));
    // Clearing the path before the sheets puts them over the area's root rather than over the
    // notebook.
    store.setPath({});
    const std::pair<AppSheet, const char *> sheets[] = {
        {AppSheet::Notifications, "sheet-notifications"},
        {AppSheet::MoodleSettings, "sheet-moodle-settings"},
    };
    for (const auto &[sheet, name] : sheets) {
        store.showSheet(sheet);
        // The sheet opens asynchronously; the dialog is fetched only once openSheet reports it.
        waitFor([&] { return window.rootView()->splitView()->openSheet() != nullptr; });
        QDialog *dialog = window.rootView()->splitView()->openSheet();
        waitForContent(*dialog);
        // The dialog alone is pictured, not the window behind it, and it is dismissed before the
        // next sheet is shown.
        gallery.save(*dialog, QString::fromLatin1(name));
        store.dismissSheet(sheet);
    }
    // The compose sheet over the community, with a text and two photos.
    store.select(AppDestination::Community);
    waitForContent(*window.rootView());
    // If the current screen is not a CommunityView the cast gives null and the compose picture is
    // skipped without an error.
    if (auto *community = qobject_cast<CommunityView *>(window.rootView()->splitView()->currentScreen())) {
        community->composeAction()->trigger();
        waitFor([&] { return community->composeSheet() != nullptr; });
        ComposePostSheet *sheet = community->composeSheet();
        // mkpath also succeeds when the folder already exists, so repeated runs reuse it and
        // overwrite the two images.
        const QString folder = QDir::temp().filePath(QStringLiteral("orvane-gallery-photos"));
        QDir().mkpath(folder);
        QStringList files;
        for (const auto &[name, colour] :
             {std::pair{"plate.png", Organic::sage300}, std::pair{"notes.png", Organic::accent300}}) {
            // Each photo is a plain 800 × 600 image filled with one palette colour, enough to show
            // thumbnails in the sheet.
            QImage picture(800, 600, QImage::Format_RGB32);
            picture.fill(colour);
            files << QDir(folder).filePath(QString::fromLatin1(name));
            picture.save(files.last());
        }
        // await blocks until the sheet's store has imported both files, so the photos are in place
        // before the picture.
        await(sheet->store().importFiles(files));
        // The editor is found by object name, then its QPlainTextEdit child receives the post text
        // with a hashtag.
        child<QWidget>(sheet, QStringLiteral("communityComposeEditor"))
            ->findChild<QPlainTextEdit *>()
            ->setPlainText(QStringLiteral("今天的 TLC 板子终于跑出来了 #药化实验"));
        // A short wait lets the text edit lay out the new text before the grab.
        QTest::qWait(50);
        gallery.save(*sheet, QStringLiteral("sheet-compose-post"));
        sheet->close();
    }
    // The settings window shares the session, store and screen registry of the main window above.
    SettingsWindow settings(session, store, screens);
    settings.show();
    waitForContent(settings);
    gallery.save(settings, QStringLiteral("settings-window"));
}

// The course list when a search matches nothing.
void courseSearch(Gallery &gallery, StudyService &service)
{
    // The view is filled from seeded data before the search is set, so the picture shows the
    // no-match state rather than loading.
    service.resetSignedIn();
    Session session;
    ShellStore store;
    CoursesView view(session, store);
    view.resize(1100, 900);
    view.show();
    waitForContent(view);
    view.setSearch(QStringLiteral("no such course"));
    gallery.save(view, QStringLiteral("courses-no-match"));
}

// The review round from its first card to its end, then the states a round can run into.
void review(Gallery &gallery, StudyService &service)
{
    service.resetSignedIn();
    ShellStore store;
    // Each round gets a new view that has already left Loading; the unique_ptr deletes it at the
    // end of its block.
    const auto round = [&store] {
        auto view = std::make_unique<ReviewView>(store);
        view->resize(1100, 900);
        view->show();
        waitFor([&] { return view->content() != ReviewView::Content::Loading; });
        return view;
    };
    // Space turns the card, the key grades it, and the wait on pendingWrites keeps grades from
    // overlapping; without it the next key could land while a write is in flight.
    const auto grade = [](ReviewView &view, Qt::Key key) {
        QTest::keyClick(&view, Qt::Key_Space);
        QTest::keyClick(&view, key);
        waitFor([&] { return view.store().pendingWrites() == 0; });
    };
    {
        auto view = round();
        gallery.save(*view, QStringLiteral("review-card"));
        // The first picture shows the front, this one the turned card; Right then grades the first
        // card and the loop grades the rest until the round is no longer Active.
        QTest::keyClick(view.get(), Qt::Key_Space);
        gallery.save(*view, QStringLiteral("review-turned"));
        QTest::keyClick(view.get(), Qt::Key_Right);
        while (view->content() == ReviewView::Content::Active)
            grade(*view, Qt::Key_Right);
        gallery.save(*view, QStringLiteral("review-done"));
        // Starting again from the done view leads to the empty state, as the seeded day has
        // nothing left to review.
        if (auto *again = named<ReviewActionButton>(view.get(), QStringLiteral("reviewAgain")))
            again->click();
        waitFor([&] { return view->content() == ReviewView::Content::Empty; });
        gallery.save(*view, QStringLiteral("review-empty"));
    }

    // A refused self-grade and two grades that did not reach the service: the notices.
    service.resetSignedIn();
    {
        auto view = round();
        // Both scripted replies are set before any grade is sent; the three grades that follow are
        // sent after both.
        service.answer("POST", "review/attempts", 200, Json{{"attempt_id", "a"}, {"correct", false}});
        service.fail("POST", "review/attempts", 500, {.times = 2});
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Left})
            grade(*view, key);
        gallery.save(*view, QStringLiteral("review-notices"));
        while (view->content() == ReviewView::Content::Active)
            grade(*view, Qt::Key_Left);
        gallery.save(*view, QStringLiteral("review-done-notices"));
    }

    // A card without an answer.
    service.resetSignedIn();
    // The only card due today has an explanation of spaces, a newline and a tab, so turning it
    // shows the no-answer state.
    service.answer("GET", "review/today", 200,
                   Json{{"items", Json::array({Json{{"id", "blank"},
                                                    {"knowledge_point_id", "kp_blank"},
                                                    {"quiz_item_id", "q_blank"},
                                                    {"title", "一级动力学"},
                                                    {"prompt", "半衰期与初始浓度有什么关系？"},
                                                    {"explanation", " \n\t "}}})}});
    {
        auto view = round();
        QTest::keyClick(view.get(), Qt::Key_Space);
        gallery.save(*view, QStringLiteral("review-no-answer"));
    }
}

// The sign-in screen at the main window's smallest size: the address, the slide to the code
// midway, and the code.
void signIn(Gallery &gallery, StudyService &service)
{
    // A full reset signs the service out, and the memory token backend keeps the sign-in from
    // reading or writing a real token store.
    service.reset();
    TokenStore::setBackend(makeMemoryTokenBackend());
    Session session;
    LoginView view(session);
    view.resize(1180, 760);
    // The view is never shown explicitly; Gallery::save shows it.
    gallery.save(view, QStringLiteral("login-email"));
    AnimationClock clock;
    view.emailField()->setText(QStringLiteral("linzhixia@stu.fengda.edu.cn"));
    view.sendButton()->click();
    // Both conditions are needed: the step must reach Code and the send request must have
    // finished.
    waitFor([&] { return view.store().step() == LoginStore::Step::Code && !view.store().isWorking(); });
    // A quarter of the step transition's duration: a 400 ms transition would be stopped 100 ms in,
    // mid-slide.
    clock.advanceBy(std::chrono::milliseconds(view.steps()->animationDuration() / 4));
    gallery.save(view, QStringLiteral("login-code-midway"));
    // settle runs the remaining animation to its end before the final code picture.
    clock.settle();
    gallery.save(view, QStringLiteral("login-code"));
}

// A new student's onboarding card, step by step, and the Moodle courses to choose from.
void onboarding(Gallery &gallery, StudyService &service)
{
    const QString newStudent = QStringLiteral("xinsheng@stu.fengda.edu.cn");
    service.reset();
    TokenStore::setBackend(makeMemoryTokenBackend());
    // A different student address than the seeded one is signed in, and bootstrap is awaited so
    // the session knows that user before the view is built.
    service.signIn(newStudent);
    Session session;
    await(session.bootstrap());
    {
        AnimationClock clock;
        OnboardingView view(session);
        view.resize(1180, 760);
        // Steps 0 to 2 are saved as step1 to step3, each after its animation has settled.
        for (int step = 0; step < 3; ++step) {
            view.setStep(step);
            clock.settle();
            gallery.save(view, QStringLiteral("onboarding-step%1").arg(step + 1));
        }
    }
    {
        AnimationClock clock;
        MoodleConnectFlow flow(true, {}, {});
        flow.show();
        flow.usernameField()->setText(QStringLiteral("2023010001"));
        flow.passwordField()->setText(QStringLiteral("secret"));
        flow.consentToggle()->setOn(true);
        // The flow moves to the Courses stage asynchronously, and the wait gives it up to 30
        // seconds.
        flow.primaryAction();
        waitFor([&] { return flow.stage() == MoodleConnectFlow::Stage::Courses; });
        clock.settle();
        // The height comes from heightForWidth(608) when it is positive, else from the size hint's
        // height.
        flow.resize(608, flow.heightForWidth(608) > 0 ? flow.heightForWidth(608) : flow.sizeHint().height());
        gallery.save(flow, QStringLiteral("moodle-connect-courses"));
    }
}

void profile(Gallery &gallery, StudyService &service)
{
    Session session;
    // The user comes from the service's sign-in reply and is set on the session directly, with no
    // bootstrap.
    session.setUser(service.signIn().user);
    {
        // Embedded, as onboarding shows it on its card, with a name too long to save.
        auto *form = new ProfileIdentityForm(session, true, true, QStringLiteral("保存并继续"), true);
        // The form is parented through ground's layout, so the card's unique_ptr deletes both.
        std::unique_ptr<QWidget> card(ground(Organic::neutral100, form, QMargins(36, 36, 36, 36)));
        card->resize(600, 760);
        card->show();
        waitFor([&] { return form->isCurrentAvatarLoaded(); });
        // 81 copies of one character: one more than the 80 characters the study service accepts
        // for a name.
        form->nameField()->setText(QString(81, QChar(0x6797)));
        QTest::mouseClick(form->primaryButton(), Qt::LeftButton);
        gallery.save(*card, QStringLiteral("profile-embedded"));
    }
    {
        // Nobody signed in: the initials of the typed name.
        Session nobody;
        auto *form = new ProfileIdentityForm(nobody, false, false, QStringLiteral("保存"), false);
        std::unique_ptr<QWidget> frame(ground(Organic::bg, form, QMargins(32, 24, 32, 24)));
        frame->resize(580, 640);
        // The typed name has leading and doubled spaces, so the initials shown come from the
        // name's words, not its raw characters.
        form->nameField()->setText(QStringLiteral("  tovik  lin"));
        gallery.save(*frame, QStringLiteral("profile-initials"));
    }
    {
        ShellStore store;
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        // The sheet is put into a margin-less dialog at the sheet's ideal size, as the shell would
        // present it.
        auto *sheet = new ProfileEditorSheet(session, store);
        layout->addWidget(sheet);
        dialog.resize(ProfileEditorSheet::idealSheetSize);
        dialog.show();
        waitFor([&] { return sheet->form()->isCurrentAvatarLoaded(); });
        gallery.save(dialog, QStringLiteral("profile-sheet"));
    }
}

// A conversation handed over by the shell, then the two sheets of the messages screen: the
// people picker, a person already chosen, and a classmate's page.
void messages(Gallery &gallery, StudyService &service)
{
    service.resetSignedIn();
    Session session;
    session.setUser(service.signIn().user);
    ShellStore store;
    {
        // The view opens on one thread id, as when the shell hands a conversation over; both the
        // inbox and that conversation must have loaded.
        MessagesView view(session, store, QStringLiteral("t_zhouyiming"));
        view.resize(1100, 760);
        view.show();
        waitFor([&] { return view.inbox().state().isLoaded() && view.conversation().state().isLoaded(); });
        waitForContent(view);
        gallery.save(view, QStringLiteral("messages-thread"));
    }
    {
        // No person is chosen, so the sheet loads the people list and the picture waits for it.
        DMNewMessageSheet sheet(std::nullopt, {}, store, SleepClock::monotonic());
        sheet.resize(sheet.sizeHint());
        sheet.show();
        waitFor([&] { return sheet.people().isLoaded(); });
        gallery.save(sheet, QStringLiteral("messages-new-message"));
    }
    {
        CommunityPerson person{QStringLiteral("u_hanxiaoou"),
                               QStringLiteral("韩晓鸥"),
                               QStringLiteral("韩"),
                               QStringLiteral("中药学"),
                               QStringLiteral("大四"),
                               std::nullopt,
                               true};
        // With a person already chosen there is no list to wait for, so a fixed 300 ms lets the
        // sheet settle.
        DMNewMessageSheet sheet(person, {}, store, SleepClock::monotonic());
        sheet.resize(sheet.sizeHint());
        sheet.show();
        QTest::qWait(300);
        gallery.save(sheet, QStringLiteral("messages-new-message-chosen"));
    }
    {
        CommunityPerson person{QStringLiteral("u_liyutong"),
                               QStringLiteral("李雨桐"),
                               QStringLiteral("李"),
                               QStringLiteral("药物制剂"),
                               QStringLiteral("大二"),
                               std::nullopt,
                               std::nullopt};
        // The profile sheet loads the person's page, then waits for its placeholders to go.
        DMPersonProfileSheet sheet(person, store);
        sheet.resize(sheet.sizeHint());
        sheet.show();
        waitFor([&] { return sheet.state().isLoaded(); });
        waitForContent(sheet);
        gallery.save(sheet, QStringLiteral("messages-profile"));
    }
}

// Needs no service: the selector is given its courses directly, which is why main pictures it
// before starting the service.
void moodleCourses(Gallery &gallery)
{
    // The six courses cover a term, a very long name, no term, archived, archived and unavailable
    // with an empty term, and unavailable.
    const std::vector<MoodleCourse> courses = {
        course(QStringLiteral("c1"), QStringLiteral("Pharmacology I"), QStringLiteral("2024 Autumn"), false, true),
        course(QStringLiteral("c6"),
               QStringLiteral("高级药物分析与中药质量控制：从经典方法到现代临床实践的系统训练（第二学期强化课程）"),
               QStringLiteral("2024–25 第二学期"), false, true),
        course(QStringLiteral("c2"), QStringLiteral("药物化学"), std::nullopt, false, true),
        course(QStringLiteral("c3"), QStringLiteral("Organic Chemistry"), QStringLiteral("Archive 2022"), true, true),
        course(QStringLiteral("c4"), QStringLiteral("Old Lab"), QString(), true, false),
        course(QStringLiteral("c5"), QStringLiteral("Clinical Practice"), std::nullopt, false, false)};
    // c1 and c5 start selected, one available and one not.
    auto *selector = new MoodleCourseSelector(
        courses, {QStringLiteral("c1"), QStringLiteral("c5")}, [] {}, false);
    std::unique_ptr<QWidget> frame(ground(Organic::bg, selector, QMargins(28, 24, 28, 28)));
    frame->resize(640, 560);
    gallery.save(*frame, QStringLiteral("moodle-courses"));
    // The same frame is pictured three times: all courses, the archived tab, then a query that
    // matches none.
    selector->setTab(MoodleCourseSelector::Tab::Archived);
    gallery.save(*frame, QStringLiteral("moodle-courses-archived"));
    selector->setQuery(QStringLiteral("无此课程"));
    gallery.save(*frame, QStringLiteral("moodle-courses-empty"));
}

} // namespace

int main(int argc, char *argv[])
{
    // Pictures need no screen; a person may still ask for one with QT_QPA_PLATFORM.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web engine's sandbox refuses to start as root, as the tests run here.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Called before QApplication is constructed, as its name requires.
    prepareAreasBeforeApplication();
    QApplication app(argc, argv);
    QApplication::setPalette(Organic::applicationPalette());
    const QStringList arguments = QApplication::arguments();
    // Exactly one argument after the program name is allowed; anything else prints usage and exits
    // with 2.
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: orvane-gallery <folder>\n";
        return 2;
    }
    const QString folder = QDir(arguments[1]).absolutePath();
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "cannot make " << folder << '\n';
        return 1;
    }

    Gallery gallery(folder);
    // These two sections need no study service, so they run before it is started.
    controls(gallery);
    moodleCourses(gallery);
    // The screens read the bundled study service's seeded data, and keep tokens in memory only.
    TokenStore::setBackend(makeMemoryTokenBackend());
    StudyService service;
    // If the service failed to start, no screen pictures are attempted and the run exits with 1.
    if (!service.isRunning()) {
        QTextStream(stderr) << "the local study service did not start\n";
        return 1;
    }
    shell(gallery, service);
    screens(gallery, service);
    courseSearch(gallery, service);
    review(gallery, service);
    signIn(gallery, service);
    onboarding(gallery, service);
    // profile expects a signed-in service, and onboarding has signed in a different student.
    service.resetSignedIn();
    profile(gallery, service);
    messages(gallery, service);
    // Waits for any work still queued on the global thread pool before the results are reported
    // and the process exits.
    QThreadPool::globalInstance()->waitForDone();

    for (const QString &file : gallery.failed())
        QTextStream(stderr) << "could not write " << file << '\n';
    // Pictures that could not be written are listed on stderr and make the exit code 1; the rest
    // are still kept.
    return gallery.failed().isEmpty() ? 0 : 1;
}
