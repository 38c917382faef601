/*
 * Turns a message's optional AI reply into one of four kinds and rebuilds its single child widget
 * for that kind on each render. Nothing is shown for most states, a spinner line for queued or
 * running, and a card with text and buttons for upgrade_required and failed. kindOf, progressText
 * and failureText are static and read only their arguments. render discards the previous content
 * before building the next, and hides the whole widget when there is nothing to show. Reply and
 * retry buttons call the handler from setOnRetry; plan buttons open the plan page.
 */
#include "features/messages/DMOrvaneReplyStatus.h"

#include "app/WebLinks.h"
#include "design/ActivitySpinner.h"
#include "design/Discard.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/SurfaceWidget.h"
#include "design/SymbolTile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// This code is compared in two places: for the failure text and for whether the failed card also
// offers the plan.
const QString creditsExhausted = QStringLiteral("credits_exhausted");

PillButton *planButton(const QString &title, PillButton::Style style, QWidget *parent)
{
    auto *button = new PillButton(title, QStringLiteral("arrow.up.right"), style, PillButton::Size::Compact, parent);
    button->setObjectName(QStringLiteral("dmPlanButton"));
    // The button is the connection's context, so the connection ends with the button.
    QObject::connect(button, &QAbstractButton::clicked, button, [] { WebLinks::openPlan(); });
    return button;
}

} // namespace

