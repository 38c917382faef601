/*
 * Tests the Moodle settings sheet as it opens inside a main split view backed by a test study
 * service: saving the course selection and schedule, the status texts built from the connection
 * and the notifications, when saving is allowed, layout details, Return key handling, a failed
 * save, unlinking, a failed load and its retry, and linking through the connect flow while the
 * sheet is open or after it has closed. Host bundles a session, a shell store and a screen
 * registry behind a shown MainSplitView, and open() asks the shell for the sheet and waits for its
 * store to finish loading. The service records every request, so tests clear its log and then
 * count or read requests by method and path; answer, hold and release script its replies.
 * setUpTest replaces the LinkButton opener with one that does nothing, and tearDownTest resets it.
 */
#include "app/ScreenRegistry.h"
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/Baselines.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "common/TestSupport.h"
#include "common/ToastLog.h"
#include "common/WidgetQueries.h"
#include "design/ErrorState.h"
#include "design/LoadingState.h"
#include "design/Organic.h"
#include "design/PillButton.h"
#include "design/Switch.h"
#include "design/sheet/ErrorLine.h"
#include "design/sheet/LinkButton.h"
#include "design/text/ClampedText.h"
#include "features/account/AccountAPI.h"
#include "features/account/AccountScreens.h"
#include "features/account/AuthField.h"
#include "features/account/MoodleConnectFlow.h"
#include "features/account/MoodleCourseSelector.h"
#include "features/account/MoodleSettingsSheet.h"
#include "network/Session.h"
#include "shell/MainSplitView.h"
#include "support/AppBus.h"

#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Keeps only requests whose path contains integrations/moodle, each as "METHOD rest", where rest
// is the path after /api/v1/, in log order, so the order of a save's calls can be compared.
QStringList settingsCalls(StudyService &service)
{
    QStringList calls;
    for (const Json &entry : service.log()) {
        const QString path = QString::fromStdString(entry.at("path").get<std::string>());
        if (path.contains(QStringLiteral("integrations/moodle")))
            calls << QString::fromStdString(entry.at("method").get<std::string>()) + u' ' +
                         path.section(QStringLiteral("/api/v1/"), 1);
    }
    return calls;
}

// A notification of `kind` as the service lists it.
Json notification(const char *id, const char *kind, const QString &title, const QString &body, const char *createdAt)
{
    // Only kind, title, body and created_at vary between tests; the other fields are the same for
    // every notification.
    return {{"id", id},
            {"kind", kind},
            {"title", title.toStdString()},
            {"body", body.toStdString()},
            {"action_url", "/"},
            {"entity_type", "course"},
            {"entity_id", "c1"},
            {"read", false},
            {"read_at", nullptr},
            {"created_at", createdAt}};
}

// linkedSynced is connected with a last sync time only; linkedPaused adds a masked username, the
// paused flag, a next sync and a server course count of 4, so tests can tell that count apart from
// the ticked rows.
const char *const linkedSynced = "{'status':'connected','connected':true,'last_synced_at':'2025-03-05T00:30:00Z'}";
const char *const linkedPaused =
    "{'status':'connected','connected':true,'username_masked':'20****23','paused':true,"
    "'last_synced_at':'2025-03-05T00:30:00Z','next_sync_at':'2031-06-01T01:00:00Z','selected_course_count':4}";

// The unlinked sheet's connect flow with the credentials and the consent given; null when the
// sheet shows none.
MoodleConnectFlow *filledInLink(MoodleSettingsSheet *sheet)
{
    // A linked sheet has no connect flow, so nothing is filled in.
    MoodleConnectFlow *flow = sheet->connectFlow();
    if (!flow)
        return nullptr;
    flow->usernameField()->setText(QStringLiteral("2022011523"));
    flow->passwordField()->setText(QStringLiteral("secret"));
    flow->consentToggle()->setOn(true);
    return flow;
}

