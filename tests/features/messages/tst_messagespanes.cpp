#include "app/ShellStore.h"
#include "common/Await.h"
#include "common/Legibility.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/ToastLog.h"
#include "common/WidgetQueries.h"
#include "features/messages/DMBubble.h"
#include "features/messages/DMComposer.h"
#include "features/messages/DMConversationPane.h"
#include "features/messages/DMConversationStore.h"
#include "features/messages/DMDrafts.h"
#include "features/messages/DMInboxPane.h"
#include "features/messages/DMMessageEditor.h"
#include "features/messages/DMTabPill.h"
#include "features/messages/DMThreadRow.h"
#include "features/messages/DMTimeFormat.h"
#include "features/messages/MessagesInboxStore.h"
#include "features/messages/MessagesTestSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// The two panes side by side on real stores, wired as the Messages screen wires them: a row
// picked in the inbox opens its thread in a new conversation pane.
class Host : public QWidget
{
public:
    Host(ShellStore &shell)
        : m_shell(shell)
        , m_inbox(new MessagesInboxStore(this))
        , m_drafts(std::make_shared<DMDrafts>())
    {
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
        inboxPane = new DMInboxPane(*m_inbox, me);
        inboxPane->setFixedWidth(320);
        m_layout->addWidget(inboxPane);
        QObject::connect(inboxPane, &DMInboxPane::threadSelected, this, [this](const QString &id) { open(id); });
    }

    MessagesInboxStore &inbox() { return *m_inbox; }
    DMConversationStore &store() { return *m_store; }

    void open(const QString &threadId)
    {
        delete conversation;
        conversation = new DMConversationPane(threadId, m_inbox->thread(threadId), m_store, me, m_drafts, m_shell);
        QObject::connect(conversation, &DMConversationPane::threadChanged, m_inbox,
                         [this](const MessageThread &thread) { m_inbox->apply(thread); });
        m_layout->addWidget(conversation, 1);
        m_opened = launch(m_store->open(threadId));
    }

    bool opened() const { return *m_opened.ended; }

    DMInboxPane *inboxPane;
    DMConversationPane *conversation = nullptr;

private:
    ShellStore &m_shell;
    MessagesInboxStore *m_inbox;
    Outliving<DMConversationStore> m_store;
    std::shared_ptr<DMDrafts> m_drafts;
    QHBoxLayout *m_layout;
    Launched m_opened;
};

QStringList dayLabels(QWidget *pane)
{
    QStringList labels;
    for (QLabel *label : pane->findChildren<QLabel *>(QStringLiteral("dmDayLabel")))
        labels << label->text();
    return labels;
}

QStringList bubbleTexts(QWidget *pane)
{
    QStringList texts;
    for (DMBubble *bubble : pane->findChildren<DMBubble *>())
        texts << bubble->message().body;
    return texts;
}

} // namespace

// The inbox and conversation panes end to end, offscreen, against the local service.
class TestMessagesPanes : public SignedInServiceTest
{
    Q_OBJECT

private Q_SLOTS:
    void readSendAndAccept()
    {
        ShellStore shell;
        ToastLog toasts(shell.toasts());
        Host host(shell);
        host.resize(1000, 480);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        await(host.inbox().load());

        // The seeded threads, the AI correspondent's first with its mark.
        const std::vector<InboxThread> shown = host.inboxPane->shownThreads();
        QVERIFY(shown.size() >= 3);
        QCOMPARE(shown.front().thread.id, QStringLiteral("t_orvane_ai"));
        QVERIFY(named<QWidget>(rowOf(&host, QStringLiteral("t_orvane_ai")), "dmAvatarAI"));

        // The AI thread's transcript, two days back, under its date.
        rowOf(&host, QStringLiteral("t_orvane_ai"))->click();
        QTRY_VERIFY(host.opened());
        QCOMPARE(dayLabels(host.conversation),
                 QStringList{DMTimeFormat::dayLabel(QDateTime::currentDateTimeUtc().addDays(-2))});
        QCOMPARE(bubbleTexts(host.conversation).size(), 2);

        // Typing and Return send; the new message shows under today's capsule, and the
        // transcript follows it to the end.
        rowOf(&host, QStringLiteral("t_zhouyiming"))->click();
        QTRY_VERIFY(host.opened());
        auto *composer = child<DMComposer>(host.conversation, "dmComposer");
        // The student has scrolled up to the first message.
        QScrollBar *scroll = child<QScrollArea>(host.conversation, "dmTranscript")->verticalScrollBar();
        QTRY_VERIFY(scroll->maximum() > 0);
        scroll->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(scroll->value(), 0);
        QTest::keyClicks(composer->editor()->editor(), QStringLiteral("see you"));
        QTest::keyClick(composer->editor()->editor(), Qt::Key_Return);
        QTRY_VERIFY(bubbleTexts(host.conversation).contains(QStringLiteral("see you")));
        QCOMPARE(service->requestCount("POST", "threads/t_zhouyiming/messages"), std::size_t(1));
        QCOMPARE(composer->draft(), QString());
        QCOMPARE(dayLabels(host.conversation).last(), QStringLiteral("今天"));
        QTRY_COMPARE(scroll->value(), scroll->maximum());
        VERIFY_LEGIBLE(&host);

        // A request from 许若楠: the question, its two answers, and no composer until accepted.
        child<DMTabPill>(&host, "dmRequestsTab")->click();
        rowOf(&host, QStringLiteral("t_xuruonan"))->click();
        QTRY_VERIFY(host.opened());
        QCOMPARE(child<QLabel>(host.conversation, "dmRequestTitle")->text(),
                 QStringLiteral("接受来自 许若楠 的消息？"));
        QCOMPARE(child<QAbstractButton>(host.conversation, "dmRejectButton")->text(), QStringLiteral("拒绝"));
        QCOMPARE(child<QAbstractButton>(host.conversation, "dmAcceptButton")->text(), QStringLiteral("接受"));
        QVERIFY(!named<DMComposer>(host.conversation, "dmComposer"));
        VERIFY_LEGIBLE(&host);

        child<QAbstractButton>(host.conversation, "dmAcceptButton")->click();
        QTRY_VERIFY(toasts.contains(QStringLiteral("已接受消息请求")));
        QCOMPARE(service->requestCount("POST", "message-requests/mr_xuruonan/accept"), std::size_t(1));
        QVERIFY(named<DMComposer>(host.conversation, "dmComposer"));
        QVERIFY(!named<QWidget>(host.conversation, "dmRequestBanner"));
        // The inbox row took the accepted thread: it has left the requests.
        QCOMPARE(child<DMTabPill>(&host, "dmRequestsTab")->count(), 0);
        VERIFY_LEGIBLE(&host);
    }
};

ORVANE_TEST_MAIN(TestMessagesPanes)
#include "tst_messagespanes.moc"
