#include "app/ShellStore.h"
#include "common/StudyService.h"
#include "common/TestMain.h"
#include "common/ToastLog.h"
#include "design/PillTextEditor.h"
#include "design/RoundIconButton.h"
#include "features/lessons/LessonTestSupport.h"
#include "features/lessons/LessonAssistantBubble.h"
#include "features/lessons/LessonAssistantPanel.h"
#include "features/lessons/LessonAssistantPlacement.h"
#include "features/lessons/LessonAssistantStore.h"
#include "features/lessons/LessonArticle.h"
#include "features/lessons/LessonStore.h"
#include "features/lessons/LessonView.h"
#include "features/lessons/NotePill.h"
#include "network/Session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString halfLife = QStringLiteral("l_pk_halflife");
const QString pharmacology = QStringLiteral("c_pharmacology");

void pressReturn(QWidget *target)
{
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &up);
}

LessonAssistantPanel *panelIn(QWidget *container)
{
    return container->findChild<LessonAssistantPanel *>();
}

Json body(const Json &entry)
{
    return Json::parse(entry.at("body").get<std::string>());
}

} // namespace

class TestLessonAssistantReader : public SignedInServiceTest
{
    Q_OBJECT

    std::vector<Json> chats() { return service->requestsTo(QStringLiteral("/assistant/chat/stream"), "POST"); }
    std::vector<Json> histories() { return service->requestsTo(QStringLiteral("/assistant/history"), "GET"); }

    QString lastStreamState()
    {
        const Json list = service->control("GET", QStringLiteral("/_control/streams"));
        return list.empty() ? QString() : QString::fromStdString(list.back().value("state", std::string()));
    }

    bool waitForClosedStream()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            if (lastStreamState() == u"closed_by_client")
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    static void ask(LessonAssistantPanel *panel, const QString &text)
    {
        panel->composer()->setText(text);
        panel->composer()->editor()->moveCursor(QTextCursor::End);
        pressReturn(panel->composer()->editor());
    }

    static void waitForAnswer(LessonAssistantPanel *panel)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!panel->store()->isAnswering() && !panel->store()->isThinking(), 20000);
    }

