/*
 * Tests the review screen as a student meets it, driving a ReviewView with keys and clicks against
 * the local study service that SignedInServiceTest provides. Each test plans the service's answers
 * first (served, held behind a named gate, or failed), because the view is already loading by the
 * time its window is shown. Window hosts the view beside a text field and records every key the
 * view lets pass, so a test can tell a key the screen used from one it ignored. shown() builds
 * that window and waits until it is active, the round has reached the wanted content and the view
 * has the keyboard. setUpTest turns reduce motion off before each test, so the one test that turns
 * it on leaves nothing behind.
 */
#include "app/ReduceMotion.h"
#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/AnimationClock.h"
#include "common/ManualSleepClock.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/WidgetQueries.h"
#include "design/EmptyState.h"
#include "design/ErrorState.h"
#include "design/Eyebrow.h"
#include "design/LoadingState.h"
#include "design/OrganicFont.h"
#include "design/ScreenScroll.h"
#include "design/SpacedText.h"
#include "features/review/ReviewAnswerText.h"
#include "features/review/ReviewCardView.h"
#include "features/review/ReviewControls.h"
#include "features/review/ReviewScreens.h"
#include "features/review/ReviewStore.h"
#include "features/review/ReviewTestSupport.h"
#include "features/review/ReviewView.h"
#include "network/Session.h"

#include <QAccessible>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QVariantAnimation>

using namespace std::chrono_literals;

namespace {

// Builds a card as the service sends it, with every field the face shows filled in. Keys of
// `extra` are assigned as written, so a null stays a null: card("b", {{"course_name", nullptr}})
// sends "course_name": null, the case cardFace uses for a card with no course.
Json card(const std::string &id, const Json &extra = Json::object())
{
    Json c{{"id", id},
           {"knowledge_point_id", "kp_" + id},
           {"quiz_item_id", "q_" + id},
           {"title", "一级动力学"},
           {"prompt", "半衰期与初始浓度有什么关系？"},
           {"course_name", "药理学"},
           {"explanation", "## 结论\n\n**无关**：t1/2 = 0.693/k。"},
           {"mastery", 66.5},
           {"streak", 3},
           {"last_review_at", "2026-12-14T09:30:00Z"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        c[it.key()] = it.value();
    return c;
}

// The window the screen lives in, recording every key that the screen lets pass.
class Window : public QWidget
{
public:
    // The view gets a stretch of 1 and the field a fixed 120 px on its right, so the field can
    // take the keyboard away from the view. `clock` has its own initializer, so it is already
    // built when this body hands it to the view.
    explicit Window(ShellStore &shell)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new ReviewView(shell, clock);
        layout->addWidget(view, 1);
        field = new QLineEdit;
        field->setFixedWidth(120);
        layout->addWidget(field);
        resize(1100, 900);
    }

    // The sleep clock the view is given, started at `now`.
    ManualSleepClock clock{now};
    ReviewView *view;
    QLineEdit *field;
    // Keys that reached the window, in the order they were pressed, without any modifier keys.
    std::vector<int> passedKeys;

protected:
    // A key the view does not accept goes on to its parent widget, which is this window, so only
    // keys the screen declined land here.
    void keyPressEvent(QKeyEvent *event) override
    {
        // QTest presses a modifier before the key it modifies.
        const int key = event->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta)
            passedKeys.push_back(key);
    }
};

// The grade tiles, left to right.
std::vector<ReviewGradeTile *> gradeTiles(const ReviewView &view)
{
    // Looks each grade's tile up by the name "reviewGrade" plus the grade's number, in the order
    // of ReviewGrades::all. A grade whose tile is not found is skipped, so the size says how many
    // tiles are present, e.g. three once a card is turned.
    std::vector<ReviewGradeTile *> tiles;
    for (const ReviewGrade grade : ReviewGrades::all) {
        if (auto *tile = named<ReviewGradeTile>(&view, QStringLiteral("reviewGrade%1").arg(int(grade))))
            tiles.push_back(tile);
    }
    return tiles;
}

} // namespace

// Screen tests sharing the service and signed-in session of SignedInServiceTest; the helpers below
// count logged requests, plan the list of due cards and put a loaded screen on show.
class TestReviewView : public SignedInServiceTest
{
    Q_OBJECT

    std::size_t count(const char *path, const QByteArray &method)
    {
        // Counts logged requests to `path` with `method`; the log is read with a leading slash,
        // while answer, hold and fail take the path without one.
        return service->requestsTo(QString::fromLatin1(path), method).size();
    }

    // Plans the list of due cards; it has to run before the window is built, or the load will
    // already have gone to the service.
    void serveCards(const Json &items) { service->answer("GET", "review/today", 200, Json{{"items", items}}); }

