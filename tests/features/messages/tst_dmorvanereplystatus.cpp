/*
 * Checks what DMOrvaneReplyStatus shows for each AI reply state: the texts a person reads, the
 * titles of the visible buttons, and whether the widget shows at all. Each case calls render with
 * a reply, whether a reply is allowed, a busy flag and a width. It then reads the widget's
 * children directly. Before every test, init swaps in a LinkButton opener that records URLs in
 * m_opened, so plan-button clicks can be compared; cleanup removes it. Other tests check that busy
 * buttons swallow clicks while plan buttons still open the plan page, and that the card keeps
 * within its given width.
 */
#include "app/WebLinks.h"
#include "common/TestMain.h"
#include "common/WidgetQueries.h"
#include "design/PillButton.h"
#include "design/SpacedText.h"
#include "design/sheet/LinkButton.h"
#include "features/messages/DMOrvaneReplyStatus.h"

#include <QTest>
#include <QVBoxLayout>

#include <optional>

// QTest columns and QFETCH need the metatype declared, so rows can carry a
// std::optional<OrvaneAIReply>.
Q_DECLARE_METATYPE(std::optional<OrvaneAIReply>)

namespace {

std::optional<OrvaneAIReply> reply(const char *state, std::optional<QString> errorCode = std::nullopt)
{
    // The middle member is left empty; only the state string and the optional error code vary
    // across rows.
    return OrvaneAIReply{QString::fromUtf8(state), std::nullopt, std::move(errorCode)};
}

// The titles of the buttons on show, in their order.
QStringList buttons(QWidget *root)
{
    QStringList titles;
    // isVisibleTo(root) asks whether the button would show if root were shown, so this works on a
    // widget that was never put on screen.
    for (PillButton *button : root->findChildren<PillButton *>()) {
        if (button->isVisibleTo(root))
            titles << button->title();
    }
    return titles;
}

// What a person reads: the card's texts, or the progress line's, joined.
QStringList texts(QWidget *root)
{
    // Starts from the texts visibleTexts finds, then appends the SpacedText texts, which appear to
    // be gathered separately.
    QStringList seen = visibleTexts(root);
    for (SpacedText *text : root->findChildren<SpacedText *>()) {
        if (text->isVisibleTo(root))
            seen << text->text();
    }
    return seen;
}

// Shared by both upgrade rows, which differ only in their button.
const char *const upgradeTitle = "用 Orvane Intelligence 开启私信问答";
const char *const upgradeText = "消息已保存。Plus 及以上会员可获得 AI 回复，按实际用量消耗 Credits。";

} // namespace

class TestDMOrvaneReplyStatus : public QObject
{
    Q_OBJECT

    QStringList m_opened;

private Q_SLOTS:
    void init()
    {
        m_opened.clear();
        // Runs before every test function, so m_opened only holds URLs opened by the current test.
        LinkButton::setOpener([this](const QUrl &url) { m_opened << url.toString(); });
    }
    // Clears the opener so no later test keeps a lambda that captured this fixture.
    void cleanup() { LinkButton::setOpener({}); }

