/*
 * Drives a whole LessonView with the assistant placement installed and checks, against the
 * scripted study service, how the assistant panel behaves in the reader. At 1020 px wide the panel
 * lives in an overlay, and at 1021 px it moves into a column. The panel is built when it comes
 * into view and is destroyed when it leaves, while the conversation and the unsent draft outlive
 * it. Each test builds a fresh Session, ShellStore and view, opens the panel and waits for the
 * store's first messagesReset before asking anything. It then reads the requests the service
 * recorded through chats() and histories().
 */
#include "app/ReduceMotion.h"
#include "app/ShellStore.h"
#include "common/StreamChunks.h"
#include "common/StudyService.h"
#include "common/TestMain.h"
#include "common/ToastLog.h"
#include "design/PillTextEditor.h"
#include "design/RoundIconButton.h"
#include "design/chat/TypingDots.h"
#include "features/lessons/LessonArticle.h"
#include "features/lessons/LessonAssistantBubble.h"
#include "features/lessons/LessonAssistantPanel.h"
#include "features/lessons/LessonAssistantPlacement.h"
#include "features/lessons/LessonAssistantStore.h"
#include "features/lessons/LessonStore.h"
#include "features/lessons/LessonTestSupport.h"
#include "features/lessons/LessonView.h"
#include "features/lessons/NotePill.h"
#include "network/Session.h"
#include "support/AppBus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString pharmacology = QStringLiteral("c_pharmacology");

// Both events go straight to the target through sendEvent, synchronously and regardless of focus.
// The press carries the "\r" text, so the editor handles it as if the student had typed Return.
void pressReturn(QWidget *target)
{
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &up);
}

// findChild searches recursively and returns nullptr when the container holds no panel. The tests
// use that null to see that a closed or moved panel was really discarded.
LessonAssistantPanel *panelIn(QWidget *container)
{
    return container->findChild<LessonAssistantPanel *>();
}

} // namespace

// The base fixture supplies `service`, which scripts replies and records every request, so each
// test can check what the panel sent.
class TestLessonAssistantReader : public SignedInServiceTest
{
    Q_OBJECT

    std::vector<Json> chats() { return service->requestsTo(QStringLiteral("/assistant/chat/stream"), "POST"); }
    // Returns the history fetches recorded so far, so its size counts how many times a panel
    // restored the conversation.
    std::vector<Json> histories() { return service->requestsTo(QStringLiteral("/assistant/history"), "GET"); }