    // A window on screen, active, with the round loaded to `content`.
    std::unique_ptr<Window> shown(ShellStore &shell, ReviewView::Content content = ReviewView::Content::Active)
    {
        auto window = std::make_unique<Window>(shell);
        window->show();
        // Only a warning here: the checks that follow still decide whether the test passes.
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("window not active");
        // The QTRY macros return from the function they sit in when they fail; the lambdas give
        // them a void function to leave, since this one returns the window.
        [&] { QTRY_COMPARE(window->view->content(), content); }();
        [&] { QTRY_VERIFY(window->view->hasFocus()); }();
        return window;
    }

    // QStandardPaths test mode sends anything written to the standard locations into separate test
    // folders.
    void setUpCase() override { QStandardPaths::setTestModeEnabled(true); }
    // Motion back on before each test, whatever the test before it set.
    void setUpTest() override { ReduceMotion::setOn(false); }

private Q_SLOTS:
    // A round played from the keyboard, as a student would, against the local service.
    void roundFromTheKeyboard()
    {
        ShellStore shell;
        // The shell starts on the review destination, so a change seen later can only come from
        // the screen.
        shell.select(AppDestination::Review);
        Window window(shell);
        ReviewView &view = *window.view;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Still loading right after the window appears, since the service has not answered yet.
        QCOMPARE(view.content(), ReviewView::Content::Loading);
        QCOMPARE(child<LoadingState>(&view, QStringLiteral("reviewLoading"))->label()->text(),
                 QStringLiteral("正在挑今天该复习的卡片…"));
        QTRY_COMPARE(view.content(), ReviewView::Content::Active);
        const auto today = service->requestsTo(QStringLiteral("/review/today"), "GET");
        QCOMPARE(today.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(today[0].at("query").get<std::string>()), QStringLiteral("limit=20"));
        QCOMPARE(child<QLabel>(&view, QStringLiteral("reviewCounter"))->text(), QStringLiteral("1/5"));
        // The screen must hold the keyboard, or the key clicks below would not reach it.
        QTRY_VERIFY(view.hasFocus());

        // Held grade requests, released last first; the fifth is answered at once.
        const std::vector<std::string> gates{"grade1", "grade2", "grade3", "grade4"};
        // Each gate holds one grade request; the fifth grade finds no hold left and is answered at
        // once.
        for (const std::string &gate : gates)
            service->hold("POST", "review/attempts", gate);
        std::vector<QString> events;
        // `events` records the order of settled grades and badge refreshes, checked at the end of
        // the round.
        connect(&view.store(), &ReviewStore::gradeSettled, this, [&] { events.push_back(QStringLiteral("settled")); });
        connect(&shell, &ShellStore::badgesChanged, this, [&] { events.push_back(QStringLiteral("badges")); });

        const ReviewItem first = view.store().current()->item;
        QVERIFY(!child<ReviewCardView>(&view, QStringLiteral("reviewCard"))->isTurned());
        // Space turns the card face up, which brings the three grade tiles.
        QTest::keyClick(&view, Qt::Key_Space);
        QVERIFY(view.store().flipped());
        QVERIFY(child<ReviewCardView>(&view, QStringLiteral("reviewCard"))->isTurned());
        QCOMPARE(gradeTiles(view).size(), std::size_t(3));
        QTest::keyClick(&view, Qt::Key_Space); // a second Space does nothing
        QVERIFY(view.store().flipped());
        // Only the second Space reached the window: the first turned the card, and the second had
        // nothing left to turn.
        QCOMPARE(window.passedKeys, std::vector<int>{Qt::Key_Space});

        // Right gives "good", as the body checked below shows, with no hint used.
        QTest::keyClick(&view, Qt::Key_Right);
        // The grade request goes out asynchronously, so its arrival is waited for.
        QTRY_COMPARE(count("/review/attempts", "POST"), std::size_t(1));
        const Json expected{{"knowledge_point_id", first.knowledgePointId.toStdString()},
                            {"quiz_item_id", first.quizItemId.toStdString()},
                            {"answer", nullptr},
                            {"used_hint", false},
                            {"self_grade", "good"}};
        QCOMPARE(QString::fromStdString(jsonText(
                     StudyService::bodyOf(service->requestsTo(QStringLiteral("/review/attempts"), "POST")[0]))),
                 QString::fromStdString(jsonText(expected)));
        // The next card, face down, and the keyboard back on the screen.
        QCOMPARE(view.store().index(), 1);
        QVERIFY(!child<ReviewCardView>(&view, QStringLiteral("reviewCard"))->isTurned());
        QVERIFY(child<ReviewFlipButton>(&view, QStringLiteral("reviewFlip")));
        QCOMPARE(child<QLabel>(&view, QStringLiteral("reviewCounter"))->text(), QStringLiteral("2/5"));
        QTRY_VERIFY(view.hasFocus());

        // Left, Down and Right are again, hard and good; with the first Right that makes three
        // goods, the "3" of the summary below.
        const Qt::Key grades[] = {Qt::Key_Left, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right};
        for (const Qt::Key key : grades) {
            QTest::keyClick(&view, Qt::Key_Space);
            QTest::keyClick(&view, key);
        }
        // The round ends at once, with its requests still held.
        QCOMPARE(view.content(), ReviewView::Content::Done);
        QCOMPARE(child<QLabel>(&view, QStringLiteral("reviewDoneTitle"))->text(), QStringLiteral("这一轮清空了！"));
        // The round ends without waiting for its writes, so some are still in flight.
        QVERIFY(view.store().pendingWrites() > 0);
        QCOMPARE(child<QLabel>(&view, QStringLiteral("reviewCounter"))->text(), QStringLiteral("5/5"));
        // A screen reader hears the title and the progress bar, not the counter or the badge.
        for (const char *decoration : {"reviewCounter", "reviewDoneBadge"}) {
            // Both decorations must be invisible to accessibility and carry no name.
            QAccessibleInterface *read =
                QAccessible::queryAccessibleInterface(child<QWidget>(&view, QString::fromLatin1(decoration)));
            QVERIFY2(read && read->state().invisible && read->text(QAccessible::Name).isEmpty(), decoration);
        }
        // Four writes remain once the fifth, unheld request has completed.
        QTRY_COMPARE(view.store().pendingWrites(), 4);
        // Releases the gates last first, each after its request is seen held; no badge refresh may
        // come while any write of the round is still out.
        for (int held = 3; held >= 0; --held) {
            QTRY_COMPARE(service->heldCount(gates[std::size_t(held)]), 1);
            QVERIFY(std::count(events.begin(), events.end(), QStringLiteral("badges")) == 0);
            service->release(gates[std::size_t(held)]);
            QTRY_COMPARE(view.store().pendingWrites(), held);
        }

        // The badge refresh fetches notifications once; it is allowed up to 15000 ms rather than
        // the usual QTRY wait.
        QTRY_COMPARE_WITH_TIMEOUT(count("/notifications", "GET"), std::size_t(1), 15000);
        // Two badge changes follow, one after each refresh request.
        QTRY_VERIFY(std::count(events.begin(), events.end(), QStringLiteral("badges")) == 2);
        QCOMPARE(count("/dashboard", "GET"), std::size_t(1));
        // Five "settled" entries: every grade settles before the first badge change.
        const std::vector<QString> settledThenBadges{5, QStringLiteral("settled")};
        QCOMPARE(std::vector<QString>(events.begin(), events.begin() + 5), settledThenBadges);
        QCOMPARE(child<SpacedText>(&view, QStringLiteral("reviewSummary"))->text(),
                 QStringLiteral("5 张卡片，3 张记住了。下一轮会按各自的间隔重新排队。"));

        // Another round: the placeholder first, then nothing is due.
        child<ReviewActionButton>(&view, QStringLiteral("reviewAgain"))->click();
        // A new round shows the loading placeholder at once, before the service answers.
        QCOMPARE(view.content(), ReviewView::Content::Loading);
        // The service took every grade of the round, so nothing is due now.
        QTRY_COMPARE(view.content(), ReviewView::Content::Empty);
        QCOMPARE(child<EmptyState>(&view, QStringLiteral("reviewEmpty"))->titleLabel()->text(),
                 QStringLiteral("今天没有到期的卡片"));
        // Still one dashboard fetch: a round that ends with nothing graded refreshes nothing.
        QCOMPARE(count("/dashboard", "GET"), std::size_t(1));
    }

