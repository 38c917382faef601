/*
 * Checks the account settings view against the local study service: its account and version
 * labels, the billing summary card, the copy button's timed mark, selecting and copying the
 * service address, the sign-out question, and the dialogs that must close on sign-out. Host builds
 * a bare SettingsView with its own session, shell store and manual clock, so a test moves time by
 * hand and picks the starting session phase. Window builds the view inside SettingsWindow after
 * registering the account screens, the way the application does. The helpers find widgets by
 * object name and count only those visible to the root. Each test swaps the link opener for one
 * that opens nothing and restores the default afterwards.
 */
#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "app/WebLinks.h"
#include "common/Await.h"
#include "common/Baselines.h"
#include "common/ManualSleepClock.h"
#include "common/ReplyLog.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/WidgetQueries.h"
#include "design/ErrorState.h"
#include "design/LoadingState.h"
#include "design/OrganicProgressBar.h"
#include "design/PillButton.h"
#include "design/Tag.h"
#include "design/sheet/LinkButton.h"
#include "design/sheet/SheetHeader.h"
#include "features/account/AccountScreens.h"
#include "features/account/BillingStore.h"
#include "features/account/ProfileIdentityForm.h"
#include "features/account/SettingsView.h"
#include "network/APIConfig.h"
#include "network/Session.h"
#include "network/TokenStore.h"
#include "shell/SettingsWindow.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Relative to the service's API root; ReplyLog sees the full path, so the retry test prefixes it
// with "/api/v1/".
const QString summaryPath = QStringLiteral("billing/summary");

// Later matches replace earlier ones, so the last visible label in findChildren order wins; with
// no visible label of that name the result is an empty string.
QString labelText(QWidget *root, const QString &name)
{
    QLabel *found = nullptr;
    for (QLabel *label : root->findChildren<QLabel *>(name)) {
        if (label->isVisibleTo(root))
            found = label;
    }
    return found ? found->text() : QString();
}

// The value of a credit figure ("1860"), or empty when the card shows none by that name.
QString figure(QWidget *root, const QString &name)
{
    // Takes the first visible box of that name and reads its first label, searching all its
    // descendants; a visible box with no label also gives an empty string.
    for (QWidget *box : root->findChildren<QWidget *>(name)) {
        if (!box->isVisibleTo(root))
            continue;
        const QList<QLabel *> labels = box->findChildren<QLabel *>();
        return labels.isEmpty() ? QString() : labels.first()->text();
    }
    return {};
}

// Exact text match; isVisibleTo checks against the root, so this holds before the root itself is
// on screen.
bool showsLabel(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root) && label->text() == text)
            return true;
    }
    return false;
}

// The base has lifetime credits 7, outstanding 0, empty grants and plans and no available_credits,
// so a variant shows an available figure only if it adds one; the given fields are laid over this
// base.
Json summaryWith(const char *fields)
{
    Json body = fixture("{'brand':'Orvane','credit_token_ratio':'1:1000','plan':'plus','lifetime_credits_used':7,"
                        "'outstanding_credits':0,'grants':[],'plans':[]}");
    body.update(fixture(fields));
    return body;
}

} // namespace

// Each test builds its own Host or Window, so no session, shell or clock is shared between tests.
class TestSettingsView : public SignedInServiceTest
{
    Q_OBJECT

    struct Host
    {
        // Declared before the view, these are built before it and destroyed after it; the view is
        // given references to them and must not outlive them.
        Session session;
        ShellStore shell;
        ManualSleepClock clock;
        std::unique_ptr<SettingsView> view;

        // The user is set and the phase chosen before the view exists, so the view starts in that
        // phase; passing signedOut lets a test check that nothing loads until sign-in.
        explicit Host(StudyService &service, Session::Phase phase = Session::Phase::ready())
        {
            session.setUser(service.signIn().user);
            session.setPhase(phase);
            view = std::make_unique<SettingsView>(session, shell, clock);
            // A fixed size gives the layout-dependent checks the same geometry each run.
            view->resize(640, 760);
            view->show();
        }
        // Loaded or failed both count as settled; idle does not, since that is the state before
        // any load starts. The 20 s limit covers the first request to the local service.
        void waitSettled()
        {
            QTRY_VERIFY_WITH_TIMEOUT(!view->billing().state().isLoading() && !view->billing().state().isIdle(), 20000);
            // A part added to a window already on screen shows on the next turn of the event loop.
            QTRY_VERIFY([this] {
                // The plan body is replaced on each state change, so the newest one, last in the
                // list, is the one that must be visible.
                const QList<QWidget *> bodies = view->findChildren<QWidget *>(QStringLiteral("settingsPlanBody"));
                return !bodies.isEmpty() && bodies.last()->isVisible();
            }());
        }
    };

