/*
 * Drives DMNewMessageSheet against the test study service: listing and searching people, choosing
 * and changing the recipient, and sending a first message as a message request. The
 * MessagesSheetTest base supplies shell, service and sleepClock. open builds each sheet on them,
 * so the search delay passes only when a test advances the manual clock. Tests read the service's
 * request log through requestsTo, and shape its replies with answer, fail, hold and release to
 * reproduce ordering and failure cases. Small static helpers reach the sheet's children by object
 * name.
 */
#include "app/ReduceMotion.h"
#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/ManualSleepClock.h"
#include "common/ReplyLog.h"
#include "common/ScreenProbe.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestSupport.h"
#include "common/ToastLog.h"
#include "common/WidgetQueries.h"
#include "design/ErrorState.h"
#include "design/PillButton.h"
#include "design/PillTextField.h"
#include "features/messages/DMMessageEditor.h"
#include "features/messages/DMNewMessageSheet.h"
#include "features/messages/DMPersonRow.h"
#include "features/messages/MessagesSheetTest.h"
#include "network/Session.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace std::chrono_literals;

namespace {

// The third field is the name's first character. The last two optional fields stay empty, and the
// two study fields are shown joined with " · " in preselectedWaitsForChange.
CommunityPerson person(const QString &id, const QString &name)
{
    return {id, name, name.left(1), QStringLiteral("药学"), QStringLiteral("大三"), std::nullopt, std::nullopt};
}

// han is expected among the listed people.
const CommunityPerson han = person(QStringLiteral("u_hanxiaoou"), QStringLiteral("韩晓鸥"));
// viewer is the signed-in student: never listed, and refused as a recipient in
// refusalKeepsTheSheet.
const CommunityPerson viewer = person(QStringLiteral("u_linzhixia"), QStringLiteral("林知夏"));

} // namespace

class TestDMNewMessageSheet : public MessagesSheetTest
{
    Q_OBJECT

    std::unique_ptr<DMNewMessageSheet> open(std::optional<CommunityPerson> preselected,
                                            DMNewMessageSheet::OnSent onSent = {})
    {
        // Each sheet shares the fixture's shell and manual sleep clock. onSent defaults to empty
        // for tests that don't watch it.
        auto sheet =
            std::make_unique<DMNewMessageSheet>(std::move(preselected), std::move(onSent), *shell, *sleepClock);
        sheet->show();
        return sheet;
    }

    // Every GET logged to /users since the last clearLog, oldest first.
    std::vector<Json> peopleGets() { return service->requestsTo(QStringLiteral("/users"), "GET"); }

    // Returns an empty string when the entry has no query or the query is not a string, so the
    // first unfiltered load compares equal to QString().
    static QString queryOf(const Json &entry)
    {
        return entry.contains("query") && entry["query"].is_string() ? QString::fromStdString(entry["query"])
                                                                     : QString();
    }

    static void type(DMNewMessageSheet &sheet, const QString &text)
    {
        // Types key by key into the search field's line edit, so each character arrives as its own
        // edit, unlike setText.
        QTest::keyClicks(child<PillTextField>(&sheet, QStringLiteral("dmNewMessageSearch"))->lineEdit(), text);
    }

    static void write(DMNewMessageSheet &sheet, const QString &text)
    {
        // Sets the editor's text directly, without key events.
        child<DMMessageEditor>(&sheet, QStringLiteral("dmNewMessageEditor"))->setText(text);
    }

