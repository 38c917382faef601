/*
 * Tests the sign-in screen against the test study service while signed out. LoginView wraps a
 * LoginStore that holds the step (email, then code), the working flag, the resend countdown and
 * the shown error. Tests drive it through the view's fields and buttons or through the store's
 * calls, then read the store, the widgets and the requests the service logged. Fault fixtures
 * replace one path's answer, held requests stay open until the client goes, and AnimationClock
 * advances step transitions on demand. The later slots check building blocks on their own:
 * PillButton, SheetHeader, WrapLayout and WebLinks.
 */
#include "app/ReduceMotion.h"
#include "app/WebLinks.h"
#include "common/AnimationClock.h"
#include "common/Await.h"
#include "common/ReplyLog.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "design/Organic.h"
#include "design/PillButton.h"
#include "design/PillTextField.h"
#include "design/SpacedText.h"
#include "design/StepTransition.h"
#include "design/layout/WrapLayout.h"
#include "design/sheet/LinkButton.h"
#include "design/sheet/SheetHeader.h"
#include "features/account/AuthComponents.h"
#include "features/account/LoginView.h"
#include "network/APIConfig.h"
#include "network/APIError.h"
#include "network/Session.h"
#include "support/ErrorText.h"

#include <QApplication>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Both accepted mail domains come from the build's settings, so the address rows are built around
// them and not written out.
const QString student = APIConfig::studentMailDomain();
const QString staff = APIConfig::staffMailDomain();

// The domain with its first dot replaced, so a rule that takes "." as any character lets it through.
QString dotless(const QString &domain)
{
    // Replaces only the first dot. For example, a.b.c becomes axb.c, which a pattern reading dots
    // as any character would still match.
    QString text = domain;
    return text.replace(text.indexOf(u'.'), 1, QStringLiteral("x"));
}

// Builds a single-quoted fixture spec. With status 0 only the method and path are written;
// otherwise status and body follow. For example, ("POST", "x", 503, "{}") gives
// {'method':'POST','path':'/api/v1/x','status':503,'body':{}}.
QByteArray answerFault(const char *method, const char *path, int status, const QByteArray &body)
{
    QByteArray spec = QByteArray("{'method':'") + method + "','path':'/api/v1/" + path + "'";
    if (status)
        spec += ",'status':" + QByteArray::number(status) + ",'body':" + body;
    return spec + "}";
}

// The opacity the resend button is drawn with in all: its own, under any effect laid over it.
double resendOpacity(LoginView &view)
{
    // Multiplies the button's own opacity by that of any opacity effect. For example, 0.55 under a
    // 0.5 effect gives 0.275.
    PillButton *button = view.resendButton();
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(button->graphicsEffect());
    return button->opacity() * (effect ? effect->opacity() : 1.0);
}

// How far a pixel strays from the ground under it, over its colour channels.
int inkOver(QRgb pixel, QRgb ground)
{
    // The sum of absolute channel differences, from 0 to 765; alpha is not read.
    return std::abs(qRed(pixel) - qRed(ground)) + std::abs(qGreen(pixel) - qGreen(ground)) +
           std::abs(qBlue(pixel) - qBlue(ground));
}

// The share of a look that `drawn` shows, where `full` draws the same look wholly over `ground`:
// read at the pixels `full` covers solidly (its strongest ink), as text blends its antialiased
// edges in no straight line. 0 when `full` draws nothing.
double shareShown(const QImage &drawn, const QImage &full, const QImage &ground)
{
    // The first pass finds the largest difference that full shows from ground anywhere in the
    // image.
    int strongest = 0;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
            strongest = std::max(strongest, inkOver(full.pixel(x, y), ground.pixel(x, y)));
    double shares = 0;
    int solid = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            const int ink = inkOver(full.pixel(x, y), ground.pixel(x, y));
            // Only pixels within 3 percent of that strongest ink count; with a strongest of 600, a
            // pixel needs at least 582. Fainter antialiased edges, which blend non-linearly, are
            // skipped.
            if (ink == 0 || ink < strongest * 0.97)
                continue;
            // Each counted pixel adds drawn's ink as a fraction of full's ink at the same spot; a
            // draw at half strength there adds about 0.5.
            shares += double(inkOver(drawn.pixel(x, y), ground.pixel(x, y))) / ink;
            ++solid;
        }
    }
    // Averages those fractions. When no pixel is solid, the 0 return avoids dividing by zero.
    return solid ? shares / solid : 0;
}

// Every text a widget below `root` shows or reads out: its text, placeholder, tooltip and
// accessible name.
QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    // findChildren leaves out the root itself, so it is put first by hand.
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        // Only string-typed values are read, so a widget without the property, or with a
        // non-string one under that name, adds nothing.
        for (const char *property : {"text", "placeholderText", "title"}) {
            const QVariant value = widget->property(property);
            if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
                texts << value.toString();
        }
        for (const QString &text : {widget->toolTip(), widget->accessibleName(), widget->accessibleDescription()}) {
            if (!text.isEmpty())
                texts << text;
        }
    }
    return texts;
}

} // namespace

// Each test starts signed out against the study service. opened collects, in click order, the URLs
// that link buttons would open.
class TestLogin : public SignedOutServiceTest
{
    Q_OBJECT

    std::vector<QUrl> opened;

