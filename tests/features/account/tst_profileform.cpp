/*
 * Drives ProfileIdentityForm and ProfileEditorSheet against a local study service. The tests cover
 * nickname normalization and counting, which avatar links are accepted, the save sequence and its
 * stage titles, failure and retry, overlapping picks, picks and saves that outlive the form, and
 * legibility. Each form gets handPicker in place of the file panel: every pick becomes a
 * PendingPick the test answers by hand, so it decides when each pick ends and can catch a
 * conversion while it runs. Pictures load through one NetworkPictureSource installed per case.
 * After each test, leftover picks are answered and the thread pool drained, so no coroutine or
 * conversion carries into the next test.
 */
#include "app/NetworkPictureSource.h"
#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/Legibility.h"
#include "common/ReplyLog.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/TestSupport.h"
#include "common/ToastLog.h"
#include "design/Organic.h"
#include "design/PillButton.h"
#include "features/account/AccountScreens.h"
#include "features/account/AuthComponents.h"
#include "features/account/ProfileAvatar.h"
#include "features/account/ProfileIdentityForm.h"
#include "network/APIClient.h"
#include "network/APIError.h"
#include "network/Session.h"
#include "shell/MainSplitView.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

// One pick the test answers by hand, in any order relative to the others.
class PendingPick : public QObject
{
    Q_OBJECT

public:
    // The answer's bytes. nullopt with no failure is a cancelled pick.
    std::optional<QByteArray> bytes;
    // When set, the picking coroutine throws this kind and ignores bytes.
    std::optional<ProfileAvatarError::Kind> failure;
    // Set by answer(). Teardown answers every pick still false.
    bool answered = false;
    bool resumed = false; // the picking coroutine has taken the answer

    // The answer is stored before done is emitted, so the coroutine that resumes on the signal
    // reads these values.
    void answer(std::optional<QByteArray> result, std::optional<ProfileAvatarError::Kind> error = std::nullopt)
    {
        bytes = std::move(result);
        failure = error;
        answered = true;
        // The int argument carries nothing; it only gives the signal a value for qCoro to deliver.
        Q_EMIT done(0);
    }

Q_SIGNALS:
    void done(int);
};

namespace {

// Owned here rather than by the picking coroutine, so a pick's object outlives the emission that
// resumes it.
std::vector<std::unique_ptr<PendingPick>> pendingPicks;

// Each call adds one PendingPick and suspends on its done signal. The form's widget argument is
// ignored.
QCoro::Task<std::optional<QByteArray>> handPicker(QWidget *)
{
    pendingPicks.push_back(std::make_unique<PendingPick>());
    PendingPick *pick = pendingPicks.back().get();
    // The awaitable subscribes to done before the coroutine suspends, so an emission from answer()
    // always resumes it.
    auto answered = qCoro(pick, &PendingPick::done);
    co_await answered;
    // Set on resumption, before any failure is thrown, so the answer helper can tell the form has
    // taken the result.
    pick->resumed = true;
    if (pick->failure)
        throw ProfileAvatarError(*pick->failure);
    // The bytes are copied out, and the pick itself stays in pendingPicks until teardown clears
    // it.
    std::optional<QByteArray> bytes = pick->bytes;
    co_return bytes;
}

// An opaque picture with a white ellipse inset 20 pixels from each edge, so sizes must exceed 40
// on each side to draw anything.
QByteArray pngBytes(QSize size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 12));
    painter.drawEllipse(QRect(QPoint(0, 0), size).adjusted(20, 20, -20, -20));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Noise does not compress: a large file whose decoding and shrinking take a while.
QByteArray largeNoisyPng()
{
    // Built once per run and reused, since painting and encoding 12 megapixels of noise is slow.
    static const QByteArray bytes = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        // A fixed seed makes the same noise every run. Each pixel takes the next step of a linear
        // congruential sequence.
        quint32 state = 12345;
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                state = state * 1664525u + 1013904223u;
                // The upper 24 bits of the state become the colour, and alpha is forced opaque.
                line[x] = 0xff000000u | (state >> 8);
            }
        }
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG", 0);
        return data;
    }();
    return bytes;
}

QSize decodedSize(const std::optional<QByteArray> &bytes)
{
    // No bytes give an invalid QSize, which matches rows that expect no picture.
    return bytes ? QImage::fromData(*bytes).size() : QSize();
}

// Lets every conversion finish and its result arrive on the main thread, where it is posted.
void drainConversions()
{
    // Waiting first and then delivering posted events matters: a result posted by a conversion
    // after the delivery would still be pending when the test checks.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
}

// Only the avatar link varies, so each row's result follows from that field alone.
OrvaneUser userWithAvatar(const std::optional<QString> &avatarUrl)
{
    OrvaneUser user;
    user.id = QStringLiteral("u_test");
    user.name = QStringLiteral("林知夏");
    user.initials = QStringLiteral("知夏");
    user.avatarUrl = avatarUrl;
    return user;
}

} // namespace

class TestProfileForm : public SignedOutServiceTest
{
    Q_OBJECT

    // The pictures come as in the application: from the service, through one source.
    std::unique_ptr<NetworkPictureSource> pictures;

    // A form with the hand picker, shown.
    std::unique_ptr<ProfileIdentityForm> makeForm(Session &session, bool requiresAvatar = false,
                                                  bool markComplete = false, std::function<void()> onSaved = {})
    {
        // The same markComplete flag goes into two arguments, and the button title follows it:
        // "save and continue" when completing, plain "save" otherwise.
        auto form = std::make_unique<ProfileIdentityForm>(
            session, requiresAvatar, markComplete, markComplete ? QStringLiteral("保存并继续") : QStringLiteral("保存"),
            markComplete, std::move(onSaved));
        // Replaces the file panel, so a click on either avatar button only adds a PendingPick.
        form->setPicker(&handPicker);
        // The width is fixed at 520 and the height comes from the form's own size hint.
        form->resize(520, form->sizeHint().height());
        form->show();
        return form;
    }

