#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/Baselines.h"
#include "common/NoticeLog.h"
#include "common/ReplyLog.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/WidgetQueries.h"
#include "design/ErrorState.h"
#include "design/PillButton.h"
#include "design/text/ClampedText.h"
#include "features/notifications/NotificationsScreens.h"
#include "features/notifications/NotificationsSheet.h"
#include "network/Session.h"
#include "shell/AreaScreens.h"
#include "shell/MainSplitView.h"
#include "shell/MainWindow.h"
#include "shell/RootView.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <vector>

using namespace std::chrono_literals;

namespace {

// Every mark-read call: a plan's "*" only ends a path, and the sheet POSTs nothing else below it.
const QString readPath = QStringLiteral("notifications/*");

// The ids of the mark-read calls the service saw, in arrival order.
QStringList markedIds(StudyService &service)
{
    QStringList ids;
    for (const Json &entry : service.requestsTo(QStringLiteral("/read"), "POST")) {
        const QString path = QString::fromStdString(entry.at("path").get<std::string>());
        ids << path.section(u'/', -2, -2);
    }
    return ids;
}

NotificationsSheet *openSheet(MainSplitView &split)
{
    QDialog *dialog = split.openSheet();
    return dialog ? dialog->findChild<NotificationsSheet *>() : nullptr;
}

NotificationRow *rowOf(NotificationsSheet *sheet, const QString &id)
{
    return sheet->findChild<NotificationRow *>(QStringLiteral("notificationsRow_") + id);
}

OrvaneNotification notification(const char *id, const char *actionUrl, bool read, std::optional<QString> readAt)
{
    OrvaneNotification item;
    item.id = QString::fromLatin1(id);
    item.kind = QStringLiteral("lesson_ready");
    item.title = QStringLiteral("标题 ") + item.id;
    item.body = QStringLiteral("正文");
    item.actionUrl = QString::fromLatin1(actionUrl);
    item.read = read;
    item.readAt = std::move(readAt);
    item.createdAt = QStringLiteral("2025-03-01T08:00:00Z");
    return item;
}

} // namespace

class TestNotificationsSheet : public SignedInServiceTest
{
    Q_OBJECT

    // Hosts the sheet the way the main window does, with only this area registered.
    struct Host
    {
        Session session;
        ShellStore shell;
        ScreenRegistry screens;
        std::unique_ptr<MainSplitView> split;

        Host()
        {
            registerNotificationsScreens(screens);
            split = std::make_unique<MainSplitView>(session, shell, screens);
            split->resize(1180, 720);
            split->show();
        }
        NotificationsSheet *open()
        {
            shell.showSheet(AppSheet::Notifications);
            QTest::qWaitFor([this] { return openSheet(*split) != nullptr; }, 5000);
            NotificationsSheet *sheet = openSheet(*split);
            // The reload that showing it starts has ended.
            if (sheet)
                QTest::qWaitFor([sheet] { return !sheet->isRefreshing(); }, 20000);
            return sheet;
        }
    };

private Q_SLOTS:
    // Through the real window: the menu's Ctrl+Shift+N, a click on a row, the read it posts.
    void endToEndFromTheMenu()
    {
        Session session;
        ShellStore shell;
        ScreenRegistry screens;
        registerAreaScreens(screens);
        MainWindow window(session, shell, screens);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.rootView()->splitView(), 20000);
        MainSplitView *split = window.rootView()->splitView();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(openSheet(*split));
        NotificationsSheet *sheet = openSheet(*split);
        QTRY_COMPARE_WITH_TIMEOUT(sheet->countLabel()->text(), QStringLiteral("3 条未读"), 20000);
        QVERIFY(sheet->markAllButton()->isVisibleTo(sheet));
        QTRY_VERIFY(!sheet->isRefreshing());
        service->clearLog();