    // The shell builds the screen for the review destination.
    void registeredForTheReviewDestination()
    {
        // Builds the screen the way the shell does, from a registry and the shell's session and
        // store.
        ScreenRegistry screens;
        registerReviewScreens(screens);
        Session session;
        ShellStore shell;
        std::unique_ptr<QWidget> screen(screens.buildRoot(AppDestination::Review, {session, shell}));
        QVERIFY(qobject_cast<ReviewView *>(screen.get()));
        // The screen takes the keyboard by Tab, while its scroll area takes none, so keys always
        // land on the screen.
        QCOMPARE(screen->focusPolicy(), Qt::TabFocus);
        QCOMPARE(child<ScreenScroll>(screen.get(), QStringLiteral("reviewScroll"))->focusPolicy(), Qt::NoFocus);
    }

    // Keys the screen does not take go on to the window.
    void keysThatPassOn_data()
    {
        // Arrows on a face-down card, any modified Space or arrow, Ctrl+1, Alt+Esc and a plain
        // letter: none of them may act. Key and modifiers are kept as ints.
        QTest::addColumn<bool>("turned");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("left on face-down") << false << int(Qt::Key_Left) << 0;
        QTest::newRow("down on face-down") << false << int(Qt::Key_Down) << 0;
        QTest::newRow("right on face-down") << false << int(Qt::Key_Right) << 0;
        QTest::newRow("ctrl+space") << false << int(Qt::Key_Space) << int(Qt::ControlModifier);
        QTest::newRow("shift+space") << false << int(Qt::Key_Space) << int(Qt::ShiftModifier);
        QTest::newRow("alt+right on face-up") << true << int(Qt::Key_Right) << int(Qt::AltModifier);
        QTest::newRow("meta+left on face-up") << true << int(Qt::Key_Left) << int(Qt::MetaModifier);
        QTest::newRow("shift+down on face-up") << true << int(Qt::Key_Down) << int(Qt::ShiftModifier);
        QTest::newRow("ctrl+1") << true << int(Qt::Key_1) << int(Qt::ControlModifier);
        QTest::newRow("alt+escape") << true << int(Qt::Key_Escape) << int(Qt::AltModifier);
        QTest::newRow("letter") << true << int(Qt::Key_A) << 0;
    }