    // Answers a pick and returns as soon as the form has taken the answer: the picking coroutine
    // resumes through a queued call, and nothing else is let through meanwhile, so a conversion
    // the answer starts is still running afterwards (its result arrives through the event loop).
    static void answer(PendingPick *pick, std::optional<QByteArray> bytes,
                       std::optional<ProfileAvatarError::Kind> failure = std::nullopt)
    {
        pick->answer(std::move(bytes), failure);
        QDeadlineTimer deadline(20000);
        // User input is excluded, so no click or key queued by the test is handled while waiting.
        // The loop stops as soon as the coroutine has resumed, before any conversion result can
        // arrive. It gives up after 20 seconds.
        while (!pick->resumed && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QVERIFY(pick->resumed);
    }

    // Picks `bytes` through the change button and waits for the conversion.
    static void chooseAvatar(ProfileIdentityForm &form, const QByteArray &bytes)
    {
        // A click on the change button must open exactly one pick.
        const std::size_t before = pendingPicks.size();
        QTest::mouseClick(form.changeAvatarButton(), Qt::LeftButton);
        QCOMPARE(pendingPicks.size(), before + 1);
        answer(pendingPicks.back().get(), bytes);
        // Returns only after the conversion ends, with avatarData set or an error shown.
        QTRY_VERIFY(!form.isPreparingPhoto());
    }

    // The logged requests besides the avatar pictures the form fetches. A picture fetched with the
    // bearer token is kept, so it shows up as a call too many.
    Json callsBesidesPictures()
    {
        Json calls = Json::array();
        for (const Json &entry : service->log()) {
            // A picture fetch is a GET under /_objects/ without an authorization header. An object
            // request that carries the bearer token stays in the list.
            const bool picture = entry.at("method").get<std::string>() == "GET" &&
                                 entry.at("path").get<std::string>().starts_with("/_objects/") &&
                                 !StudyService::hasHeader(entry, "authorization");
            if (!picture)
                calls.push_back(entry);
        }
        return calls;
    }

    void setUpCase() override
    {
        // The source shares the API client's network access, so picture fetches reach the same
        // local service the form calls.
        pictures = std::make_unique<NetworkPictureSource>(APIClient::shared().network());
        // Installed for the whole case. tearDownCase resets the source after all tests have run.
        PictureSource::install(pictures.get());
    }

    void tearDownTest() override
    {
        // No pick may be left waiting, or its coroutine would never end.
        for (const auto &pick : pendingPicks) {
            if (!pick->answered)
                pick->answer(std::nullopt);
        }
        // Drained before the picks are cleared, so every result of a conversion the answers start
        // has arrived first.
        drainConversions();
        // Cleared last: a resumed coroutine reads its pick, so the objects must outlive the
        // answers above.
        pendingPicks.clear();
    }

    void tearDownCase() override { pictures.reset(); }

private Q_SLOTS:
    // --- the nickname ------------------------------------------------------------------------

    void nickname_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<bool>("savable");
        QTest::addColumn<QString>("returnError"); // what Return shows for a name that cannot be saved

        // The code point is the character named in the comment, repeated 80 and 81 times to sit on
        // either side of the length limit.
        const QString eighty = QString(80, QChar(0x6797)); // 林 × 80
        const QString eightyOne = QString(81, QChar(0x6797));
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // man ZWJ woman ZWJ girl
        // Runs of white space collapse to one space and the ends are trimmed, giving 10
        // characters. The initials are the first two characters uppercased.
        QTest::newRow("latin words, spaces around and between") << "  lin \t  zhixia  "
                                                                << "lin zhixia" << 10 << "LI" << true << QString();
        // Line and paragraph separators, ideographic, no-break, narrow no-break and em spaces all
        // count as white space. The result 林 知夏 x y is 8 characters, and since its second
        // character is a space, the initials keep it.
        QTest::newRow("line breaks and wide spaces")
            << QStringLiteral("林\n\u3000知夏\u2028\u00A0x\u202F\u2003y") << QStringLiteral("林 知夏 x y") << 8
            << QStringLiteral("林 ") << true << QString();
        // The zero-width space is kept and counted, giving 3 characters, and it is the second
        // character of the initials.
        QTest::newRow("zero-width space is no white space") << QStringLiteral("a\u200Bb") << QStringLiteral("a\u200Bb")
                                                            << 3 << QStringLiteral("A\u200B") << true << QString();
        // A name of only white space normalizes to empty and cannot be saved. Return then shows
        // the "please fill in" text, and with nobody signed in the initials fall back to "O".
        QTest::newRow("only spaces and tabs")
            << " \t  \t " << QString() << 0 << "O" << false << QStringLiteral("请填写昵称。");
        QTest::newRow("empty") << QString() << QString() << 0 << "O" << false << QStringLiteral("请填写昵称。");
        // 80 characters is allowed; the limit is inclusive.
        QTest::newRow("80 Chinese characters") << eighty << eighty << 80 << QStringLiteral("林林") << true << QString();
        QTest::newRow("80 Chinese characters inside spaces")
            << "  " + eighty + "\n"
            << eighty << 80 << QStringLiteral("林林") << true << QString();
        // One character over disables saving, and Return shows the too-long text.
        QTest::newRow("81 Chinese characters") << eightyOne << eightyOne << 81 << QStringLiteral("林林") << false
                                               << QStringLiteral("昵称已超过 80 个字符，请删减后保存。");
        // The ZWJ family counts as one character, so the name is 3 long and the initials keep the
        // whole family plus an uppercase A.
        QTest::newRow("emoji joined with ZWJ is one character")
            << family + "ab" << family + "ab" << 3 << family + "A" << true << QString();
        // A flag pair and e with a combining accent each count as one character, 2 in all.
        // Uppercasing turns e into E and keeps the accent attached.
        QTest::newRow("flag and combining accent")
            << QStringLiteral("\U0001F1E8\U0001F1F3e\u0301") << QStringLiteral("\U0001F1E8\U0001F1F3e\u0301") << 2
            << QStringLiteral("\U0001F1E8\U0001F1F3E\u0301") << true << QString();
        // 80 family clusters, each several code units long, are still within the 80-character
        // limit.
        QTest::newRow("80 emoji sequences") << QString(family).repeated(80) << QString(family).repeated(80) << 80
                                            << QString(family).repeated(2) << true << QString();
    }