    static PillButton *sendButton(DMNewMessageSheet &sheet)
    {
        return child<PillButton>(&sheet, QStringLiteral("dmNewMessageSend"));
    }

private Q_SLOTS:
    // The picker lists people at once, as the service sends them, and marks the followed ones.
    void pickerListsPeople()
    {
        auto sheet = open(std::nullopt);
        // Checked before any event loop turn, so the loading text is what shows before the first
        // answer.
        QVERIFY(shows(sheet.get(), QStringLiteral("正在读取同学名单…")));
        QTRY_VERIFY(sheet->people().isLoaded());
        QCOMPARE(peopleGets().size(), std::size_t(1));
        // The first fetch carries no search term.
        QCOMPARE(queryOf(peopleGets()[0]), QString());
        const QList<DMPersonRow *> rows = shownOf<DMPersonRow>(sheet.get());
        // One row for each loaded person.
        QCOMPARE(rows.size(), qsizetype(sheet->people().value()->size()));
        bool sawFollowed = false;
        for (DMPersonRow *row : rows) {
            // The viewer never lists themselves.
            QVERIFY(row->person().id != QStringLiteral("u_linzhixia"));
            // The followed label shows exactly when following is true; an absent following counts
            // as false.
            QCOMPARE(shows(row, QStringLiteral("已关注")), row->person().following.value_or(false));
            sawFollowed = sawFollowed || row->person().id == han.id;
        }
        QVERIFY(sawFollowed);
        QVERIFY(shows(rows.front(), rows.front()->person().name));

        // Choosing a person puts the chip in the picker's place.
        QTest::mouseClick(rows.front(), Qt::LeftButton);
        // Clicking a row makes its person the recipient at once.
        QCOMPARE(sheet->recipient()->id, rows.front()->person().id);
        QVERIFY(shows(sheet.get(), QStringLiteral("更换")));
        // isVisibleTo checks the field against the sheet, so it holds whether or not the sheet is
        // on screen.
        QVERIFY(!child<PillTextField>(sheet.get(), QStringLiteral("dmNewMessageSearch"))->isVisibleTo(sheet.get()));
    }