    // Sends the question the way a student would: set the text, put the cursor after it, and press
    // Return in the editor so the composer's own key handling submits it.
    static void ask(LessonAssistantPanel *panel, const QString &text)
    {
        panel->composer()->setText(text);
        panel->composer()->editor()->moveCursor(QTextCursor::End);
        pressReturn(panel->composer()->editor());
    }

private Q_SLOTS:
    // In the narrow reader: Ctrl+Shift+I opens the panel, a question streams its answer into one
    // bubble, the pill adds it to the notebook, the next question continues the conversation,
    // and a reopened overlay finds the exchange again.
    void narrowReaderConversation()
    {
        // The signed-in flow runs in the narrow layout, where the panel only exists inside the
        // overlay.
        Session session;
        ShellStore shell;
        ToastLog toasts(shell.toasts());
        LessonView view(halfLife, session, shell);
        view.setPanelFactory(lessonAssistantPlacement(view));
        // 1020 px keeps the reader narrow, so the panel opens in the overlay rather than in the
        // column.
        view.resize(1020, 800);
        view.show();
        QVERIFY(settled(view));
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // No panel exists until the shortcut opens the overlay.
        QVERIFY(!panelIn(view.panelOverlay()));

        QTest::keyClick(&view, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        LessonAssistantPanel *panel = panelIn(view.panelOverlay());
        QVERIFY(panel);
        // The spy is attached as soon as the panel exists, so it catches the reset that the
        // history restore causes.
        QSignalSpy restored(panel->store(), &LessonAssistantStore::messagesReset);
        QVERIFY(panel->isVisibleTo(&view));
        QVERIFY(panel->closeButton());
        // Opening fetches history exactly once, scoped to the course by the query string.
        QTRY_COMPARE_WITH_TIMEOUT(histories().size(), std::size_t(1), 20000);
        QCOMPARE(QString::fromStdString(histories()[0].value("query", std::string())),
                 QStringLiteral("course_id=c_pharmacology"));
        // Waiting for the restore to land keeps it from arriving while the answer is streaming.
        QTRY_COMPARE_WITH_TIMEOUT(restored.size(), 1, 20000);

        // What the student sees at each step of the answer.
        QStringList seen;
        LessonAssistantStore *store = panel->store();
        // Records whether the typing dots exist at each change of `thinking`, to check that the
        // dots follow that flag.
        connect(store, &LessonAssistantStore::thinkingChanged, panel, [&](bool thinking) {
            seen << QStringLiteral("thinking %1, dots %2").arg(thinking).arg(panel->typingDots() != nullptr);
        });
        connect(store, &LessonAssistantStore::messageAdded, panel, [&](int index) {
            seen << QStringLiteral("entry %1, dots %2").arg(index).arg(panel->typingDots() != nullptr);
        });
        // Each line is the changed entry's index followed by the bubble's text at that moment.
        QStringList growing;
        connect(store, &LessonAssistantStore::messageChanged, panel,
                [&](int index) { growing << QString::number(index) + u' ' + panel->bubbles()[index]->text(); });

        // The surrounding spaces and the newline are trimmed before sending, and the composer is
        // cleared.
        ask(panel, QStringLiteral("  问题 \n"));
        QCOMPARE(panel->composer()->text(), QString());
        QVERIFY(answerEnded(*panel->store()));

        QCOMPARE(chats().size(), std::size_t(1));
        const Json first = StudyService::bodyOf(chats()[0]);
        QCOMPARE(QString::fromStdString(first.at("message").get<std::string>()), QStringLiteral("问题"));
        QVERIFY(!first.contains("conversation_id"));
        // Welcome is entry 0 and the question is entry 1. The dots appear while thinking and go
        // when it ends, and only then is the answer added as entry 2.
        QCOMPARE(seen, (QStringList{"entry 1, dots 0", "thinking 1, dots 1", "thinking 0, dots 0", "entry 2, dots 0"}));
        // Three bubbles: the welcome, the question and the answer.
        QCOMPARE(panel->bubbles().size(), qsizetype(3));
        LessonAssistantBubble *answer = panel->bubbles()[2];
        const QString answerText = answer->text();
        QVERIFY(growing.size() >= 2); // several pieces, each growing the same bubble
        // Every change is to entry 2, and each text extends or repeats the one before it, so the
        // answer grows in place.
        for (qsizetype i = 0; i < growing.size(); ++i) {
            QVERIFY(growing[i].startsWith(u"2 "));
            if (i > 0)
                QVERIFY(growing[i].startsWith(growing[i - 1]) || growing[i] == growing[i - 1]);
        }
        QCOMPARE(growing.last(), QStringLiteral("2 ") + answerText);

        const std::vector<AssistantReply::Citation> &citations = store->messages()[2].citations;
        QVERIFY(!citations.empty());
        // The note button is expected to be a NotePill whose label ends with the sources of the
        // answer's citations.
        auto *pill = qobject_cast<NotePill *>(answer->noteButton());
        QVERIFY(pill);
        QCOMPARE(pill->text(), QStringLiteral("＋ 加入科目笔记 · ") + LessonAssistantBubble::sourceLabel(citations));
        QVERIFY(pill->text().contains(*citations.front().source));

        // The pill posts the answer to the course notebook, and the toast confirms it.
        pill->click();
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("已加入《药理学》科目笔记")), 20000);
        const auto appended = service->requestsTo(QStringLiteral("/courses/c_pharmacology/notebook/append"), "POST");
        QCOMPARE(appended.size(), std::size_t(1));
        // The appended HTML is the answer's plain text wrapped in a blockquote.
        QCOMPARE(QString::fromStdString(StudyService::bodyOf(appended[0]).at("html").get<std::string>()),
                 QStringLiteral("<blockquote>") + answerText + QStringLiteral("</blockquote>"));

        // The finished stream left a conversation id, and the next question must carry it.
        const QString conversation = store->conversationId().value_or(QString());
        QVERIFY(!conversation.isEmpty());
        ask(panel, QStringLiteral("再问一句"));
        QVERIFY(answerEnded(*panel->store()));
        QCOMPARE(chats().size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(StudyService::bodyOf(chats()[1]).value("conversation_id", std::string())),
                 conversation);
        QStringList shown;
        for (LessonAssistantBubble *bubble : panel->bubbles())
            shown << bubble->text();

