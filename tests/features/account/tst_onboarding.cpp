/*
 * Exercises the onboarding card against the scripted study service, starting signed out. It covers
 * the three-step indicator and titles, how the programme and year pills start from the stored
 * user, and the single PATCH that finishing or skipping sends. It also follows a large HEIC photo
 * through to the uploaded avatar, and runs a full sign-in in the main window. startOnboarding
 * signs a new student in, bootstraps the session into the onboarding phase and clears the log, so
 * each case counts only its own requests. setUpCase installs a NetworkPictureSource for picture
 * loading and tearDownCase destroys it. An AnimationClock, where a case creates one, lets step
 * transitions be finished on demand with settle.
 */
#include "app/NetworkPictureSource.h"
#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/AnimationClock.h"
#include "common/Await.h"
#include "common/NoticeLog.h"
#include "common/PhotoFixtures.h"
#include "common/SeededData.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/ToastLog.h"
#include "common/WidgetQueries.h"
#include "design/Eyebrow.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/PillButton.h"
#include "design/PillTextField.h"
#include "design/PillToggle.h"
#include "design/StepTransition.h"
#include "features/account/AccountScreens.h"
#include "features/account/AuthComponents.h"
#include "features/account/LoginView.h"
#include "features/account/MoodleConnectFlow.h"
#include "features/account/OnboardingView.h"
#include "features/account/ProfileIdentityForm.h"
#include "network/APIClient.h"
#include "network/Session.h"
#include "shell/MainSplitView.h"
#include "shell/MainWindow.h"
#include "shell/RootView.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The picker a student would use, answered with a small photo.
QCoro::Task<std::optional<QByteArray>> pickPhoto(QWidget *)
{
    // A solid 320×240 image encoded as PNG into memory through a QBuffer; the widget argument is
    // ignored and the picker always returns bytes.
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(120, 170, 140));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    co_return bytes;
}

// Counts capsules among the first three whose fill is exactly 1, so a capsule still partly filled
// by an animation does not count.
int filledCapsules(OnboardingView &view)
{
    int filled = 0;
    for (int i = 0; i < 3; ++i)
        filled += view.indicator()->fill(i) == 1 ? 1 : 0;
    return filled;
}

// Texts of the chips that are on, in chip order.
std::vector<QString> selectedPills(AuthPillChoices *choices)
{
    std::vector<QString> on;
    for (PillToggle *chip : choices->chips())
        if (chip->isOn())
            on.push_back(chip->text());
    return on;
}

} // namespace

class TestOnboarding : public SignedOutServiceTest
{
    Q_OBJECT
    // The pictures come as in the application: from the service, through one source.
    std::unique_ptr<NetworkPictureSource> pictures;

    // A session signed in as a new student, at the onboarding phase.
    void startOnboarding(Session &session)
    {
        service->signIn(newStudent);
        await(session.bootstrap());
        QCOMPARE(session.phase(), Session::Phase::onboarding());
        service->clearLog();
    }

    // Round-trips the user through JSON and overwrites only the top-level keys named in `changes`;
    // "{}" leaves the user as it was.
    void patchUser(Session &session, const char *changes)
    {
        Json user = encodeJson(*session.user());
        const Json patch = fixture(changes);
        for (const auto &[key, value] : patch.items())
            user[key] = value;
        session.setUser(decodeJson<OrvaneUser>(user));
    }

    void setUpCase() override
    {
        // Built on the shared API client's network manager, so pictures are fetched from the same
        // service the session talks to.
        pictures = std::make_unique<NetworkPictureSource>(APIClient::shared().network());
        PictureSource::install(pictures.get());
    }