    void shows_data()
    {
        QTest::addColumn<std::optional<OrvaneAIReply>>("reply");
        QTest::addColumn<bool>("canReply");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("buttons");
        const auto row = [](const char *name, std::optional<OrvaneAIReply> state, bool canReply, QStringList shown,
                            QStringList titles) {
            QTest::newRow(name) << std::move(state) << canReply << std::move(shown) << std::move(titles);
        };
        const QString interrupted = QStringLiteral("response_interrupted");
        const QString credits = QStringLiteral("credits_exhausted");
        const QString failed = QStringLiteral("AI 暂时未能回复，你的消息已保留。");

        row("no reply", std::nullopt, true, {}, {});
        row("completed", reply("completed"), true, {}, {});
        row("empty state", reply(""), true, {}, {});
        // State matching is case-sensitive: "Failed" is treated like an unknown state and shows
        // nothing, just as "completed" and "" do.
        row("Failed is not failed", reply("Failed"), true, {}, {});
        row("upgrade, can reply", reply("upgrade_required"), true, {upgradeTitle, upgradeText}, {"回复这条消息"});
        // The same upgrade card offers a reply button when canReply is true and an upgrade button
        // when it is false.
        row("upgrade, cannot reply", reply("upgrade_required"), false, {upgradeTitle, upgradeText},
            {"升级 Orvane Plan"});
        // Queued and running show a single progress line and no button, whatever canReply says.
        row("queued", reply("queued"), false, {"等待 Orvane Intelligence 回复 · 已加入队列"}, {});
        row("running", reply("running"), true, {"Orvane Intelligence 正在回复…"}, {});
        // The credits_exhausted code adds a plan button after the retry button;
        // response_interrupted offers only a retry.
        row("credits", reply("failed", credits), false,
            {"可用 Credits 不足或已被其他任务占用，请查看 Orvane Plan 后重试。"}, {"重试 AI 回复", "查看 Orvane Plan"});
        row("interrupted", reply("failed", interrupted), false, {"上次回复意外中断，消息已保留。"}, {"重试 AI 回复"});
        // Any other error code, or none, falls back to the generic failure text with a retry
        // button.
        row("other code", reply("failed", QStringLiteral("boom")), true, {failed}, {"重试 AI 回复"});
        row("no code", reply("failed"), true, {failed}, {"重试 AI 回复"});
    }
    void shows()
    {
        QFETCH(std::optional<OrvaneAIReply>, reply);
        QFETCH(bool, canReply);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, buttons);
        QWidget host;
        auto *status = new DMOrvaneReplyStatus(&host);
        // The arguments are the reply, canReply, the busy flag (off here) and a width of 400.
        status->render(reply, canReply, false, 400);
        QCOMPARE(::texts(status), texts);
        QCOMPARE(::buttons(status), buttons);
        // The whole widget is hidden exactly when there is no text to show, as in the first four
        // rows.
        QCOMPARE(status->isVisibleTo(&host), !texts.isEmpty());
    }

    // A busy retry shows on the reply and retry buttons, which then take no click; plan
    // buttons stay live.
    void busyButtons()
    {
        int retries = 0;
        DMOrvaneReplyStatus status;
        status.setOnRetry([&] { ++retries; });
        // With the busy flag on, the reply button shows loading and its click must not reach the
        // retry callback.
        status.render(reply("upgrade_required"), true, true, 400);
        auto *answer = child<PillButton>(&status, QStringLiteral("dmReplyButton"));
        QVERIFY(answer->isLoading());
        answer->click();
        QCOMPARE(retries, 0);

        status.render(reply("failed", QStringLiteral("credits_exhausted")), true, true, 400);
        auto *retry = child<PillButton>(&status, QStringLiteral("dmRetryButton"));
        QVERIFY(retry->isLoading());
        retry->click();
        QCOMPARE(retries, 0);
        // The plan button stays live while busy and opens the plan link through the recorded
        // opener.
        child<PillButton>(&status, QStringLiteral("dmPlanButton"))->click();
        QCOMPARE(m_opened, QStringList{WebLinks::plan().toString()});

        status.render(reply("failed"), true, false, 400);
        child<PillButton>(&status, QStringLiteral("dmRetryButton"))->click();
        status.render(reply("upgrade_required"), true, false, 400);
        child<PillButton>(&status, QStringLiteral("dmReplyButton"))->click();
        // Once busy is off, the retry button and the reply button each call the same retry
        // callback once, giving 2.
        QCOMPARE(retries, 2);
    }

    // Both plan buttons open the client's own plan page.
    void planPage()
    {
        DMOrvaneReplyStatus status;
        // canReply false with the busy flag on: the upgrade button is still not loading, because
        // busy only affects reply and retry.
        status.render(reply("upgrade_required"), false, true, 400);
        auto *upgrade = child<PillButton>(&status, QStringLiteral("dmPlanButton"));
        QVERIFY(!upgrade->isLoading());
        upgrade->click();
        QCOMPARE(m_opened, QStringList{WebLinks::plan().toString()});
    }

    // The card keeps to the width it is given and grows in height instead.
    void widthLimit()
    {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *status = new DMOrvaneReplyStatus;
        layout->addWidget(status);
        layout->addStretch(1);
        // The width of 240 is far narrower than the 700-wide host.
        status->render(reply("failed", QStringLiteral("credits_exhausted")), true, false, 240);
        host.resize(700, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto *card = child<QWidget>(status, QStringLiteral("dmReplyCard"));
        QTRY_VERIFY(card->width() > 0);
        QVERIFY(card->width() <= 240);
        // The card's right edge lies past 600 in a 700-wide host, so the card is aligned to the
        // trailing side rather than stretched.
        QVERIFY(card->geometry().right() > 600); // at the trailing edge
        // The long credits text wraps onto more than one line instead of widening the card.
        QVERIFY(child<SpacedText>(status, QStringLiteral("dmReplyText"))->lineCount() > 1);
    }
};

ORVANE_TEST_MAIN(TestDMOrvaneReplyStatus)
#include "tst_dmorvanereplystatus.moc"
