#include "common/TestMain.h"
#include "common/WheelTurn.h"
#include "design/Organic.h"
#include "features/messages/DMBubble.h"
#include "features/messages/DMCircleButton.h"
#include "features/messages/DMComposer.h"
#include "features/messages/DMConversationPane.h"
#include "features/messages/DMDayGroups.h"
#include "features/messages/DMMessageEditor.h"
#include "features/messages/DMOrvaneReplyStatus.h"
#include "features/messages/DMTranscriptView.h"

#include <QAccessible>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

namespace {

// A wall-clock time in Shanghai (the zone the test runs in, UTC+8 all year), written in UTC as
// the service writes it.
QString shanghai(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC).addSecs(-8 * 3600).toString(Qt::ISODate);
}

// Monday 2026-12-14, 10:30 in Shanghai.
const QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(10, 30), Qt::UTC).addSecs(-8 * 3600);

ChatMessage transcriptMessage(const QString &id, const std::optional<QString> &createdAt,
                              const QString &sender = "u_me", const QString &body = "hi",
                              const std::optional<QString> &readAt = std::nullopt)
{
    ChatMessage out;
    out.id = id;
    out.senderId = sender;
    out.body = body;
    out.createdAt = createdAt;
    out.readAt = readAt;
    return out;
}

QString groupsText(const std::vector<DMDayGroup> &groups)
{
    QStringList parts;
    for (const DMDayGroup &group : groups) {
        QStringList ids;
        for (const ChatMessage &one : group.messages)
            ids << one.id;
        parts << (group.label.isEmpty() ? QStringLiteral("-") : group.label) + u':' + ids.join(u',');
    }
    return parts.join(u' ');
}

// The bubble's text as laid out: which runs are bold, and its lines.
bool anyBold(QTextEdit *text)
{
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold)
                return true;
    return false;
}

// Counts the resizes a widget receives.
class ResizeCounter : public QObject
{
public:
    ResizeCounter(QWidget *watched, int *count)
        : m_count(count)
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            ++*m_count;
        return false;
    }

private:
    int *m_count;
};

// The rows of the view's canvas with their place, top to bottom: "key@top+height".
QList<QWidget *> builtRows(DMTranscriptView &view)
{
    QList<QWidget *> rows;
    for (QWidget *row : view.widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (row->isVisibleTo(view.widget()) && row->objectName() != QLatin1String(DMTranscriptView::bottomAnchor))
            rows << row;
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return rows;
}

DMBubble *bubbleOf(DMTranscriptView &view, const QString &id)
{
    for (DMBubble *bubble : view.findChildren<DMBubble *>())
        if (bubble->message().id == id)
            return bubble;
    return nullptr;
}

// `count` messages of today, one a minute, the viewer's ("u_me") and the AI correspondent's in turn.
std::vector<ChatMessage> aiTurns(int count)
{
    std::vector<ChatMessage> messages;
    for (int index = 0; index < count; ++index)
        messages.push_back(transcriptMessage(QStringLiteral("m%1").arg(index), shanghai(12, 14, 9, index),
                                             index % 2 ? "u_ai" : "u_me", QStringLiteral("消息 %1").arg(index)));
    return messages;
}

OrvaneAIReply replyIn(const QString &state)
{
    OrvaneAIReply reply;
    reply.state = state;
    return reply;
}

} // namespace

