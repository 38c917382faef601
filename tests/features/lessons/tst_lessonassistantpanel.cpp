/*
 * Drives the lesson assistant panel against scripted answer streams from the test service and
 * checks what the student sees. The tests cover when sending is allowed, the composer's keys and
 * kept draft, which note control and source label a bubble gets, and how reduce motion is passed
 * on. They also cover the layout and scrolling of long answers, the close button, and tearing the
 * panel down mid-stream. Each test scripts its stream with scriptStream before the question goes
 * out, builds its panel through makePanel, and reads back what was sent with requestsTo.
 */
#include "app/Toasts.h"
#include "common/ReplyLog.h"
#include "common/StreamChunks.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/WheelTurn.h"
#include "design/Organic.h"
#include "design/PillTextEditor.h"
#include "design/RoundIconButton.h"
#include "design/chat/TypingDots.h"
#include "features/lessons/LessonAssistantBubble.h"
#include "features/lessons/LessonAssistantPanel.h"
#include "features/lessons/LessonAssistantStore.h"
#include "features/lessons/LessonTestSupport.h"
#include "features/lessons/NotePill.h"

#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <cmath>
#include <memory>

using namespace std::chrono_literals;

using Citation = AssistantReply::Citation;
using NoteControl = LessonAssistantBubble::NoteControl;

Q_DECLARE_METATYPE(Citation)
Q_DECLARE_METATYPE(NoteControl)

namespace {

// Builds a done event's payload: the finished message id, a fixed conversation c1, and the
// citations the answer ends with.
Json doneWith(const char *id, Json citations)
{
    return Json{{"id", id}, {"conversation_id", "c1"}, {"citations", std::move(citations)}};
}

// Sends a press and a release straight to the target; Return carries the carriage-return text a
// real key press would, for widgets that read the event's text.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(target, &up);
}

// How opaque the send button comes out on screen, to one decimal: the panel drawn as it shows,
// and the circle's colour beside the symbol read against the composer's ground, so every dimming
// of the button (its own and any effect laid over it) counts.
qreal sendOpacity(LessonAssistantPanel &panel)
{
    RoundIconButton *button = panel.sendButton();
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    // The panel is drawn over the composer's ground colour, so any transparency shows as a blend
    // with it.
    image.fill(Organic::neutral100);
    panel.render(&image);
    const QRectF circle = button->circleRect();
    // Sampled 35% of the circle's width left of its centre, on the fill but clear of the symbol.
    const QPoint beside = button->mapTo(&panel, (circle.center() - QPointF(circle.width() * 0.35, 0)).toPoint());
    const qreal ground = Organic::neutral100.redF();
    const qreal fill = Organic::accent2.redF();
    // Linear in the red channel: red equal to the ground gives 0 and red equal to the accent fill
    // gives 1, so a button blended halfway reads 0.5.
    return std::round((ground - image.pixelColor(beside).redF()) / (ground - fill) * 10) / 10;
}

// Null stands for an absent field.
Citation citation(const char *source, const char *label, const char *pages)
{
    // Citation takes label, source, pages in that order, while this helper's parameters run
    // source, label, pages.
    const auto text = [](const char *t) { return t ? std::optional(QString::fromUtf8(t)) : std::nullopt; };
    return Citation{text(label), text(source), text(pages)};
}

} // namespace

// Each case gets a fresh Toasts from setUpCase, which tearDownCase drops; every panel is built
// with it through makePanel.
class TestLessonAssistantPanel : public SignedInServiceTest
{
    Q_OBJECT

    std::unique_ptr<Toasts> toasts;

    // Counts the POSTs the service recorded to the chat stream.
    std::size_t chats() { return service->requestsTo(QStringLiteral("/assistant/chat/stream"), "POST").size(); }