        // Closing discards the panel; reopening builds a new one that restores the exchange.
        QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
        QVERIFY(!view.panelOverlayVisible());
        // The panel does not go away synchronously, so the check waits for it.
        QTRY_VERIFY(!panelIn(view.panelOverlay()));
        QTest::keyClick(&view, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        LessonAssistantPanel *reopened = panelIn(view.panelOverlay());
        QVERIFY(reopened);
        // The rebuilt panel fetches history a second time.
        QTRY_COMPARE_WITH_TIMEOUT(histories().size(), std::size_t(2), 20000);
        // Four bubbles: two questions and two answers, with no welcome.
        QTRY_COMPARE_WITH_TIMEOUT(reopened->bubbles().size(), qsizetype(4), 20000);
        QStringList restoredTexts;
        for (LessonAssistantBubble *bubble : reopened->bubbles())
            restoredTexts << bubble->text();
        QCOMPARE(restoredTexts, shown.mid(1)); // the welcome gives way to the stored exchange
        QCOMPARE(reopened->store()->conversationId(), std::optional(conversation));
    }

    // The reader's assistant takes the app's reduce-motion setting: with it on the dots stand
    // still, the transcript jumps and the question asks the service for no motion; with it off,
    // none of them.
    void reduceMotionFollowsTheSetting_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void reduceMotionFollowsTheSetting()
    {
        QFETCH(bool, reduce);
        // The setting is global, and the scope guard turns it off again even when a failed check
        // returns early.
        ReduceMotion::setOn(reduce);
        const auto restore = qScopeGuard([] { ReduceMotion::setOn(false); });
        // A single delta chunk; the second argument of chunk sets how long that chunk waits.
        service->scriptStream("POST", "assistant/chat/stream",
                              Json::array({chunk(sse("delta", {{"delta", "答"}}), 200)}));
        Session session;
        ShellStore shell;
        LessonView view(halfLife, session, shell);
        view.setPanelFactory(lessonAssistantPlacement(view));
        view.resize(1020, 800);
        view.show();
        QVERIFY(settled(view));
        // Opens the overlay directly instead of through the shortcut.
        view.setPanelOverlayVisible(true);
        LessonAssistantPanel *panel = panelIn(view.panelOverlay());
        QVERIFY(panel);
        QSignalSpy restored(panel->store(), &LessonAssistantStore::messagesReset);
        QTRY_COMPARE_WITH_TIMEOUT(restored.size(), 1, 20000);
        QSignalSpy followed(panel, &LessonAssistantPanel::followed);
        // Stays empty unless the dots exist at the moment thinking turns on.
        std::optional<bool> dotsStill;
        connect(panel->store(), &LessonAssistantStore::thinkingChanged, panel, [&](bool thinking) {
            if (thinking && panel->typingDots())
                dotsStill = panel->typingDots()->reducedMotion();
        });

        ask(panel, QStringLiteral("问"));
        QVERIFY(answerEnded(*panel->store()));
        QCOMPARE(dotsStill, std::optional<bool>(reduce));
        QVERIFY(!followed.isEmpty());
        // The second argument of `followed` says whether the scroll was animated, which must be
        // the opposite of reduce.
        for (const QList<QVariant> &call : followed)
            QCOMPARE(call.at(1).toBool(), !reduce); // animated
        QCOMPARE(chats().size(), std::size_t(1));
        // A "prefer" header is sent only when reduce motion is on.
        QCOMPARE(StudyService::hasHeader(chats()[0], "prefer"), reduce);
    }

