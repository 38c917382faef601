/*
 * Tests DMPersonProfileSheet against the fake study service and shell that MessagesSheetTest
 * provides. The sheet first shows the CommunityPerson it was given, then loads the profile with a
 * GET on /users/<id>, and then shows the counts, biography and follow button. Follow and unfollow
 * send a POST or DELETE to /follow. The button and the count change before the answer arrives and
 * roll back on failure, and the outcome is reported through the shell's toasts. Service answers
 * are set up before open() so that the first load sees them. The last test holds a follow request
 * until after the sheet is destroyed.
 */
#include "app/ReduceMotion.h"
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/ScreenProbe.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/ToastLog.h"
#include "common/WidgetQueries.h"
#include "design/ErrorState.h"
#include "design/PillButton.h"
#include "design/text/ClampedText.h"
#include "features/messages/DMPersonProfileSheet.h"
#include "features/messages/MessagesSheetTest.h"
#include "network/Session.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

using namespace std::chrono_literals;

namespace {

// As a conversation knows her: the name may differ from the profile's.
CommunityPerson liyutong(const QString &name = QStringLiteral("李雨桐"))
{
    // The last two members are left empty; the name can be overridden to differ from the
    // profile's.
    return {QStringLiteral("u_liyutong"), name,         QStringLiteral("李"), QStringLiteral("药物制剂"),
            QStringLiteral("大二"),       std::nullopt, std::nullopt};
}

// The service's profile of 李雨桐 with some fields replaced.
Json profileWith(const char *fields)
{
    // This is the base profile every test builds on. Its followers_count of 1 and following false
    // are what the follow tests start from.
    Json profile =
        fixture("{'id':'u_liyutong','name':'李雨桐','initials':'李','program':'药物制剂','year_label':'大二',"
                "'avatar_url':null,'bio':'喜欢整理错题本。','following':false,'blocked':false,"
                "'followers_count':1,'following_count':0}");
    // Keys given in fields replace the base ones, so a row can null out or change a single field.
    profile.update(fixture(fields));
    return profile;
}

} // namespace

// The shell and service members come from MessagesSheetTest.
class TestDMPersonProfileSheet : public MessagesSheetTest
{
    Q_OBJECT

    std::unique_ptr<DMPersonProfileSheet> open(const CommunityPerson &person = liyutong())
    {
        // The sheet is shown so that the visibility checks in shows() and isVisible() hold.
        auto sheet = std::make_unique<DMPersonProfileSheet>(person, *shell);
        sheet->show();
        return sheet;
    }

    static QString followers(DMPersonProfileSheet &sheet)
    {
        return child<QLabel>(&sheet, QStringLiteral("dmProfileFollowers"))->text();
    }

    static PillButton *followButton(DMPersonProfileSheet &sheet)
    {
        return child<PillButton>(&sheet, QStringLiteral("dmProfileFollow"));
    }

    // The biography, or what stands in its place.
    static QString biography(DMPersonProfileSheet &sheet)
    {
        QWidget *bio = child<QWidget>(&sheet, QStringLiteral("dmProfileBio"));
        // dmProfileBio may be a QTextEdit or a QLabel, so this reads whichever it is.
        if (auto *text = qobject_cast<QTextEdit *>(bio))
            return text->toPlainText();
        return qobject_cast<QLabel *>(bio)->text();
    }

private Q_SLOTS:
    // The person at once, then the profile from the service with its counts and biography.
    void showsThePersonThenTheProfile()
    {
        auto sheet = open();
        // The name and program line come from the CommunityPerson at once, before any answer.
        QVERIFY(shows(sheet.get(), QStringLiteral("李雨桐")));
        QVERIFY(shows(sheet.get(), QStringLiteral("药物制剂 · 大二")));
        QVERIFY(shows(sheet.get(), QStringLiteral("正在读取资料…")));
        // The follow button does not exist until the profile has loaded.
        QVERIFY(!named<PillButton>(sheet.get(), QStringLiteral("dmProfileFollow")));
        QTRY_VERIFY(sheet->state().isLoaded());
        // Exactly one GET per opening; failedLoadRetries expects a second only after a retry.
        QCOMPARE(service->requestsTo(QStringLiteral("/users/u_liyutong"), "GET").size(), std::size_t(1));
        QCOMPARE(followers(*sheet), QStringLiteral("1"));
        QCOMPARE(child<QLabel>(sheet.get(), QStringLiteral("dmProfileFollowing"))->text(), QStringLiteral("0"));
        QCOMPARE(biography(*sheet), QStringLiteral("喜欢整理错题本。"));
        QVERIFY(!shows(sheet.get(), QStringLiteral("正在读取资料…")));
        QCOMPARE(followButton(*sheet)->title(), QStringLiteral("关注"));
    }

