/*
 * Checks the sidebar against a real Session and ShellStore. Each test builds the widget over them,
 * drives it by clicks or store calls, and reads back the store's sheet, the session's phase, or
 * the requests the inherited study service counted. The user card is checked from a table of
 * signed-in users. The footer rows and the sync button are checked after a bootstrap, so the
 * session starts ready. Notification counts and the sync call come from answers and holds set on
 * the service before the store call that needs them runs.
 */
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/WidgetQueries.h"
#include "design/Avatar.h"
#include "network/APIConfig.h"
#include "network/Session.h"
#include "shell/MainSplitView.h"
#include "shell/SidebarView.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QUrl>

// Lets QTest data columns carry an optional user, which the userCard table needs for its no-user
// row.
Q_DECLARE_METATYPE(std::optional<OrvaneUser>)

namespace {

// Where the help row's mail link goes instead of a mail program.
class MailCatcher : public QObject
{
    Q_OBJECT

public:
    // Each mailto URL routed here, in arrival order; footerRows expects exactly one entry after
    // the help click.
    QList<QUrl> opened;

public Q_SLOTS:
    // Connected by name as the desktop services handler, so it must stay a slot taking a const
    // QUrl reference.
    void open(const QUrl &url) { opened << url; }
};

// Builds a test user with fixed id, name and initials. A null program or year leaves that field
// untouched, which is how the table gets a user with no programme or year.
OrvaneUser user(const char *program, const char *year)
{
    OrvaneUser u;
    u.id = QStringLiteral("u1");
    u.name = QStringLiteral("林知夏");
    u.initials = QStringLiteral("林");
    if (program)
        u.program = QString::fromUtf8(program);
    if (year)
        u.yearLabel = QString::fromUtf8(year);
    return u;
}

// Searches every FooterRow descendant for an exact text match and returns the first one, or null
// when no label matches.
FooterRow *footerRow(const SidebarView &sidebar, const QString &label)
{
    for (FooterRow *row : sidebar.findChildren<FooterRow *>()) {
        if (row->text() == label)
            return row;
    }
    return nullptr;
}

} // namespace