    // The settings window as the application builds it, signed in as the seeded student.
    struct Window
    {
        // As in Host, the session and shell are declared first so they outlive the window built on
        // them.
        Session session;
        ShellStore shell;
        ScreenRegistry screens;
        std::unique_ptr<SettingsWindow> window;
        SettingsView *view = nullptr;

        explicit Window(StudyService &service)
        {
            session.setUser(service.signIn().user);
            session.setPhase(Session::Phase::ready());
            // Screens are registered before the window is built, since the window is given the
            // registry at construction.
            registerAccountScreens(screens);
            window = std::make_unique<SettingsWindow>(session, shell, screens);
            window->show();
            // Null when the window holds no SettingsView; the test checks it before use.
            view = window->findChild<SettingsView *>();
        }
    };

private Q_SLOTS:
    void setUpTest() override
    {
        // Link buttons clicked during a test call this no-op instead of opening anything.
        LinkButton::setOpener([](const QUrl &) {});
    }
    // An empty opener puts the default back so later tests are not affected.
    void tearDownTest() override { LinkButton::setOpener({}); }

    // The settings window the application builds, with the seeded account.
    void seededAccountThroughTheWindow()
    {
        // These values come from the seeded student and the seeded billing summary.
        Window settings(*service);
        SettingsView *view = settings.view;
        QVERIFY(view);
        QCOMPARE(labelText(view, QStringLiteral("settingsProgramme")), QStringLiteral("药学 · 大三 · VRQA"));
        QCOMPARE(labelText(view, QStringLiteral("settingsName")), QStringLiteral("林知夏"));
        // No build number is set here, so the version line ends in the dash placeholder.
        QVERIFY(APIConfig::buildNumber().isEmpty());
        QCOMPARE(labelText(view, QStringLiteral("settingsVersion")),
                 QStringLiteral("Orvane for Linux ") + APIConfig::appVersion() + QStringLiteral(" (—)"));
        QCOMPARE(labelText(view, QStringLiteral("settingsAddress")), APIConfig::production().toString());
        QCOMPARE(labelText(view, QStringLiteral("settingsFooter")),
                 QStringLiteral("Orvane · ") + WebLinks::plan().host());
        // Only this first figure waits: once it shows, the summary has loaded and the figures
        // after it are read directly.
        QTRY_COMPARE_WITH_TIMEOUT(figure(view, QStringLiteral("settingsAvailable")), QStringLiteral("1860"), 20000);
        QCOMPARE(labelText(view, QStringLiteral("settingsUsage")), QStringLiteral("剩余 62%"));
        QCOMPARE(figure(view, QStringLiteral("settingsOutstanding")), QStringLiteral("120"));
        auto *tag = view->findChild<Tag *>(QStringLiteral("settingsEntitlement"));
        QVERIFY(tag->text().startsWith(QStringLiteral("App Store · 有效 · 至 ")));
        QVERIFY(showsLabel(view, QStringLiteral("仅在付费会员有效期内可用")));
        // The remaining share appears both as the usage label and as the bar's accessible name.
        QCOMPARE(view->findChild<OrganicProgressBar *>(QStringLiteral("settingsUsageBar"))->accessibleName(),
                 QStringLiteral("当前额度剩余 62%"));
    }