    void profileShapes_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("biography");
        QTest::addColumn<bool>("followButton");
        const QString written = QStringLiteral("喜欢整理错题本。");
        const QString none = QStringLiteral("对方还没有填写简介。");
        // Absent counts show a dash, while a zero count shows "0".
        QTest::newRow("absent counts") << QByteArray("{'followers_count':null,'following_count':null}")
                                       << QStringList{QStringLiteral("—")} << written << true;
        QTest::newRow("zero counts") << QByteArray("{'followers_count':0}") << QStringList{QStringLiteral("0")}
                                     << written << true;
        // A biography of only spaces and newlines counts as none and shows the placeholder.
        QTest::newRow("blank biography") << QByteArray("{'bio':' \\n  \\n'}") << QStringList{} << none << true;
        QTest::newRow("no biography") << QByteArray("{'bio':null}") << QStringList{} << none << true;
        // Only the outer whitespace is trimmed; the inner line break is kept.
        QTest::newRow("lines kept") << QByteArray("{'bio':'  第一行\\n第二行  '}") << QStringList{}
                                    << QStringLiteral("第一行\n第二行") << true;
        // A blocked person shows the blocked mark and gets no follow button.
        QTest::newRow("blocked") << QByteArray("{'blocked':true}") << QStringList{QStringLiteral("已屏蔽")} << written
                                 << false;
    }

    void profileShapes()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QStringList, shown);
        QFETCH(QString, biography);
        QFETCH(bool, followButton);
        // Registered before open() so the sheet's first GET gets this profile.
        service->answer("GET", "users/u_liyutong", 200, profileWith(fields.constData()));
        auto sheet = open();
        QTRY_VERIFY(sheet->state().isLoaded());
        for (const QString &text : shown)
            QVERIFY2(shows(sheet.get(), text), qPrintable(text));
        QCOMPARE(this->biography(*sheet), biography);
        QCOMPARE(bool(named<PillButton>(sheet.get(), QStringLiteral("dmProfileFollow"))), followButton);
    }

    // A long name takes at most two lines, the second cut; the biography is set 4 points apart
    // line from line.
    void looks()
    {
        // Forty identical wide characters cannot fit in two lines at width 300, which forces the
        // cut.
        const QString longName = QString(40, QChar(u'雨'));
        Json profile = profileWith("{'bio':'第一行\\n第二行'}");
        profile["name"] = longName.toStdString();
        service->answer("GET", "users/u_liyutong", 200, profile);
        auto sheet = open();
        QTRY_VERIFY(sheet->state().isLoaded());
        auto *name = child<ClampedText>(sheet.get(), QStringLiteral("dmProfileName"));
        QCOMPARE(name->text(), longName);
        // Lays the name out at 300 wide: at most two lines, the second ending in an ellipsis.
        const QStringList lines = name->linesAt(300);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(u'…')));
        const QTextBlock first =
            child<QTextEdit>(sheet.get(), QStringLiteral("dmProfileBio"))->document()->firstBlock();
        // LineDistanceHeight means lineHeight is extra space added between lines, so 4.0 adds 4
        // rather than setting the line height to 4.
        QCOMPARE(first.blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
        QCOMPARE(first.blockFormat().lineHeight(), 4.0);
    }

    // A follow raises the count by one and thanks with the name the sheet was given.
    void followRaisesTheCount()
    {
        ToastLog toasts(shell->toasts());
        // The name "雨桐" differs from the profile's "李雨桐", to show that the toast uses the name the
        // sheet was given.
        auto sheet = open(liyutong(QStringLiteral("雨桐")));
        QTRY_VERIFY(sheet->state().isLoaded());
        QTest::mouseClick(followButton(*sheet), Qt::LeftButton);
        // Right after the click and before any answer, the button already reads 已关注 and shows
        // loading.
        QCOMPARE(followButton(*sheet)->title(), QStringLiteral("已关注"));
        QVERIFY(followButton(*sheet)->isLoading());
        QTRY_VERIFY(!sheet->isFollowBusy());
        // The loaded count of 1 becomes 2 once the follow completes.
        QCOMPARE(followers(*sheet), QStringLiteral("2"));
        QCOMPARE(toasts.last(), std::optional<QString>(QStringLiteral("已关注 雨桐")));
        QCOMPARE(service->requestsTo(QStringLiteral("/users/u_liyutong/follow"), "POST").size(), std::size_t(1));
        // The tooltip names what the next click does.
        QCOMPARE(followButton(*sheet)->toolTip(), QStringLiteral("取消关注"));
    }

    // Unfollowing at 0 stays at 0.
    void unfollowAtZero()
    {
        ToastLog toasts(shell->toasts());
        // Followed with a count of 0: unfollowing would take the count to -1, and the sheet keeps
        // it at 0.
        service->answer("GET", "users/u_liyutong", 200, profileWith("{'following':true,'followers_count':0}"));
        auto sheet = open();
        QTRY_VERIFY(sheet->state().isLoaded());
        QCOMPARE(followButton(*sheet)->title(), QStringLiteral("已关注"));
        QTest::mouseClick(followButton(*sheet), Qt::LeftButton);
        QTRY_VERIFY(!sheet->isFollowBusy());
        QCOMPARE(followers(*sheet), QStringLiteral("0"));
        QCOMPARE(followButton(*sheet)->title(), QStringLiteral("关注"));
        QCOMPARE(toasts.last(), std::optional<QString>(QStringLiteral("已取消关注")));
        QCOMPARE(service->requestsTo(QStringLiteral("/users/u_liyutong/follow"), "DELETE").size(), std::size_t(1));
    }

    // A refused unfollow of someone followed only by the person's own word shows "已关注" again.
    void failedFollowRollsBack()
    {
        ToastLog toasts(shell->toasts());
        CommunityPerson followed = liyutong();
        followed.following = true;
        // The profile gives no following value, so the sheet keeps the person's own following =
        // true, while the DELETE is made to fail with a 500.
        service->answer("GET", "users/u_liyutong", 200, profileWith("{'following':null}"));
        service->fail("DELETE", "users/u_liyutong/follow", 500);
        auto sheet = open(followed);
        QTRY_VERIFY(sheet->state().isLoaded());
        QCOMPARE(followButton(*sheet)->title(), QStringLiteral("已关注"));
        QTest::mouseClick(followButton(*sheet), Qt::LeftButton);
        // The button flips to 关注 at once, then returns to 已关注 when the DELETE fails; the count
        // stays at 1.
        QCOMPARE(followButton(*sheet)->title(), QStringLiteral("关注"));
        QTRY_VERIFY(!sheet->isFollowBusy());
        QCOMPARE(followButton(*sheet)->title(), QStringLiteral("已关注"));
        QCOMPARE(followers(*sheet), QStringLiteral("1"));
        // Exactly one toast, and not the success text, so the failure is reported rather than a
        // success.
        QCOMPARE(toasts.texts().size(), std::size_t(1));
        QVERIFY(toasts.last() != QStringLiteral("已取消关注"));
    }

    // A failed load offers "重试", which loads again.
    void failedLoadRetries()
    {
        service->fail("GET", "users/u_liyutong", 500);
        auto sheet = open();
        QTRY_VERIFY(sheet->state().isFailed());
        QVERIFY(shows(sheet.get(), QStringLiteral("李雨桐")));
        // named with an empty name looks up the ErrorState without relying on its object name.
        auto *retry = named<ErrorState>(sheet.get(), QString())->retryButton();
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(sheet->state().isLoaded());
        // The retry issues a second GET, and this time the default answer loads.
        QCOMPARE(service->requestsTo(QStringLiteral("/users/u_liyutong"), "GET").size(), std::size_t(2));
    }

    // A follow sent just before the sheet closes still ends with its toast.
    void followOutlivesTheSheet()
    {
        ToastLog toasts(shell->toasts());
        // The POST stays pending under the tag "follow" until released.
        service->hold("POST", "users/u_liyutong/follow", "follow"); // until the sheet has gone
        auto sheet = open();
        QTRY_VERIFY(sheet->state().isLoaded());
        QTest::mouseClick(followButton(*sheet), Qt::LeftButton);
        // Escape closes the sheet, and reset() then destroys it while the follow is still held.
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        QVERIFY(!sheet->isVisible());
        sheet.reset();
        // The held count shows that the POST was sent before the sheet went away, and no toast has
        // appeared yet.
        QTRY_COMPARE(service->heldCount("follow"), 1);
        QVERIFY(toasts.texts().empty());
        service->release("follow");
        // The toast still arrives after release, so finishing the follow does not depend on the
        // sheet object still existing.
        QTRY_COMPARE(toasts.last(), std::optional<QString>(QStringLiteral("已关注 李雨桐")));
    }
};

ORVANE_TEST_MAIN(TestDMPersonProfileSheet)
#include "tst_dmpersonprofilesheet.moc"