// The sidebar's user card, its footer rows and its sync button, against the shell store and the
// session they act on.
class TestSidebar : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void userCard_data()
    {
        QTest::addColumn<std::optional<OrvaneUser>>("signedIn");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("second");
        // With no user, the card falls back to the app's own initial, name and a fixed second
        // line. A user with neither field keeps that second line, and with both the second line
        // joins them with a middle dot.
        QTest::newRow("no user") << std::optional<OrvaneUser>() << "O"
                                 << "Orvane"
                                 << "VRQA Student";
        QTest::newRow("no programme, no year") << std::optional(user(nullptr, nullptr)) << "林"
                                               << "林知夏"
                                               << "VRQA Student";
        QTest::newRow("programme and year") << std::optional(user("药学", "大三")) << "林"
                                            << "林知夏"
                                            << "药学 · 大三";
    }

    // The card shows the signed-in student (or the app's own line without one) and opens the
    // profile editor.
    void userCard()
    {
        QFETCH(std::optional<OrvaneUser>, signedIn);
        QFETCH(QString, initials);
        QFETCH(QString, name);
        QFETCH(QString, second);
        Session session;
        ShellStore shell;
        // The user is set before the sidebar is built, so the card is checked as constructed.
        session.setUser(signedIn);
        SidebarView sidebar(session, shell);
        // Given the split view's sidebar width so the card lays out at the size it has in the app.
        sidebar.resize(MainSplitView::sidebarWidth, 900);
        QCOMPARE(child<Avatar>(&sidebar, QStringLiteral("sidebarAvatar"))->initials(), initials);
        QCOMPARE(child<QLabel>(&sidebar, QStringLiteral("sidebarUserName"))->text(), name);
        QCOMPARE(child<QLabel>(&sidebar, QStringLiteral("sidebarUserProgramme"))->text(), second);
        auto *card = child<QAbstractButton>(&sidebar, QStringLiteral("userCard"));
        QCOMPARE(card->toolTip(), QStringLiteral("编辑个人资料"));
        card->click();
        QCOMPARE(shell.sheet(), std::optional(AppSheet::ProfileEditor));
    }

    // Four rows under the sync button, in order: the notifications (with the full unread
    // count), the connection settings, the help mail and signing out, which asks nothing.
    void footerRows()
    {
        Session session;
        ShellStore shell;
        // Bootstrapping against the signed-in service brings the session to ready, the phase the
        // sign-out click later has to leave.
        await(session.bootstrap());
        QCOMPARE(session.phase(), Session::Phase::ready());
        SidebarView sidebar(session, shell);
        QStringList labels;
        for (FooterRow *row : sidebar.findChildren<FooterRow *>())
            labels << row->text();
        // The compared list follows the order findChildren returns, so it pins both the set of
        // labels and their order.
        QCOMPARE(labels, (QStringList{"通知", "连接设置", "帮助与支持", "退出登录"}));

        Json items = Json::array();
        // 150 unread items arrive in one answer; the badge must then read 150, not a capped value.
        for (int i = 0; i < 150; ++i)
            items.push_back({{"id", "n" + std::to_string(i)},
                             {"kind", "like"},
                             {"title", "t"},
                             {"body", ""},
                             {"action_url", ""},
                             {"entity_type", "post"},
                             {"entity_id", "p"},
                             {"read", false},
                             {"created_at", "2026-12-01T08:00:00Z"}});
        // Answered before refreshBadges reads the notifications list, and every item has read
        // false, so all 150 count as unread.
        service->answer("GET", "notifications", 200, {{"items", items}});
        await(shell.refreshBadges());
        QCOMPARE(footerRow(sidebar, QStringLiteral("通知"))->badge(), 150);

        footerRow(sidebar, QStringLiteral("通知"))->click();
        QCOMPARE(shell.sheet(), std::optional(AppSheet::Notifications));
        footerRow(sidebar, QStringLiteral("连接设置"))->click();
        QCOMPARE(shell.sheet(), std::optional(AppSheet::MoodleSettings));

        MailCatcher mail;
        // The mailto handler is installed only around the click and unset right after, so no later
        // code sends mail links to this local object.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &mail, "open");
        footerRow(sidebar, QStringLiteral("帮助与支持"))->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        // The expected link is the support address from APIConfig behind a mailto: scheme, with
        // nothing added.
        QCOMPARE(mail.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:") + APIConfig::supportAddress())});

        footerRow(sidebar, QStringLiteral("退出登录"))->click();
        // Sign-out completes asynchronously, hence the polling compare; exactly one logout POST
        // must have reached the service.
        QTRY_COMPARE(session.phase(), Session::Phase::signedOut());
        QCOMPARE(service->requestCount("POST", "auth/logout"), std::size_t(1));
    }

    // While the shell's sync request runs, the button says so, turns its spinner and takes no
    // click; once answered it is back.
    void syncButtonIsBusyWhileASyncRuns()
    {
        Session session;
        ShellStore shell;
        await(session.bootstrap());
        SidebarView sidebar(session, shell);
        QAbstractButton *sync = sidebar.syncButton();
        QCOMPARE(sync->text(), QStringLiteral("同步 Moodle"));
        // Holding the sync POST under the tag sync keeps the request open until release, so the
        // busy state can be observed.
        service->hold("POST", "integrations/moodle/sync", "sync");
        sync->click();
        QVERIFY(shell.syncing());
        // Waits until the held request has reached the service before checking the busy label.
        QTRY_COMPARE(service->heldCount("sync"), 1);
        QCOMPARE(sync->text(), QStringLiteral("正在同步"));
        QVERIFY(!sync->isEnabled());
        // Both a real mouse click and a programmatic click are tried while disabled; the final
        // count of one request shows neither started a second sync.
        QTest::mouseClick(sync, Qt::LeftButton);
        sync->click();
        service->release("sync");
        QTRY_VERIFY(!shell.syncing());
        QCOMPARE(sync->text(), QStringLiteral("同步 Moodle"));
        QVERIFY(sync->isEnabled());
        QCOMPARE(service->requestCount("POST", "integrations/moodle/sync"), std::size_t(1));
    }
};

ORVANE_TEST_MAIN(TestSidebar)
#include "tst_sidebar.moc"