    // A sign-in screen on its code step for `email`, its code request answered by the service.
    void reachCodeStep(LoginView &view, const QString &email = QStringLiteral("linzhixia@stu.fengda.edu.cn"))
    {
        // Setting the text alone enables the send button when the address passes the rule; the
        // click then sends the code.
        view.emailField()->setText(email);
        QTest::mouseClick(view.sendButton(), Qt::LeftButton);
        // Waits for the service's answer to move the store to the code step; work must be over by
        // the time it does.
        QTRY_COMPARE(view.store().step(), LoginStore::Step::Code);
        QVERIFY(!view.store().isWorking());
    }

    void setUpCase() override
    {
        // For the whole case, link clicks land in opened instead of a real opener; tearDownCase
        // puts back an empty opener.
        LinkButton::setOpener([this](const QUrl &url) { opened.push_back(url); });
    }

    // Cleared for each test, so brandPanelLinksOpenPages sees only its own two clicks.
    void setUpTest() override { opened.clear(); }

    void tearDownCase() override { LinkButton::setOpener({}); }

private Q_SLOTS:
    // --- the address rule --------------------------------------------------------------------

    void addressRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        // returnShowsError marks invalid input that Return answers with the address error; empty
        // and blank input stay silent.
        QTest::addColumn<bool>("returnShowsError");