    void tearDownCase() override { pictures.reset(); }

private Q_SLOTS:
    // The card's steps: indicator, counter, titles; the programme step's buttons lead back and
    // on without sending anything.
    void stepsOfTheCard()
    {
        // settle() completes the step transitions that setStep and the continue button start.
        AnimationClock clock;
        Session session;
        startOnboarding(session);
        OnboardingView view(session);
        view.resize(1280, 900);
        view.show();
        QCOMPARE(view.step(), 0);
        QCOMPARE(filledCapsules(view), 1);
        QCOMPARE(view.indicator()->accessibleName(), QStringLiteral("引导步骤 1/3"));
        QCOMPARE(view.counter()->text(), QStringLiteral("第 1 / 3 步"));
        QCOMPARE(view.title()->text(), QStringLiteral("完善个人资料"));
        QCOMPARE(view.headerEmail()->text(), newStudent);
        QCOMPARE(view.steps()->currentPage(), view.profileForm());
        // The first step requires an avatar and marks the profile complete when saved.
        QVERIFY(view.profileForm()->requiresAvatar() && view.profileForm()->marksComplete());
        QCOMPARE(view.profileForm()->submitTitle(), QStringLiteral("保存并继续"));

        // The step changes at once, but the indicator shows 2 filled capsules only after the
        // transition is settled.
        view.setStep(1);
        QVERIFY(view.steps()->isAnimating());
        clock.settle();
        QVERIFY(!view.steps()->isAnimating());
        QCOMPARE(filledCapsules(view), 2);
        QCOMPARE(view.counter()->text(), QStringLiteral("第 2 / 3 步"));
        QVERIFY(view.continueButton()->isEnabled());
        // The page's own layout fills the card's width (not the page's size hint).
        QCOMPARE(view.programmeChoices()->width(), view.steps()->width());
        // step() reads 2 straight after the click, before the transition is settled.
        QTest::mouseClick(view.continueButton(), Qt::LeftButton);
        QCOMPARE(view.step(), 2);
        clock.settle();
        QCOMPARE(filledCapsules(view), 3);
        QCOMPARE(view.title()->text(), QStringLiteral("连接 Moodle"));
        QVERIFY(view.connectFlow()->skipButton());
        QVERIFY(!view.finishingLine()->isVisibleTo(&view));
        QVERIFY(!view.steps()->isAnimating());
        // Neither step changes nor the continue button sent anything, since startOnboarding
        // emptied the log.
        QVERIFY(service->log().empty());
    }

    // The choices start from the user's stored values, whatever they are, else the defaults;
    // a user whose profile is complete opens on the programme step and may still go back.
    void choicesFromTheUser_data()
    {
        // Each row gives the stored JSON patch, the programme and year the view should show, and
        // the step it should open on.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("programme");
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("step");
        const QStringList programmes = OnboardingView::programmes();
        const QStringList years = OnboardingView::years();
        // With nothing stored the defaults are the first programme and the second year entry, on
        // step 0.
        QTest::newRow("nothing stored") << QByteArray("{}") << programmes[0] << years[1] << 0;
        // Built from the view's own lists, so this row stays valid whatever the pills are; a
        // complete profile opens on step 1.
        QTest::newRow("stored pills, profile complete")
            << QByteArray("{'program':'") + programmes[2].toUtf8() + "','year_label':'" + years[3].toUtf8() +
                   "','profile_completed':true}"
            << programmes[2] << years[3] << 1;
        // A programme that is no pill is still shown as the value, and an empty year stays empty
        // rather than taking the default.
        QTest::newRow("texts that are no pill") << QByteArray("{'program':'中药学（旧）','year_label':''}")
                                                << QStringLiteral("中药学（旧）") << QString() << 0;
    }