    // Defaults to the assistant tests' course, full motion and no close callback.
    std::unique_ptr<LessonAssistantPanel> makePanel(std::optional<QString> course = courseId, bool reduceMotion = false,
                                                    std::function<void()> onClose = {})
    {
        auto panel = std::make_unique<LessonAssistantPanel>(*toasts, lessonId, course, QStringLiteral("药理学"),
                                                            std::move(onClose), reduceMotion);
        // The spy is attached before show, so the messagesReset from the restored history cannot
        // be missed.
        QSignalSpy restored(panel->store(), &LessonAssistantStore::messagesReset);
        panel->resize(348, 700);
        panel->show();
        // The history comes first, as it does for the student: a late one would replace an
        // answer that has begun to stream.
        if (course)
            [&] { QTRY_COMPARE_WITH_TIMEOUT(restored.size(), 1, 20000); }();
        return panel;
    }

    static void type(LessonAssistantPanel &panel, const QString &text)
    {
        // Sets the text directly instead of typing it, then leaves the caret at its end as typing
        // would.
        panel.composer()->setText(text);
        panel.composer()->editor()->moveCursor(QTextCursor::End);
    }

    void setUpCase() override { toasts = std::make_unique<Toasts>(); }
    void tearDownCase() override { toasts.reset(); }

private Q_SLOTS:
    // Without a course nothing is fetched or sent: the send button is dimmed and Return does
    // nothing, and the welcome has no notebook control.
    void withoutCourse()
    {
        auto panel = makePanel(std::nullopt);
        type(*panel, QStringLiteral("问题"));
        QVERIFY(!panel->sendButton()->isEnabled());
        // By the sendOpacity measure, 0.5 is the dimmed button as drawn.
        QCOMPARE(sendOpacity(*panel), 0.5);
        press(panel->composer()->editor(), Qt::Key_Return);
        // The draft is still there: Return did not send it.
        QCOMPARE(panel->composer()->text(), QStringLiteral("问题"));
        // A question asked shows at once, before anything leaves: none is on its way.
        QVERIFY(!panel->store()->isThinking());
        QCOMPARE(panel->store()->messages().size(), std::size_t(1));
        QVERIFY(service->requestsTo(QStringLiteral("/assistant/history")).empty());
        QCOMPARE(panel->bubbles().size(), qsizetype(1));
        QCOMPARE(panel->bubbles()[0]->noteControl(), NoteControl::None);
        QVERIFY(!panel->bubbles()[0]->noteButton());

        // The course arrives with the lesson: its history is fetched and the draft can go.
        panel->setContext(lessonId, courseId, QStringLiteral("药理学"));
        // Setting the context starts the history fetch; the wait covers its round trip.
        QTRY_COMPARE_WITH_TIMEOUT(service->requestsTo(QStringLiteral("/assistant/history")).size(), std::size_t(1),
                                  20000);
        QVERIFY(panel->sendButton()->isEnabled());
        QCOMPARE(sendOpacity(*panel), 1.0);
    }