        QTest::newRow("student") << "lin.zhi_xia-1@" + student << true << false;
        // Surrounding spaces, a trailing newline and capitals in the domain are all accepted.
        QTest::newRow("staff, capitals and spaces") << "  Lin.ZhiXia@" + staff.toUpper() + " \n" << true << false;
        QTest::newRow("digit first") << "2024001@" + student << true << false;
        QTest::newRow("plus alias") << "lin+tag@" + student << false << true;
        QTest::newRow("leading dot") << ".lin@" + student << false << true;
        QTest::newRow("leading underscore") << "_lin@" + staff << false << true;
        QTest::newRow("leading dash") << "-lin@" + staff << false << true;
        QTest::newRow("further subdomain of staff") << "lin@mail." + staff << false << true;
        QTest::newRow("further subdomain of student") << "lin@x." + student << false << true;
        // These two rows require the domain's dots to be matched as literal dots.
        QTest::newRow("student dot taken literally") << "lin@" + dotless(student) << false << true;
        QTest::newRow("staff dot taken literally") << "a@" + dotless(staff) << false << true;
        QTest::newRow("domain with a suffix") << "lin@" + staff + ".com" << false << true;
        // Trailing whitespace passes, as the staff row shows, but text after a newline does not,
        // so the match must cover the whole input.
        QTest::newRow("text after the address") << "lin@" + staff + "\nx" << false << true;
        QTest::newRow("other school") << "lin@example.edu" << false << true;
        QTest::newRow("non-ascii local part") << QStringLiteral("林@") + student << false << true;
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("blank") << QStringLiteral("  \n ") << false << false;
    }

    void addressRule()
    {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(bool, returnShowsError);
        Session session;
        LoginView view(session);
        // Validity is worked out as the text changes, and the send button follows it without any
        // key press.
        view.emailField()->setText(typed);
        QCOMPARE(view.store().emailLooksValid(), valid);
        QCOMPARE(view.sendButton()->isEnabled(), valid);
        QCOMPARE(view.emailField()->text(), typed); // the field is never rewritten
        if (valid)
            return;
        // Valid rows returned above, so no row sends a request here; an invalid address at most
        // shows the error line.
        QTest::keyClick(view.emailField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(view.shownError(), returnShowsError ? std::optional(LoginStore::addressError()) : std::nullopt);
        // No row, valid or not, reaches the service from this test.
        QVERIFY(service->requestsTo(QStringLiteral("/auth/email/send-code")).empty());
        if (returnShowsError) {
            // Typing takes the line away again.
            QTest::keyClick(view.emailField()->lineEdit(), Qt::Key_A);
            QCOMPARE(view.shownError(), std::nullopt);
        }
    }

    // The refused-address line takes two lines of the card: the card grows with it and the button
    // stays whole below it, and shrinks back when the line goes.
    void refusedAddressGrowsTheCard()
    {
        Session session;
        LoginView view(session);
        view.resize(1200, 820);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The step is exactly as tall as its page at its width, and the button lies inside it.
        const auto fits = [&view] {
            // Maps the button's rectangle into the steps widget so that containment is checked in
            // one coordinate space.
            const QRect button(view.sendButton()->mapTo(view.steps(), QPoint()), view.sendButton()->size());
            // heightForWidth of the email page at the current width is the height the card must
            // settle at.
            return view.steps()->rect().contains(button) &&
                   view.steps()->height() == view.emailStep()->heightForWidth(view.steps()->width());
        };
        QTRY_VERIFY(fits());
        // The height with no error line, which the card must return to.
        const int before = view.steps()->height();
        view.emailField()->setText(QStringLiteral("lin@example.edu"));
        QTest::keyClick(view.emailField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(view.shownError(), std::optional(LoginStore::addressError()));
        // The card follows the taller page through the event loop, not at once, hence the QTRY
        // waits.
        QTRY_VERIFY(view.steps()->height() > before);
        QTRY_VERIFY(fits());
        QTest::keyClick(view.emailField()->lineEdit(), Qt::Key_A);
        // One typed key removes the error line, and the card shrinks back to the same height.
        QTRY_COMPARE(view.steps()->height(), before);
        QVERIFY(fits());
    }

    // --- sending the code --------------------------------------------------------------------

    void sendCodeTrimsAndCountsDown()
    {
        AnimationClock clock;
        Session session;
        // Uses a fresh Session per test so that no sign-in state carries over between tests.
        LoginView view(session);
        // The countdown's seconds pass when the test ticks it, not when a busy machine lets them.
        view.store().setCountdownInterval(std::chrono::hours(1));
        view.show();
        // Leading and trailing spaces and a capitalised domain: the request carries the trimmed,
        // lowercased address while the field keeps exactly what was typed.
        const QString typed = QStringLiteral("  LinZhiXia@") + student.toUpper() + QStringLiteral(" ");
        view.emailField()->setText(typed);
        QTest::mouseClick(view.sendButton(), Qt::LeftButton);
        // Right after the click the request is in flight, so the store is working and the button
        // shows its loading state.
        QVERIFY(view.store().isWorking());
        QVERIFY(view.sendButton()->isLoading());
        QTRY_COMPARE(view.store().step(), LoginStore::Step::Code);
        // The countdown: from the answer's value, one second at a time, restarting on a new value.
        QCOMPARE(view.store().resendSeconds(), 60);
        QCOMPARE(view.resendButton()->title(), QStringLiteral("60 秒后可重新发送"));
        QVERIFY(!view.resendButton()->isEnabled());
        // 0.55 is the dimmed look of a resend button whose countdown is running.
        QCOMPARE(resendOpacity(view), 0.55);

        const auto sent = service->requestsTo(QStringLiteral("/auth/email/send-code"), "POST");
        QCOMPARE(sent.size(), std::size_t(1));
        // The send-code call goes out without a bearer.
        QVERIFY(!StudyService::hasHeader(sent[0], "authorization"));
        QCOMPARE(StudyService::bodyOf(sent[0]).at("email").get<std::string>(), ("linzhixia@" + student).toStdString());
        QCOMPARE(view.emailField()->text(), typed);

        // The card moves to the code step; the code field is live from the start. (That it moves on
        // its spring is the transition's own test: a busy machine may have ended it by now.)
        QCOMPARE(view.steps()->currentPage(), view.codeStep());
        // Focus moves to the code field as soon as the step changes, even while the card is still
        // moving.
        QTRY_VERIFY(view.codeField()->hasFocus());
        QVERIFY(view.steps()->isAnimating());
        // Advancing by the full duration ends the transition without waiting in real time.
        clock.advanceBy(std::chrono::milliseconds(view.steps()->animationDuration()));
        QVERIFY(!view.steps()->isAnimating());
        QVERIFY(view.codeStep()->isVisible() && !view.emailStep()->isVisible());
        // The intro is three runs, with the masked address bold in the middle one.
        const auto &intro = view.codeIntro()->runs();
        QCOMPARE(intro.size(), std::size_t(3));
        QCOMPARE(intro[1].text, view.store().maskedEmail());
        QVERIFY(intro[1].bold && !intro[0].bold && !intro[2].bold);
        // The seeded service returns a development code, so the box is shown and holds it.
        QVERIFY(view.devCodeBox()->isVisibleTo(&view));
        QCOMPARE(view.devCodeBox()->code(), QStringLiteral("246810"));

        // A short interval lets the timer run out the remaining 59 seconds quickly; the one tick
        // by hand first checks a single step of the title.
        view.store().setCountdownInterval(std::chrono::milliseconds(5));
        view.store().tick();
        QCOMPARE(view.resendButton()->title(), QStringLiteral("59 秒后可重新发送"));
        // The timer runs the rest; only the end is read, however long a busy machine takes.
        QTRY_COMPARE_WITH_TIMEOUT(view.store().resendSeconds(), 0, 20000);
        // At zero the title turns back to the plain resend text and the button is enabled at full
        // opacity.
        QCOMPARE(view.resendButton()->title(), QStringLiteral("重新发送"));
        QVERIFY(view.resendButton()->isEnabled());
        QCOMPARE(resendOpacity(view), 1.0);
        // A tick at zero leaves the count at zero, never below it.
        view.store().tick();
        QCOMPARE(view.store().resendSeconds(), 0);
    }

    // Counting down, the resend button shows at 0.55 of its enabled look over the card, in all.
    // Read from what the screen draws: a dimming laid over the button's own would leave about a
    // quarter, which no opacity read off one part shows.
    void countingResendIsDrawnAtItsOpacity()
    {
        AnimationClock clock;
        Session session;
        LoginView view(session);
        // An hour-long interval keeps the countdown above zero for the whole test.
        view.store().setCountdownInterval(std::chrono::hours(1));
        view.resize(1200, 820);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        reachCodeStep(view);
        // Settles the step transition so the button is drawn in its final place.
        clock.settle();
        PillButton *button = view.resendButton();
        QVERIFY(view.store().resendSeconds() > 0);
        QVERIFY(button->isVisible() && !button->isEnabled());
        // Wholly on the card, once the card has grown to the step.
        QTRY_VERIFY(view.steps()->rect().contains(QRect(button->mapTo(view.steps(), QPoint()), button->size())));
        const QRect area(button->mapTo(&view, QPoint()), button->size());
        // Grabbing with the button and again without it, over the same rectangle, gives the drawn
        // look and the bare ground beneath it.
        const QImage drawn = view.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        button->hide();
        const QImage ground = view.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        button->show();

        // The same button enabled, on the same ground.
        PillButton enabled(button->title(), button->symbol(), button->pillStyle(), button->pillSize());
        enabled.resize(button->size());
        QImage full = ground.copy();
        enabled.render(&full, QPoint(), QRegion(), QWidget::DrawChildren);

        // 0.55 alone passes; a second 0.55 dimming on top would give about 0.30, far outside the
        // 0.03 tolerance.
        const double shown = shareShown(drawn, full, ground);
        QVERIFY2(std::abs(shown - 0.55) < 0.03,
                 qPrintable(QStringLiteral("drawn at %1 of its enabled look").arg(shown)));
    }

    void sendCodeAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reachesCode");
        QTest::addColumn<int>("resendSeconds");
        QTest::addColumn<QString>("shownAddress");
        QTest::addColumn<QString>("error");

        const QString address = QStringLiteral("linzhixia@") + student;
        // With no resend value the countdown defaults to 60, and a given masked address replaces
        // the typed one.
        QTest::newRow("no resend value") << 200 << QByteArray("{'masked_email':'l***@x'}") << true << 60 << "l***@x"
                                         << QString();
        // Zero and negative values both leave resend available at once; a negative value is read
        // as 0.
        QTest::newRow("resend at once") << 200 << QByteArray("{'resend_after_seconds':0}") << true << 0 << address
                                        << QString();
        QTest::newRow("negative resend") << 200 << QByteArray("{'resend_after_seconds':-5}") << true << 0 << address
                                         << QString();
        // An empty masked address falls back to the trimmed, lowercased address that was sent.
        QTest::newRow("empty masked address")
            << 200 << QByteArray("{'masked_email':'','resend_after_seconds':30}") << true << 30 << address << QString();
        // A 429 keeps the email step and starts the send button's own countdown. A retry value of
        // 0 still gives a countdown of 1, while a 429 with no retry value gives 0.
        QTest::newRow("429 with zero retry")
            << 429 << QByteArray("{'detail':{'code':'verification_code_rate_limited','retry_after_seconds':0}}")
            << false << 1 << QString() << orvaneMessage(APIError::rateLimited(0));
        QTest::newRow("429 with retry")
            << 429 << QByteArray("{'detail':{'code':'verification_code_rate_limited','retry_after_seconds':42}}")
            << false << 42 << QString() << orvaneMessage(APIError::rateLimited(42));
        QTest::newRow("429 without retry") << 429 << QByteArray("{'detail':'verification_code_rate_limited'}") << false
                                           << 0 << QString() << orvaneMessage(APIError::rateLimited(std::nullopt));
        // This detail on a 503 shows a message that names the support address from the settings.
        QTest::newRow("mail service down")
            << 503 << QByteArray("{'detail':'email_provider_not_configured'}") << false << 0 << QString()
            << QStringLiteral("邮件服务暂时不可用，请联系 ") + APIConfig::supportAddress() + QStringLiteral("。");
    }

    void sendCodeAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, reachesCode);
        QFETCH(int, resendSeconds);
        QFETCH(QString, shownAddress);
        QFETCH(QString, error);
        // Installed before the view exists, so the very first send-code request gets this answer.
        service->fault(fixture(answerFault("POST", "auth/email/send-code", status, body)));
        Session session;
        LoginView view(session);
        view.store().setCountdownInterval(std::chrono::hours(1)); // the countdown is read as answered
        view.emailField()->setText(QStringLiteral(" LinZhiXia@") + student);
        // Sends through the store directly; the button's state is checked afterwards.
        view.store().requestCode();
        QTRY_VERIFY(!view.store().isWorking());
        QCOMPARE(view.store().step(), reachesCode ? LoginStore::Step::Code : LoginStore::Step::Email);
        QCOMPARE(view.store().resendSeconds(), resendSeconds);
        if (reachesCode) {
            QCOMPARE(view.store().shownAddress(), shownAddress);
            // None of these answers carries a devCode, so the box stays hidden.
            QCOMPARE(view.store().devCode(), std::nullopt);
            QVERIFY(!view.devCodeBox()->isVisibleTo(&view));
            QCOMPARE(view.resendButton()->isEnabled(), resendSeconds == 0);
        } else {
            QCOMPARE(view.shownError(), std::optional(error));
            // While the rate-limit countdown runs, the send button stays disabled and shows the
            // seconds left in its title.
            QCOMPARE(view.sendButton()->isEnabled(), resendSeconds == 0);
            if (resendSeconds > 0)
                QCOMPARE(view.sendButton()->title(), QString::number(resendSeconds) + QStringLiteral(" 秒后可发送"));
        }
    }

    void secondSendWithinAMinuteIsRateLimited()
    {
        Session session;
        LoginView view(session);
        view.store().setCountdownInterval(std::chrono::hours(1));
        reachCodeStep(view);
        // Changing the address clears the countdown, so the same address can be sent at once.
        QTest::mouseClick(view.changeEmailButton(), Qt::LeftButton);
        QCOMPARE(view.store().step(), LoginStore::Step::Email);
        QCOMPARE(view.store().resendSeconds(), 0);
        QCOMPARE(view.store().devCode(), std::nullopt);
        QVERIFY(view.sendButton()->isEnabled());
        QCOMPARE(view.emailField()->text(), QStringLiteral("linzhixia@stu.fengda.edu.cn"));
        // A second send of the same address within the minute: the service answers with a rate
        // limit, whose countdown, between 50 and 60 seconds, now runs on the email step.
        QTest::mouseClick(view.sendButton(), Qt::LeftButton);
        QTRY_VERIFY(!view.store().isWorking());
        QCOMPARE(view.store().step(), LoginStore::Step::Email);
        QVERIFY(view.store().resendSeconds() > 50 && view.store().resendSeconds() <= 60);
        QVERIFY(view.shownError().has_value() && !view.shownError()->isEmpty());
        // A running countdown ignores further requests.
        view.store().requestCode();
        QVERIFY(!view.store().isWorking());
        QCOMPARE(service->requestsTo(QStringLiteral("/auth/email/send-code")).size(), std::size_t(2));
    }

    // --- entering the code -------------------------------------------------------------------

    void codeEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // the field afterwards
        QTest::addColumn<int>("verifies");  // verify requests sent
        QTest::addColumn<QString>("sent");  // the code they carried
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("error");

        const QString wrong = QStringLiteral("验证码不对或已过期，重新发一次吧。");
        // The dash is dropped, so six digits verify at once; the wrong code then empties the field
        // and shows the error line.
        QTest::newRow("pasted with a dash, wrong") << "123-456"
                                                   << "" << 1 << "123456" << false << wrong;
        // Digits past the sixth are cut off, and the six that remain verify and sign in.
        QTest::newRow("ten digits, right") << "2468101234"
                                           << "246810" << 1 << "246810" << true << QString();
        // Letters and spaces are dropped; four digits are too few to send.
        QTest::newRow("letters dropped") << "2a4b6 8"
                                         << "2468" << 0 << QString() << false << QString();
        QTest::newRow("five digits") << "24681"
                                     << "24681" << 0 << QString() << false << QString();
    }

    void codeEntry()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, verifies);
        QFETCH(QString, sent);
        QFETCH(bool, signedIn);
        QFETCH(QString, error);
        Session session;
        // Starts from signedOut; a successful verify moves the phase to onboarding or ready.
        session.setPhase(Session::Phase::signedOut());
        LoginView view(session);
        view.show();
        reachCodeStep(view);
        // insert goes through the field's filter, as pasted text would; a full six-digit code
        // starts the verify by itself.
        view.codeField()->insert(typed);
        QTRY_VERIFY(!view.store().isWorking());
        QCOMPARE(view.codeField()->text(), shown);
        if (!signedIn) {
            QTest::keyClick(view.codeField(), Qt::Key_Return); // short or empty: nothing is sent
            QVERIFY(!view.store().isWorking());
        }
        const auto requests = service->requestsTo(QStringLiteral("/auth/email/verify-code"), "POST");
        QCOMPARE(int(requests.size()), verifies);
        if (verifies) {
            // The verify body holds the trimmed address and the filtered code, and the request
            // carries no bearer.
            const Json body = StudyService::bodyOf(requests[0]);
            QCOMPARE(body.at("email").get<std::string>(), std::string("linzhixia@stu.fengda.edu.cn"));
            QCOMPARE(QString::fromStdString(body.at("code").get<std::string>()), sent);
            QVERIFY(!StudyService::hasHeader(requests[0], "authorization"));
        }
        QCOMPARE(session.phase() == Session::Phase::onboarding() || session.phase() == Session::Phase::ready(),
                 signedIn);
        // Only the wrong-code row shows an error; short input stays silent.
        QCOMPARE(view.shownError(), error.isEmpty() ? std::nullopt : std::optional(error));
        if (!signedIn)
            QCOMPARE(view.signInButton()->isEnabled(), view.store().canVerify());
        if (!error.isEmpty()) {
            // After a wrong code, focus stays on the code field, ready for the next try.
            QVERIFY(view.codeField()->hasFocus());
            // Emptying keeps the line; the next digit takes it away.
            QTest::keyClick(view.codeField(), Qt::Key_1);
            QCOMPARE(view.shownError(), std::nullopt);
        }
    }

    void serviceFailureKeepsTheCode()
    {
        Session session;
        LoginView view(session);
        reachCodeStep(view);
        // The fault is set only after the code step is reached, so that only verify-code fails.
        service->fault(fixture(answerFault("POST", "auth/email/verify-code", 503, "{'detail':'maintenance'}")));
        view.codeField()->insert(QStringLiteral("246810"));
        // Six inserted digits start the verify at once; resend and change-address are disabled
        // while it runs.
        QVERIFY(view.signInButton()->isLoading());
        QVERIFY(!view.resendButton()->isEnabled() && !view.changeEmailButton()->isEnabled());
        view.store().verify(); // a second trigger while the first runs
        QTRY_VERIFY(!view.store().isWorking());
        // The second trigger was ignored, so only one request was sent.
        QCOMPARE(service->requestsTo(QStringLiteral("/auth/email/verify-code")).size(), std::size_t(1));
        // A service failure, unlike a wrong code, keeps the digits in the field.
        QCOMPARE(view.codeField()->text(), QStringLiteral("246810"));
        QVERIFY(view.shownError().has_value());
        // Clicking the development code again changes nothing and verifies nothing.
        QTest::mouseClick(view.devCodeBox(), Qt::LeftButton);
        QCOMPARE(service->requestsTo(QStringLiteral("/auth/email/verify-code")).size(), std::size_t(1));
        // "登录" tries the kept code again.
        QTest::mouseClick(view.signInButton(), Qt::LeftButton);
        // The retry is answered normally, as the phase change shows, and the log now holds two
        // verify requests.
        QTRY_VERIFY(session.phase() == Session::Phase::onboarding() || session.phase() == Session::Phase::ready());
        QCOMPARE(service->requestsTo(QStringLiteral("/auth/email/verify-code")).size(), std::size_t(2));
    }

    void devCodeBox_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("signsIn");

        // An empty answer keeps the seeded send-code reply, whose six-digit code is shown as two
        // groups of three.
        QTest::newRow("six digits") << QByteArray() << "246 810" << true;
        // A five-digit code is shown without a space and, once filled in, is too short to verify.
        QTest::newRow("five digits") << QByteArray("{'dev_code':'12345','resend_after_seconds':0}") << "12345" << false;
    }

    void devCodeBox()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, shown);
        QFETCH(bool, signsIn);
        if (!answer.isEmpty())
            service->fault(fixture(answerFault("POST", "auth/email/send-code", 200, answer)));
        Session session;
        LoginView view(session);
        reachCodeStep(view);
        // spaced formats the code for display; the comparison is made on that display form.
        QCOMPARE(LoginStore::spaced(view.devCodeBox()->code()), shown);
        QCOMPARE(view.devCodeBox()->toolTip(), QStringLiteral("点击填入验证码"));
        QTest::mouseClick(view.devCodeBox(), Qt::LeftButton);
        // The click fills in the store's devCode exactly, without the display spacing.
        QCOMPARE(view.codeField()->text(), view.store().devCode().value());
        QTRY_VERIFY(!view.store().isWorking());
        QCOMPARE(service->requestsTo(QStringLiteral("/auth/email/verify-code")).size(), std::size_t(signsIn ? 1 : 0));
        QCOMPARE(session.phase() == Session::Phase::onboarding() || session.phase() == Session::Phase::ready(),
                 signsIn);
    }

    void numericCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");

        // Any Unicode digit counts, not only ASCII. Spaces and dashes are dropped, and the result
        // is cut to six characters, so the seventh digit here is lost.
        QTest::newRow("full-width digits") << QStringLiteral("１２３ ４５６７") << QStringLiteral("１２３４５６");
        QTest::newRow("arabic-indic digits") << QStringLiteral("٠١٢-٣") << QStringLiteral("٠١٢٣");
        // Ideographic numerals and fractions count as numeric too; letters do not.
        QTest::newRow("ideographic numerals") << QStringLiteral("一二三〇x") << QStringLiteral("一二三〇");
        QTest::newRow("fraction") << QStringLiteral("½a1") << QStringLiteral("½1");
        // The combining keycap mark stays attached to its 1 and is not split off or dropped.
        QTest::newRow("keycap keeps its whole character") << QStringLiteral("1\u20E3") << QStringLiteral("1\u20E3");
    }

    void numericCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(LoginStore::numericCode(typed), kept);
    }

    void closedWhileRequestRuns_data()
    {
        QTest::addColumn<bool>("duringVerify");
        QTest::newRow("send code") << false;
        QTest::newRow("verify") << true;
    }

    void closedWhileRequestRuns()
    {
        QFETCH(bool, duringVerify);
        Session session;
        // Allocated on the heap so that it can be deleted while its request is still held.
        auto *view = new LoginView(session);
        view->show();
        if (duringVerify) {
            reachCodeStep(*view);
            service->hold("POST", "auth/email/verify-code", "held"); // answered only once the client goes
            view->codeField()->insert(QStringLiteral("246810"));
        } else {
            service->hold("POST", "auth/email/send-code", "held"); // answered only once the client goes
            view->emailField()->setText(QStringLiteral("linzhixia@stu.fengda.edu.cn"));
            view->store().requestCode();
        }
        // The request is still open when the view goes.
        QVERIFY(view->store().isWorking());
        // Created before the delete so it sees the held reply end.
        ReplyLog replies;
        delete view;
        // The held request ends once the view is gone, and exactly one reply for that path is
        // logged.
        QTRY_COMPARE(replies.ended(QStringLiteral("/api/v1/auth/email/") +
                                   (duringVerify ? QStringLiteral("verify-code") : QStringLiteral("send-code"))),
                     1);
        // Flushes posted events, so any late reaction to the reply has run before the phase is
        // read.
        QCoreApplication::sendPostedEvents();
        // The phase is still launching: the reply that ended after the view was deleted neither
        // signed in nor changed the session.
        QCOMPARE(session.phase(), Session::Phase::launching());
    }

    // --- building blocks ---------------------------------------------------------------------

    void primaryButtonStates_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("clickable");
        QTest::addColumn<qreal>("opacity");

        // Loading blocks clicks but keeps full opacity; only a disabled button dims, to 0.45.
        QTest::newRow("enabled") << true << false << true << 1.0;
        QTest::newRow("disabled") << false << false << false << 0.45;
        QTest::newRow("loading keeps full opacity") << true << true << false << 1.0;
        QTest::newRow("loading and disabled") << false << true << false << 0.45;
    }

    void primaryButtonStates()
    {
        QFETCH(bool, allowed);
        QFETCH(bool, loading);
        QFETCH(bool, clickable);
        QFETCH(qreal, opacity);
        QWidget window;
        auto *button = new PillButton(QStringLiteral("发送验证码"), QStringLiteral("arrow.right"),
                                      PillButton::Style::Accent, PillButton::Size::Large, &window);
        button->resize(300, 50);
        int clicks = 0;
        connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        button->setEnabled(allowed);
        button->setLoading(loading);
        window.show();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, clickable ? 1 : 0);
        QCOMPARE(button->isEnabled(), allowed); // loading is not the owner's disabled state
        QCOMPARE(button->opacity(), opacity);
        // The title is unchanged in every state, including while loading.
        QCOMPARE(button->title(), QStringLiteral("发送验证码"));
    }

    void primaryButtonTones_data()
    {
        QTest::addColumn<PillButton::Style>("tone");
        QTest::addColumn<QColor>("rest");
        QTest::addColumn<QColor>("hover");
        QTest::addColumn<QColor>("ink");

        QTest::newRow("accent") << PillButton::Style::Accent << QColor(Organic::accent) << QColor(Organic::accent600)
                                << QColor(Qt::white);
        QTest::newRow("ink") << PillButton::Style::Ink << QColor(Organic::text) << QColor(Organic::accent900)
                             << QColor(Organic::neutral100);
        QTest::newRow("sage") << PillButton::Style::Sage << QColor(Organic::accent2) << QColor(Organic::sage600)
                              << QColor(Qt::white);
    }

    void primaryButtonTones()
    {
        QFETCH(PillButton::Style, tone);
        QFETCH(QColor, rest);
        QFETCH(QColor, hover);
        QFETCH(QColor, ink);
        // The second argument picks the hovered colours. Hovering changes the background; the
        // foreground is checked at rest only.
        QCOMPARE(PillButton::colors(tone, false).background, rest);
        QCOMPARE(PillButton::colors(tone, true).background, hover);
        QCOMPARE(PillButton::colors(tone, false).foreground, ink);
    }

    // On Linux the texts name this computer, its keys and its file manager, not the other
    // platform's.
    void textsNameThisComputer()
    {
        Session session;
        LoginView view(session);
        view.show();
        // Texts are read both before and after reaching the code step, since each step shows its
        // own widgets.
        QStringList texts = shownTexts(&view);
        reachCodeStep(view);
        texts << shownTexts(&view);
        // One expected sentence proves the texts were really collected before the negative checks
        // run.
        QVERIFY(texts.contains(QStringLiteral("。登录状态会在这台电脑上长期保留。")));
        for (const QString &text : std::as_const(texts)) {
            // None of the collected texts may name the other platform, its command key or its file
            // manager.
            for (const QString &other : {QStringLiteral("Mac"), QStringLiteral("⌘"), QStringLiteral("访达"),
                                         QStringLiteral("Finder"), QStringLiteral("macOS")})
                QVERIFY2(!text.contains(other), qPrintable(text));
        }
    }

    void sheetHeaderClosesOnEscape()
    {
        QDialog sheet;
        int closes = 0;
        auto *column = new QVBoxLayout(&sheet);
        auto *header =
            new SheetHeader(QStringLiteral("通知"), QStringLiteral("一行很长的说明"), [&closes] { ++closes; });
        column->addWidget(header);
        auto *field = new QLineEdit;
        column->addWidget(field);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        field->setFocus();
        // Esc pressed in another widget of the sheet still reaches the header's close action.
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(closes, 1);
        QVERIFY(sheet.isVisible()); // Esc runs the header's action, not the dialog's own reject
        // The close button runs the same action as Esc.
        QTest::mouseClick(header->closeButton(), Qt::LeftButton);
        QCOMPARE(closes, 2);
        QCOMPARE(header->closeButton()->toolTip(), QStringLiteral("关闭"));
    }

    void wrapLayout_data()
    {
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<int>("width");
        QTest::addColumn<QSize>("measured");
        QTest::addColumn<QList<QPoint>>("origins");

        const QList<QSize> chips{{60, 30}, {70, 30}, {80, 30}};
        // Spacing is 8. 60+8+70 = 138 fits in 200, but adding 8+80 gives 226, so the third chip
        // starts a second row at y = 30+8 = 38, for a measured size of 138 by 68.
        QTest::newRow("breaks before the third")
            << chips << 200 << QSize(138, 68) << QList<QPoint>{{0, 0}, {68, 0}, {0, 38}};
        // At width 226 the same three chips fit exactly on one row, at x = 0, 68 and 146.
        QTest::newRow("exact fit stays on one row")
            << chips << 226 << QSize(226, 30) << QList<QPoint>{{0, 0}, {68, 0}, {146, 0}};
        // A child wider than the space still gets a row of its own, and the measured width is
        // capped at 200.
        QTest::newRow("one wider than the space")
            << QList<QSize>{{250, 30}} << 200 << QSize(200, 30) << QList<QPoint>{{0, 0}};
        // 50+8+50 = 108 fits in 120, but the 120-wide third chip wraps. The row is as tall as its
        // tallest child, 40, so the third starts at 48, giving a total of 58; the 20-high child
        // sits at the row's top.
        QTest::newRow("short child hangs from the row top")
            << QList<QSize>{{50, 40}, {50, 20}, {120, 10}} << 120 << QSize(120, 58)
            << QList<QPoint>{{0, 0}, {58, 0}, {0, 48}};
        QTest::newRow("empty") << QList<QSize>{} << 200 << QSize(0, 0) << QList<QPoint>{};
    }

    void wrapLayout()
    {
        QFETCH(QList<QSize>, sizes);
        QFETCH(int, width);
        QFETCH(QSize, measured);
        QFETCH(QList<QPoint>, origins);
        QCOMPARE(WrapLayout::measure(sizes, 8, width), measured);
        // Placed in the width it measured, the layout keeps the same rows.
        const QList<QRect> frames = WrapLayout::place(sizes, 8, QRect(QPoint(0, 0), QSize(measured.width(), 1000)));
        QList<QPoint> placed;
        for (const QRect &frame : frames)
            placed.append(frame.topLeft());
        QCOMPARE(placed, origins);
    }

    void links_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("expected");

        const QUrl base = APIConfig::production();
        // The port is added only when the production URL names one.
        const QString service = (base.port() > 0 ? base.host() + u':' + QString::number(base.port()) : base.host());
        const QString scheme = QStringLiteral("http://"); // the settings of this build name a loopback host
        QTest::newRow("plan") << WebLinks::plan() << scheme + service + "/plan";
        QTest::newRow("terms") << WebLinks::terms() << scheme + service + "/terms";
        QTest::newRow("privacy") << WebLinks::privacy() << scheme + service + "/privacy";
        QTest::newRow("privacy, Moodle section") << WebLinks::privacyMoodle() << scheme + service + "/privacy#moodle";
        QTest::newRow("Moodle policy") << WebLinks::moodlePolicy()
                                       << scheme + APIConfig::moodleHost() + "/my/courses.php";
        // page uses https for ordinary hosts and keeps any port.
        QTest::newRow("real host") << WebLinks::page(QStringLiteral("orvane.example.edu"), QStringLiteral("/terms"))
                                   << "https://orvane.example.edu/terms";
        QTest::newRow("moodle host with port")
            << WebLinks::page(QStringLiteral("moodle.example.edu:8443"), QStringLiteral("/my/courses.php"))
            << "https://moodle.example.edu:8443/my/courses.php";
        // localhost gets http, and the third argument becomes the fragment.
        QTest::newRow("localhost") << WebLinks::page(QStringLiteral("localhost:9000"), QStringLiteral("/privacy"),
                                                     QStringLiteral("moodle"))
                                   << "http://localhost:9000/privacy#moodle";
        // A name that merely begins like a loopback address is an ordinary host and keeps https.
        QTest::newRow("loopback-looking name")
            << WebLinks::page(QStringLiteral("127.0.0.1.example.edu"), QStringLiteral("/plan"))
            << "https://127.0.0.1.example.edu/plan";
    }

    void links()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, expected);
        QCOMPARE(url.toString(), expected);
    }

    void brandPanelLinksOpenPages()
    {
        Session session;
        LoginView view(session);
        const auto links = view.brandPanel()->findChildren<LinkButton *>();
        // The brand panel holds exactly two links: terms first, then privacy.
        QCOMPARE(links.size(), 2);
        QCOMPARE(links[0]->text(), QStringLiteral("服务条款"));
        QCOMPARE(links[0]->toolTip(), WebLinks::terms().toString());
        view.show();
        QTest::mouseClick(links[0], Qt::LeftButton);
        QTest::mouseClick(links[1], Qt::LeftButton);
        // The opener set in setUpCase recorded both clicks in order, and the sign-in step did not
        // change.
        QCOMPARE(opened, (std::vector<QUrl>{WebLinks::terms(), WebLinks::privacy()}));
        QCOMPARE(view.store().step(), LoginStore::Step::Email);
    }

    // With reduce motion on the card shows the code step settled in the turn the step changes;
    // off, it starts from the email step's place and moves on its spring.
    void stepChangeFollowsReduceMotion_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::newRow("reduce motion") << true;
        QTest::newRow("motion") << false;
    }

    void stepChangeFollowsReduceMotion()
    {
        QFETCH(bool, reduce);
        ReduceMotion::setOn(reduce);
        // Turned back off on leaving, so the next row and later tests run with motion on.
        const auto restore = qScopeGuard([] { ReduceMotion::setOn(false); });
        AnimationClock clock;
        Session session;
        LoginView view(session);
        view.show();
        std::optional<qreal> atChange;
        // Records the transition's progress at the first change that shows the code page: 1 means
        // it jumped into place, 0 means it starts from the email step's position.
        connect(&view.store(), &LoginStore::changed, &view, [&] {
            if (!atChange && view.steps()->currentPage() == view.codeStep())
                atChange = view.steps()->progress();
        });
        reachCodeStep(view);
        QVERIFY(atChange);
        QCOMPARE(*atChange, reduce ? 1.0 : 0.0);
        // Only with motion on is the card still animating after the step change.
        QCOMPARE(view.steps()->isAnimating(), !reduce);
        clock.settle();
        QCOMPARE(view.steps()->progress(), 1.0);
    }

    // At the main window's smallest size the brand panel takes what the sign-in panel leaves, and
    // the step to the code slides in over time.
    void stepsAtTheSmallestWindow()
    {
        Session session;
        LoginView view(session);
        view.resize(1180, 760);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The sign-in panel has a fixed width, and the brand panel gets the rest of the window.
        QCOMPARE(view.brandPanel()->width(), 1180 - LoginView::loginPanelWidth);
        AnimationClock clock;
        reachCodeStep(view);
        // A quarter of the duration puts progress past 0.1 while the animation is still running.
        clock.advanceBy(std::chrono::milliseconds(view.steps()->animationDuration() / 4));
        QVERIFY(view.steps()->progress() > 0.1 && view.steps()->isAnimating());
        // Settling ends the slide, leaving the transition idle.
        clock.settle();
        QVERIFY(!view.steps()->isAnimating());
    }
};

ORVANE_TEST_MAIN(TestLogin)
#include "tst_login.moc"