class TestDMTranscript : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(now.toLocalTime().offsetFromUtc() == 8 * 3600, "tests run with TZ=Asia/Shanghai"); }

    // Runs of one local day, labelled against today; only neighbours join.
    void dayGroups_data()
    {
        QTest::addColumn<std::vector<ChatMessage>>("messages");
        QTest::addColumn<QString>("groups");
        QTest::newRow("today, yesterday, older") << std::vector{transcriptMessage("a", shanghai(11, 2, 9, 0)),
                                                                transcriptMessage("b", shanghai(12, 13, 9, 0)),
                                                                transcriptMessage("c", shanghai(12, 14, 8, 0)),
                                                                transcriptMessage("d", shanghai(12, 14, 9, 0))}
                                                 << QStringLiteral("11 月 2 日:a 昨天:b 今天:c,d");
        QTest::newRow("around midnight") << std::vector{transcriptMessage("a", shanghai(12, 12, 23, 59)),
                                                        transcriptMessage("b", shanghai(12, 13, 0, 1))}
                                         << QStringLiteral("12 月 12 日:a 昨天:b");
        QTest::newRow("a day interrupted") << std::vector{transcriptMessage("a", shanghai(12, 14, 8, 0)),
                                                          transcriptMessage("b", shanghai(12, 13, 9, 0)),
                                                          transcriptMessage("c", shanghai(12, 14, 9, 0))}
                                           << QStringLiteral("今天:a 昨天:b 今天:c");
        QTest::newRow("no time") << std::vector{transcriptMessage("a", std::nullopt), transcriptMessage("b", QString()),
                                                transcriptMessage("c", "soon"),
                                                transcriptMessage("d", shanghai(12, 14, 9, 0)),
                                                transcriptMessage("e", std::nullopt)}
                                 << QStringLiteral("-:a,b,c 今天:d -:e");
    }
    void dayGroups()
    {
        QFETCH(std::vector<ChatMessage>, messages);
        QFETCH(QString, groups);
        const std::vector<DMDayGroup> grouped = dmDayGroups(messages, now);
        QCOMPARE(groupsText(grouped), groups);
        QSet<QString> ids;
        for (const DMDayGroup &group : grouped)
            ids.insert(group.id);
        QCOMPARE(ids.size(), qsizetype(grouped.size())); // every run its own identity
    }

    void transcriptRows_data()
    {
        QTest::addColumn<bool>("ai");
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("rows");
        // Each message with a reply state; the viewer "u_me" wrote "a", the other side "b".
        QTest::newRow("the AI thread") << true << "u_me" << QStringLiteral("day a:mine status:a b:markup");
        QTest::newRow("a person's thread") << false << "u_me" << QStringLiteral("day a:mine b");
        QTest::newRow("the AI thread, nobody signed in")
            << true << QString() << QStringLiteral("day a:markup b:markup");
    }

    // Inline markup only in the AI correspondent's bubbles, and a reply state only under the
    // viewer's own messages in its thread.
    void transcriptRows()
    {
        QFETCH(bool, ai);
        QFETCH(QString, viewer);
        QFETCH(QString, rows);
        const std::vector<ChatMessage> messages{transcriptMessage("a", shanghai(12, 14, 9, 0), "u_me", "**a**"),
                                                transcriptMessage("b", shanghai(12, 14, 9, 1), "u_ai", "**b**")};
        OrvaneAIReply failed;
        failed.state = QStringLiteral("failed");
        const std::map<QString, OrvaneAIReply> replies{{QStringLiteral("a"), failed}, {QStringLiteral("b"), failed}};
        DMTranscriptContext context;
        context.viewerId = viewer.isEmpty() ? std::nullopt : std::optional(viewer);
        context.orvaneIntelligence = ai;
        context.replies = &replies;
        QStringList seen;
        for (const DMTranscriptItem &item : dmTranscriptItems(messages, context, now)) {
            switch (item.kind) {
            case DMTranscriptItem::Kind::Day:
                seen << QStringLiteral("day");
                break;
            case DMTranscriptItem::Kind::Status:
                seen << QStringLiteral("status:") + item.message.id;
                break;
            case DMTranscriptItem::Kind::Bubble:
                seen << item.message.id + (item.mine ? QStringLiteral(":mine") : QString()) +
                            (item.markdown ? QStringLiteral(":markup") : QString());
                break;
            }
        }
        QCOMPARE(seen.join(u' '), rows);
    }

    // A person's text is shown as typed; the AI correspondent's inline markup is styled; line
    // breaks stay in both.
    void bubbleText()
    {
        const QString typed = QStringLiteral("<b>x</b> **y**\nnext");
        DMBubble person(transcriptMessage("a", shanghai(12, 14, 9, 5), "u_other", typed), false, false, 400);
        QCOMPARE(person.textView()->toPlainText(), typed);
        QVERIFY(!anyBold(person.textView()));

        DMBubble ai(
            transcriptMessage("b", shanghai(12, 14, 9, 5), "orvane-intelligence", QStringLiteral("**y**\nnext")), false,
            true, 400);
        QCOMPARE(ai.textView()->toPlainText(), QStringLiteral("y\nnext"));
        QVERIFY(anyBold(ai.textView()));
    }

    // Ctrl and the wheel over a message leave its type and height as they were and scroll the
    // transcript, as the wheel alone does.
    void bubbleKeepsItsTypeUnderTheWheel_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("ctrl");
        QTest::newRow("Ctrl, wheel up") << 120 << true;
        QTest::newRow("Ctrl, wheel down") << -120 << true;
        QTest::newRow("wheel alone") << 120 << false;
    }
    void bubbleKeepsItsTypeUnderTheWheel()
    {
        QFETCH(int, delta);
        QFETCH(bool, ctrl);
        std::vector<ChatMessage> messages;
        for (int index = 0; index < 30; ++index)
            messages.push_back(transcriptMessage(QStringLiteral("m%1").arg(index), shanghai(12, 14, 9, index),
                                                 index % 2 ? "u_other" : "u_me",
                                                 QStringLiteral("明天的药理学小组讨论改到图书馆三楼，").repeated(3)));
        DMTranscriptView view;
        view.resize(600, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setItems(dmTranscriptItems(messages, DMTranscriptContext{QStringLiteral("u_me")}, now),
                      DMTranscriptView::ToEnd::Jump);
        // Half-way up, as the student scrolls: the view no longer holds on to the newest message.
        QScrollBar *bar = view.verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        bar->setValue(bar->maximum() / 2);
        QTextEdit *text = nullptr;
        QTRY_VERIFY([&] {
            text = nullptr;
            for (DMBubble *bubble : view.findChildren<DMBubble *>()) {
                const QRect shown(bubble->textView()->mapTo(view.viewport(), QPoint()), bubble->textView()->size());
                if (bubble->isVisible() && !bubble->isMine() && view.viewport()->rect().contains(shown))
                    text = bubble->textView();
            }
            return text && bar->value() > 0 && bar->value() < bar->maximum();
        }());
        const QFont type = text->document()->defaultFont();
        const int height = text->height();
        const int scrolled = bar->value();

        QWidget *taker =
            turnWheel(text->viewport(), QPoint(10, 10), delta, ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(text->document()->defaultFont(), type);
        QCOMPARE(text->height(), height);
        QCOMPARE(taker, view.viewport());
        QVERIFY(bar->value() != scrolled);
    }

    // A new font on a message's text (a zoom sets one) leaves its type and height as they were,
    // also when its bubble is laid out again.
    void bubbleKeepsItsTypeAfterAFontChange()
    {
        DMBubble bubble(transcriptMessage("a", shanghai(12, 14, 9, 5), "u_other",
                                          QStringLiteral("明天的药理学小组讨论改到图书馆三楼，").repeated(3)),
                        false, false, 400);
        bubble.resize(600, bubble.heightAt(600));
        bubble.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bubble));
        QTextEdit *text = bubble.textView();
        const QFont type = text->document()->defaultFont();
        const int height = text->height();
        const int heightAt = bubble.heightAt(600);
        QFont larger = text->font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        text->setFont(larger);
        bubble.setMaxWidth(390);
        QCOMPARE(text->document()->defaultFont(), type);
        QCOMPARE(bubble.heightAt(600), heightAt);
        QTRY_COMPARE(text->height(), height);
    }

    // The time under each bubble; "· 已读" only under the viewer's own read messages.
    void bubbleMeta_data()
    {
        QTest::addColumn<bool>("mine");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<QString>("meta");
        QTest::newRow("mine, read") << true << true << true << QStringLiteral("09:05|· 已读");
        QTest::newRow("mine, unread") << true << false << true << QStringLiteral("09:05");
        QTest::newRow("theirs, read") << false << true << true << QStringLiteral("09:05");
        QTest::newRow("no time, read") << true << true << false << QStringLiteral("|· 已读");
        QTest::newRow("no time") << false << false << false << QString();
    }
    void bubbleMeta()
    {
        QFETCH(bool, mine);
        QFETCH(bool, read);
        QFETCH(bool, timed);
        QFETCH(QString, meta);
        const ChatMessage shown =
            transcriptMessage("a", timed ? std::optional(shanghai(12, 14, 9, 5)) : std::nullopt, "u_me", "hi",
                              read ? std::optional(shanghai(12, 14, 9, 6)) : std::nullopt);
        DMBubble bubble(shown, mine, false, 400);
        bubble.resize(600, bubble.heightAt(600));
        // The time and the read mark are two texts, 5 apart.
        QLabel *time = bubble.findChild<QLabel *>("dmBubbleTime");
        QLabel *readMark = bubble.findChild<QLabel *>("dmBubbleRead");
        QVERIFY(time && readMark);
        QStringList texts{time->text()};
        if (!readMark->isHidden())
            texts << readMark->text();
        QCOMPARE(texts.join(u'|'), meta);
        if (!readMark->isHidden()) {
            bubble.show();
            QVERIFY(QTest::qWaitForWindowExposed(&bubble));
            QCOMPARE(readMark->x() - (time->x() + time->width()), 5);
        }
    }

    void bubbleWidth_data()
    {
        QTest::addColumn<int>("paneWidth");
        QTest::addColumn<int>("bubbleWidth");
        QTest::newRow("552") << 552 << 400;
        QTest::newRow("narrow") << 100 << 200;
        QTest::newRow("wide") << 1052 << 800;
    }
    void bubbleWidth()
    {
        QFETCH(int, paneWidth);
        QFETCH(int, bubbleWidth);
        QCOMPARE(DMConversationPane::bubbleWidth(paneWidth), bubbleWidth);
    }

    // A draft changed from outside while an input method composes (a send clears it) leaves the
    // composition and the text under it alone.
    void composerKeepsAComposition()
    {
        DMComposer composer([] {});
        composer.setDraft(QStringLiteral("hi"));
        QPlainTextEdit *edit = composer.editor()->editor();
        edit->moveCursor(QTextCursor::End);
        QInputMethodEvent preedit(QStringLiteral("ni"), {});
        QCoreApplication::sendEvent(edit, &preedit);
        composer.setDraft(QString());
        QCOMPARE(edit->textCursor().block().layout()->preeditAreaText(), QStringLiteral("ni"));
        QCOMPARE(composer.draft(), QStringLiteral("hi"));
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("你"));
        QCoreApplication::sendEvent(edit, &commit);
        QCOMPARE(composer.draft(), QStringLiteral("hi你"));
    }

    // Scrolled mid-way with a reply state first in view, a poll that drops the state leaves the
    // bubble after it where it was on screen; so does one that drops a message.
    void rowLeavingTheTopKeepsTheNextInPlace_data()
    {
        QTest::addColumn<bool>("dropsMessage");
        QTest::newRow("a reply state") << false;
        QTest::newRow("a message") << true;
    }
    void rowLeavingTheTopKeepsTheNextInPlace()
    {
        QFETCH(bool, dropsMessage);
        std::vector<ChatMessage> messages = aiTurns(14);
        std::map<QString, OrvaneAIReply> replies{{QStringLiteral("m4"), replyIn(QStringLiteral("failed"))}};
        DMTranscriptContext context{QStringLiteral("u_me"), true, true, &replies};
        DMTranscriptView view;
        view.resize(600, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setItems(dmTranscriptItems(messages, context, now), DMTranscriptView::ToEnd::Jump);
        QScrollBar *bar = view.verticalScrollBar();
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        QTRY_VERIFY(view.findChild<DMOrvaneReplyStatus *>());
        QWidget *first = dropsMessage ? static_cast<QWidget *>(bubbleOf(view, QStringLiteral("m4")))
                                      : view.findChild<DMOrvaneReplyStatus *>();
        QVERIFY(first);
        bar->setValue(first->y() + 10);
        QCOMPARE(bar->value(), first->y() + 10);
        DMBubble *next = bubbleOf(view, QStringLiteral("m5"));
        QVERIFY(next);
        const int onScreen = next->mapTo(view.viewport(), QPoint()).y();

        replies.clear();
        if (dropsMessage)
            messages.erase(messages.begin() + 4);
        view.setItems(dmTranscriptItems(messages, context, now));
        QCOMPARE(bubbleOf(view, QStringLiteral("m5")), next);
        QCOMPARE(next->mapTo(view.viewport(), QPoint()).y(), onScreen);
    }

    // However far the estimates were off, the rows laid out stand one under the other, 12 apart,
    // never overlapping and never leaving a gap. (Invisible characters look wide to the estimate
    // and take no room at all.)
    void rowsNeverOverlap()
    {
        std::vector<ChatMessage> messages;
        for (int index = 0; index < 40; ++index)
            messages.push_back(transcriptMessage(QStringLiteral("m%1").arg(index), shanghai(12, 14, 9, index),
                                                 index % 2 ? "u_other" : "u_me",
                                                 QStringLiteral("好") + QString(2000, QChar(0xfeff))));
        // Taller than the screen, inside a window that fits it: fourteen rows fill it.
        QWidget window;
        window.resize(600, 500);
        auto *view = new DMTranscriptView(&window);
        view->setGeometry(0, 0, 600, 1300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->setItems(dmTranscriptItems(messages, DMTranscriptContext{QStringLiteral("u_me")}, now),
                       DMTranscriptView::ToEnd::Jump);
        const QList<QWidget *> rows = builtRows(*view);
        QVERIFY(rows.size() > 2);
        for (qsizetype index = 1; index < rows.size(); ++index)
            QCOMPARE(rows[index]->y(), rows[index - 1]->y() + rows[index - 1]->height() + 12);
        QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    }

    // Kept on purpose: a view pinned to the newest message follows a reply state that grows under
    // it (the student waits for that reply), although a change elsewhere never scrolls.
    void pinnedViewFollowsTheStateUnderTheLastMessage()
    {
        const std::vector<ChatMessage> messages = aiTurns(11); // the viewer's own message is the last
        std::map<QString, OrvaneAIReply> replies{{QStringLiteral("m10"), replyIn(QStringLiteral("queued"))}};
        DMTranscriptContext context{QStringLiteral("u_me"), true, true, &replies};
        DMTranscriptView view;
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setItems(dmTranscriptItems(messages, context, now), DMTranscriptView::ToEnd::Jump);
        QScrollBar *bar = view.verticalScrollBar();
        QTRY_COMPARE(bar->value(), bar->maximum());

        auto *line = view.findChild<DMOrvaneReplyStatus *>();
        QVERIFY(line);
        QCOMPARE(line->kind(), DMOrvaneReplyStatus::Kind::Progress);
        const int lineHeight = line->height();
        replies[QStringLiteral("m10")] = replyIn(QStringLiteral("failed"));
        view.setItems(dmTranscriptItems(messages, context, now));
        QCOMPARE(bar->value(), bar->maximum());
        auto *card = view.findChild<DMOrvaneReplyStatus *>();
        QVERIFY(card);
        QCOMPARE(card->kind(), DMOrvaneReplyStatus::Kind::Failed);
        QVERIFY(card->height() > lineHeight);
        QVERIFY(view.viewport()->rect().contains(QRect(card->mapTo(view.viewport(), QPoint()), card->size())));
    }

    // Bubbles take their width from the whole transcript, its scroller included: 552 wide gives 400.
    void bubbleWidthFromTheWholeTranscript()
    {
        std::vector<ChatMessage> messages;
        for (int index = 0; index < 30; ++index)
            messages.push_back(transcriptMessage(QStringLiteral("m%1").arg(index), shanghai(12, 14, 9, index), "u_me",
                                                 QStringLiteral("这是一条相当长的消息，").repeated(12)));
        DMTranscriptView view;
        view.resize(552, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setItems(dmTranscriptItems(messages, DMTranscriptContext{QStringLiteral("u_me")}, now),
                      DMTranscriptView::ToEnd::Jump);
        QTRY_VERIFY(view.verticalScrollBar()->isVisible());
        QVERIFY(view.viewport()->width() < 552);
        // The rows are laid out again for the narrower viewport the scroller leaves.
        QTRY_VERIFY(!view.findChildren<DMBubble *>().isEmpty());
        QTRY_COMPARE(view.findChildren<DMBubble *>().last()->width(), view.viewport()->width() - 52);
        for (DMBubble *bubble : view.findChildren<DMBubble *>())
            QCOMPARE(bubble->column()->maximumWidth(), 400);
    }

    // The day's capsule is a header to assistive technology, read as its label.
    void daySeparatorIsAHeader()
    {
        DMDaySeparator separator(QStringLiteral("今天"));
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&separator);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Heading);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("今天"));
    }

    // Widths that arrive within one turn of the event loop (a window dragged by its edge) lay the
    // rows out once, for the last of them.
    void resizesLayOutOncePerTurn()
    {
        std::vector<ChatMessage> messages;
        for (int index = 0; index < 40; ++index)
            messages.push_back(transcriptMessage(QStringLiteral("m%1").arg(index), shanghai(12, 14, 9, index % 60),
                                                 index % 2 ? "u_me" : "u_other", QStringLiteral("消息 %1").arg(index)));
        DMTranscriptView view;
        view.resize(700, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setItems(dmTranscriptItems(messages, DMTranscriptContext{QStringLiteral("u_me")}, now),
                      DMTranscriptView::ToEnd::Jump);
        QTRY_VERIFY(!view.findChildren<DMBubble *>().isEmpty());
        DMBubble *bubble = view.findChildren<DMBubble *>().last();
        QCoreApplication::processEvents();
        int resizes = 0;
        ResizeCounter counter(bubble, &resizes);
        view.resize(660, 600);
        view.resize(620, 600);
        view.resize(580, 600);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(resizes, 1);
        QCOMPARE(bubble->width(), view.viewport()->width() - 52);
    }

    // The send button is off for a blank draft and while a send runs; Return still asks.
    void composerSendButton()
    {
        int sends = 0;
        DMComposer composer([&sends] { ++sends; });
        QVERIFY(!composer.sendButton()->isEnabled());
        composer.setDraft(QStringLiteral(" \n "));
        QVERIFY(!composer.sendButton()->isEnabled());
        QTest::keyClick(composer.editor()->editor(), Qt::Key_Return);
        QCOMPARE(sends, 1);
        composer.setDraft(QStringLiteral("hi"));
        QVERIFY(composer.sendButton()->isEnabled());
        composer.setSending(true);
        QVERIFY(!composer.sendButton()->isEnabled());
        QCOMPARE(composer.sendButton()->toolTip(), QStringLiteral("正在发送"));
        composer.setSending(false);
        composer.sendButton()->click();
        QCOMPARE(sends, 2);
    }
};

ORVANE_TEST_MAIN(TestDMTranscript)
#include "tst_dmtranscript.moc"