private Q_SLOTS:
    // In the narrow reader: Ctrl+Shift+I opens the panel, a question streams its answer into one
    // bubble, the pill adds it to the notebook, the next question continues the conversation,
    // and a reopened overlay finds the exchange again.
    void narrowReaderConversation()
    {
        Session session;
        ShellStore shell;
        ToastLog toasts(shell.toasts());
        LessonView view(halfLife, session, shell);
        view.setPanelFactory(lessonAssistantPlacement(view));
        view.resize(1020, 800);
        view.show();
        QVERIFY(settled(view));
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QVERIFY(!panelIn(view.panelOverlay()));

        QTest::keyClick(&view, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        LessonAssistantPanel *panel = panelIn(view.panelOverlay());
        QVERIFY(panel);
        QSignalSpy restored(panel->store(), &LessonAssistantStore::messagesReset);
        QVERIFY(panel->isVisibleTo(&view));
        QVERIFY(panel->closeButton());
        QTRY_COMPARE_WITH_TIMEOUT(histories().size(), std::size_t(1), 20000);
        QCOMPARE(QString::fromStdString(histories()[0].value("query", std::string())), QStringLiteral("course_id=c_pharmacology"));
        QTRY_COMPARE_WITH_TIMEOUT(restored.size(), 1, 20000);

        // What the student sees at each step of the answer.
        QStringList seen;
        LessonAssistantStore *store = panel->store();
        connect(store, &LessonAssistantStore::thinkingChanged, panel, [&](bool thinking) {
            seen << QStringLiteral("thinking %1, dots %2").arg(thinking).arg(panel->typingDots() != nullptr);
        });
        connect(store, &LessonAssistantStore::messageAdded, panel, [&](int index) {
            seen << QStringLiteral("entry %1, dots %2").arg(index).arg(panel->typingDots() != nullptr);
        });
        QStringList growing;
        connect(store, &LessonAssistantStore::messageChanged, panel, [&](int index) {
            growing << QString::number(index) + u' ' + panel->bubbles()[index]->text();
        });

        ask(panel, QStringLiteral("  问题 \n"));
        QCOMPARE(panel->composer()->text(), QString());
        waitForAnswer(panel);

        QCOMPARE(chats().size(), std::size_t(1));
        const Json first = body(chats()[0]);
        QCOMPARE(QString::fromStdString(first.at("message").get<std::string>()), QStringLiteral("问题"));
        QVERIFY(!first.contains("conversation_id"));
        QCOMPARE(seen, (QStringList{"entry 1, dots 0", "thinking 1, dots 1", "thinking 0, dots 0", "entry 2, dots 0"}));
        QCOMPARE(panel->bubbles().size(), qsizetype(3));
        LessonAssistantBubble *answer = panel->bubbles()[2];
        const QString answerText = answer->text();
        QVERIFY(growing.size() >= 2); // several pieces, each growing the same bubble
        for (qsizetype i = 0; i < growing.size(); ++i) {
            QVERIFY(growing[i].startsWith(u"2 "));
            if (i > 0)
                QVERIFY(growing[i].startsWith(growing[i - 1]) || growing[i] == growing[i - 1]);
        }
        QCOMPARE(growing.last(), QStringLiteral("2 ") + answerText);

        const std::vector<AssistantReply::Citation> &citations = store->messages()[2].citations;
        QVERIFY(!citations.empty());
        auto *pill = qobject_cast<NotePill *>(answer->noteButton());
        QVERIFY(pill);
        QCOMPARE(pill->text(), QStringLiteral("＋ 加入科目笔记 · ") + LessonAssistantBubble::sourceLabel(citations));
        QVERIFY(pill->text().contains(*citations.front().source));

        pill->click();
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(QStringLiteral("已加入《药理学》科目笔记")), 20000);
        const auto appended = service->requestsTo(QStringLiteral("/courses/c_pharmacology/notebook/append"), "POST");
        QCOMPARE(appended.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(body(appended[0]).at("html").get<std::string>()),
                 QStringLiteral("<blockquote>") + answerText + QStringLiteral("</blockquote>"));

        const QString conversation = store->conversationId().value_or(QString());
        QVERIFY(!conversation.isEmpty());
        ask(panel, QStringLiteral("再问一句"));
        waitForAnswer(panel);
        QCOMPARE(chats().size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(body(chats()[1]).value("conversation_id", std::string())), conversation);
        QStringList shown;
        for (LessonAssistantBubble *bubble : panel->bubbles())
            shown << bubble->text();

        // Closing discards the panel; reopening builds a new one that restores the exchange.
        QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
        QVERIFY(!view.panelOverlayVisible());
        QTRY_VERIFY(!panelIn(view.panelOverlay()));
        QTest::keyClick(&view, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        LessonAssistantPanel *reopened = panelIn(view.panelOverlay());
        QVERIFY(reopened);
        QTRY_COMPARE_WITH_TIMEOUT(histories().size(), std::size_t(2), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(reopened->bubbles().size(), qsizetype(4), 20000);
        QStringList restoredTexts;
        for (LessonAssistantBubble *bubble : reopened->bubbles())
            restoredTexts << bubble->text();
        QCOMPARE(restoredTexts, shown.mid(1)); // the welcome gives way to the stored exchange
        QCOMPARE(reopened->store()->conversationId(), std::optional(conversation));
    }

    // Closing the overlay, or widening past the threshold, while an answer streams ends its
    // request; the panel that comes into view shows no error.
    void leavingMidStream_data()
    {
        QTest::addColumn<bool>("widen");
        QTest::newRow("closing the overlay") << false;
        QTest::newRow("crossing the threshold") << true;
    }
    void leavingMidStream()
    {
        QFETCH(bool, widen);
        service->control("POST", QStringLiteral("/_control/stream"),
                         Json{{"path", "/api/v1/assistant/chat/stream"},
                              {"chunks", Json::array({Json{{"text", "event: delta\ndata: {\"delta\":\"半\"}\n\n"}},
                                                      Json{{"text", "event: delta\ndata: {\"delta\":\"截\"}\n\n"},
                                                           {"delay_ms", 15000}}})}});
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
        QSignalSpy restored(panel->store(), &LessonAssistantStore::messagesReset);
        QTRY_COMPARE_WITH_TIMEOUT(restored.size(), 1, 20000);
        ask(panel, QStringLiteral("问"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->bubbles().size(), qsizetype(3), 20000);

        if (widen)
            view.resize(1021, 800);
        else
            view.setPanelOverlayVisible(false);
        QTRY_VERIFY(!panelIn(view.panelOverlay()));
        QVERIFY(waitForClosedStream());
        if (widen) {
            LessonAssistantPanel *column = panelIn(view.panelColumn());
            QVERIFY(column);
            QTest::qWait(100);
            for (LessonAssistantBubble *bubble : column->bubbles())
                QVERIFY(!bubble->text().contains(QStringLiteral("错误")));
        }
    }
};

ORVANE_TEST_MAIN(TestLessonAssistantReader)
#include "tst_lessonassistantreader.moc"