    void emptyList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::newRow("no search") << QString() << QStringLiteral("暂时没有可联系的同学");
        QTest::newRow("a search") << QStringLiteral("zz") << QStringLiteral("没有匹配的同学");
        // Only spaces: the whole list is asked for, yet the student did type something.
        QTest::newRow("spaces") << QStringLiteral("  ") << QStringLiteral("没有匹配的同学");
    }

    void emptyList()
    {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        // .times = 2 covers both the first load and the later search, so both come back empty.
        service->answer("GET", "users", 200, fixture("{'items':[],'total':0}"), {.times = 2});
        auto sheet = open(std::nullopt);
        QTRY_VERIFY(sheet->people().isLoaded());
        if (!typed.isEmpty()) {
            type(*sheet, typed);
            // Moves the manual clock past the wait so the delayed search is sent.
            sleepClock->advance(DMNewMessageSheet::searchDelay);
            QTRY_COMPARE(peopleGets().size(), std::size_t(2));
            QTRY_VERIFY(shows(sheet.get(), title));
        }
        QVERIFY(shows(sheet.get(), title));
        // Worked cases: "zz" sends search=. "  " still causes a second GET but without a term,
        // since trimming changes it. With nothing typed, the only GET is the first load.
        QCOMPARE(queryOf(peopleGets().back()).contains(QStringLiteral("search=")),
                 typed.trimmed() == typed && !typed.isEmpty());
    }

    // Five keys, one search, and only once the clock has passed 0.35 s after the last of them.
    void searchWaitsForTheLastKey()
    {
        auto sheet = open(std::nullopt);
        QTRY_VERIFY(sheet->people().isLoaded());
        // Clears the log so that only the search's GET is counted.
        service->clearLog();
        type(*sheet, QStringLiteral("ha"));
        sleepClock->advance(200ms);
        type(*sheet, QStringLiteral("nxi"));
        // One search waits, the last keystroke's; 0.349 s on it has not woken.
        QCOMPARE(sleepClock->pending(), std::vector{350ms});
        // 349 ms is not enough; the extra 1 ms reaches the full 350.
        sleepClock->advance(349ms);
        QCOMPARE(sleepClock->pending(), std::vector{350ms});
        sleepClock->advance(1ms);
        QVERIFY(!sleepClock->isSleeping());
        QTRY_COMPARE(peopleGets().size(), std::size_t(1));
        // The one search carries everything typed in both batches.
        QCOMPARE(queryOf(peopleGets()[0]), QStringLiteral("search=hanxi"));
        // Answering the search starts no new wait.
        QVERIFY(!sleepClock->isSleeping());
    }

    // Of two searches under way, the one started last decides, even when the first answers later.
    void staleSearchIsDropped()
    {
        auto sheet = open(std::nullopt);
        QTRY_VERIFY(sheet->people().isLoaded());
        service->clearLog();
        // Counts replies as they finish, so the test can wait for the held one too.
        ReplyLog replies;
        // Holds the first /users request that follows, under the tag "older", until it is
        // released.
        service->hold("GET", "users", "older"); // until the newer search has answered
        child<PillTextField>(sheet.get(), QStringLiteral("dmNewMessageSearch"))->setText(QStringLiteral("药学"));
        sleepClock->advance(DMNewMessageSheet::searchDelay);
        QTRY_COMPARE(peopleGets().size(), std::size_t(1));
        child<PillTextField>(sheet.get(), QStringLiteral("dmNewMessageSearch"))->setText(QStringLiteral("韩"));
        sleepClock->advance(DMNewMessageSheet::searchDelay);
        QTRY_COMPARE(peopleGets().size(), std::size_t(2));
        // The newer search has answered with exactly one person.
        QTRY_VERIFY(sheet->people().isLoaded() && sheet->people().value()->size() == 1);
        // The slower answer for "药学" (several people) arrives, and changes nothing.
        service->release("older");
        // Waits until both replies have ended, then lets queued events run before checking that
        // the list still holds the newer answer.
        QTRY_COMPARE(replies.ended(QStringLiteral("/api/v1/users")), 2);
        QTest::qWait(0);
        QCOMPARE(sheet->people().value()->size(), std::size_t(1));
        QCOMPARE(sheet->people().value()->front().id, han.id);
    }

    // A failed people list offers "重试", which asks again and lists them.
    void peopleRetry()
    {
        // Only the first fetch fails, as the retry below loads.
        service->fail("GET", "users", 500);
        auto sheet = open(std::nullopt);
        QTRY_VERIFY(sheet->people().isFailed());
        auto *failure = sheet->findChild<ErrorState *>();
        QVERIFY(failure && failure->isVisibleTo(sheet.get()));
        QVERIFY(failure->retryButton());
        failure->retryButton()->click();
        QTRY_VERIFY(sheet->people().isLoaded());
        QCOMPARE(peopleGets().size(), std::size_t(2));
        QVERIFY(!shownOf<DMPersonRow>(sheet.get()).isEmpty());
    }

    // A key typed while "重试" is held draws the list again: the card stays and the press retries.
    void peopleRetryOutlivesARedraw()
    {
        service->fail("GET", "users", 500);
        auto sheet = open(std::nullopt);
        QTRY_VERIFY(sheet->people().isFailed());
        // The button is taken before the redraw, and the test needs that same button to still take
        // the release.
        QPushButton *retry = sheet->findChild<ErrorState *>()->retryButton();
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        // The search text changes between press and release, so the retry counts only if the
        // pressed button outlives the redraw.
        QTest::mousePress(retry, Qt::LeftButton);
        child<PillTextField>(sheet.get(), QStringLiteral("dmNewMessageSearch"))->setText(QStringLiteral("韩"));
        QTest::mouseRelease(retry, Qt::LeftButton);
        // The second GET is the retry's. The clock is not advanced, so the new text sends no
        // search.
        QTRY_COMPARE(peopleGets().size(), std::size_t(2));
    }

    // "更换" with the list already loaded shows it again as it was, without asking for it anew.
    void changeWithALoadedList()
    {
        auto sheet = open(std::nullopt);
        QTRY_VERIFY(sheet->people().isLoaded());
        // The row count before choosing, to compare once the list is shown again.
        const qsizetype listed = shownOf<DMPersonRow>(sheet.get()).size();
        QTest::mouseClick(shownOf<DMPersonRow>(sheet.get()).front(), Qt::LeftButton);
        QVERIFY(sheet->recipient());
        // No rows are shown while a recipient is chosen.
        QVERIFY(shownOf<DMPersonRow>(sheet.get()).isEmpty());
        QTest::mouseClick(child<PillButton>(sheet.get(), QStringLiteral("dmNewMessageChange")), Qt::LeftButton);
        QVERIFY(!sheet->recipient());
        QCOMPARE(shownOf<DMPersonRow>(sheet.get()).size(), listed);
        // Lets queued work run so that any refetch would show in the log.
        QTest::qWait(0);
        QCOMPARE(peopleGets().size(), std::size_t(1));
    }

    // A chosen person: the editor has the focus and nobody is listed until "更换".
    void preselectedWaitsForChange()
    {
        auto sheet = open(han);
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        auto *editor = child<DMMessageEditor>(sheet.get(), QStringLiteral("dmNewMessageEditor"));
        QTRY_VERIFY(editor->editor()->hasFocus());
        QVERIFY(shows(sheet.get(), QStringLiteral("韩晓鸥")));
        // The person's two study fields, joined with " · ".
        QVERIFY(shows(sheet.get(), QStringLiteral("药学 · 大三")));
        QTest::qWait(0);
        // A preselected person means no people fetch at all until "更换".
        QCOMPARE(peopleGets().size(), std::size_t(0));
        QTest::mouseClick(child<PillButton>(sheet.get(), QStringLiteral("dmNewMessageChange")), Qt::LeftButton);
        QVERIFY(!sheet->recipient());
        QTRY_VERIFY(sheet->people().isLoaded());
        QCOMPARE(peopleGets().size(), std::size_t(1));
        QCOMPARE(queryOf(peopleGets()[0]), QString());
    }

    void sendNeedsText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("sendable");
        // Sending needs at least one non-blank character; " x " has one.
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks and breaks") << QStringLiteral("  \n \t\n") << false;
        QTest::newRow("text") << QStringLiteral(" x ") << true;
    }

    // A message of nothing but blanks leaves "发送" dimmed to half, and Return does nothing.
    void sendNeedsText()
    {
        QFETCH(QString, message);
        QFETCH(bool, sendable);
        auto sheet = open(han);
        write(*sheet, message);
        QCOMPARE(sheet->canSend(), sendable);
        QCOMPARE(sendButton(*sheet)->isEnabled(), sendable);
        // Full opacity when sendable, half when disabled.
        QCOMPARE(sendButton(*sheet)->opacity(), sendable ? 1.0 : 0.5);
        auto *editor = child<DMMessageEditor>(sheet.get(), QStringLiteral("dmNewMessageEditor"));
        QTest::keyClick(editor->editor(), Qt::Key_Return);
        // Return starts a send only when the text is sendable.
        QCOMPARE(sheet->isSending(), sendable);
        // The request ends inside this test, not in the next one's fresh seed.
        QTRY_VERIFY(!sheet->isSending());
    }

    // "  hi  " goes out trimmed; `onSent` ends before the toast, and then the sheet closes.
    void sendsTheRequest()
    {
        ToastLog toasts(shell->toasts());
        std::vector<QString> sentTo;
        // Starts at 99 so that an uncalled onSent cannot pass the comparison with 0.
        std::size_t toastsAtOnSent = 99;
        auto sheet = open(han, [&](QString userId) -> QCoro::Task<void> {
            sentTo.push_back(userId);
            toastsAtOnSent = toasts.texts().size();
            // onSent hands back a task that has already finished.
            return []() -> QCoro::Task<void> { co_return; }();
        });
        write(*sheet, QStringLiteral("  hi  "));
        QTest::mouseClick(sendButton(*sheet), Qt::LeftButton);
        QVERIFY(sheet->isSending());
        // On failure, the message lists every text still shown on the sheet.
        QTRY_VERIFY2(!sheet->isVisible(), qPrintable(shownTexts(sheet.get()).join(QLatin1Char('|'))));
        const auto posts = service->requestsTo(QStringLiteral("/message-requests"), "POST");
        QCOMPARE(posts.size(), std::size_t(1));
        // The body goes out trimmed to "hi".
        QCOMPARE(QString::fromStdString(StudyService::bodyOf(posts[0]).dump()),
                 QStringLiteral("{\"recipient_id\":\"u_hanxiaoou\",\"body\":\"hi\"}"));
        QCOMPARE(sentTo, std::vector<QString>{han.id});
        // No toast had been shown when onSent ran, so onSent ran before the toast.
        QCOMPARE(toastsAtOnSent, std::size_t(0));
        QCOMPARE(toasts.last(), std::optional<QString>(QStringLiteral("消息请求已发送")));
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
    }

    // While an input method composes, "发送" does what Return does: nothing. The text and the
    // composition stay.
    void sendWaitsForTheComposition()
    {
        auto sheet = open(han);
        write(*sheet, QStringLiteral("hello"));
        QPlainTextEdit *edit = child<DMMessageEditor>(sheet.get(), QStringLiteral("dmNewMessageEditor"))->editor();
        edit->moveCursor(QTextCursor::End);
        // The preedit "ni" composes without being committed to the text.
        QInputMethodEvent preedit(QStringLiteral("ni"), {});
        QCoreApplication::sendEvent(edit, &preedit);
        sendButton(*sheet)->click();
        QVERIFY(!sheet->isSending());
        QCOMPARE(edit->toPlainText(), QStringLiteral("hello"));
        // The composition is still in the preedit area, uncommitted.
        QCOMPARE(edit->textCursor().block().layout()->preeditAreaText(), QStringLiteral("ni"));
        QCOMPARE(service->requestsTo(QStringLiteral("/message-requests"), "POST").size(), std::size_t(0));
    }

    // The service's refusal shows under the note; the person and the text stay for another try.
    void refusalKeepsTheSheet()
    {
        bool sent = false;
        // Writing to the viewer's own id makes the service refuse the send.
        auto sheet = open(viewer, [&](QString) -> QCoro::Task<void> {
            sent = true;
            return []() -> QCoro::Task<void> { co_return; }();
        });
        write(*sheet, QStringLiteral("hello me"));
        QTest::mouseClick(sendButton(*sheet), Qt::LeftButton);
        QTRY_VERIFY(!sheet->isSending());
        QVERIFY(sheet->isVisible());
        QVERIFY(!sent);
        QVERIFY(shows(sheet.get(), QStringLiteral("不能给自己发消息。")));
        QCOMPARE(sheet->recipient()->id, viewer.id);
        QCOMPARE(child<DMMessageEditor>(sheet.get(), QStringLiteral("dmNewMessageEditor"))->text(),
                 QStringLiteral("hello me"));
        // The text and recipient are kept, so another try stays possible.
        QVERIFY(sheet->canSend());
    }

    // While the request is on its way Esc, "取消" and "更换" do nothing; "发送" turns at full strength.
    void escapeWaitsForTheSend()
    {
        // Holds the POST so that the send stays under way.
        service->hold("POST", "message-requests", "send");
        auto sheet = open(han);
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        write(*sheet, QStringLiteral("hi"));
        QTest::mouseClick(sendButton(*sheet), Qt::LeftButton);
        // Waits until the request has reached the service and is held.
        QTRY_COMPARE(service->heldCount("send"), 1);
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        QVERIFY(sheet->isVisible());
        QVERIFY(sendButton(*sheet)->isLoading());
        // Full opacity while loading, unlike the half opacity of a disabled button.
        QCOMPARE(sendButton(*sheet)->opacity(), 1.0);
        QVERIFY(!child<PillButton>(sheet.get(), QStringLiteral("dmNewMessageCancel"))->isEnabled());
        QVERIFY(!child<PillButton>(sheet.get(), QStringLiteral("dmNewMessageChange"))->isEnabled());
        service->release("send");
        // Releasing the request lets the send finish, and then the sheet closes.
        QTRY_VERIFY(!sheet->isVisible());
    }

    // A send under way when the sheet goes still reaches `onSent` and shows its toast.
    void sendOutlivesTheSheet()
    {
        ToastLog toasts(shell->toasts());
        service->hold("POST", "message-requests", "send"); // until the sheet has gone
        bool sent = false;
        auto sheet = open(han, [&](QString) -> QCoro::Task<void> {
            sent = true;
            return []() -> QCoro::Task<void> { co_return; }();
        });
        write(*sheet, QStringLiteral("hi"));
        QTest::mouseClick(sendButton(*sheet), Qt::LeftButton);
        // Destroys the sheet while its POST is still held.
        sheet.reset();
        QTRY_COMPARE(service->heldCount("send"), 1);
        QVERIFY(!sent);
        service->release("send");
        // After release, the toast still shows and onSent has run, with the sheet already gone.
        QTRY_VERIFY(toasts.contains(QStringLiteral("消息请求已发送")));
        QVERIFY(sent);
    }
};

ORVANE_TEST_MAIN(TestDMNewMessageSheet)
#include "tst_dmnewmessagesheet.moc"