// Returns nullptr when the selector shows no row with that id.
MoodleCourseRow *rowOf(MoodleCourseSelector *selector, const QString &id)
{
    for (MoodleCourseRow *row : selector->rows()) {
        if (row->course().id == id)
            return row;
    }
    return nullptr;
}

// How strongly the button is drawn: its own dimming under any opacity effect on it or above it.
qreal drawnOpacity(PillButton *button)
{
    // Multiplies the button's own opacity by every enabled opacity effect on it and its ancestors;
    // for example 0.5 under an effect of 0.8 draws at 0.4.
    qreal opacity = button->opacity();
    for (QWidget *widget = button; widget; widget = widget->parentWidget()) {
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
            effect && effect->isEnabled())
            opacity *= effect->opacity();
    }
    return opacity;
}

} // namespace

class TestMoodleSettingsSheet : public SignedInServiceTest
{
    Q_OBJECT

    struct Host
    {
        Session session;
        ShellStore shell;
        ScreenRegistry screens;
        std::unique_ptr<MainSplitView> split;

        // Signs in through the service, marks the session ready and registers the account screens
        // so the shell can build the sheet, then shows the split view at 1180 by 720.
        explicit Host(StudyService &service)
        {
            session.setUser(service.signIn().user);
            session.setPhase(Session::Phase::ready());
            registerAccountScreens(screens);
            split = std::make_unique<MainSplitView>(session, shell, screens);
            split->resize(1180, 720);
            split->show();
        }
        MoodleSettingsSheet *sheet() const
        {
            // Null when no sheet dialog is open or it holds no settings sheet.
            QDialog *dialog = split->openSheet();
            return dialog ? dialog->findChild<MoodleSettingsSheet *>() : nullptr;
        }
        // The sheet's window takes the keyboard, as it does when it opens in front of the student.
        QDialog *activate()
        {
            QDialog *shown = split->openSheet();
            shown->activateWindow();
            // Null when the window never becomes active, so callers check it before sending keys.
            return QTest::qWaitForWindowActive(shown) ? shown : nullptr;
        }
        MoodleSettingsSheet *open()
        {
            // Waits up to 5 s for the dialog and then up to 20 s for the store to leave both idle
            // and loading, that is until it has loaded or failed; returns null when no sheet
            // appears.
            shell.showSheet(AppSheet::MoodleSettings);
            QTest::qWaitFor([this] { return sheet() != nullptr; }, 5000);
            MoodleSettingsSheet *shown = sheet();
            if (shown)
                QTest::qWaitFor(
                    [shown] { return !shown->store()->state().isLoading() && !shown->store()->state().isIdle(); },
                    20000);
            return shown;
        }
    };

private Q_SLOTS:
    void setUpTest() override
    {
        // Policy links go nowhere during the tests.
        LinkButton::setOpener([](const QUrl &) {});
    }
    void tearDownTest() override { LinkButton::setOpener({}); }