    // The trimmed question goes out and the editor empties at once; while the answer is awaited
    // the send button is off and Return keeps the next draft; the first text turns it back on.
    void sendingWhileThinking()
    {
        // The delay on the delta keeps the panel thinking long enough to type a second draft and
        // press Return again.
        service->scriptStream(
            "POST", streamPath,
            Json::array({chunk(sse("meta", {{"conversation_id", "c1"}, {"message_id", "m1"}})),
                         chunk(sse("delta", {{"delta", "答"}}), 400),
                         chunk(sse("done", doneWith("m1", Json::array({{{"source", "药理学.pdf"}}}))))}));
        auto panel = makePanel();
        QStringList seen;
        // Logs the panel's state at each thinking change: once as the question leaves, with the
        // editor already empty, and once at the first text, with the second draft kept.
        connect(panel->store(), &LessonAssistantStore::thinkingChanged, panel.get(), [&](bool thinking) {
            seen << QStringLiteral("thinking %1, send %2, dots %3, draft %4")
                        .arg(thinking)
                        .arg(panel->sendButton()->isEnabled())
                        .arg(panel->typingDots() != nullptr)
                        .arg(panel->composer()->text());
        });
        // The leading spaces, trailing space and newline are trimmed before sending, as the
        // message check below shows.
        type(*panel, QStringLiteral("  问题 \n"));
        QCOMPARE(sendOpacity(*panel), 1.0);
        press(panel->composer()->editor(), Qt::Key_Return);
        QCOMPARE(panel->composer()->text(), QString());
        type(*panel, QStringLiteral("下一个"));
        QVERIFY(!panel->sendButton()->isEnabled());
        press(panel->composer()->editor(), Qt::Key_Return);
        QCOMPARE(panel->composer()->text(), QStringLiteral("下一个"));
        QVERIFY(answerEnded(*panel->store()));

        // The bools print as 1 and 0; dots 1 means the typing dots exist while thinking.
        QCOMPARE(seen, (QStringList{"thinking 1, send 0, dots 1, draft ", "thinking 0, send 1, dots 0, draft 下一个"}));
        const auto sent = service->requestsTo(QStringLiteral("/assistant/chat/stream"), "POST");
        QCOMPARE(sent.size(), std::size_t(1));
        const Json body = jsonFrom(sent[0].at("body").get<std::string>());
        QCOMPARE(QString::fromStdString(body.at("message").get<std::string>()), QStringLiteral("问题"));
        // A first question carries no conversation id, and no text was selected.
        QVERIFY(!body.contains("conversation_id"));
        QVERIFY(!body.contains("selected_text"));
    }