    // Signed out: no summary asked for; signed in with a token: one, and none again while the
    // student stays signed in. A load would show "loading" once the token read has ended.
    void loadsOnlyWhenSignedIn()
    {
        // Starts signed out while the sign-in has still left tokens stored.
        Host host(*service, Session::Phase::signedOut());
        QTRY_VERIFY(showsLabel(host.view.get(), QStringLiteral("登录后查看当前方案、额度与权益。")));
        QVERIFY(host.view->findChild<QLabel *>(QStringLiteral("settingsSignedOut")));
        // Tokens are present, so an idle store afterwards shows that the phase, not the tokens,
        // keeps the load back.
        QVERIFY(await(TokenStore::hasStoredTokens()));
        // Flushes queued work so a load that would start on the next event loop turn has started
        // before the idle check.
        QCoreApplication::sendPostedEvents();
        QVERIFY(host.view->billing().state().isIdle());
        QCOMPARE(service->requestCount("GET", "billing/summary"), std::size_t(0));

        // Moving to ready makes exactly one request.
        host.session.setPhase(Session::Phase::ready());
        host.waitSettled();
        QVERIFY(host.view->billing().state().isLoaded());
        QCOMPARE(service->requestCount("GET", "billing/summary"), std::size_t(1));
        // Leaving ready and coming back keeps the loaded state and asks nothing more; the count
        // stays at 1.
        host.session.setPhase(Session::Phase::onboarding());
        host.session.setPhase(Session::Phase::ready());
        QVERIFY(host.view->billing().state().isLoaded());
        QCOMPARE(service->requestCount("GET", "billing/summary"), std::size_t(1));

        // Signed in without any stored token: nothing asked, the card waits.
        await(TokenStore::clear());
        // Signing out resets the card; coming back to ready with no token leaves it idle behind
        // the loading body, and the count is still 1.
        host.session.setPhase(Session::Phase::signedOut());
        host.session.setPhase(Session::Phase::ready());
        QVERIFY(!await(TokenStore::hasStoredTokens()));
        QCoreApplication::sendPostedEvents();
        QVERIFY(host.view->billing().state().isIdle());
        QVERIFY(host.view->findChild<LoadingState *>(QStringLiteral("settingsPlanBody")));
        QCOMPARE(service->requestCount("GET", "billing/summary"), std::size_t(1));
    }

    // The window is built once and hidden when closed: opened again, it asks anew and shows
    // the service's figure of now.
    void reopenedWindowReloads()
    {
        Window settings(*service);
        SettingsView *view = settings.view;
        QTRY_COMPARE_WITH_TIMEOUT(figure(view, QStringLiteral("settingsAvailable")), QStringLiteral("1860"), 20000);
        // Close only hides the window; the same view is kept.
        settings.window->close();
        // Changes the answer while hidden, so the 42 can only come from a second request made on
        // show.
        service->answer("GET", summaryPath.toStdString(), 200, summaryWith("{'available_credits':42}"));
        settings.window->show();
        QTRY_COMPARE_WITH_TIMEOUT(figure(view, QStringLiteral("settingsAvailable")), QStringLiteral("42"), 20000);
        // One request for the first show and one for the second.
        QCOMPARE(service->requestCount("GET", "billing/summary"), std::size_t(2));
    }

    // The mark lasts 1.6 s from the first of two presses a second apart.
    void copyMarkRevertsFromTheFirstPress()
    {
        Host host(*service);
        // Seeded with other text so the next check proves the click replaced it.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        host.view->copyButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), APIConfig::production().toString());
        QCOMPARE(host.view->copyButton()->title(), QStringLiteral("已复制"));
        // Worked timing: press at 0 ms, press again at 1000 ms, still marked at 1599 ms, unmarked
        // at 1600 ms; had the second press restarted the 1.6 s, the mark would last until 2600 ms.
        host.clock.advance(1000ms);
        host.view->copyButton()->click();
        host.clock.advance(599ms);
        QCOMPARE(host.view->copyButton()->title(), QStringLiteral("已复制"));
        host.clock.advance(1ms);
        QCOMPARE(host.view->copyButton()->title(), QStringLiteral("复制"));
        QVERIFY(!host.view->copiedEndpoint());
        // At 2600 ms the title is still unmarked, so no timer from the second press flips it back.
        host.clock.advance(1000ms);
        QCOMPARE(host.view->copyButton()->title(), QStringLiteral("复制"));
    }

    // The address is selected with the pointer and copied with Ctrl+C, whole, also when the
    // box is too narrow for it and it is shown cut short in the middle.
    void addressIsSelectedAndCopied_data()
    {
        // A width of 0 leaves the label its natural width; 90 is narrower than the address text.
        QTest::addColumn<int>("width");
        QTest::newRow("whole") << 0;
        QTest::newRow("cut short") << 90;
    }