    // Ticking three courses and saving: the three calls in order with their bodies, one signal,
    // the toast, the sheet closes and the badges follow. Ctrl+Shift+R then posts one sync.
    void saveAndSyncEndToEnd()
    {
        Host host(*service);
        ToastLog toasts(host.shell.toasts());
        QSignalSpy syncStarted(&AppBus::instance(), &AppBus::moodleSyncStarted);
        // The service starts linked with six courses ticked.
        MoodleSettingsSheet *sheet = host.open();
        QVERIFY(sheet);
        QVERIFY(sheet->selector());
        QCOMPARE(sheet->selectionLabel()->text(), QStringLiteral("已选择 6 门课程"));
        // Rows may sit below the fold of the sheet's scroll view: clicked as the keyboard would.
        // All off, then three on in an order that is neither the list's nor the ids'.
        for (const char *id :
             {"m_1201", "m_1202", "m_1203", "m_1204", "m_1105", "m_1206", "m_1206", "m_1105", "m_1201"})
            rowOf(sheet->selector(), QString::fromLatin1(id))->click();
        // Traced: the first six clicks turn every ticked course off and the last three turn
        // m_1206, m_1105 and m_1201 back on: three ticked.
        QCOMPARE(sheet->selectionLabel()->text(), QStringLiteral("已选择 3 门课程"));
        QCOMPARE(sheet->saveButton()->title(), QStringLiteral("保存并同步"));

        // Cleared so that settingsCalls sees only the save's requests.
        service->clearLog();
        // The QPointer goes null once the dialog is deleted, which is how the wait below sees the
        // sheet close.
        QPointer<QDialog> dialog = host.split->openSheet();
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 20000);
        QVERIFY(!host.shell.sheet());
        // The courses go first, then the schedule and pause setting, then the sync request.
        QCOMPARE(settingsCalls(*service), (QStringList{QStringLiteral("PUT integrations/moodle/courses"),
                                                       QStringLiteral("PATCH integrations/moodle"),
                                                       QStringLiteral("POST integrations/moodle/sync")}));
        const auto sentBody = [&](const char *suffix, const char *method) {
            return QString::fromStdString(
                jsonText(StudyService::bodyOf(service->requestsTo(QString::fromLatin1(suffix), method).at(0))));
        };
        // The ids go out sorted, not in click order: m_1105, m_1201, m_1206. Both sides go through
        // jsonText so formatting does not affect the comparison.
        QCOMPARE(sentBody("integrations/moodle/courses", "PUT"),
                 QString::fromStdString(jsonText(fixture("{'selected_course_ids':['m_1105','m_1201','m_1206']}"))));
        QCOMPARE(sentBody("integrations/moodle", "PATCH"),
                 QString::fromStdString(jsonText(fixture("{'schedule':'daily','paused':false}"))));
        QCOMPARE(syncStarted.size(), 1);
        QCOMPARE(toasts.last(), std::optional(QStringLiteral("同步已进入后台队列，新课件到达后会通知你")));
        // After the save the badges are refreshed once: one notifications GET and one dashboard
        // GET.
        QTRY_COMPARE_WITH_TIMEOUT(service->requestCount("GET", "notifications"), std::size_t(1), 20000);
        QCOMPARE(service->requestCount("GET", "dashboard"), std::size_t(1));

        // Ctrl+Shift+R on the sheet: one sync, through the shell.
        sheet = host.open();
        QVERIFY(sheet);
        // Cleared again so only the shortcut's sync is counted.
        service->clearLog();
        QDialog *shown = host.split->openSheet();
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        // The shortcut goes to the active sheet window.
        QTest::keyClick(shown, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        // Waits for the shell's sync to finish before counting requests.
        QTRY_VERIFY_WITH_TIMEOUT(!host.shell.syncing(), 20000);
        QCOMPARE(service->requestCount("POST", "integrations/moodle/sync"), std::size_t(1));
        QCOMPARE(toasts.last(), std::optional(QStringLiteral("正在同步 Moodle… 新课件到达后会通知你")));
    }