    void composerKeys_data()
    {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("composing");
        QTest::addColumn<int>("sent");
        QTest::newRow("Return sends") << false << false << 1;
        QTest::newRow("Shift+Return adds a line") << true << false << 0;
        QTest::newRow("Return while an input method composes") << false << true << 0;
    }
    void composerKeys()
    {
        QFETCH(bool, shift);
        QFETCH(bool, composing);
        QFETCH(int, sent);
        service->scriptStream("POST", streamPath, Json::array({chunk(sse("delta", {{"delta", "答"}}))}));
        auto panel = makePanel();
        QPlainTextEdit *editor = panel->composer()->editor();
        type(*panel, QStringLiteral("问"));
        if (composing) {
            // A non-empty preedit puts the editor in composition, so Return belongs to the input
            // method and must not send.
            QInputMethodEvent preedit(QStringLiteral("wen"), {});
            QCoreApplication::sendEvent(editor, &preedit);
        }
        press(editor, Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
        if (sent) {
            QVERIFY(answerEnded(*panel->store()));
            QCOMPARE(chats(), std::size_t(1));
        } else {
            // A question asked shows at once, before anything leaves: none is on its way.
            QVERIFY(!panel->store()->isThinking());
            QCOMPARE(panel->store()->messages().size(), std::size_t(1));
        }
        // Shift+Return inserts a line break at the caret, after the typed character.
        if (shift)
            QCOMPARE(panel->composer()->text(), QStringLiteral("问\n"));
        if (sent)
            QCOMPARE(panel->composer()->text(), QString());
    }

    void questionComesBack_data()
    {
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("a panel built anew") << true;
        QTest::newRow("another course and back") << false;
    }

    // A question kept for the course comes back with the caret after it: typing goes on at its end.
    void questionComesBack()
    {
        QFETCH(bool, rebuilt);
        auto panel = makePanel();
        panel->composer()->setText(QString()); // nothing kept from before
        QTest::keyClicks(panel->composer()->editor(), QStringLiteral("draft"));
        // Rebuilding drops the panel and makes a new one for the same course, so the draft must
        // outlive the panel.
        if (rebuilt) {
            panel.reset();
            panel = makePanel();
        } else {
            // Another course shows its own empty draft; returning to this course brings the kept
            // one back.
            panel->setContext(lessonId, QStringLiteral("c_biochem"), QStringLiteral("生物化学"));
            QCOMPARE(panel->composer()->text(), QString());
            panel->setContext(lessonId, courseId, QStringLiteral("药理学"));
        }
        QCOMPARE(panel->composer()->text(), QStringLiteral("draft"));
        // The X lands after the restored text, which shows the caret sits at its end.
        QTest::keyClicks(panel->composer()->editor(), QStringLiteral("X"));
        QCOMPARE(panel->composer()->text(), QStringLiteral("draftX"));
        // Clears the kept draft so that it cannot come back in a later test.
        panel->composer()->setText(QString());
    }

    // The editor grows with its lines and stops at its cap.
    void composerGrows()
    {
        auto panel = makePanel();
        PillTextEditor *editor = panel->composer();
        // The editor's minimum height exceeds composerMinHeight by a fixed margin, measured here
        // with an empty draft; the bounds below are offset by it.
        const int room = editor->minimumHeight() - LessonAssistantPanel::composerMinHeight;
        QVERIFY(room >= 0);
        type(*panel, QStringLiteral("一\n二\n三"));
        QVERIFY(editor->minimumHeight() > LessonAssistantPanel::composerMinHeight + room);
        QVERIFY(editor->minimumHeight() < LessonAssistantPanel::composerMaxHeight + room);
        type(*panel, QStringLiteral("行\n").repeated(30));
        // Thirty lines are past the cap, so the height stops exactly at composerMaxHeight plus the
        // margin.
        QCOMPARE(editor->minimumHeight(), LessonAssistantPanel::composerMaxHeight + room);
        type(*panel, QString());
        // Emptying the draft shrinks the editor back to its minimum.
        QCOMPARE(editor->minimumHeight(), LessonAssistantPanel::composerMinHeight + room);
    }

    void noteControls_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("citations");
        QTest::addColumn<NoteControl>("control");
        // The student's messages and the welcome never get a control; assistant text without
        // citations, an error text included, gets the plain button; any citation gives the pill,
        // even with empty text; empty text without citations gets none.
        QTest::newRow("the student's question") << "q" << true << "问" << 0 << NoteControl::None;
        QTest::newRow("the welcome") << "assistant-welcome" << false << "你好" << 0 << NoteControl::None;
        QTest::newRow("an answer without sources") << "a" << false << "答" << 0 << NoteControl::Plain;
        QTest::newRow("an error entry") << "e" << false << "服务端返回了错误（503）。" << 0 << NoteControl::Plain;
        QTest::newRow("an empty answer") << "a" << false << "" << 0 << NoteControl::None;
        QTest::newRow("an answer with sources") << "a" << false << "答" << 1 << NoteControl::Pill;
        QTest::newRow("sources even without text") << "a" << false << "" << 2 << NoteControl::Pill;
    }
    void noteControls()
    {
        QFETCH(QString, id);
        QFETCH(bool, mine);
        QFETCH(QString, text);
        QFETCH(int, citations);
        QFETCH(NoteControl, control);
        using Role = LessonAssistantMessage::Role;
        // Each citation has only a source, so the count alone decides between Plain and Pill.
        const LessonAssistantMessage message{
            id, mine ? Role::User : Role::Assistant, text,
            std::vector<Citation>(std::size_t(citations), citation("s", nullptr, nullptr))};
        QCOMPARE(LessonAssistantBubble::noteControlFor(message), control);
        LessonAssistantBubble bubble(message);
        // A note button exists exactly when the control is not None.
        QCOMPARE(bubble.noteButton() != nullptr, control != NoteControl::None);
        if (control == NoteControl::Pill)
            QVERIFY(qobject_cast<NotePill *>(bubble.noteButton()));
        if (control == NoteControl::Plain)
            QCOMPARE(bubble.noteButton()->text(), QStringLiteral("加入笔记"));
    }