    void nickname()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normalized);
        QFETCH(int, count);
        QFETCH(QString, initials);
        QFETCH(bool, savable);
        QFETCH(QString, returnError);

        // The static rules are checked first, then the form, which must give the same normalized
        // result.
        QCOMPARE(ProfileStore::normalizedName(typed), normalized);
        QCOMPARE(ProfileStore::characterCount(normalized), qsizetype(count));

        Session session; // nobody signed in: an empty name shows "O"
        auto form = makeForm(session);
        form->nameField()->setText(typed);
        QCOMPARE(form->normalizedName(), normalized);
        QCOMPARE(form->initials(), initials);
        QCOMPARE(form->primaryButton()->isEnabled(), savable);
        QCOMPARE(form->primaryButton()->opacity(), savable ? 1.0 : PillButton::disabledOpacity);
        // The length error shows exactly when the count passes the maximum, not for an empty name.
        QCOMPARE(form->isLengthErrorShown(), count > ProfileStore::maximumNameLength);
        QCOMPARE(form->nameField()->text(), typed); // the field is never rewritten

        if (savable)
            return;
        // Return on a name that cannot be saved sets the error and sends nothing, so the service
        // log stays empty.
        QTest::keyClick(form->nameField(), Qt::Key_Return);
        QCOMPARE(form->errorText(), std::optional(returnError));
        QVERIFY(form->isErrorShown());
        QVERIFY(!form->isSaving());
        QVERIFY(service->log().empty());
    }

    void lengthLineFollowsTyping()
    {
        Session session;
        auto form = makeForm(session);
        // Backspace takes 81 characters to 80, and that single keystroke clears the error and
        // enables saving.
        form->nameField()->setText(QString(81, QChar(0x6797)));
        QVERIFY(form->isLengthErrorShown());
        QVERIFY(!form->primaryButton()->isEnabled());
        QTest::keyClick(form->nameField(), Qt::Key_Backspace);
        QVERIFY(!form->isLengthErrorShown());
        QVERIFY(form->primaryButton()->isEnabled());
    }

    void nameIsSeededOncePerForm()
    {
        Session session;
        session.setUser(userWithAvatar(std::nullopt));
        // The name is seeded from the session when the form is shown, not when it is constructed.
        ProfileIdentityForm form(session, false, false, QStringLiteral("保存"), false);
        QCOMPARE(form.name(), QString()); // not before it is shown
        form.show();
        QCOMPARE(form.name(), QStringLiteral("林知夏"));
        form.nameField()->setText(QStringLiteral("Tovik"));
        form.hide();
        // A new user set while the form is hidden does not reseed a form that has already been
        // shown, so the typed name survives.
        session.setUser(userWithAvatar(std::nullopt));
        form.show();
        QCOMPARE(form.name(), QStringLiteral("Tovik"));
        form.nameField()->clear();
        // An empty field falls back to the signed-in user's initials rather than to "O".
        QCOMPARE(form.initials(), QStringLiteral("知夏")); // the user's initials when the field is empty
    }

    // --- the current avatar's link -----------------------------------------------------------

    void avatarLink_data()
    {
        QTest::addColumn<std::optional<QString>>("avatarUrl");
        QTest::addColumn<bool>("accepted");

        // The local service's port, used by the only plain-http row.
        const QString port = QString::number(service->port());
        // https on the service host is accepted, and scheme and host match without regard to case.
        QTest::newRow("https on the service host")
            << std::optional<QString>(QStringLiteral("https://127.0.0.1/a/me.png")) << true;
        QTest::newRow("scheme and host in capitals")
            << std::optional<QString>(QStringLiteral("HTTPS://127.0.0.1/a/me.png")) << true;
        // Plain http is accepted only in this row, on the loopback service with its own port.
        QTest::newRow("plain http on the loopback service")
            << std::optional<QString>("http://127.0.0.1:" + port + "/a.png") << true;
        // The host must match exactly; a subdomain of it is refused.
        QTest::newRow("subdomain of the service host")
            << std::optional<QString>(QStringLiteral("https://cdn.127.0.0.1/a.png")) << false;
        QTest::newRow("another host") << std::optional<QString>(QStringLiteral("https://images.example.com/a.png"))
                                      << false;
        QTest::newRow("another scheme") << std::optional<QString>(QStringLiteral("ftp://127.0.0.1/a.png")) << false;
        QTest::newRow("no host") << std::optional<QString>(QStringLiteral("https:///a.png")) << false;
        QTest::newRow("relative") << std::optional<QString>(QStringLiteral("/a/me.png")) << false;
        QTest::newRow("not parseable") << std::optional<QString>(QStringLiteral("http://[::1")) << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        QTest::newRow("absent") << std::optional<QString>() << false;
    }

    void avatarLink()
    {
        QFETCH(std::optional<QString>, avatarUrl);
        QFETCH(bool, accepted);

        Session session;
        session.setUser(userWithAvatar(avatarUrl));
        // Not shown: no picture is fetched from the addresses of the table.
        ProfileIdentityForm form(session, true, true, QStringLiteral("保存并继续"), true);
        form.nameField()->setText(QStringLiteral("林知夏"));
        // A refused link counts as no avatar, and the disc shows the placeholder.
        QCOMPARE(form.existingAvatarURL().has_value(), accepted);
        QCOMPARE(form.hasAvatar(), accepted);
        QCOMPARE(form.discContent(), accepted ? ProfileIdentityForm::DiscContent::CurrentAvatar
                                              : ProfileIdentityForm::DiscContent::Placeholder);
        // Tooltip, accessible name, title and symbol switch together between the change and upload
        // actions.
        const QString action = accepted ? QStringLiteral("更换头像") : QStringLiteral("上传头像");
        QCOMPARE(form.avatarButton()->toolTip(), action);
        QCOMPARE(form.avatarButton()->accessibleName(), action);
        QCOMPARE(form.changeAvatarButton()->title(), action);
        QCOMPARE(form.changeAvatarButton()->symbol(),
                 std::optional<QString>(accepted ? QStringLiteral("arrow.triangle.2.circlepath")
                                                 : QStringLiteral("photo.badge.plus")));
        // The accessible description follows the disc content.
        QCOMPARE(form.avatarButton()->accessibleDescription(), ProfileIdentityForm::discLabel(form.discContent()));
        if (accepted)
            return;
        // The onboarding form refuses to save without any avatar.
        QTest::mouseClick(form.primaryButton(), Qt::LeftButton);
        QCOMPARE(form.errorText(), std::optional(QStringLiteral("请先上传一张头像，之后可随时在个人资料中更换。")));
        QVERIFY(!form.isSaving());
    }

    // --- saving ------------------------------------------------------------------------------

    void saveWithNewAvatar()
    {
        Session session;
        // The signed-in user starts without an avatar, as the next check confirms, so the
        // onboarding form needs a new one.
        const AuthTokens tokens = service->signIn(QStringLiteral("new.student@stu.fengda.edu.cn"));
        session.setUser(tokens.user);
        QVERIFY(!session.user() || !session.user()->avatarUrl);
        int saved = 0;
        auto form = makeForm(session, true, true, [&saved] { ++saved; });
        QCOMPARE(form->titleLabel()->text(), QStringLiteral("先让同学认识你"));

        // 640×480 is within the 1024 bound, so the converted JPEG keeps its size.
        chooseAvatar(*form, pngBytes({640, 480}, Organic::accent));
        QVERIFY(form->avatarData());
        const QByteArray jpeg = *form->avatarData();
        // Starts with the JPEG start-of-image marker.
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        QCOMPARE(decodedSize(jpeg), QSize(640, 480));
        QCOMPARE(form->discContent(), ProfileIdentityForm::DiscContent::NewAvatar);
        QVERIFY(form->isAvatarChosenHintShown());
        QCOMPARE(form->changeAvatarButton()->title(), QStringLiteral("更换头像"));

        QStringList stages;
        // changed fires several times per stage, so each button title is recorded only when it
        // differs from the last one.
        connect(form.get(), &ProfileIdentityForm::changed, this, [&] {
            if (form->isSaving() && (stages.isEmpty() || stages.last() != form->primaryButton()->title()))
                stages.append(form->primaryButton()->title());
        });
        // Cleared so the log holds only the save's own calls.
        service->clearLog();
        // The name goes out normalized, with its extra spaces removed.
        form->nameField()->setText(QStringLiteral("  Lin   Zhixia "));
        QTest::mouseClick(form->primaryButton(), Qt::LeftButton);
        // The save starts within the click: the form is saving and every avatar button is locked.
        QVERIFY(form->isSaving());
        QVERIFY(form->primaryButton()->isLoading());
        QVERIFY(!form->avatarButton()->isEnabled());
        QVERIFY(!form->changeAvatarButton()->isEnabled());
        QTRY_VERIFY(!form->isSaving());

        // The five stages, in order: preparing the avatar, getting the upload address, uploading,
        // confirming, saving the profile.
        QCOMPARE(stages, (QStringList{QStringLiteral("正在准备头像…"), QStringLiteral("正在获取上传地址…"),
                                      QStringLiteral("正在上传头像…"), QStringLiteral("正在确认头像…"),
                                      QStringLiteral("正在保存资料…")}));
        QCOMPARE(form->errorText(), std::nullopt);
        QCOMPARE(saved, 1);

        // The four calls, in this order and nothing else.
        const Json log = callsBesidesPictures();
        QCOMPARE(log.size(), std::size_t(4));
        QCOMPARE(log[0].at("method").get<std::string>(), "POST");
        QCOMPARE(log[0].at("path").get<std::string>(), "/api/v1/uploads/presign");
        QCOMPARE(log[1].at("method").get<std::string>(), "PUT");
        QVERIFY(log[1].at("path").get<std::string>().starts_with("/_objects/"));
        QCOMPARE(log[2].at("path").get<std::string>(), "/api/v1/uploads/complete");
        QCOMPARE(log[3].at("method").get<std::string>(), "PUT");
        QCOMPARE(log[3].at("path").get<std::string>(), "/api/v1/me/profile");

        const Json presign = StudyService::bodyOf(log[0]);
        // The presign body must match exactly: avatar purpose and one file named avatar.jpg of
        // type image/jpeg, its size the JPEG's byte count.
        QVERIFY(presign == parseJson(QByteArray("{\"purpose\":\"avatar\",\"files\":[{\"file_name\":\"avatar.jpg\","
                                                "\"mime_type\":\"image/jpeg\",\"size_bytes\":") +
                                     QByteArray::number(jpeg.size()) + "}]}"));
        // The bytes go to the object store with the presigned headers only: no bearer token.
        QVERIFY(!StudyService::hasHeader(log[1], "authorization"));
        // The upload carries the JPEG's content type and exact length.
        QCOMPARE(StudyService::header(log[1], "content-type"), QStringLiteral("image/jpeg"));
        QCOMPARE(StudyService::header(log[1], "content-length").toLongLong(), qint64(jpeg.size()));
        // Completion confirms exactly one object, and the profile update must name that same
        // object.
        const std::string objectId = StudyService::bodyOf(log[2]).at("object_ids").at(0).get<std::string>();
        QCOMPARE(StudyService::bodyOf(log[2]).at("object_ids").size(), std::size_t(1));
        const Json profile = StudyService::bodyOf(log[3]);
        // The profile carries the normalized name, the confirmed object and mark_complete true.
        QVERIFY(profile == parseJson(QByteArray("{\"name\":\"Lin Zhixia\",\"avatar_object_id\":\"") + objectId.c_str() +
                                     "\",\"mark_complete\":true}"));

        // The service's user replaces the session's; its new picture comes through the host rule.
        QVERIFY(session.user());
        QCOMPARE(session.user()->name, QStringLiteral("Lin Zhixia"));
        QVERIFY(session.user()->avatarUrl);
        // After the save, the chosen bytes are dropped and the disc switches to the session's new
        // avatar link.
        QCOMPARE(form->avatarData(), std::nullopt);
        QVERIFY(!form->isAvatarChosenHintShown());
        QCOMPARE(form->discContent(), ProfileIdentityForm::DiscContent::CurrentAvatar);
        // The new avatar loads through the installed picture source.
        QTRY_VERIFY(form->isCurrentAvatarLoaded());
        QCOMPARE(form->primaryButton()->title(), QStringLiteral("保存并继续"));
        QVERIFY(form->avatarButton()->isEnabled());
    }

    void saveWithoutNewAvatar()
    {
        Session session;
        session.setUser(service->signIn().user);
        int saved = 0;
        // A form that neither requires an avatar nor marks the profile complete.
        auto form = makeForm(session, false, false, [&saved] { ++saved; });
        QCOMPARE(form->titleLabel()->text(), QStringLiteral("更新你的个人资料"));
        QStringList stages;
        connect(form.get(), &ProfileIdentityForm::changed, this, [&] {
            if (form->isSaving() && (stages.isEmpty() || stages.last() != form->primaryButton()->title()))
                stages.append(form->primaryButton()->title());
        });
        service->clearLog();
        // A tab, an ideographic space and a newline normalize to 林 知夏.
        form->nameField()->setText(QStringLiteral("\t林 \u3000 知夏\n"));
        // Return saves just as the button does.
        QTest::keyClick(form->nameField(), Qt::Key_Return);
        QTRY_VERIFY(!form->isSaving());

        // Without a new avatar only the profile stage runs.
        QCOMPARE(stages, QStringList{QStringLiteral("正在保存资料…")});
        const Json log = callsBesidesPictures();
        QCOMPARE(log.size(), std::size_t(1));
        QCOMPARE(log[0].at("path").get<std::string>(), "/api/v1/me/profile");
        const Json body = StudyService::bodyOf(log[0]);
        // The body has exactly the name and mark_complete false, with no avatar object key.
        QVERIFY(body == parseJson(jq("{'name':'林 知夏','mark_complete':false}")));
        QVERIFY(!body.contains("avatar_object_id"));
        QCOMPARE(session.user()->name, QStringLiteral("林 知夏"));
        QCOMPARE(saved, 1);
    }

    void failedStepKeepsTheChosenAvatar_data()
    {
        QTest::addColumn<QByteArray>("faultSpec");
        QTest::addColumn<QString>("expected");

        // Each row makes one step of the save fail. The expected text is what APIError gives for
        // that failure.
        QTest::newRow("presign refused")
            << jq("{'method':'POST','path':'/api/v1/uploads/presign','status':500,'body':{'detail':'boom'}}")
            << APIError::server(500, QStringLiteral("boom")).errorDescription();
        // A successful presign with no items still fails, as a decoding error.
        QTest::newRow("presign without items")
            << jq("{'method':'POST','path':'/api/v1/uploads/"
                  "presign','status':200,'body':{'group_id':'g1','purpose':'avatar','items':[]}}")
            << APIError::decoding(QStringLiteral("missing avatar upload")).errorDescription();
        // The fault matches any object path through the wildcard.
        QTest::newRow("upload refused by the object store")
            << jq("{'method':'PUT','path':'/_objects/*','status':403,'body':{'detail':'signature_does_not_match'}}")
            << APIError::server(403, QStringLiteral("signature_does_not_match")).errorDescription();
        QTest::newRow("completion refused")
            << jq("{'method':'POST','path':'/api/v1/uploads/"
                  "complete','status':404,'body':{'detail':'uploaded_object_not_found'}}")
            << APIError::server(404, QStringLiteral("uploaded_object_not_found")).errorDescription();
        QTest::newRow("profile update refused")
            << jq("{'method':'PUT','path':'/api/v1/me/"
                  "profile','status':404,'body':{'detail':'avatar_object_not_found'}}")
            << APIError::server(404, QStringLiteral("avatar_object_not_found")).errorDescription();
    }

    void failedStepKeepsTheChosenAvatar()
    {
        QFETCH(QByteArray, faultSpec);
        QFETCH(QString, expected);

        Session session;
        session.setUser(service->signIn().user);
        const std::optional<OrvaneUser> before = session.user();
        int saved = 0;
        auto form = makeForm(session, false, false, [&saved] { ++saved; });
        chooseAvatar(*form, pngBytes({300, 300}, Organic::sage600));
        const std::optional<QByteArray> chosen = form->avatarData();
        QVERIFY(chosen);
        form->nameField()->setText(QStringLiteral("新名字"));
        // The fault is armed only after the avatar is chosen and before the log is cleared, so it
        // hits the save alone.
        service->fault(parseJson(faultSpec));
        service->clearLog();

        QTest::mouseClick(form->primaryButton(), Qt::LeftButton);
        QTRY_VERIFY(!form->isSaving());
        QCOMPARE(form->errorText(), std::optional(expected));
        QVERIFY(form->isErrorShown());
        QVERIFY(!form->isAvatarChosenHintShown()); // the error line takes its place
        QCOMPARE(form->avatarData(), chosen);
        QCOMPARE(form->name(), QStringLiteral("新名字"));
        // A failed save leaves the session's user as it was.
        QVERIFY(session.user() == before);
        // The button title returns from its stage text to plain "save".
        QCOMPARE(form->primaryButton()->title(), QStringLiteral("保存"));
        QCOMPARE(saved, 0);

        // Pressing again repeats everything, a fresh upload address included.
        QTest::mouseClick(form->primaryButton(), Qt::LeftButton);
        // A new press clears the earlier error at once, before any reply.
        QCOMPARE(form->errorText(), std::nullopt);
        QTRY_VERIFY(!form->isSaving());
        QCOMPARE(form->errorText(), std::nullopt);
        QCOMPARE(saved, 1);
        // Two presign calls in all: the retry does not reuse the first upload address.
        QCOMPARE(service->requestsTo(QStringLiteral("/uploads/presign"), "POST").size(), std::size_t(2));
        // The fault fails only the first attempt, so the retry saves the new name.
        QCOMPARE(session.user()->name, QStringLiteral("新名字"));
    }

    // --- choosing a picture ------------------------------------------------------------------

    void pickOutcomes()
    {
        Session session;
        auto form = makeForm(session);
        form->nameField()->setText(QStringLiteral("Tovik"));

        // A picker error shows its own text and starts nothing.
        QTest::mouseClick(form->avatarButton(), Qt::LeftButton);
        QCOMPARE(pendingPicks.size(), std::size_t(1));
        // An operation ID is set while the panel is open, yet the form stays usable.
        QVERIFY(form->photoOperationID());
        QVERIFY(form->avatarButton()->isEnabled()); // the panel does not lock the form
        // An unreadable pick shows that kind's text and starts no conversion.
        answer(pendingPicks.back().get(), std::nullopt, ProfileAvatarError::Kind::Unreadable);
        QCOMPARE(form->errorText(), std::optional(ProfileAvatarError::text(ProfileAvatarError::Kind::Unreadable)));
        QVERIFY(!form->isPreparingPhoto());

        // Cancelling leaves everything, the error included.
        QTest::mouseClick(form->changeAvatarButton(), Qt::LeftButton);
        // A cancelled pick changes nothing, not even the error left by the previous pick.
        answer(pendingPicks.back().get(), std::nullopt);
        QCOMPARE(form->errorText(), std::optional(ProfileAvatarError::text(ProfileAvatarError::Kind::Unreadable)));
        QVERIFY(!form->isPreparingPhoto());

        // A conversion clears the error; while it runs the form shows it is busy.
        QTest::mouseClick(form->changeAvatarButton(), Qt::LeftButton);
        // The large noisy PNG keeps the conversion running after answer() returns, so the busy
        // state can be checked.
        answer(pendingPicks.back().get(), largeNoisyPng());
        QVERIFY(form->isPreparingPhoto());
        QCOMPARE(form->photoStage(), std::optional(QStringLiteral("正在优化照片…")));
        QCOMPARE(form->changeAvatarButton()->title(), QStringLiteral("正在优化照片…"));
        QVERIFY(form->changeAvatarButton()->isLoading());
        QVERIFY(!form->avatarButton()->isEnabled());
        QVERIFY(!form->primaryButton()->isEnabled());
        QCOMPARE(form->errorText(), std::nullopt);
        QTest::mouseClick(form->changeAvatarButton(), Qt::LeftButton); // ignored while preparing
        QTest::keyClick(form->nameField(), Qt::Key_Return);            // so is saving
        QVERIFY(!form->isSaving());
        QTRY_VERIFY(!form->isPreparingPhoto());
        // The ignored click opened no pick: still three in all.
        QCOMPARE(pendingPicks.size(), std::size_t(3));
        // 4000×3000 scaled to 1024 on its longer side gives 1024×768.
        QCOMPARE(decodedSize(form->avatarData()), QSize(1024, 768));
        QCOMPARE(form->photoStage(), std::nullopt);
        QVERIFY(form->primaryButton()->isEnabled());

        // Bytes that are no image drop the earlier picture too.
        QTest::mouseClick(form->changeAvatarButton(), Qt::LeftButton);
        // Bytes that are no picture drop the earlier avatar as well. The disc shows the
        // placeholder and the invalid-image text.
        answer(pendingPicks.back().get(), QByteArray("this is not an image"));
        QTRY_VERIFY(!form->isPreparingPhoto());
        QCOMPARE(form->avatarData(), std::nullopt);
        QCOMPARE(form->discContent(), ProfileIdentityForm::DiscContent::Placeholder);
        QCOMPARE(form->errorText(),
                 std::optional(QStringLiteral("这张图片无法作为头像，请选择 JPG、PNG、HEIC 或 WebP 图片。")));
    }

    // Two pick panels open at once; the later pick owns the form however they end.
    void overlappingPicks_data()
    {
        QTest::addColumn<bool>("laterAnswersFirst");
        QTest::addColumn<bool>("laterChooses");
        QTest::addColumn<QSize>("result");

        // The later pick is cancelled, so the form ends with no picture even though the earlier
        // pick converts.
        QTest::newRow("earlier converts, later cancelled") << false << false << QSize();
        QTest::newRow("later cancelled, then earlier converts") << true << false << QSize();
        // When both picks choose, the later one's 200×100 picture wins in either order, and the
        // earlier, larger result is dropped.
        QTest::newRow("both chosen, later first") << true << true << QSize(200, 100);
        QTest::newRow("both chosen, earlier first") << false << true << QSize(200, 100);
    }

    void overlappingPicks()
    {
        QFETCH(bool, laterAnswersFirst);
        QFETCH(bool, laterChooses);
        QFETCH(QSize, result);

        Session session;
        auto form = makeForm(session);
        form->nameField()->setText(QStringLiteral("Tovik"));
        const QByteArray earlierBytes = largeNoisyPng();
        const std::optional<QByteArray> laterBytes =
            laterChooses ? std::optional(pngBytes({200, 100}, Organic::sage600)) : std::nullopt;
        // The second click opens a second panel, since the first panel does not lock the form.
        QTest::mouseClick(form->avatarButton(), Qt::LeftButton);
        QTest::mouseClick(form->changeAvatarButton(), Qt::LeftButton);
        QCOMPARE(pendingPicks.size(), std::size_t(2));
        PendingPick *earlier = pendingPicks[0].get();
        PendingPick *later = pendingPicks[1].get();

        if (laterAnswersFirst) {
            answer(later, laterBytes);
            answer(earlier, earlierBytes);
            // With the later pick already cancelled, the earlier pick still shows a running
            // conversion.
            QVERIFY(form->isPreparingPhoto());
        } else {
            answer(earlier, earlierBytes);
            QVERIFY(form->isPreparingPhoto());
            answer(later, laterBytes);
            if (!laterChooses) {
                // The latest pick ended without a conversion: nothing may keep the form locked,
                // though the earlier conversion is still running.
                QVERIFY(!form->isPreparingPhoto());
                QCOMPARE(form->photoStage(), std::nullopt);
                QVERIFY(form->avatarButton()->isEnabled());
                QVERIFY(form->primaryButton()->isEnabled());
                QVERIFY(!form->changeAvatarButton()->isLoading());
                // The earlier conversion is still on the pool, which shows the unlock above did
                // not wait for it.
                QVERIFY(QThreadPool::globalInstance()->activeThreadCount() > 0);
            }
        }
        // Up to 20 seconds for the large conversion.
        QTRY_VERIFY_WITH_TIMEOUT(!form->isPreparingPhoto(), 20000);
        // Draining delivers any late result of the earlier pick, so the checks below show it did
        // not overwrite the outcome.
        drainConversions();
        QVERIFY(!form->isPreparingPhoto());
        QCOMPARE(decodedSize(form->avatarData()), result);
        QVERIFY(form->avatarButton()->isEnabled());
        QVERIFY(form->primaryButton()->isEnabled());
        QCOMPARE(form->errorText(), std::nullopt);
    }

    // --- going away mid-work -----------------------------------------------------------------

    void formGoesAwayMidWork()
    {
        Session session;
        session.setUser(service->signIn().user);

        // While the panel is open: the pick ends after the form.
        auto form = makeForm(session);
        QTest::mouseClick(form->changeAvatarButton(), Qt::LeftButton);
        // The form is destroyed while its pick is open. Answering afterwards must not reach it.
        form.reset();
        answer(pendingPicks.back().get(), pngBytes({100, 100}, Organic::accent));

        // While a conversion runs.
        form = makeForm(session);
        const QByteArray large = largeNoisyPng();
        QTest::mouseClick(form->changeAvatarButton(), Qt::LeftButton);
        answer(pendingPicks.back().get(), large);
        QVERIFY(form->isPreparingPhoto());
        // Destroyed mid-conversion: draining delivers the result with no form left to take it.
        form.reset();
        drainConversions();

        // While the upload is under way.
        form = makeForm(session);
        chooseAvatar(*form, pngBytes({300, 200}, Organic::accent));
        // Held until the form has gone.
        service->hold("PUT", "/_objects/*", "upload");
        // Records how each reply ended, so the abandoned upload can be counted.
        ReplyLog replies;
        QTest::mouseClick(form->primaryButton(), Qt::LeftButton);
        // Waits until the form reports the upload stage, so it is destroyed with the request in
        // flight.
        QTRY_COMPARE(form->saveStage(), std::optional(QStringLiteral("正在上传头像…")));
        form.reset();
        QTRY_COMPARE(replies.endedUnder(QStringLiteral("/_objects/")), 1); // given up, not answered
        // Delivers anything posted when the request was abandoned, before the session is checked.
        QCoreApplication::sendPostedEvents();
        // The profile update never ran, so the session keeps the signed-in name.
        QCOMPARE(session.user()->name, QStringLiteral("林知夏"));
    }

    // --- the profile sheet -------------------------------------------------------------------

    void sheetSavesWithAToastAndCloses()
    {
        Session session;
        session.setUser(service->signIn().user);
        ShellStore shell;
        ToastLog toasts(shell.toasts());
        ScreenRegistry screens;
        registerAccountScreens(screens);
        MainSplitView split(session, shell, screens);
        split.resize(1180, 720);
        split.show();

        // The sheet is opened through the shell store, and the split view creates its dialog.
        shell.showSheet(AppSheet::ProfileEditor);
        QTRY_VERIFY(split.openSheet());
        QDialog *dialog = split.openSheet();
        auto *sheet = dialog->findChild<ProfileEditorSheet *>();
        QVERIFY(sheet);
        QCOMPARE(dialog->minimumSize(), ProfileEditorSheet::minimumSheetSize);
        QCOMPARE(dialog->size(), ProfileEditorSheet::idealSheetSize);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QImage shown = dialog->grab().toImage();
        // Each corner pixel, one pixel in from the edge, must be the background colour.
        for (const QPoint corner : {QPoint(1, 1), QPoint(shown.width() - 2, 1), QPoint(1, shown.height() - 2),
                                    QPoint(shown.width() - 2, shown.height() - 2)})
            QCOMPARE(shown.pixelColor(corner), Organic::bg);
        ProfileIdentityForm *form = sheet->form();
        // The sheet's form neither requires an avatar, marks the profile complete, nor is
        // embedded, so its button reads plain "save".
        QVERIFY(!form->requiresAvatar());
        QVERIFY(!form->marksComplete());
        QVERIFY(!form->isEmbedded());
        QCOMPARE(form->primaryButton()->title(), QStringLiteral("保存"));
        QCOMPARE(form->name(), QStringLiteral("林知夏"));
        // The sheet's scroll area never shows a vertical scroll bar.
        QVERIFY(sheet->findChild<QScrollArea *>()->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff);

        form->nameField()->setText(QStringLiteral("林知夏 Lin"));
        // The guarded pointer becomes null once the dialog is deleted, which the later check waits
        // for.
        QPointer<QDialog> closing(dialog);
        QTest::mouseClick(form->primaryButton(), Qt::LeftButton);
        // A successful save shows the "profile updated" toast and clears the shell's sheet at
        // once.
        QTRY_COMPARE(toasts.last(), std::optional(QStringLiteral("个人资料已更新")));
        QVERIFY(!shell.sheet());
        QVERIFY(!split.openSheet());
        QTRY_VERIFY(!closing);
        QCOMPARE(session.user()->name, QStringLiteral("林知夏 Lin"));

        // Opened again, it starts afresh from the saved user; Esc closes it without a toast.
        shell.toasts().show(QStringLiteral("别的提示"));
        shell.showSheet(AppSheet::ProfileEditor);
        QTRY_VERIFY(split.openSheet());
        sheet = split.openSheet()->findChild<ProfileEditorSheet *>();
        // The reopened sheet seeds its form from the saved name and carries no earlier error.
        QTRY_COMPARE(sheet->form()->name(), QStringLiteral("林知夏 Lin"));
        QCOMPARE(sheet->form()->errorText(), std::nullopt);
        split.openSheet()->activateWindow();
        // The Esc key reaches the field only once the sheet's window is active.
        QVERIFY(QTest::qWaitForWindowActive(split.openSheet()));
        QTest::keyClick(sheet->form()->nameField(), Qt::Key_Escape);
        QVERIFY(!shell.sheet());
        QTRY_VERIFY(!split.openSheet());
        QCOMPARE(toasts.last(), std::optional(QStringLiteral("别的提示")));

        // The close button, in the middle of a save: the sheet goes, the save runs to its end
        // (the service keeps what it was sent), and the session and the toast follow it.
        shell.showSheet(AppSheet::ProfileEditor);
        QTRY_VERIFY(split.openSheet());
        sheet = split.openSheet()->findChild<ProfileEditorSheet *>();
        closing = split.openSheet();
        // Holds the profile update under the name "held".
        service->hold("PUT", "me/profile", "held");
        sheet->form()->nameField()->setText(QStringLiteral("关了也保存"));
        QTest::mouseClick(sheet->form()->primaryButton(), Qt::LeftButton);
        QVERIFY(sheet->form()->isSaving());
        // Two profile PUTs in all: the earlier save's and the one now held.
        QTRY_COMPARE(service->requestCount("PUT", "me/profile"), std::size_t(2)); // held there
        // The close button ends the sheet mid-save, and the dialog is deleted.
        QTest::mouseClick(sheet->header()->closeButton(), Qt::LeftButton);
        QVERIFY(!shell.sheet());
        QTRY_VERIFY(!closing);
        // While the request is held, the session still has the earlier name.
        QCOMPARE(session.user()->name, QStringLiteral("林知夏 Lin"));
        service->release("held");
        // Released, the save finishes with the sheet gone: the session takes the new name and the
        // toast still follows.
        QTRY_COMPARE(session.user()->name, QStringLiteral("关了也保存"));
        QTRY_COMPARE(toasts.last(), std::optional(QStringLiteral("个人资料已更新")));
        QVERIFY(!split.openSheet());
    }

    // --- how it reads ------------------------------------------------------------------------

    // The form's texts are whole and drawn with real glyphs in each place it is shown, its
    // error and busy lines included.
    void formReadsWell()
    {
        Session session;
        session.setUser(service->signIn().user);

        // Embedded, as onboarding shows it on its card.
        QWidget card;
        // A card filled with the neutral background, as onboarding shows it.
        card.setAutoFillBackground(true);
        QPalette palette = card.palette();
        palette.setColor(QPalette::Window, Organic::neutral100);
        card.setPalette(palette);
        auto *column = new QVBoxLayout(&card);
        column->setContentsMargins(36, 36, 36, 36);
        auto *embedded = new ProfileIdentityForm(session, true, true, QStringLiteral("保存并继续"), true);
        embedded->setPicker(&handPicker);
        column->addWidget(embedded);
        card.resize(600, 760);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Waits for the current avatar so the check sees the picture, not the placeholder.
        QTRY_VERIFY(embedded->isCurrentAvatarLoaded());
        // 81 characters plus a click bring up the length error line for the check.
        embedded->nameField()->setText(QString(81, QChar(0x6797)));
        QTest::mouseClick(embedded->primaryButton(), Qt::LeftButton);
        QVERIFY(embedded->isLengthErrorShown());
        // Flushes pending layout requests so the widgets have their final geometry before the
        // legibility check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        VERIFY_LEGIBLE(&card);

        // No picture: the initials of the typed name, with the preparing badge.
        Session nobody;
        QWidget ground;
        ground.setAutoFillBackground(true);
        palette.setColor(QPalette::Window, Organic::bg);
        ground.setPalette(palette);
        auto *groundColumn = new QVBoxLayout(&ground);
        groundColumn->setContentsMargins(32, 24, 32, 24);
        // Nobody is signed in, so the disc shows the initials of the typed name.
        auto *initials = new ProfileIdentityForm(nobody, false, false, QStringLiteral("保存"), false);
        initials->setPicker(&handPicker);
        groundColumn->addWidget(initials);
        ground.resize(580, 640);
        ground.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ground));
        initials->nameField()->setText(QStringLiteral("  tovik  lin"));
        QCOMPARE(initials->discContent(), ProfileIdentityForm::DiscContent::Placeholder);
        QTest::mouseClick(initials->changeAvatarButton(), Qt::LeftButton);
        // The large picture keeps the preparing badge up while legibility is checked.
        answer(pendingPicks.back().get(), largeNoisyPng());
        QVERIFY(initials->isPreparingPhoto());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        VERIFY_LEGIBLE(&ground);
        // Waits for the conversion to end before the next part builds the sheet.
        QTRY_VERIFY(!initials->isPreparingPhoto());

        // The sheet, with a new picture chosen.
        ShellStore shell;
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        // The sheet is built directly in a plain dialog, not through the split view.
        auto *sheet = new ProfileEditorSheet(session, shell);
        layout->addWidget(sheet);
        dialog.resize(dialog.sizeHint());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The picker is set after the sheet is shown, which replaces the form's panel before any
        // click.
        sheet->form()->setPicker(&handPicker);
        chooseAvatar(*sheet->form(), pngBytes({480, 480}, Organic::accent2));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        VERIFY_LEGIBLE(&dialog);
        // Choosing a picture leaves the dialog at the sheet's ideal size.
        QCOMPARE(dialog.size(), ProfileEditorSheet::idealSheetSize);
    }
};

ORVANE_TEST_MAIN(TestProfileForm)
#include "tst_profileform.moc"