    void addressIsSelectedAndCopied()
    {
        QFETCH(int, width);
        Host host(*service);
        QVERIFY(QTest::qWaitForWindowExposed(host.view.get()));
        auto *address = child<QLabel>(host.view.get(), QStringLiteral("settingsAddress"));
        const QString text = APIConfig::production().toString();
        if (width > 0) {
            // After fixing the width, the advance check proves the text really does not fit, so
            // the cut-short case is tested.
            address->setFixedWidth(width);
            QTRY_COMPARE(address->width(), width);
            QVERIFY(address->fontMetrics().horizontalAdvance(text) > width);
        } else {
            // Waits for layout to give the label room for the whole address.
            QTRY_VERIFY(address->width() > address->fontMetrics().horizontalAdvance(text));
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // Dragging from x = 1 to the last pixel at mid-height covers everything the label shows.
        const int middle = address->height() / 2;
        QTest::mousePress(address, Qt::LeftButton, {}, QPoint(1, middle));
        QTest::mouseMove(address, QPoint(address->width() - 1, middle));
        QTest::mouseRelease(address, Qt::LeftButton, {}, QPoint(address->width() - 1, middle));
        // Even when shown cut short, the selection and the copy are the full address.
        QCOMPARE(address->selectedText(), text);
        QTest::keyClick(address, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        // Shortening affects only what is drawn; the label's text stays whole.
        QCOMPARE(address->text(), text);
    }

    void signOutAsksFirst()
    {
        // The confirmation box is a child of the view, found by its object name.
        Host host(*service);
        auto *signOut = host.view->findChild<PillButton *>(QStringLiteral("settingsSignOut"));
        signOut->click();
        auto *box = host.view->findChild<QMessageBox *>(QStringLiteral("settingsSignOutConfirm"));
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("退出登录？"));
        QCOMPARE(box->text(), QStringLiteral("本机保存的登录凭据会被清除，服务端会话也会失效。"));
        // The guard turns null once the box is destroyed, showing that cancel removed it.
        QPointer<QMessageBox> asked(box);
        buttonOf(box, QStringLiteral("取消"))->click();
        QTRY_VERIFY(!asked);
        QCOMPARE(host.session.phase(), Session::Phase::ready());
        // After cancel, no logout was sent and the session stayed ready.
        QCOMPARE(service->requestCount("POST", "auth/logout"), std::size_t(0));

        signOut->click();
        // The first box is gone, so the second click has built a new one to look up.
        box = host.view->findChild<QMessageBox *>(QStringLiteral("settingsSignOutConfirm"));
        buttonOf(box, QStringLiteral("退出"))->click();
        // Confirming signs out, and the card goes back to idle with the signed-out label.
        QTRY_COMPARE_WITH_TIMEOUT(host.session.phase(), Session::Phase::signedOut(), 20000);
        QVERIFY(host.view->billing().state().isIdle());
        QVERIFY(host.view->findChild<QLabel *>(QStringLiteral("settingsSignedOut")));
    }

    // A retry still running when one student signs out and another signs in shows nothing of the
    // first student's plan. Its answer is let through after the sign-in has changed and while the
    // second student's load is still held, where it would show if it were applied.
    void lateRetryNeverShowsThePreviousStudent()
    {
        // The first summary load fails with 500, so the card settles on the error state with a
        // retry button.
        service->fail("GET", summaryPath.toStdString(), 500);
        Host host(*service);
        host.waitSettled();
        QVERIFY(host.view->billing().state().isFailed());
        auto *failed = child<ErrorState>(host.view.get(), QStringLiteral("settingsPlanBody"));
        QStringList shown;
        // Records the available credits each time the store holds a value, with -1 when the field
        // is absent.
        QObject::connect(&host.view->billing(), &BillingStore::changed, host.view.get(), [&] {
            if (const BillingSummary *summary = host.view->billing().state().value())
                shown << QString::number(summary->availableCredits.value_or(-1));
        });
        // Holds the retry's request under "retry" so its answer arrives only when the test
        // releases it.
        service->hold("GET", summaryPath.toStdString(), "retry");
        // Made after the first load ended, so it counts only replies from here on.
        ReplyLog replies;
        failed->retryButton()->click();
        // Two requests: the failed first load and the retry now held.
        QTRY_COMPARE(service->requestCount("GET", "billing/summary"), std::size_t(2));

        // Switches student while the retry is held, and holds the second student's load under
        // "second".
        host.session.setPhase(Session::Phase::signedOut());
        service->hold("GET", summaryPath.toStdString(), "second");
        host.session.setUser(service->signIn(QStringLiteral("xuruonan@stu.fengda.edu.cn")).user);
        host.session.setPhase(Session::Phase::ready());
        QTRY_COMPARE(service->heldCount("second"), 1);
        // Frees the retry and waits for its reply to end while the second load is still held, the
        // moment a stale answer would show.
        service->release("retry");
        QTRY_COMPARE(replies.ended(QStringLiteral("/api/v1/") + summaryPath), 1);
        QCOMPARE(service->heldCount("second"), 1);
        // The second student's load gives 1000, and the record holds only that value: the retry's
        // answer never reached the store's value.
        service->release("second");
        QTRY_COMPARE_WITH_TIMEOUT(figure(host.view.get(), QStringLiteral("settingsAvailable")), QStringLiteral("1000"),
                                  20000);
        QCOMPARE(shown, QStringList{QStringLiteral("1000")});
    }

    // The plan card's header row (the eyebrow beside "管理会员"), its name row (the plan's name
    // beside its tags) and each grant row (the figure beside the grant's label, above its detail
    // line) stand on their first baseline.
    void planRowsOnTheFirstBaseline()
    {
        Host host(*service);
        // The card must be loaded and the window exposed before any geometry is measured.
        host.waitSettled();
        QVERIFY(QTest::qWaitForWindowExposed(host.view.get()));
        QWidget *view = host.view.get();
        auto *name = child<QLabel>(view, QStringLiteral("settingsPlanName"));
        auto *entitlement = child<Tag>(view, QStringLiteral("settingsEntitlement"));
        const QList<QLabel *> labels = view->findChildren<QLabel *>(QStringLiteral("settingsGrantLabel"));
        const QList<QLabel *> amounts = view->findChildren<QLabel *>(QStringLiteral("settingsGrantAmount"));
        // At least one grant row, and as many amounts as labels, so the loop below can pair them
        // by index.
        QVERIFY(!labels.isEmpty());
        QCOMPARE(amounts.size(), labels.size());
        QCOMPARE(labels.first()->text(), QStringLiteral("本月基础额度"));
        // Laid out: rows added to a window on screen get their heights from the event loop.
        QTRY_VERIFY(name->isVisible() && entitlement->isVisible() && name->height() > 0 &&
                    labels.last()->height() > 0 && amounts.last()->height() > 0);
        COMPARE_BASELINES(name, entitlement, view);
        COMPARE_BASELINES(child<QLabel>(view, QStringLiteral("settingsPlanEyebrow")),
                          child<PillButton>(view, QStringLiteral("settingsManagePlan")), view);
        // Pairs label i with amount i, which relies on both lists coming back in the same row
        // order.
        for (qsizetype i = 0; i < labels.size(); ++i)
            COMPARE_BASELINES(labels[i], amounts[i], view);
    }

    // Plans the seed does not have, from literal answers.
    void planVariants()
    {
        // Top plan with usage given: the usage line reads as unlimited, no bar or available
        // figure, and the monthly base grant row is hidden even though the answer lists one.
        service->answer("GET", summaryPath.toStdString(), 200,
                        summaryWith("{'plan':'ultra','available_credits':50,'credit_usage':{'remaining_percent':40,"
                                    "'remaining':50},'grants':[{'id':'g','type':'monthly_base','plan':'ultra',"
                                    "'amount':1,'used':0,'available':1,'requires_active_subscription':false}]}"));
        {
            Host host(*service);
            host.waitSettled();
            QCOMPARE(labelText(host.view.get(), QStringLiteral("settingsUsage")), QStringLiteral("无限额度"));
            QVERIFY(!host.view->findChild<OrganicProgressBar *>(QStringLiteral("settingsUsageBar")));
            QCOMPARE(figure(host.view.get(), QStringLiteral("settingsAvailable")), QString());
            QVERIFY(!showsLabel(host.view.get(), QStringLiteral("本月基础额度")));
            QVERIFY(showsLabel(
                host.view.get(),
                QStringLiteral("Orvane Intelligence 个性化权限已解锁；讲解深度、回答风格等控制将在后续版本开放。")));
        }
        // The plan name here differs only in case and is not taken as the top plan, so it gets a
        // bar, the available figure and the upgrade line; a remaining share of 1e300 is shown as
        // 100%.
        service->answer("GET", summaryPath.toStdString(), 200,
                        summaryWith("{'plan':'Ultra','available_credits':50,'credit_usage':{'remaining_percent':1e300,"
                                    "'remaining':50}}"));
        {
            Host host(*service);
            host.waitSettled();
            QCOMPARE(labelText(host.view.get(), QStringLiteral("settingsUsage")), QStringLiteral("剩余 100%"));
            QVERIFY(host.view->findChild<OrganicProgressBar *>(QStringLiteral("settingsUsageBar")));
            QCOMPARE(figure(host.view.get(), QStringLiteral("settingsAvailable")), QStringLiteral("50"));
            QVERIFY(showsLabel(
                host.view.get(),
                QStringLiteral("升级到 Orvane Plus 及以上后，可在功能开放时使用 Orvane Intelligence 个性化定制。")));
        }
        // No usage in the answer gives the unavailable label and no bar; lifetime shows the base's
        // 7, while an outstanding count of 0 shows no figure.
        service->answer("GET", summaryPath.toStdString(), 200, summaryWith("{'plan':'free'}"));
        {
            Host host(*service);
            host.waitSettled();
            QCOMPARE(labelText(host.view.get(), QStringLiteral("settingsUsage")), QStringLiteral("暂不可用"));
            QVERIFY(!host.view->findChild<OrganicProgressBar *>(QStringLiteral("settingsUsageBar")));
            QCOMPARE(figure(host.view.get(), QStringLiteral("settingsLifetime")), QStringLiteral("7"));
            QCOMPARE(figure(host.view.get(), QStringLiteral("settingsOutstanding")), QString());
        }
    }

    // The profile editor opens over the window, window-modal, and the plan button opens the page.
    // The profile dialog (filled from this student) and the sign-out question go as the sign-out
    // starts: neither may act for whoever signs in next.
    void signOutClosesTheAccountDialogs()
    {
        // The profile editor and the sign-out question are both open when the session is signed
        // out directly, without answering the question.
        Host host(*service);
        host.view->findChild<PillButton *>(QStringLiteral("settingsEditProfile"))->click();
        QPointer<QDialog> dialog = host.view->profileEditor();
        QVERIFY(dialog);
        host.view->findChild<PillButton *>(QStringLiteral("settingsSignOut"))->click();
        QPointer<QMessageBox> box = host.view->findChild<QMessageBox *>(QStringLiteral("settingsSignOutConfirm"));
        QVERIFY(box);
        host.session.signOut(); // from the main window's sidebar, say
        QTRY_VERIFY(!dialog);
        // The box may be destroyed or only hidden; either way it can no longer act.
        QTRY_VERIFY(!box || !box->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(host.session.phase(), Session::Phase::signedOut(), 20000);
        QVERIFY(!host.view->profileEditor());
    }

    void profileEditorAndPlanPage()
    {
        Host host(*service);
        QList<QUrl> opened;
        // Records every opened URL so the plan button's target can be compared.
        LinkButton::setOpener([&opened](const QUrl &url) { opened << url; });
        host.view->findChild<PillButton *>(QStringLiteral("settingsManagePlan"))->click();
        QCOMPARE(opened, QList<QUrl>{WebLinks::plan()});
        // Closing the window's own editor leaves the main window's sheet alone.
        host.shell.showSheet(AppSheet::ProfileEditor);
        host.view->findChild<PillButton *>(QStringLiteral("settingsEditProfile"))->click();
        QVERIFY(host.view->profileEditor());
        // Window-modal blocks only the settings window, not the rest of the application.
        QCOMPARE(host.view->profileEditor()->windowModality(), Qt::WindowModal);
        QPointer<QDialog> dialog = host.view->profileEditor();
        auto *sheet = dialog->findChild<ProfileEditorSheet *>();
        QVERIFY(sheet);
        // The sheet's own close button destroys the dialog; the shell's sheet is still there
        // afterwards.
        sheet->header()->closeButton()->click();
        QTRY_VERIFY(!dialog);
        QCOMPARE(host.shell.sheet(), std::optional(AppSheet::ProfileEditor));
    }
};

ORVANE_TEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"