    // What the sheet says of the link and of the sync: from the connection, the first courseware
    // notification and a sync under way. The detail keeps to two lines.
    void linkAndSyncTexts_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<Json>("notifications");
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        // A 300-character body, far longer than two lines at the sheet's width.
        const QString longBody(300, u'课');
        QTest::newRow("never synced") << "{'status':'connected','connected':true}" << Json::array() << false
                                      << "已加密保存的账户 · 尚未同步"
                                      << "Moodle 已同步"
                                      << "尚未同步，保存选择后会开始第一次同步。";
        // Paused: the title says so, and the count of 4 comes from the server's
        // selected_course_count.
        QTest::newRow("paused, the next sync planned")
            << linkedPaused << Json::array() << false << "20****23 · 上次同步 3 月 5 日 08:30 · 下次 6 月 1 日 09:00"
            << "自动同步已暂停"
            << "3 月 5 日 08:30 · 同步 4 门课的 Teaching 课件";
        // Without selected_course_count the count of 6 comes from the sheet's ticked courses.
        QTest::newRow("count from the ticks")
            << linkedSynced << Json::array() << false << "已加密保存的账户 · 上次同步 3 月 5 日 08:30"
            << "Moodle 已同步"
            << "3 月 5 日 08:30 · 同步 6 门课的 Teaching 课件";
        // "like" is skipped; n2 (lesson_ready) is listed before n3 (courseware_ready), so n2 is
        // shown even though n3 was created later. The detail is its time, then title, a colon and
        // body.
        QTest::newRow("the first courseware notification")
            << linkedSynced
            << Json::array({notification("n1", "like", QStringLiteral("赞"), QStringLiteral("有人赞了你"),
                                         "2025-03-07T02:00:00Z"),
                            notification("n2", "lesson_ready", QStringLiteral("药理学 第 3 课"),
                                         QStringLiteral("已生成"), "2025-03-06T02:00:00Z"),
                            notification("n3", "courseware_ready", QStringLiteral("药剂学"), QStringLiteral("新课件"),
                                         "2025-03-07T03:00:00Z")})
            << false << "已加密保存的账户 · 上次同步 3 月 5 日 08:30"
            << "Moodle 已同步"
            << "3 月 6 日 10:00 · 药理学 第 3 课：已生成";
        // The text keeps the whole body; only the drawn height is held to two lines.
        QTest::newRow("a long notification")
            << linkedSynced
            << Json::array(
                   {notification("n1", "courseware_ready", QStringLiteral("药剂学"), longBody, "2025-03-06T02:00:00Z")})
            << false << "已加密保存的账户 · 上次同步 3 月 5 日 08:30"
            << "Moodle 已同步" << QStringLiteral("3 月 6 日 10:00 · 药剂学：") + longBody;
        // A sync under way replaces the title and the detail, while the account line stays the
        // same.
        QTest::newRow("a sync under way")
            << linkedPaused << Json::array() << true << "20****23 · 上次同步 3 月 5 日 08:30 · 下次 6 月 1 日 09:00"
            << "正在同步 Moodle…"
            << "新课件到达后会出现在通知里";
    }

    void linkAndSyncTexts()
    {
        QFETCH(QString, connection);
        QFETCH(Json, notifications);
        QFETCH(bool, syncing);
        QFETCH(QString, account);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        // Answers are scripted before Host is built, so the sheet's first loads see them.
        service->answer("GET", "integrations/moodle", 200, fixture(connection.toStdString().c_str()));
        service->answer("GET", "notifications", 200, {{"items", notifications}, {"total", notifications.size()}});
        Host host(*service);
        // Loads the notifications into the shell, where the sheet reads the first courseware one.
        await(host.shell.refreshBadges());
        MoodleSettingsSheet *sheet = host.open();
        QVERIFY(sheet);
        std::optional<QCoro::Task<void>> sync;
        if (syncing) {
            service->hold("POST", "integrations/moodle/sync", "sync"); // until the lines are read
            // Kept in the optional so it can be awaited once the held request is released.
            sync.emplace(host.shell.syncMoodle(host.session));
        }
        QCOMPARE(child<QLabel>(sheet, QStringLiteral("moodleSettingsAccountLine"))->text(), account);
        QCOMPARE(child<QLabel>(sheet, QStringLiteral("moodleSettingsStatusTitle"))->text(), title);
        auto *shown = child<ClampedText>(sheet, QStringLiteral("moodleSettingsStatusDetail"));
        QCOMPARE(shown->text(), detail);
        // Two line spacings of the label's font plus 2 pixels of slack.
        const int twoLines = 2 * QFontMetrics(shown->font()).lineSpacing() + 2;
        // Waits until the label is laid out at its height for its width before measuring.
        QTRY_VERIFY(shown->width() > 100 && shown->height() == shown->heightForWidth(shown->width()));
        QVERIFY2(shown->height() <= twoLines, qPrintable(QString::number(shown->height())));
        if (sync) {
            // Releases the held sync and awaits it, so the task does not outlive the host.
            service->release("sync");
            await(std::move(*sync));
        }
    }

    // Nothing ticked: the footer says why and the save button is dimmed once and off. During a
    // re-read it is off at full strength.
    void noTicksNoSave()
    {
        Host host(*service);
        MoodleSettingsSheet *sheet = host.open();
        QVERIFY(sheet);
        // Clears every tick through the store directly.
        sheet->store()->setSelected({});
        QCOMPARE(sheet->selectionLabel()->text(), QStringLiteral("至少勾选一门课程才能同步"));
        QVERIFY(!sheet->saveButton()->isEnabled());
        // Disabled for lack of ticks: dimmed once, to exactly PillButton's disabled opacity, with
        // no parent effect dimming it again.
        QCOMPARE(drawnOpacity(sheet->saveButton()), PillButton::disabledOpacity);
        rowOf(sheet->selector(), QStringLiteral("m_1201"))->click();
        QCOMPARE(sheet->selectionLabel()->text(), QStringLiteral("已选择 1 门课程"));
        QVERIFY(sheet->saveButton()->isEnabled());
        QCOMPARE(drawnOpacity(sheet->saveButton()), 1.0);

        // A re-read through the selector's refresh button sets the store refreshing, which turns
        // saving off without dimming the button.
        sheet->selector()->refreshButton()->click();
        QVERIFY(sheet->store()->isRefreshing());
        QVERIFY(!sheet->saveButton()->isEnabled());
        QCOMPARE(drawnOpacity(sheet->saveButton()), 1.0);
        // Waits for the re-read to end before pausing.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->store()->isRefreshing(), 20000);

        // Paused: the button says so, and so does the switch's second line.
        sheet->pauseSwitch()->click();
        QVERIFY(sheet->store()->paused());
        QCOMPARE(sheet->saveButton()->title(), QStringLiteral("保存设置"));
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("moodleSettingsPauseDetail"))->text(),
                 QStringLiteral("保存后不再自动同步，随时可以恢复"));
    }

    // The linked sheet's looks: the pause switch comes after its label; the footer's rule lies
    // over its top edge and takes no room, its row starting 14 points below that edge; the
    // course count stands on the "同步课程" title's baseline.
    void linkedLooks()
    {
        Host host(*service);
        MoodleSettingsSheet *sheet = host.open();
        QVERIFY(sheet);
        QDialog *dialog = host.split->openSheet();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto *detail = child<QLabel>(sheet, QStringLiteral("moodleSettingsPauseDetail"));
        QTRY_VERIFY(sheet->pauseSwitch()->isVisible() && detail->isVisible());
        // The switch's left edge lies at or beyond the detail label's right edge, within 1 pixel.
        QVERIFY(sheet->pauseSwitch()->mapTo(sheet, QPoint()).x() >
                detail->mapTo(sheet, QPoint(detail->width(), 0)).x() - 1);

        auto *footer = child<QWidget>(sheet, QStringLiteral("moodleSettingsFooter"));
        // A grab of the footer; pixel positions are scaled by the device pixel ratio into the
        // image's pixels.
        const QImage ground = footer->grab().toImage();
        const qreal ratio = ground.devicePixelRatio();
        // The rule is the divider laid over the footer's ground.
        const QColor ruled = ground.pixelColor(int(10 * ratio), 0);
        const qreal alpha = Organic::divider.alphaF();
        // Alpha blending of the divider over the ground; for example alpha 0.5 with 0 over 200
        // gives 100. Each channel may differ by 2.
        const auto over = [alpha](int rule, int under) { return rule * alpha + under * (1 - alpha); };
        QVERIFY(std::abs(ruled.red() - over(Organic::divider.red(), Organic::neutral100.red())) <= 2);
        QVERIFY(std::abs(ruled.green() - over(Organic::divider.green(), Organic::neutral100.green())) <= 2);
        QVERIFY(std::abs(ruled.blue() - over(Organic::divider.blue(), Organic::neutral100.blue())) <= 2);
        // Two points down the ground is plain again, so the rule is a thin line over the top edge
        // and takes no room.
        QCOMPARE(ground.pixelColor(int(10 * ratio), int(2 * ratio)).rgb(), Organic::neutral100.rgb());
        QCOMPARE(footer->layout()->contentsMargins().top(), 14);
        // The selection label is the first item of the footer's layout.
        QCOMPARE(footer->layout()->itemAt(0)->widget(), sheet->selectionLabel());

        auto *count = child<QLabel>(sheet, QStringLiteral("moodleSettingsCourseCount"));
        QLabel *title = nullptr;
        // Finds the section title by its text; if several labels matched, the last one found would
        // be kept.
        for (QLabel *label : sheet->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("同步课程"))
                title = label;
        }
        QVERIFY(title && !count->text().isEmpty());
        COMPARE_BASELINES(title, count, sheet);
    }

    // Return in a link field submits the link: the password field asks the service to test the
    // credentials.
    void returnInTheLinkFieldsTestsTheCredentials()
    {
        // Unlinks first, so the sheet opens with the connect flow.
        await(AccountAPI::disconnectMoodle());
        Host host(*service);
        MoodleSettingsSheet *sheet = host.open();
        QVERIFY(sheet);
        MoodleConnectFlow *flow = filledInLink(sheet);
        QVERIFY(flow);
        // The sheet window must be active for the key events to reach the field.
        QVERIFY(host.activate());
        QLineEdit *password = flow->passwordField()->entry();
        password->setFocus();
        QTest::keyClick(password, Qt::Key_Return);
        // The credential test runs asynchronously, so the count is awaited: one POST.
        QTRY_COMPARE_WITH_TIMEOUT(service->requestCount("POST", "integrations/moodle/test"), std::size_t(1), 20000);
    }

    // Return in the linked sheet's course search saves nothing; Return outside a field saves.
    void returnInTheCourseSearchSavesNothing()
    {
        Host host(*service);
        MoodleSettingsSheet *sheet = host.open();
        QVERIFY(sheet);
        QDialog *shown = host.activate();
        QVERIFY(shown);
        QLineEdit *search = sheet->selector()->searchField()->lineEdit();
        search->setFocus();
        QTest::keyClick(search, Qt::Key_Return);
        // Return in the search field neither starts a save nor closes the sheet.
        QVERIFY(!sheet->saveButton()->isLoading());
        QVERIFY(host.shell.sheet());

        QPointer<QDialog> dialog(shown);
        search->clearFocus();
        // With no field focused, Return on the dialog starts the save; the dialog then closes
        // after one PUT of the courses.
        QTest::keyClick(shown, Qt::Key_Return);
        QVERIFY(sheet->saveButton()->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 20000);
        QCOMPARE(service->requestCount("PUT", "integrations/moodle/courses"), std::size_t(1));
    }

    // A failed save keeps the sheet open with the text, and the policy link for that failure.
    void failedSaveShowsThePolicyLink()
    {
        Host host(*service);
        MoodleSettingsSheet *sheet = host.open();
        QVERIFY(sheet);
        // The courses PUT fails with 409 and the policy acceptance detail.
        service->answer("PUT", "integrations/moodle/courses", 409,
                        fixture("{'detail':'moodle_policy_acceptance_required'}"));
        // Saves directly rather than through the button.
        sheet->save();
        QTRY_VERIFY_WITH_TIMEOUT(sheet->store()->errorText().has_value(), 20000);
        QVERIFY(host.shell.sheet());
        auto *link = sheet->findChild<LinkButton *>(QStringLiteral("moodleSettingsPolicyLink"));
        // isVisibleTo judges visibility against the sheet, so it holds whether or not the window
        // is exposed.
        QVERIFY(link->isVisibleTo(sheet));
        QCOMPARE(link->text(), QStringLiteral("前往 Moodle 确认协议 ↗"));
        QVERIFY(sheet->findChild<ErrorLine *>(QStringLiteral("moodleSettingsError"))->isVisibleTo(sheet));
    }

    // "断开" asks first; "取消" sends nothing, "断开" unlinks and the link card follows.
    void unlinkAfterConfirmation()
    {
        Host host(*service);
        ToastLog toasts(host.shell.toasts());
        MoodleSettingsSheet *sheet = host.open();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->disconnectButton(), Qt::LeftButton);
        // The confirmation box is found by its object name under the sheet.
        auto *box = sheet->findChild<QMessageBox *>(QStringLiteral("moodleSettingsConfirm"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("断开将停止同步，但不会解除账号强绑定。重新连接时只能使用原 Moodle "
                                             "账号；已有课程和笔记不会删除。"));
        QCOMPARE(box->windowTitle(), QStringLiteral("断开 Moodle？"));
        QPointer<QMessageBox> first(box);
        // buttonOf picks the box's button by its text; the QPointer shows when the box is gone.
        buttonOf(box, QStringLiteral("取消"))->click();
        QTRY_VERIFY(!first);
        QCOMPARE(service->requestCount("DELETE", "integrations/moodle"), std::size_t(0));

        QTest::mouseClick(sheet->disconnectButton(), Qt::LeftButton);
        box = sheet->findChild<QMessageBox *>(QStringLiteral("moodleSettingsConfirm"));
        buttonOf(box, QStringLiteral("断开"))->click();
        // After the DELETE the sheet turns back to the connect flow.
        QTRY_VERIFY_WITH_TIMEOUT(sheet->connectFlow(), 20000);
        QCOMPARE(service->requestCount("DELETE", "integrations/moodle"), std::size_t(1));
        QCOMPARE(toasts.last(), std::optional(QStringLiteral("Moodle 已断开")));
        // In the unlinked sheet the skip button is absent or hidden, and the save button and
        // selection label are hidden.
        QVERIFY(!sheet->connectFlow()->skipButton() || !sheet->connectFlow()->skipButton()->isVisibleTo(sheet));
        QVERIFY(!sheet->saveButton()->isVisibleTo(sheet));
        QVERIFY(!sheet->selectionLabel()->isVisibleTo(sheet));
    }

    // While the settings load the sheet shows the loading look; a failed load shows the error
    // state, whose retry loads again and shows the account.
    void loadingThenFailureThenRetry()
    {
        Host host(*service);
        // Holds the settings GET under the name "settings"; once released it is answered with
        // status 500.
        service->holdAnswer("GET", "integrations/moodle", "settings", 1, 500);
        host.shell.showSheet(AppSheet::MoodleSettings);
        // The sheet is built asynchronously after showSheet, so its arrival is awaited.
        QTRY_VERIFY(host.sheet());
        MoodleSettingsSheet *sheet = host.sheet();
        QTRY_COMPARE_WITH_TIMEOUT(service->heldCount("settings"), 1, 20000);
        // The loading and error states share one object name, so each is found by type.
        auto *loading = sheet->findChild<LoadingState *>(QStringLiteral("moodleSettingsBody"));
        QVERIFY(loading);
        QCOMPARE(loading->label()->text(), QStringLiteral("正在读取 Moodle 设置…"));
        QVERIFY(loading->isVisibleTo(sheet));

        service->release("settings");
        QTRY_VERIFY_WITH_TIMEOUT(sheet->findChild<ErrorState *>(QStringLiteral("moodleSettingsBody")), 20000);
        auto *error = sheet->findChild<ErrorState *>(QStringLiteral("moodleSettingsBody"));
        QVERIFY(sheet->store()->state().isFailed());
        QVERIFY(!sheet->store()->state().message().isEmpty());
        // The error state shows the store's failure message as is.
        QCOMPARE(error->messageLabel()->text(), sheet->store()->state().message());
        QVERIFY(!sheet->saveButton()->isVisibleTo(sheet));
        QVERIFY(error->retryButton());

        // The retried GET gets the service's normal answer, so the selector appears after two
        // GETs.
        QTest::mouseClick(error->retryButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(sheet->selector(), 20000);
        QCOMPARE(service->requestCount("GET", "integrations/moodle"), std::size_t(2));
        QVERIFY(sheet->saveButton()->isVisibleTo(sheet));
    }

    // A link that ends while the sheet stays open: the toast, one more load, and the sheet turns
    // from the link card to the linked account, still open.
    void linkWhileOpenShowsTheLinkedAccount()
    {
        await(AccountAPI::disconnectMoodle());
        Host host(*service);
        ToastLog toasts(host.shell.toasts());
        MoodleSettingsSheet *sheet = host.open();
        QVERIFY(sheet);
        MoodleConnectFlow *flow = filledInLink(sheet);
        QVERIFY(flow);
        // The first primary action tests the credentials and moves the flow to its courses stage.
        flow->primaryAction();
        QTRY_COMPARE_WITH_TIMEOUT(flow->stage(), MoodleConnectFlow::Stage::Courses, 20000);
        // Loads so far, so the one load after linking can be counted.
        const std::size_t loads = service->requestCount("GET", "integrations/moodle");

        // The second primary action links; the sheet loads once more and turns to the linked
        // account.
        flow->primaryAction();
        QTRY_VERIFY_WITH_TIMEOUT(sheet->selector(), 20000);
        QVERIFY(toasts.contains(QStringLiteral("Moodle 已连接，正在同步课件")));
        QCOMPARE(service->requestCount("GET", "integrations/moodle"), loads + 1);
        QVERIFY(!sheet->connectFlow());
        QCOMPARE(host.shell.sheet(), std::optional<AppSheet>(AppSheet::MoodleSettings));
        // The same sheet object stays open; no new sheet is made.
        QCOMPARE(host.sheet(), sheet);
        QVERIFY(sheet->saveButton()->isVisibleTo(sheet));
    }

    // A link that ends after the sheet has closed still tells the student it worked, and
    // reaches nothing of the sheet: no load, no sheet opened again.
    void linkEndingAfterCloseIsToasted()
    {
        await(AccountAPI::disconnectMoodle());
        Host host(*service);
        ToastLog toasts(host.shell.toasts());
        MoodleSettingsSheet *sheet = host.open();
        QVERIFY(sheet);
        MoodleConnectFlow *flow = filledInLink(sheet);
        QVERIFY(flow);
        flow->primaryAction();
        QTRY_COMPARE_WITH_TIMEOUT(flow->stage(), MoodleConnectFlow::Stage::Courses, 20000);
        // Holds the link PUT so the sheet can be closed before linking ends.
        service->hold("PUT", "integrations/moodle", "link");
        QSignalSpy syncStarted(&AppBus::instance(), &AppBus::moodleSyncStarted);
        flow->primaryAction();
        // Waits until the PUT is actually held before closing.
        QTRY_COMPARE(service->heldCount("link"), 1);
        QPointer<QDialog> dialog = host.split->openSheet();
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        const std::size_t loads = service->requestCount("GET", "integrations/moodle");

        // Once released, the sync signal and the toast still arrive, but no sheet reopens and no
        // further settings GET is sent.
        service->release("link");
        QTRY_COMPARE_WITH_TIMEOUT(syncStarted.size(), 1, 20000);
        QTRY_VERIFY(toasts.contains(QStringLiteral("Moodle 已连接，正在同步课件")));
        QVERIFY(!host.shell.sheet());
        QCOMPARE(service->requestCount("GET", "integrations/moodle"), loads);
    }
};

// The Q_OBJECT class lives in this .cpp, so its moc output is included at the end.
ORVANE_TEST_MAIN(TestMoodleSettingsSheet)
#include "tst_moodlesettingssheet.moc"