DMOrvaneReplyStatus::DMOrvaneReplyStatus(QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("dmReplyStatus"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    // The stretch comes first, so content added after it sits at the right edge.
    m_row->addStretch(1);
    // Hidden until a render gives it content.
    setVisible(false);
}

void DMOrvaneReplyStatus::setOnRetry(std::function<void()> onRetry)
{
    m_onRetry = std::move(onRetry);
}

DMOrvaneReplyStatus::Kind DMOrvaneReplyStatus::kindOf(const std::optional<OrvaneAIReply> &reply)
{
    if (!reply)
        return Kind::Nothing;
    const QString &state = reply->state;
    if (state == QLatin1String("upgrade_required"))
        return Kind::Upgrade;
    if (state == QLatin1String("queued") || state == QLatin1String("running"))
        return Kind::Progress;
    if (state == QLatin1String("failed"))
        return Kind::Failed;
    // Any other state, including one this code does not name, shows nothing.
    return Kind::Nothing;
}

QString DMOrvaneReplyStatus::progressText(const QString &state)
{
    if (state == QLatin1String("queued"))
        return QStringLiteral("等待 Orvane Intelligence 回复 · 已加入队列");
    // Anything but "queued" gets the writing text.
    return QStringLiteral("Orvane Intelligence 正在回复…");
}

QString DMOrvaneReplyStatus::failureText(const std::optional<OrvaneAIReply> &reply)
{
    // With no reply there is no code, and the generic text is used.
    const std::optional<QString> code = reply ? reply->errorCode : std::nullopt;
    if (code == creditsExhausted)
        return QStringLiteral("可用 Credits 不足或已被其他任务占用，请查看 Orvane Plan 后重试。");
    if (code == QStringLiteral("response_interrupted"))
        return QStringLiteral("上次回复意外中断，消息已保留。");
    return QStringLiteral("AI 暂时未能回复，你的消息已保留。");
}

void DMOrvaneReplyStatus::render(const std::optional<OrvaneAIReply> &reply, bool canReply, bool busy, int maxWidth)
{
    if (m_content) {
        discardWidget(m_content);
        m_content = nullptr;
    }
    m_kind = kindOf(reply);
    QHBoxLayout *actions = nullptr;
    switch (m_kind) {
    case Kind::Nothing:
        break;
    case Kind::Progress:
        // reply is set here, since kindOf gives Nothing for an empty reply.
        m_content = progressLine(progressText(reply->state));
        break;
    case Kind::Upgrade: {
        // card sets `actions` through its reference parameter, and the buttons below go into that
        // row.
        m_content = card(QStringLiteral("sparkles"), QStringLiteral("用 Orvane Intelligence 开启私信问答"),
                         QStringLiteral("消息已保存。Plus 及以上会员可获得 AI 回复，按实际用量消耗 Credits。"), actions,
                         maxWidth);
        if (canReply) {
            auto *answer = new PillButton(QStringLiteral("回复这条消息"), std::nullopt, PillButton::Style::Sage,
                                          PillButton::Size::Compact, m_content);
            answer->setObjectName(QStringLiteral("dmReplyButton"));
            answer->setLoading(busy);
            // busy is captured at render time; a click on a loading button does nothing until a
            // later render passes busy as false.
            connect(answer, &QAbstractButton::clicked, this, [this, busy] {
                if (!busy && m_onRetry)
                    m_onRetry();
            });
            actions->addWidget(answer);
        } else {
            actions->addWidget(planButton(QStringLiteral("升级 Orvane Plan"), PillButton::Style::Sage, m_content));
        }
        break;
    }
    case Kind::Failed: {
        m_content =
            card(QStringLiteral("exclamationmark.triangle.fill"), QString(), failureText(reply), actions, maxWidth);
        auto *retry = new PillButton(QStringLiteral("重试 AI 回复"), std::nullopt, PillButton::Style::Outline,
                                     PillButton::Size::Compact, m_content);
        retry->setObjectName(QStringLiteral("dmRetryButton"));
        retry->setLoading(busy);
        connect(retry, &QAbstractButton::clicked, this, [this, busy] {
            if (!busy && m_onRetry)
                m_onRetry();
        });
        actions->addWidget(retry);
        // Running out of credits also offers a way to the plan, next to the retry.
        if (reply->errorCode == creditsExhausted)
            actions->addWidget(planButton(QStringLiteral("查看 Orvane Plan"), PillButton::Style::Ghost, m_content));
        break;
    }
    }
    // actions stays null for Nothing and Progress; otherwise the stretch keeps the buttons to the
    // left.
    if (actions)
        actions->addStretch(1);
    if (m_content) {
        m_row->addWidget(m_content, 0, Qt::AlignRight | Qt::AlignTop);
        // Shown now, not on the layout's later turn: the transcript measures the new state's
        // height at once, and a card not shown yet would measure nothing.
        m_content->show();
    }
    setVisible(m_content != nullptr);
}

QWidget *DMOrvaneReplyStatus::card(const QString &symbol, const QString &title, const QString &text,
                                   QHBoxLayout *&actions, int maxWidth)
{
    OrganicSurface surface;
    surface.fill = Organic::neutral100;
    surface.radius = 22;
    surface.shadow = Organic::shadowSm;
    auto *card = new SurfaceWidget(surface, this);
    card->setObjectName(QStringLiteral("dmReplyCard"));
    card->setMaximumWidth(maxWidth);
    // The failed card has no title, so its text becomes the accessible name.
    card->setAccessibleName(title.isEmpty() ? text : title);

    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 13, 16, 13);
    row->setSpacing(11);
    row->addWidget(symbolTile(symbol, 13, Organic::sage700, Organic::sage200, OrganicSurface::capsule, 30), 0,
                   Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    if (!title.isEmpty()) {
        QLabel *heading = plainLabel(title, OrganicFont::body(13.5, QFont::Bold), Organic::text, true);
        heading->setObjectName(QStringLiteral("dmReplyTitle"));
        column->addWidget(heading);
    }
    auto *body = new SpacedText(text, OrganicFont::body(12.5), Organic::neutral800, 3);
    body->setObjectName(QStringLiteral("dmReplyText"));
    column->addWidget(body);
    // Handed back to render through the reference, which fills it with buttons.
    actions = new QHBoxLayout;
    actions->setSpacing(8);
    column->addLayout(actions);
    row->addLayout(column, 1);
    return card;
}

QWidget *DMOrvaneReplyStatus::progressLine(const QString &text)
{
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("dmReplyProgress"));
    line->setAccessibleName(text);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(8);
    row->addWidget(new ActivitySpinner(12, Organic::neutral600), 0, Qt::AlignVCenter);
    row->addWidget(plainLabel(text, OrganicFont::body(12, QFont::DemiBold), Organic::neutral600));
    return line;
}