    void sourceLabels_data()
    {
        QTest::addColumn<std::vector<Citation>>("citations");
        QTest::addColumn<QString>("label");
        using C = std::vector<Citation>;
        const char *none = nullptr;
        // Only the first citation counts: its source, else its label, else the default text, then
        // p. and the pages when they are non-empty; a present but empty source is still used,
        // which leaves just p.3.
        QTest::newRow("no citations") << C{} << "本节课件";
        QTest::newRow("source and pages") << C{citation("药理学.pdf", "半衰期", "12-13")} << "药理学.pdf p.12-13";
        QTest::newRow("label without source") << C{citation(none, "半衰期", none)} << "半衰期";
        QTest::newRow("only pages") << C{citation(none, none, "12")} << "本节课件 p.12";
        QTest::newRow("empty pages") << C{citation(none, none, "")} << "本节课件";
        QTest::newRow("an empty source is used") << C{citation("", "半衰期", "3")} << " p.3";
        QTest::newRow("only the first citation")
            << C{citation("第一.pdf", none, none), citation("第二.pdf", none, "9")} << "第一.pdf";
    }
    void sourceLabels()
    {
        QFETCH(std::vector<Citation>, citations);
        QFETCH(QString, label);
        QCOMPARE(LessonAssistantBubble::sourceLabel(citations), label);
    }