        NotificationRow *row = rowOf(sheet, QStringLiteral("n_cw_pharmacology_ch3"));
        QVERIFY(row);
        QVERIFY(row->isUnread());
        QPointer<QDialog> dialog = split->openSheet();
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(shell.destination(), AppDestination::Courses);
        QCOMPARE(shell.path(), std::vector{DetailRoute::course(QStringLiteral("c_pharmacology"))});
        QVERIFY(!shell.sheet());
        QTRY_VERIFY(!dialog);
        QTRY_COMPARE(markedIds(*service), QStringList{QStringLiteral("n_cw_pharmacology_ch3")});
        QTRY_COMPARE(shell.unreadNotifications(), 2);
    }

    // Unread in list order, each mark-read only once the one before has been answered; read ones
    // in between are skipped. The first answer is held back, so marks sent all at once would
    // already be at the service when it comes.
    void markAllWalksTheListInOrder()
    {
        Host host;
        NotificationsSheet *sheet = host.open();
        QVERIFY(sheet);
        QCOMPARE(sheet->countLabel()->text(), QStringLiteral("3 条未读"));
        service->clearLog();
        service->hold("POST", readPath.toStdString(), "first");
        std::vector<std::size_t> seenAtEachAnswer;
        QObject context;
        QObject::connect(&host.shell, &ShellStore::badgesChanged, &context,
                         [&] { seenAtEachAnswer.push_back(markedIds(*service).size()); });

        QTest::mouseClick(sheet->markAllButton(), Qt::LeftButton);
        QTRY_COMPARE(service->heldCount("first"), 1);
        QVERIFY(seenAtEachAnswer.empty());
        service->release("first");
        QTRY_COMPARE_WITH_TIMEOUT(sheet->countLabel()->text(), QStringLiteral("全部已读"), 20000);
        QVERIFY(!sheet->markAllButton()->isVisibleTo(sheet));
        QCOMPARE(markedIds(*service),
                 (QStringList{QStringLiteral("n_cw_pharmacology_ch3"), QStringLiteral("n_lesson_pk_halflife"),
                              QStringLiteral("n_dm_zhouyiming")}));
        QCOMPARE(seenAtEachAnswer, (std::vector<std::size_t>{1, 2, 3}));
    }

    // A pass under way when the student signs out ends with the sign-out: nothing of it reaches
    // the service once the sign-out has begun, and the sign-out ends in "signed out".
    void markAllEndsWithTheSignOut()
    {
        Host host;
        NotificationsSheet *sheet = host.open();
        QVERIFY(sheet);
        NoticeLog notices(host.session);
        service->clearLog();
        service->hold("POST", "notifications/n_cw_pharmacology_ch3/read", "held"); // the first waits for its answer
        service->hold("POST", "auth/logout", "held");
        QTest::mouseClick(sheet->markAllButton(), Qt::LeftButton);
        QTRY_COMPARE(markedIds(*service).size(), qsizetype(1));
        host.session.signOut();
        QTRY_COMPARE(service->requestCount("POST", "auth/logout"), std::size_t(1));
        service->release("held");
        QTRY_COMPARE_WITH_TIMEOUT(host.session.phase(), Session::Phase::signedOut(), 20000);
        QCoreApplication::sendPostedEvents();
        const QStringList after = service->callsAfter(QStringLiteral("/auth/logout"));
        QVERIFY2(after.isEmpty(), qPrintable(after.join(QStringLiteral(", "))));
        QCOMPARE(markedIds(*service), QStringList{QStringLiteral("n_cw_pharmacology_ch3")});
        QVERIFY(!notices.contains(QStringLiteral("登录状态已过期，请重新登录。")));
    }

    // A pass goes on after its sheet has closed, holding only the shell store.
    void markAllOutlivesTheSheet()
    {
        Host host;
        NotificationsSheet *sheet = host.open();
        QVERIFY(sheet);
        service->hold("POST", readPath.toStdString(), "marks", 3); // until the sheet has closed
        QPointer<QDialog> dialog = host.split->openSheet();
        QTest::mouseClick(sheet->markAllButton(), Qt::LeftButton);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog);
        QTRY_COMPARE(service->heldCount("marks"), 1);
        service->release("marks");
        QTRY_COMPARE_WITH_TIMEOUT(host.shell.unreadNotifications(), 0, 20000);
        QCOMPARE(markedIds(*service).size(), qsizetype(3));
    }

    // The rows and the count from a list the test sets: the two read marks, a row that leads
    // nowhere, an empty list.
    void rowsCountAndEmptyList()
    {
        service->answer("GET", "notifications", 200,
                        fixture("{'items':["
                                "{'id':'a','kind':'Mention','title':'A','body':'','action_url':'','entity_type':'x',"
                                "'entity_id':'x','read':false,'created_at':'2025-03-01T08:00:00Z'},"
                                "{'id':'b','kind':'like','title':'B','body':'b','action_url':'/courses/c1',"
                                "'entity_type':'x','entity_id':'x','read':true,'created_at':'2025-03-01T08:00:00Z'},"
                                "{'id':'c','kind':'like','title':'C','body':'c','action_url':'/courses/c1',"
                                "'entity_type':'x','entity_id':'x','read':false,'read_at':'2025-03-01T09:00:00Z',"
                                "'created_at':'2025-03-01T08:00:00Z'}]}"),
                        {.times = StudyService::untilCleared});
        Host host;
        NotificationsSheet *sheet = host.open();
        QVERIFY(sheet);
        QTRY_COMPARE(host.shell.notifications().size(), std::size_t(3));
        // "read" without a read time is read here, though the sidebar's badge still counts it.
        QCOMPARE(sheet->countLabel()->text(), QStringLiteral("1 条未读"));
        QCOMPARE(host.shell.unreadNotifications(), 2);
        NotificationRow *a = rowOf(sheet, QStringLiteral("a"));
        QCOMPARE(a->findChild<QWidget *>(QStringLiteral("notificationsIcon"))->property("symbol").toString(),
                 QStringLiteral("bell.fill"));
        QVERIFY(!a->findChild<QLabel *>(QStringLiteral("notificationsLink")));
        QVERIFY(!a->findChild<ClampedText *>(QStringLiteral("notificationsBody")));
        QCOMPARE(a->accessibleName(), QStringLiteral("未读，A，"));
        QCOMPARE(rowOf(sheet, QStringLiteral("b"))->accessibleName(), QStringLiteral("B，b"));
        QCOMPARE(rowOf(sheet, QStringLiteral("b"))->findChild<QLabel *>(QStringLiteral("notificationsLink"))->text(),
                 QStringLiteral("打开课程 →"));

        // A row without a route: marked read, the sheet closes, the window stays where it was.
        service->clearLog();
        host.shell.select(AppDestination::Review);
        QPointer<QDialog> dialog = host.split->openSheet();
        QTest::mouseClick(a, Qt::LeftButton);
        QVERIFY(!host.shell.sheet());
        QCOMPARE(host.shell.destination(), AppDestination::Review);
        QVERIFY(host.shell.path().empty());
        QTRY_COMPARE(markedIds(*service), QStringList{QStringLiteral("a")});
        QTRY_VERIFY(!dialog);

        service->clearFaults();
        service->answer("GET", "notifications", 200, fixture("{'items':[]}"), {.times = StudyService::untilCleared});
        sheet = host.open();
        QVERIFY(sheet);
        QTRY_VERIFY(host.shell.notifications().empty());
        QCOMPARE(sheet->countLabel()->text(), QStringLiteral("全部已读"));
        QVERIFY(!sheet->markAllButton()->isVisibleTo(sheet));
        QVERIFY(sheet->refreshButton()->isVisibleTo(sheet));
        QVERIFY(sheet->findChild<QWidget *>(QStringLiteral("notificationsEmpty"))->isVisibleTo(sheet));
        bool saysEmpty = false;
        for (QLabel *label : sheet->findChildren<QLabel *>())
            saysEmpty = saysEmpty || (label->isVisibleTo(sheet) && label->text() == QStringLiteral("暂时没有通知"));
        QVERIFY(saysEmpty);
    }

    // A row's time stands on its title's first line, also when the title wraps.
    void timeOnTheTitlesFirstBaseline()
    {
        const std::string items = "{'items':[{'id':'long','kind':'lesson_ready','title':'" +
                                  QString(60, QChar(u'课')).toStdString() +
                                  "','body':'b','action_url':'','entity_type':'x','entity_id':'x','read':false,"
                                  "'created_at':'2025-03-01T08:00:00Z'}]}";
        service->answer("GET", "notifications", 200, fixture(items.c_str()), {.times = StudyService::untilCleared});
        Host host;
        NotificationsSheet *sheet = host.open();
        QVERIFY(sheet);
        NotificationRow *row = rowOf(sheet, QStringLiteral("long"));
        QVERIFY(row);
        QVERIFY(QTest::qWaitForWindowExposed(host.split->openSheet()));
        auto *title = child<ClampedText>(row, QStringLiteral("notificationsTitle"));
        QTRY_VERIFY(title->isVisible() && title->width() > 0);
        QCOMPARE(title->linesAt(title->width()).size(), 2);
        COMPARE_BASELINES(title, child<QLabel>(row, QStringLiteral("notificationsTime")), row);
    }

    // A notification of a direct message shows its kind and leads to its conversation.
    void directMessageOpensItsConversation()
    {
        service->answer("GET", "notifications", 200,
                        fixture("{'items':[{'id':'dm','kind':'direct_message','title':'周一鸣','body':'在吗？',"
                                "'action_url':'/messages/t_zhou','entity_type':'thread','entity_id':'t_zhou',"
                                "'read':false,'created_at':'2025-03-01T08:00:00Z'}]}"),
                        {.times = StudyService::untilCleared});
        Host host;
        NotificationsSheet *sheet = host.open();
        QVERIFY(sheet);
        NotificationRow *row = rowOf(sheet, QStringLiteral("dm"));
        QVERIFY(row);
        QCOMPARE(row->findChild<QWidget *>(QStringLiteral("notificationsIcon"))->property("symbol").toString(),
                 QStringLiteral("bubble.left.and.bubble.right.fill"));
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("notificationsLink"))->text(), QStringLiteral("打开会话 →"));
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(host.shell.destination(), AppDestination::Messages);
        QVERIFY(host.shell.threadRequest());
        QCOMPARE(host.shell.threadRequest()->threadId, QStringLiteral("t_zhou"));
        QVERIFY(!host.shell.sheet());
        QTRY_COMPARE(markedIds(*service), QStringList{QStringLiteral("dm")});
    }

    // With no list yet, the sheet loads on its own: a failure shows with "重试", and the retry
    // brings the rows. The count speaks of a list on show only: while the first load runs and
    // after it failed there is none, so no "全部已读" and no mark-all.
    void firstLoadFailsThenRetries()
    {
        service->fail("GET", "notifications", 503);
        Host host;
        NotificationsSheet *sheet = host.open();
        QVERIFY(sheet);
        QTRY_VERIFY(named<ErrorState>(sheet, QString()) && named<ErrorState>(sheet, QString())->isVisibleTo(sheet));
        QVERIFY(!rowOf(sheet, QStringLiteral("n_cw_pharmacology_ch3")));
        QVERIFY(!sheet->countLabel()->isVisibleTo(sheet));
        QVERIFY(!sheet->markAllButton()->isVisibleTo(sheet));

        service->hold("GET", "notifications", "retry");
        named<ErrorState>(sheet, QString())->retryButton()->click();
        QTRY_COMPARE(service->heldCount("retry"), 1);
        QVERIFY(sheet->isRefreshing());
        QVERIFY(!sheet->countLabel()->isVisibleTo(sheet));
        service->release("retry");
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(sheet, QStringLiteral("n_cw_pharmacology_ch3")), 20000);
        QCOMPARE(sheet->countLabel()->text(), QStringLiteral("3 条未读"));
        QVERIFY(sheet->countLabel()->isVisibleTo(sheet));
    }

    // A row stays the same widget while its notification changes: marking one read redraws
    // that one in place and leaves the others be.
    void rowsAreKeptAcrossChanges()
    {
        Host host;
        NotificationsSheet *sheet = host.open();
        QVERIFY(sheet);
        const QPointer<NotificationRow> marked = rowOf(sheet, QStringLiteral("n_cw_pharmacology_ch3"));
        const QPointer<NotificationRow> other = rowOf(sheet, QStringLiteral("n_lesson_pk_halflife"));
        QVERIFY(marked && other && marked->isUnread());
        await(host.shell.markRead(marked->item()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(rowOf(sheet, QStringLiteral("n_cw_pharmacology_ch3")), marked.data());
        QCOMPARE(rowOf(sheet, QStringLiteral("n_lesson_pk_halflife")), other.data());
        QVERIFY(!marked->isUnread());
        QVERIFY(!marked->findChild<QWidget *>(QStringLiteral("notificationsDot")));
        QCOMPARE(sheet->countLabel()->text(), QStringLiteral("2 条未读"));
    }

    // The reload the sheet starts when it opens ends when it closes: its call is given up, and
    // its answer never reaches the list.
    void openingReloadEndsWithTheSheet()
    {
        Host host;
        await(host.shell.refreshBadges());
        const std::size_t listed = host.shell.notifications().size();
        QVERIFY(listed > 0);
        service->answer("GET", "notifications", 200, fixture("{'items':[]}"),
                        {.hold = "reload"}); // until it is given up
        ReplyLog replies;
        host.shell.showSheet(AppSheet::Notifications);
        QTRY_VERIFY(openSheet(*host.split));
        QTRY_COMPARE_WITH_TIMEOUT(service->requestCount("GET", "notifications"), std::size_t(2), 20000);
        QPointer<QDialog> dialog = host.split->openSheet();
        host.shell.dismissSheet(AppSheet::Notifications);
        QTRY_VERIFY(!dialog);
        QTRY_COMPARE(replies.ended(QStringLiteral("/api/v1/notifications")), 1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(host.shell.notifications().size(), listed);
    }

    // Ctrl+R and the button reload once at a time; a reload that ends after the sheet has closed
    // touches nothing of it.
    void reloadsOneAtATime()
    {
        Host host;
        NotificationsSheet *sheet = host.open();
        QVERIFY(sheet);
        service->clearLog();
        service->hold("GET", "notifications", "reload");
        QPointer<QDialog> dialog = host.split->openSheet();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTest::keyClick(dialog, Qt::Key_R, Qt::ControlModifier);
        QVERIFY(sheet->isRefreshing());
        QVERIFY(sheet->refreshButton()->isLoading());
        QTRY_COMPARE(service->heldCount("reload"), 1);
        QTest::mouseClick(sheet->refreshButton(), Qt::LeftButton);
        sheet->refresh();
        QVERIFY(sheet->isRefreshing());
        service->release("reload");
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isRefreshing(), 20000);
        QCOMPARE(service->requestCount("GET", "notifications"), std::size_t(1));

        // Closed mid-reload: the reload ends on its own and finds the sheet gone (ASan watches).
        // The late answer empties the list, so the shell announces that it landed.
        service->answer("GET", "notifications", 200, fixture("{'items':[]}"), {.hold = "late"});
        sheet->refresh();
        QSignalSpy landed(&host.shell, &ShellStore::badgesChanged);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog);
        QTRY_COMPARE(service->heldCount("late"), 1);
        service->release("late");
        QTRY_VERIFY_WITH_TIMEOUT(host.shell.notifications().empty(), 20000);
        QVERIFY(landed.count() >= 1);
        QCOMPARE(service->requestCount("GET", "notifications"), std::size_t(2));
    }
};

ORVANE_TEST_MAIN(TestNotificationsSheet)
#include "tst_notificationssheet.moc"