    // Closing the overlay, or widening past the threshold, while an answer streams ends its
    // request quietly; the panel that comes into view starts with an empty composer.
    void leavingMidStream_data()
    {
        QTest::addColumn<bool>("widen");
        QTest::newRow("closing the overlay") << false;
        QTest::newRow("crossing the threshold") << true;
    }
    void leavingMidStream()
    {
        QFETCH(bool, widen);
        // The second piece waits 15 s, so the stream is still open when the panel leaves.
        service->scriptStream(
            "POST", "assistant/chat/stream",
            Json::array({chunk(sse("delta", {{"delta", "半"}})), chunk(sse("delta", {{"delta", "截"}}), 15000)}));
        Session session;
        ShellStore shell;
        ToastLog toasts(shell.toasts());
        LessonView view(halfLife, session, shell);
        view.setPanelFactory(lessonAssistantPlacement(view));
        view.resize(1020, 800);
        view.show();
        QVERIFY(settled(view));
        view.setPanelOverlayVisible(true);
        LessonAssistantPanel *panel = panelIn(view.panelOverlay());
        QVERIFY(panel);
        QSignalSpy restored(panel->store(), &LessonAssistantStore::messagesReset);
        QTRY_COMPARE_WITH_TIMEOUT(restored.size(), 1, 20000);
        ask(panel, QStringLiteral("问"));
        // Three bubbles means the first piece has arrived and the answer is mid-stream.
        QTRY_COMPARE_WITH_TIMEOUT(panel->bubbles().size(), qsizetype(3), 20000);

        // One more pixel crosses the threshold and moves the panel to the column; otherwise the
        // overlay is closed. Either way the overlay's panel is discarded.
        if (widen)
            view.resize(1021, 800);
        else
            view.setPanelOverlayVisible(false);
        QTRY_VERIFY(!panelIn(view.panelOverlay()));
        // Waits up to 10 s for the service to report that the client closed the stream.
        QCOMPARE(service->waitForStreamState(QStringLiteral("closed_by_client"), 10s),
                 QStringLiteral("closed_by_client"));
        // The question went: the panel that comes into view does not offer it again as a draft.
        if (!widen)
            view.setPanelOverlayVisible(true);
        // After widening, the panel that comes into view is the column's, so no reopening is
        // needed.
        LessonAssistantPanel *next = panelIn(widen ? view.panelColumn() : view.panelOverlay());
        QVERIFY(next);
        QCOMPARE(next->composer()->text(), QString());
        // Ending the stream this way shows no toast.
        QVERIFY(toasts.texts().empty());
    }

    // A question typed but not sent is the course's: it waits through the overlay closing and
    // opening, the reader crossing the threshold both ways, and another lesson of the course;
    // signing out forgets it.
    void draftOutlivesItsPanel()
    {
        Session session;
        ShellStore shell;
        LessonView view(halfLife, session, shell);
        view.setPanelFactory(lessonAssistantPlacement(view));
        view.resize(1020, 800);
        view.show();
        QVERIFY(settled(view));
        view.setPanelOverlayVisible(true);
        LessonAssistantPanel *panel = panelIn(view.panelOverlay());
        QVERIFY(panel);
        // Typed but never sent.
        panel->composer()->setText(QStringLiteral("草稿"));

        view.setPanelOverlayVisible(false);
        QTRY_VERIFY(!panelIn(view.panelOverlay()));
        view.setPanelOverlayVisible(true);
        panel = panelIn(view.panelOverlay());
        QVERIFY(panel);
        QCOMPARE(panel->composer()->text(), QStringLiteral("草稿"));
        // A restored draft can be sent straight away.
        QVERIFY(panel->canSend());

        view.resize(1021, 800);
        QTRY_VERIFY(!panelIn(view.panelOverlay()));
        // Crossing to 1021 px moves the draft into the column's panel.
        panel = panelIn(view.panelColumn());
        QVERIFY(panel);
        QCOMPARE(panel->composer()->text(), QStringLiteral("草稿"));
        panel->composer()->setText(QStringLiteral("草稿二"));
        // Narrowing again does not open the overlay by itself, so the next line reopens it.
        view.resize(1020, 800);
        view.setPanelOverlayVisible(true);
        panel = panelIn(view.panelOverlay());
        QVERIFY(panel);
        QCOMPARE(panel->composer()->text(), QStringLiteral("草稿二"));

        // The sign-out broadcast clears the draft; the overlay is then closed and reopened so a
        // fresh panel shows the result.
        Q_EMIT AppBus::instance().signedOut();
        view.setPanelOverlayVisible(false);
        QTRY_VERIFY(!panelIn(view.panelOverlay()));
        view.setPanelOverlayVisible(true);
        QCOMPARE(panelIn(view.panelOverlay())->composer()->text(), QString());
    }
};

ORVANE_TEST_MAIN(TestLessonAssistantReader)
#include "tst_lessonassistantreader.moc"