    // Each key must reach the window exactly once, without turning, grading, leaving the screen or
    // sending a request.
    void keysThatPassOn()
    {
        QFETCH(bool, turned);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ShellStore shell;
        shell.select(AppDestination::Review);
        auto window = shown(shell);
        ReviewView &view = *window->view;
        if (turned)
            view.flip();
        QTest::keyClick(&view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Modifier presses are filtered by Window, so the key alone is expected.
        QCOMPARE(window->passedKeys, std::vector<int>{key});
        QCOMPARE(view.store().flipped(), turned);
        QCOMPARE(view.store().index(), 0);
        QCOMPARE(shell.destination(), AppDestination::Review);
        QCOMPARE(count("/review/attempts", "POST"), std::size_t(0));
    }

    // Esc leaves for home whatever the screen shows.
    void escapeGoesHome_data()
    {
        QTest::addColumn<ReviewView::Content>("content");
        QTest::newRow("loading") << ReviewView::Content::Loading;
        QTest::newRow("failed") << ReviewView::Content::Failed;
        QTest::newRow("empty") << ReviewView::Content::Empty;
        QTest::newRow("active") << ReviewView::Content::Active;
        QTest::newRow("done") << ReviewView::Content::Done;
    }

    void escapeGoesHome()
    {
        QFETCH(ReviewView::Content, content);
        // The service is planned before the window exists, since the load starts as it is shown.
        switch (content) {
        case ReviewView::Content::Loading:
            // Held, so the screen stays in its loading state for the whole test.
            service->hold("GET", "review/today", "load"); // answered only once the screen goes
            break;
        case ReviewView::Content::Failed:
            service->fail("GET", "review/today", 503);
            break;
        case ReviewView::Content::Empty:
            serveCards(Json::array());
            break;
        case ReviewView::Content::Done:
            // A single card, so one grade ends the round.
            serveCards(Json::array({card("only")}));
            break;
        // The five seeded cards are served as they are.
        case ReviewView::Content::Active:
            break;
        }
        ShellStore shell;
        shell.select(AppDestination::Review);
        // Done is reached through an active round and one grade.
        auto window = shown(shell, content == ReviewView::Content::Done ? ReviewView::Content::Active : content);
        ReviewView &view = *window->view;
        if (content == ReviewView::Content::Done) {
            QTest::keyClick(&view, Qt::Key_Space);
            QTest::keyClick(&view, Qt::Key_Left);
            QCOMPARE(view.content(), ReviewView::Content::Done);
            // The grade has settled before Esc is pressed.
            QTRY_COMPARE(view.store().pendingWrites(), 0);
        }
        // Esc leaves in every state and reaches nothing behind the screen.
        QTest::keyClick(&view, Qt::Key_Escape);
        QCOMPARE(shell.destination(), AppDestination::Home);
        QVERIFY(window->passedKeys.empty());
    }

    // The close button yields Esc and clicks to a text field that has the keyboard.
    void closeButtonYieldsToATextField()
    {
        ShellStore shell;
        shell.select(AppDestination::Review);
        auto window = shown(shell);
        ReviewView &view = *window->view;
        // A text field with the keyboard makes the close button yield.
        window->field->setFocus();
        QTRY_VERIFY(window->field->hasFocus());
        // The static check the close button consults before it acts.
        QVERIFY(ReviewCloseButton::textFieldHasFocus());
        // Esc in the field stays with the field, and the screen does not leave.
        QTest::keyClick(window->field, Qt::Key_Escape);
        QCOMPARE(shell.destination(), AppDestination::Review);
        // A click on the close button is ignored while the field has the keyboard.
        QTest::mouseClick(child<ReviewCloseButton>(&view, QStringLiteral("reviewClose")), Qt::LeftButton);
        QCOMPARE(shell.destination(), AppDestination::Review);
        // The click took no focus from the field.
        QVERIFY(window->field->hasFocus());

        // Once the screen has the keyboard again, the same click leaves for home.
        view.setFocus();
        QTRY_VERIFY(view.hasFocus());
        QTest::mouseClick(child<ReviewCloseButton>(&view, QStringLiteral("reviewClose")), Qt::LeftButton);
        QCOMPARE(shell.destination(), AppDestination::Home);
        QCOMPARE(child<ReviewCloseButton>(&view, QStringLiteral("reviewClose"))->toolTip(),
                 QStringLiteral("关闭复习（Esc）"));
        QCOMPARE(child<ReviewCloseButton>(&view, QStringLiteral("reviewClose"))->accessibleName(),
                 QStringLiteral("关闭复习"));
    }

    // Nothing due: the empty state, a 0/0 counter, and a way to the courses.
    void emptyRound()
    {
        // An empty list of due cards gives the empty state.
        serveCards(Json::array());
        ShellStore shell;
        shell.select(AppDestination::Review);
        auto window = shown(shell, ReviewView::Content::Empty);
        ReviewView &view = *window->view;
        QCOMPARE(child<EmptyState>(&view, QStringLiteral("reviewEmpty"))->titleLabel()->text(),
                 QStringLiteral("今天没有到期的卡片"));
        QCOMPARE(child<QLabel>(&view, QStringLiteral("reviewCounter"))->text(), QStringLiteral("0/0"));
        // Exactly two action buttons: to the courses and to home.
        QCOMPARE(view.findChildren<ReviewActionButton *>().size(), qsizetype(2));
        auto *courses = child<ReviewActionButton>(&view, QStringLiteral("reviewToCourses"));
        auto *home = child<ReviewActionButton>(&view, QStringLiteral("reviewToHome"));
        QCOMPARE(courses->title(), QStringLiteral("去上课"));
        QCOMPARE(home->title(), QStringLiteral("回首页"));
        // Waited for, because the row is laid out only after showing; the courses button comes
        // first.
        QTRY_VERIFY(courses->x() < home->x()); // once the row is laid out
        // With no card, Space has nothing to turn and passes on.
        QTest::keyClick(&view, Qt::Key_Space); // nothing to turn: passed on
        QCOMPARE(window->passedKeys, std::vector<int>{Qt::Key_Space});
        // The courses button leads to the courses destination.
        QTest::mouseClick(courses, Qt::LeftButton);
        QCOMPARE(shell.destination(), AppDestination::Courses);
    }

    // The buttons that leave or restart the review: larger than the design's regular pill,
    // with more room at the sides, and flat.
    void actionButtonLooks_data()
    {
        // Ink buttons use the 15 pt heading font with 28 px sides, outline buttons the 13.5 pt
        // bold body font with 26 px sides.
        QTest::addColumn<bool>("ink");
        QTest::addColumn<QFont>("font");
        QTest::addColumn<int>("side");
        QTest::newRow("ink") << true << OrganicFont::heading(15) << 28;
        QTest::newRow("outline") << false << OrganicFont::body(13.5, QFont::Bold) << 26;
    }
    // Builds one button alone and checks its font, padding, capsule and size hint against the
    // row's values.
    void actionButtonLooks()
    {
        QFETCH(bool, ink);
        QFETCH(QFont, font);
        QFETCH(int, side);
        ReviewActionButton button(QStringLiteral("再来一轮"),
                                  ink ? ReviewActionButton::Style::Ink : ReviewActionButton::Style::Outline);
        button.show();
        QCOMPARE(button.titleFont(), font);
        // 15 px above and below for both styles; only the sides differ.
        QCOMPARE(button.padding(), QMargins(side, 15, side, 15));
        QCOMPARE(button.capsuleRect(), QRectF(button.rect())); // no room kept for a shadow
        const QFontMetricsF metrics(font);
        // Width is the title's advance rounded up plus both sides, height the taller of font and
        // icon rounded up plus 30, the two 15 px paddings: a title 60.2 px wide on an ink button
        // gives 61 + 56 = 117.
        QCOMPARE(button.sizeHint(), QSize(int(std::ceil(metrics.horizontalAdvance(button.title()))) + 2 * side,
                                          int(std::ceil(std::max<qreal>(metrics.height(), button.iconSize()))) + 30));
    }

    // A failed load offers a retry, which loads again.
    void failedLoadRetries()
    {
        // Every load fails with 503 until the retry; the shell is not set to review here.
        service->fail("GET", "review/today", 503);
        ShellStore shell;
        auto window = shown(shell, ReviewView::Content::Failed);
        ReviewView &view = *window->view;
        QVERIFY(child<ErrorState>(&view, QStringLiteral("reviewError")));
        QVERIFY(!child<ErrorState>(&view, QStringLiteral("reviewError"))->messageLabel()->text().isEmpty());
        QVERIFY(child<ErrorState>(&view, QStringLiteral("reviewError"))->retryButton());
        QCOMPARE(child<ErrorState>(&view, QStringLiteral("reviewError"))->retryButton()->text(),
                 QStringLiteral("重试"));
        // Retry loads again at once, showing the placeholder before the seeded cards arrive.
        child<ErrorState>(&view, QStringLiteral("reviewError"))->retryButton()->click();
        QCOMPARE(view.content(), ReviewView::Content::Loading);
        QTRY_COMPARE(view.content(), ReviewView::Content::Active);
        // Two loads in all: the failed one and the retry.
        QCOMPARE(count("/review/today", "GET"), std::size_t(2));
    }

    // Failed and refused grades: notices under the header while the round runs, and in the end.
    void noticesOfARound()
    {
        // Four cards, so three grades leave the round running while its notices are checked.
        serveCards(Json::array({card("a"), card("b"), card("c"), card("d")}));
        ShellStore shell;
        auto window = shown(shell);
        ReviewView &view = *window->view;
        // The first grade is answered as refused, the two after it fail with 500.
        service->answer("POST", "review/attempts", 200, Json{{"attempt_id", "a"}, {"correct", false}});
        service->fail("POST", "review/attempts", 500, {.times = 2});
        // One at a time, so each request meets its planned answer.
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Left}) {
            QTest::keyClick(&view, Qt::Key_Space);
            QTest::keyClick(&view, key);
            // Each write is waited out before the next grade, so each request meets its planned
            // answer.
            QTRY_COMPARE(view.store().pendingWrites(), 0);
        }
        QVERIFY(child<SpacedText>(&view, QStringLiteral("reviewSelfGradeNotice"))->isVisibleTo(&view));
        QCOMPARE(child<SpacedText>(&view, QStringLiteral("reviewSelfGradeNotice"))->text(),
                 QStringLiteral("复习结果校验异常：服务端没有采纳「熟了」。本轮掌握度可能不准确，请稍后重试。"));
        QVERIFY(child<SpacedText>(&view, QStringLiteral("reviewSyncNotice"))->isVisibleTo(&view));
        QCOMPARE(child<SpacedText>(&view, QStringLiteral("reviewSyncNotice"))->text(),
                 QStringLiteral("有 2 张卡片的评分未同步；对应卡片仍会保留在后续队列中。"));
        // The failure notice sits 8 pt under the self-grade notice.
        QCOMPARE(child<SpacedText>(&view, QStringLiteral("reviewSyncNotice"))
                     ->parentWidget()
                     ->parentWidget()
                     ->layout()
                     ->contentsMargins()
                     .top(),
                 8);
        // The last grade, an again, is refused as well; it does not add to the flag, which is
        // already set.
        service->answer("POST", "review/attempts", 200, Json{{"attempt_id", "d"}, {"correct", false}});
        QTest::keyClick(&view, Qt::Key_Space);
        QTest::keyClick(&view, Qt::Key_Left);
        // The round ends at once, and the header notices give way to the end screen's.
        QCOMPARE(view.content(), ReviewView::Content::Done);
        QTRY_COMPARE(view.store().pendingWrites(), 0);
        // The header's notices belong to the running round; the end repeats the refusal.
        QVERIFY(!child<SpacedText>(&view, QStringLiteral("reviewSelfGradeNotice"))->isVisibleTo(&view));
        QVERIFY(!child<SpacedText>(&view, QStringLiteral("reviewSyncNotice"))->isVisibleTo(&view));
        // The end repeats the refusal notice word for word.
        QVERIFY(child<SpacedText>(&view, QStringLiteral("reviewDoneNotice"))->isVisibleTo(&view));
        QCOMPARE(child<SpacedText>(&view, QStringLiteral("reviewDoneNotice"))->text(),
                 child<SpacedText>(&view, QStringLiteral("reviewSelfGradeNotice"))->text());
        // Four cards, one remembered (the single Right), and two failed writes named in the
        // summary.
        QCOMPARE(
            child<SpacedText>(&view, QStringLiteral("reviewSummary"))->text(),
            QStringLiteral(
                "4 张卡片，1 张记住了。下一轮会按各自的间隔重新排队。 其中 2 张同步失败，会继续保留在复习队列中。"));
    }

    // A grade given as the screen goes still reaches the service, and the round's badge refresh
    // still follows; nothing of the screen is touched meanwhile.
    void gradesOutliveTheScreen()
    {
        // One card, so a single grade ends the round.
        serveCards(Json::array({card("only")}));
        ShellStore shell;
        auto window = shown(shell);
        {
            ReviewView &view = *window->view;
            service->hold("POST", "review/attempts", "grade");
            QTest::keyClick(&view, Qt::Key_Space);
            QTest::keyClick(&view, Qt::Key_Right);
            // The grade is still in flight when the window goes.
            QCOMPARE(view.store().pendingWrites(), 1);
        }
        // Destroys the window and the screen in it while the request is still held.
        window.reset();
        // The request reaches the service although the screen is gone.
        QTRY_COMPARE(service->heldCount("grade"), 1);
        QCOMPARE(count("/review/attempts", "POST"), std::size_t(1));
        service->release("grade");
        // After release, the badge refresh still runs: one notifications fetch and one dashboard
        // fetch.
        QTRY_COMPARE_WITH_TIMEOUT(count("/notifications", "GET"), std::size_t(1), 15000);
        QCOMPARE(count("/dashboard", "GET"), std::size_t(1));
    }

    // The card: its caption, its question and foot, the answer once turned, and clicks.
    void cardFace()
    {
        // The second card has a whitespace-only explanation and a null course, giving a face with
        // no answer and a caption of the title alone.
        serveCards(Json::array({card("a"), card("b", Json{{"explanation", " \n\t "}, {"course_name", nullptr}})}));
        ShellStore shell;
        auto window = shown(shell);
        ReviewView &view = *window->view;
        ReviewCardView *face = child<ReviewCardView>(&view, QStringLiteral("reviewCard"));
        // The caption joins course and title with " · ", as courseLine tests below.
        QCOMPARE(face->courseLabel()->caption(), QStringLiteral("药理学 · 一级动力学"));
        QCOMPARE(face->promptLabel()->text(), QStringLiteral("半衰期与初始浓度有什么关系？"));
        QCOMPARE(face->promptLabel()->lineSpacing(), 8.0);
        // The foot is built from the last review time and the mastery, 66.5 shown rounded as 67%.
        QCOMPARE(face->footLabel()->text(), QStringLiteral("上次：3 小时前 · 掌握度 67%"));
        QCOMPARE(face->accessibleName(), QStringLiteral("复习卡片，空格翻面"));
        QVERIFY(face->height() >= ReviewCardView::minimumCardHeight);

        // A click near the lower left corner turns the card, like Space.
        QTest::mouseClick(face, Qt::LeftButton, {}, QPoint(40, face->height() - 40));
        QVERIFY(view.store().flipped());
        QCOMPARE(face->accessibleName(), QStringLiteral("复习卡片，已翻面"));
        // The answer is rendered from the explanation's Markdown: the heading and the bold run
        // arrive as plain text blocks.
        auto *answer = face->answerBlock()->findChild<ReviewAnswerText *>();
        QVERIFY(answer);
        QCOMPARE(answer->texts()[0]->toPlainText(), QStringLiteral("结论"));
        QCOMPARE(answer->texts()[1]->toPlainText(), QStringLiteral("无关：t1/2 = 0.693/k。"));
        // Tiles of a card with streak 3.
        QStringList nexts;
        for (ReviewGradeTile *tile : gradeTiles(view))
            nexts << tile->next();
        QCOMPARE(nexts, (QStringList{"明天", "15 天后", "30 天后"}));
        // The hard tile's tooltip names its Down key; its accessible name leaves the key out.
        QCOMPARE(gradeTiles(view)[1]->toolTip(), QStringLiteral("模糊 · 15 天后（↓）"));
        QCOMPARE(gradeTiles(view)[1]->accessibleName(), QStringLiteral("模糊，15 天后"));
        // No tile takes the keyboard, so focus stays on the screen after a click.
        for (ReviewGradeTile *tile : gradeTiles(view))
            QCOMPARE(tile->focusPolicy(), Qt::NoFocus);
        // A turned card takes no more clicks.
        QTest::mouseClick(face, Qt::LeftButton, {}, QPoint(40, 40));
        QVERIFY(view.store().flipped());
        QCOMPARE(view.store().index(), 0);
        QCOMPARE(count("/review/attempts", "POST"), std::size_t(0));

        // A tile grades; the second card has no answer and only a title.
        QTest::mouseClick(gradeTiles(view)[0], Qt::LeftButton);
        QCOMPARE(view.store().index(), 1);
        // With the course null, the caption is the title alone.
        QCOMPARE(child<ReviewCardView>(&view, QStringLiteral("reviewCard"))->courseLabel()->caption(),
                 QStringLiteral("一级动力学"));
        QVERIFY(child<ReviewFlipButton>(&view, QStringLiteral("reviewFlip")));
        // The flip button takes no keyboard either.
        QCOMPARE(child<ReviewFlipButton>(&view, QStringLiteral("reviewFlip"))->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(child<ReviewFlipButton>(&view, QStringLiteral("reviewFlip")), Qt::LeftButton);
        QVERIFY(view.store().flipped());
        // A blank explanation shows the no-answer text instead of an answer.
        auto *none = child<SpacedText>(&view, QStringLiteral("reviewNoAnswer"));
        QCOMPARE(none->text(), QStringLiteral("这张卡片还没有写答案。"));
        QCOMPARE(none->lineSpacing(), 8.0);
        // The keyboard comes back to the screen after the mouse clicks.
        QTRY_VERIFY(view.hasFocus());
    }

    // Course and title are trimmed and joined with " · "; a blank part is dropped, and two blanks
    // give an empty line.
    void courseLine_data()
    {
        QTest::addColumn<std::optional<QString>>("course");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        using O = std::optional<QString>;
        QTest::newRow("both") << O("A") << "B"
                              << "A · B";
        QTest::newRow("trimmed") << O(" A\n") << "\tB "
                                 << "A · B";
        QTest::newRow("course only") << O("A") << " "
                                     << "A";
        QTest::newRow("title only") << O() << "B"
                                    << "B";
        QTest::newRow("blank course") << O("  ") << "B"
                                      << "B";
        QTest::newRow("none") << O() << ""
                              << "";
    }

    // Checks courseLine on a bare ReviewCard, without any screen.
    void courseLine()
    {
        QFETCH(std::optional<QString>, course);
        QFETCH(QString, title);
        QFETCH(QString, line);
        ReviewCard c;
        c.item.courseName = course;
        c.item.title = title;
        QCOMPARE(ReviewCardView::courseLine(c), line);
    }

    // A tile built directly with its "next" text, checked for tooltip, accessible name and
    // colours.
    void tileTexts()
    {
        ReviewGradeTile hard(ReviewGrade::Hard, QStringLiteral("3 天后"));
        QCOMPARE(hard.toolTip(), QStringLiteral("模糊 · 3 天后（↓）"));
        QCOMPARE(hard.accessibleName(), QStringLiteral("模糊，3 天后"));
        QCOMPARE(ReviewGradeTile::ink(ReviewGrade::Hard), Organic::accent800);
        QCOMPARE(ReviewGradeTile::ink(ReviewGrade::Good), QColor(Qt::white));
        QCOMPARE(ReviewGradeTile::fill(ReviewGrade::Good, true), Organic::sage600);
    }

    // Reduce motion, a setting of the application: no slide, no animated change of card.
    void reduceMotion_data()
    {
        // The same steps with motion on and off.
        QTest::addColumn<bool>("reduce");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced") << true;
    }

    void reduceMotion()
    {
        QFETCH(bool, reduce);
        // The animation clock lets the test finish running animations on demand with settle().
        AnimationClock clock;
        // Set before the window is built, so the screen starts with the setting.
        ReduceMotion::setOn(reduce);
        ShellStore shell;
        auto window = shown(shell);
        ReviewView &view = *window->view;
        QTest::keyClick(&view, Qt::Key_Space);
        ReviewCardView *face = child<ReviewCardView>(&view, QStringLiteral("reviewCard"));
        // An answer animation exists only with motion; without it the answer block carries no
        // graphics effect.
        QCOMPARE(face->answerAnimation() != nullptr, !reduce);
        if (reduce)
            QVERIFY(!face->answerBlock()->graphicsEffect());
        else
            QCOMPARE(face->answerAnimation()->duration(), ReviewCardView::answerTransitionMs);
        QTest::keyClick(&view, Qt::Key_Right);
        // One animated change of card with motion, none without.
        QCOMPARE(view.contentTransitions(), reduce ? 0 : 1);
        // Ends the running animations before the next card is turned.
        clock.settle();
        QTest::keyClick(&view, Qt::Key_Space);
        QVERIFY(child<ReviewCardView>(&view, QStringLiteral("reviewCard"))->isTurned());
        // The grade's write is waited out before the test ends.
        QTRY_COMPARE(view.store().pendingWrites(), 0);
    }
};

// Runs the test class through the suite's shared test entry point.
ORVANE_TEST_MAIN(TestReviewView)
#include "tst_reviewview.moc"