    // The answer grows in one bubble, offering "加入笔记" until its sources arrive with the end
    // of the stream; then the pill names the first source, and pressing it hands over the text.
    void answerGrowsAndGetsItsPill()
    {
        // The deltas arrive 100 apart and then done brings two citations; the first has only
        // pages, so the pill shows the default name with p.12 and the second source is never
        // shown.
        service->scriptStream(
            "POST", streamPath,
            Json::array(
                {chunk(sse("meta", {{"conversation_id", "c1"}, {"message_id", "m1"}})),
                 chunk(sse("delta", {{"delta", "第一段"}})), chunk(sse("delta", {{"delta", "，第二段"}}), 100),
                 chunk(sse("done", doneWith("m1", Json::array({{{"pages", "12"}}, {{"source", "别的"}}}))), 100)}));
        auto panel = makePanel();
        QStringList controls;
        // Logs the answer's control at each messageChanged: Plain while text streams, and Pill
        // only once done brings citations.
        connect(panel->store(), &LessonAssistantStore::messageChanged, panel.get(),
                [&](int index) { controls << QString::number(int(panel->bubbles()[index]->noteControl())); });
        QSignalSpy followed(panel.get(), &LessonAssistantPanel::followed);
        type(*panel, QStringLiteral("问"));
        panel->ask();
        QVERIFY(answerEnded(*panel->store()));

        QCOMPARE(panel->bubbles().size(), qsizetype(3));
        // The answer comes after the question at index 1.
        LessonAssistantBubble *answer = panel->bubbles()[2];
        // The bubble takes its id from the meta event's message_id.
        QCOMPARE(answer->id(), QStringLiteral("m1"));
        QCOMPARE(answer->text(), QStringLiteral("第一段，第二段"));
        QCOMPARE(controls,
                 (QStringList{QString::number(int(NoteControl::Plain)), QString::number(int(NoteControl::Pill))}));
        auto *pill = qobject_cast<NotePill *>(answer->noteButton());
        QVERIFY(pill);
        QCOMPARE(pill->text(), QStringLiteral("＋ 加入科目笔记 · 本节课件 p.12"));
        QCOMPARE(pill->toolTip(), QStringLiteral("把这条回答加入科目笔记"));

        // Followed: the question, the dots, the answer's first and second text; not the citations.
        QStringList ids;
        for (const QList<QVariant> &call : followed)
            ids << call.at(0).toString();
        // The dots follow under the id typing, each delta follows the answer, and done's citations
        // do not.
        QCOMPARE(ids, (QStringList{panel->bubbles()[1]->id(), "typing", "m1", "m1"}));

        QSignalSpy notes(panel.get(), &LessonAssistantPanel::noteRequested);
        // The pill hands noteRequested the answer's whole joined text.
        pill->click();
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.at(0).at(0).toString(), QStringLiteral("第一段，第二段"));
    }

    // Reduce motion stills the dots and the scrolling and asks the service for it.
    void reduceMotion_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::newRow("full motion") << false;
        QTest::newRow("reduced motion") << true;
    }
    void reduceMotion()
    {
        QFETCH(bool, reduce);
        service->scriptStream("POST", streamPath, Json::array({chunk(sse("delta", {{"delta", "答"}}), 200)}));
        auto panel = makePanel(courseId, reduce);
        QSignalSpy followed(panel.get(), &LessonAssistantPanel::followed);
        bool dotsStill = false;
        connect(panel->store(), &LessonAssistantStore::thinkingChanged, panel.get(), [&](bool thinking) {
            // Read as thinking begins, while the dots exist.
            if (thinking)
                dotsStill = panel->typingDots()->reducedMotion();
        });
        type(*panel, QStringLiteral("问"));
        panel->ask();
        QVERIFY(answerEnded(*panel->store()));
        QCOMPARE(dotsStill, reduce);
        QVERIFY(!followed.isEmpty());
        for (const QList<QVariant> &call : followed)
            QCOMPARE(call.at(1).toBool(), !reduce);
        const auto sent = service->requestsTo(QStringLiteral("/assistant/chat/stream"), "POST");
        QCOMPARE(sent.size(), std::size_t(1));
        // Reduced motion adds a prefer header to the stream request; full motion sends none.
        QCOMPARE(StudyService::hasHeader(sent[0], "prefer"), reduce);
    }

    // The student's bubbles sit on the right, the assistant's on the left, none wider than 270;
    // a long answer wraps inside its bubble and the transcript shows its end.
    void bubblesAndTheEnd()
    {
        // Eighty copies of one sentence make an answer far taller than the 700-high panel.
        QString words;
        for (int i = 0; i < 80; ++i)
            words += QStringLiteral("半衰期是药物浓度下降一半所需的时间。");
        service->scriptStream("POST", streamPath,
                              Json::array({chunk(sse("meta", {{"conversation_id", "c1"}, {"message_id", "m1"}})),
                                           chunk(sse("delta", {{"delta", words.toStdString()}}))}));
        auto panel = makePanel(courseId, true);
        type(*panel, QStringLiteral("问"));
        panel->ask();
        QVERIFY(answerEnded(*panel->store()));
        const QWidget *viewport = panel->transcriptView()->viewport();
        LessonAssistantBubble *question = panel->bubbles()[1];
        LessonAssistantBubble *answer = panel->bubbles()[2];
        // The end of the answer sits at the bottom of the visible transcript.
        QTRY_COMPARE(answer->mapTo(viewport, QPoint(0, answer->height())).y(), viewport->height());
        for (LessonAssistantBubble *bubble : {question, answer})
            QVERIFY(bubble->bubble()->width() <= LessonAssistantBubble::maxWidth);
        // A long answer fills the bubble's width; a short question keeps to its own.
        QVERIFY2(answer->bubble()->width() > LessonAssistantBubble::maxWidth - 20,
                 qPrintable(QString::number(answer->bubble()->width())));
        QVERIFY2(question->bubble()->width() < 100, qPrintable(QString::number(question->bubble()->width())));
        // A bubble's geometry is relative to its parent, so it is shifted by the parent's offset
        // in the viewport before comparing with the viewport's edges.
        const QRect asked =
            question->bubble()->geometry().translated(question->bubble()->parentWidget()->mapTo(viewport, QPoint()));
        const QRect answered =
            answer->bubble()->geometry().translated(answer->bubble()->parentWidget()->mapTo(viewport, QPoint()));
        // The student's bubble ends within 40 of the right edge, and the assistant's starts within
        // 40 of the left.
        QVERIFY2(asked.right() > viewport->width() - 40, qPrintable(QString::number(asked.right())));
        QVERIFY2(answered.left() < 40, qPrintable(QString::number(answered.left())));
        QVERIFY(answer->bubble()->height() > 300);
    }

    // Ctrl and the wheel over a long answer leave its type and height as they were and scroll the
    // transcript back, as the wheel alone does.
    void answerKeepsItsTypeUnderTheWheel()
    {
        const QString words = QStringLiteral("半衰期是药物浓度下降一半所需的时间。").repeated(80);
        service->scriptStream("POST", streamPath,
                              Json::array({chunk(sse("meta", {{"conversation_id", "c1"}, {"message_id", "m1"}})),
                                           chunk(sse("delta", {{"delta", words.toStdString()}}))}));
        auto panel = makePanel(courseId, true);
        type(*panel, QStringLiteral("问"));
        panel->ask();
        QVERIFY(answerEnded(*panel->store()));
        QScrollArea *transcript = panel->transcriptView();
        QScrollBar *bar = transcript->verticalScrollBar();
        LessonAssistantBubble *answer = panel->bubbles()[2];
        QTRY_COMPARE(answer->mapTo(transcript->viewport(), QPoint(0, answer->height())).y(),
                     transcript->viewport()->height());
        // At the end the bar is above 0, leaving room for the wheel to scroll back.
        QVERIFY(bar->value() > 0);
        QTextEdit *text = answer->textView();
        const QFont type = text->document()->defaultFont();
        const int height = text->height();
        // Over the answer's last lines, which the transcript shows.
        const QPoint over(20, height - 20);
        QVERIFY(transcript->viewport()->rect().contains(text->viewport()->mapTo(transcript->viewport(), over)));

        // Two Ctrl turns and one plain turn; a positive 120 is one notch away from the user, so
        // each must lower the bar's value.
        for (const Qt::KeyboardModifiers modifiers : {Qt::ControlModifier, Qt::ControlModifier, Qt::NoModifier}) {
            const int scrolled = bar->value();
            QWidget *taker = turnWheel(text->viewport(), over, 120, modifiers);
            QCOMPARE(text->document()->defaultFont(), type);
            QCOMPARE(text->height(), height);
            // Each turn is taken by the transcript's viewport, not by the answer's text view.
            QCOMPARE(taker, transcript->viewport());
            QVERIFY(bar->value() < scrolled);
        }
    }

    void closeButton()
    {
        // Without an onClose callback no close button is made; with one, a click calls it exactly
        // once.
        auto plain = makePanel();
        QVERIFY(!plain->closeButton());
        int closed = 0;
        auto closable = makePanel(courseId, false, [&closed] { ++closed; });
        QVERIFY(closable->closeButton());
        QCOMPARE(closable->closeButton()->symbol(), QStringLiteral("xmark"));
        QCOMPARE(closable->closeButton()->toolTip(), QStringLiteral("收起助教"));
        closable->closeButton()->click();
        QCOMPARE(closed, 1);
    }

    // A panel that goes while an answer streams ends its request quietly; nothing resumes into
    // the store that went with it.
    void destroyedMidStream()
    {
        // The last delta is held back 15000, so the panel goes while the stream is still open.
        service->scriptStream(
            "POST", streamPath,
            Json::array({chunk(sse("meta", {{"conversation_id", "c1"}, {"message_id", "m1"}})),
                         chunk(sse("delta", {{"delta", "半"}})), chunk(sse("delta", {{"delta", "截"}}), 15000)}));
        // Made before the request, so it sees the stream's reply end.
        ReplyLog replies;
        auto panel = makePanel();
        type(*panel, QStringLiteral("问"));
        panel->ask();
        // Three bubbles means the answer has begun to stream.
        QTRY_COMPARE_WITH_TIMEOUT(panel->bubbles().size(), qsizetype(3), 20000);
        panel.reset();
        // The service must see the client close the stream within ten seconds.
        QCOMPARE(service->waitForStreamState(QStringLiteral("closed_by_client"), 10s),
                 QStringLiteral("closed_by_client"));
        // The client's end has ended as well: a resumption into the gone store would have come.
        QTRY_COMPARE(replies.ended(QString::fromLatin1(streamPath)), 1);
        // Delivers any posted events before the test ends, so a queued delivery into the destroyed
        // store would still run here.
        QCoreApplication::sendPostedEvents();
    }
};

ORVANE_TEST_MAIN(TestLessonAssistantPanel)
#include "tst_lessonassistantpanel.moc"