    void choicesFromTheUser()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, programme);
        QFETCH(QString, year);
        QFETCH(int, step);
        Session session;
        startOnboarding(session);
        patchUser(session, stored.constData());
        OnboardingView view(session);
        view.show();
        QCOMPARE(view.step(), step);
        QCOMPARE(view.programme(), programme);
        QCOMPARE(view.year(), year);
        // One chip should be on when the value is one of the pills; a value outside both lists
        // leaves every chip off.
        const auto pill = [](const QString &value) {
            return OnboardingView::programmes().contains(value) || OnboardingView::years().contains(value)
                       ? std::vector<QString>{value}
                       : std::vector<QString>{};
        };
        QCOMPARE(selectedPills(view.programmeChoices()), pill(programme));
        QCOMPARE(selectedPills(view.yearChoices()), pill(year));
        // Only the complete-profile row opens on step 1; back still returns it to the profile
        // step.
        if (step == 1) {
            QTest::mouseClick(view.backButton(), Qt::LeftButton);
            QCOMPARE(view.step(), 0);
        }

        // Finishing sends exactly the values shown.
        view.setStep(2);
        // Called directly rather than through a button; the phase reaching ready shows the PATCH
        // succeeded.
        view.finish();
        QTRY_COMPARE(session.phase(), Session::Phase::ready());
        const auto patches = service->requestsTo(QStringLiteral("/me"), "PATCH");
        // Exactly one PATCH to /me, carrying the shown programme and year and onboarding_completed
        // set to true.
        QCOMPARE(patches.size(), std::size_t(1));
        const Json body = StudyService::bodyOf(patches[0]);
        QCOMPARE(QString::fromStdString(body.at("program").get<std::string>()), programme);
        QCOMPARE(QString::fromStdString(body.at("year_label").get<std::string>()), year);
        QVERIFY(body.at("onboarding_completed") == Json(true));
    }

    // Skipping and finishing are one path: one PATCH however often it is triggered; a failure
    // keeps the Moodle step with a toast and lets the student try again.
    void skipFinishesOnceAndFailureStays()
    {
        Session session;
        startOnboarding(session);
        NoticeLog toasts(session);
        OnboardingView view(session);
        view.show();
        view.setStep(2);
        // The finishing PATCH is answered 503 and held under "finish", so the first attempt stays
        // in flight while repeats are tried.
        service->answer("PATCH", "me", 503, {{"detail", "busy"}}, {.hold = "finish"});
        QTest::mouseClick(view.connectFlow()->skipButton(), Qt::LeftButton);
        QVERIFY(view.isFinishing());
        QVERIFY(view.finishingLine()->isVisibleTo(&view));
        QTRY_COMPARE(service->heldCount("finish"), 1);
        // A second skip and a direct finish while one is in flight add no request: after the
        // release there is still one PATCH.
        QTest::mouseClick(view.connectFlow()->skipButton(), Qt::LeftButton);
        view.finish();
        QVERIFY(view.isFinishing());
        service->release("finish");
        // When the held failure arrives the view leaves finishing, stays on step 2 with its line
        // hidden, and the session stays in onboarding with one toast.
        QTRY_VERIFY(!view.isFinishing());
        QCOMPARE(service->requestsTo(QStringLiteral("/me"), "PATCH").size(), std::size_t(1));
        QCOMPARE(session.phase(), Session::Phase::onboarding());
        QCOMPARE(toasts.texts().size(), std::size_t(1));
        QCOMPARE(view.step(), 2);
        QVERIFY(!view.finishingLine()->isVisibleTo(&view));

        // The retry reaches ready, and its body equals the failed one.
        QTest::mouseClick(view.connectFlow()->skipButton(), Qt::LeftButton);
        QTRY_COMPARE(session.phase(), Session::Phase::ready());
        const auto patches = service->requestsTo(QStringLiteral("/me"), "PATCH");
        QCOMPARE(patches.size(), std::size_t(2));
        QVERIFY(StudyService::bodyOf(patches[0]) == StudyService::bodyOf(patches[1]));
    }

    // A phone photo (HEIC, 48 MP, red on its left half, blue on its right) chosen in the avatar
    // panel takes the student past the first step: what is uploaded is the avatar's JPEG, at
    // 1024 on its longer side, the colours where the photo has them.
    void aPhonePhotoMakesTheAvatar()
    {
        Session session;
        startOnboarding(session);
        OnboardingView view(session);
        view.resize(1280, 900);
        view.show();
        ProfileIdentityForm *form = view.profileForm();
        form->nameField()->setText(QStringLiteral("林新生"));
        // No picker is set on the form here, so the click opens a real file dialog that openPanel
        // finds.
        QTest::mouseClick(form->changeAvatarButton(), Qt::LeftButton);
        QTRY_VERIFY(openPanel());
        QFileDialog *panel = openPanel();
        const QFileInfo photo(PhotoFixtures::heic48mp());
        QVERIFY2(photo.exists(), qPrintable(photo.filePath()));
        panel->setDirectory(photo.absolutePath());
        panel->selectFile(photo.fileName());
        static_cast<QDialog *>(panel)->accept(); // QFileDialog hides its override
        // The 60 s timeout allows for decoding a 48 MP HEIC; waiting for either data or an error
        // ends the wait on a failed decode, which the next line then reports.
        QTRY_VERIFY_WITH_TIMEOUT(form->avatarData() || form->errorText(), 60000);
        QCOMPARE(form->errorText(), std::nullopt);

        // Saving the profile uploads the avatar and moves the card to step 1.
        QTest::mouseClick(form->primaryButton(), Qt::LeftButton);
        QTRY_COMPARE(view.step(), 1);
        QVERIFY(session.user()->avatarUrl);
        // A separate manager fetches the stored avatar URL, so the check sees exactly the bytes
        // that were uploaded.
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(*session.user()->avatarUrl))));
        QTRY_VERIFY(reply->isFinished());
        const QByteArray uploaded = reply->readAll();
        // JPEG data begins with the start-of-image marker FF D8.
        QVERIFY(uploaded.startsWith("\xFF\xD8"));
        const QImage avatar = QImage::fromData(uploaded, "jpeg");
        // The longer side is scaled to 1024 and the other to 768, keeping the photo's proportions.
        QCOMPARE(avatar.size(), QSize(1024, 768));
        // Each channel may differ by up to 23, which absorbs JPEG compression and colour
        // conversion.
        const auto near = [](QColor seen, QColor photo) {
            return std::abs(seen.red() - photo.red()) < 24 && std::abs(seen.green() - photo.green()) < 24 &&
                   std::abs(seen.blue() - photo.blue()) < 24;
        };
        // (256, 384) is the centre of the left half of a 1024×768 image and (768, 384) the centre
        // of the right half, so each sample lands well inside one colour.
        QVERIFY(near(avatar.pixelColor(256, 384), QColor(0xd0, 0x30, 0x20)));
        QVERIFY(near(avatar.pixelColor(768, 384), QColor(0x20, 0x40, 0xc0)));
    }

    // End to end in the window: sign in with the e-mail code, set a nickname and an avatar,
    // skip Moodle, and the main window takes over.
    void signInToMainWindow()
    {
        AnimationClock clock;
        Session session;
        ShellStore shell;
        ScreenRegistry screens;
        registerAccountScreens(screens); // the other destinations stay placeholders
        MainWindow window(session, shell, screens);
        window.show();
        // A fresh session with no sign-in settles in the signed-out phase, which puts the login
        // view on screen.
        QTRY_COMPARE(session.phase(), Session::Phase::signedOut());
        auto *login = qobject_cast<LoginView *>(window.rootView()->phaseScreen());
        QVERIFY(login);
        login->emailField()->setText(newStudent);
        QTest::mouseClick(login->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(login->devCodeBox()->isVisibleTo(login));
        // The code box appears after the code is sent; clicking it completes sign-in, as the move
        // to onboarding shows.
        QTest::mouseClick(login->devCodeBox(), Qt::LeftButton);
        QTRY_COMPARE(session.phase(), Session::Phase::onboarding());

        auto *onboarding = qobject_cast<OnboardingView *>(window.rootView()->phaseScreen());
        QVERIFY(onboarding);
        ProfileIdentityForm *form = onboarding->profileForm();
        // The in-memory picker replaces the file dialog, so choosing an avatar needs no disk.
        form->setPicker(&pickPhoto);
        // Cleared so the request order below starts with the avatar upload.
        service->clearLog();
        form->nameField()->setText(QStringLiteral("  林 \t 新生 "));
        QTest::mouseClick(form->changeAvatarButton(), Qt::LeftButton);
        QTRY_VERIFY(form->avatarData().has_value());
        QTest::mouseClick(form->primaryButton(), Qt::LeftButton);
        QTRY_COMPARE(onboarding->step(), 1);
        QVERIFY(session.user()->profileCompleted.value_or(false));
        // The stored name is trimmed and the inner run of spaces and tab becomes one space.
        QCOMPARE(session.user()->name, QStringLiteral("林 新生"));
        const Json log = service->log();
        std::vector<std::string> order;
        for (const Json &entry : log)
            order.push_back(entry.at("method").get<std::string>() + " " + entry.at("path").get<std::string>());
        // Then only the new picture is fetched, for the screens that show it.
        QVERIFY(order.size() >= 4);
        for (std::size_t i = 4; i < order.size(); ++i)
            QVERIFY(order[i].rfind("GET /_objects/", 0) == 0);
        // The upload runs presign, PUT of the object, complete, and only then the profile PUT.
        QCOMPARE(order[0], std::string("POST /api/v1/uploads/presign"));
        QVERIFY(order[1].rfind("PUT /_objects/", 0) == 0);
        QCOMPARE(order[2], std::string("POST /api/v1/uploads/complete"));
        QCOMPARE(order[3], std::string("PUT /api/v1/me/profile"));

        QTest::mouseClick(onboarding->continueButton(), Qt::LeftButton);
        clock.settle();
        QVERIFY(!onboarding->steps()->isAnimating());
        // Skipping Moodle finishes onboarding and the window switches to the split view.
        QTest::mouseClick(onboarding->connectFlow()->skipButton(), Qt::LeftButton);
        QTRY_COMPARE(session.phase(), Session::Phase::ready());
        QTRY_VERIFY(window.rootView()->splitView());
        // No programme was chosen, so the finished user holds the first programme, the default.
        QCOMPARE(session.user()->program, OnboardingView::programmes().value(0));
    }
};

ORVANE_TEST_MAIN(TestOnboarding)
#include "tst_onboarding.moc"
