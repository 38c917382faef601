/*
 * Draws an agent thread's header and its message bubbles. The thread's mode picks the eyebrow
 * text, its colour and the subtitle, and the title comes from the thread itself. Each render keeps
 * one bubble per message: bubbles already drawn are updated in place, new messages get appended
 * bubbles, and a thread whose earlier messages changed is drawn again from scratch.
 */
#include "features/agent/CourseAgentThreadContent.h"

#include "design/Eyebrow.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"
#include "features/agent/CourseAgentMessageBubble.h"

#include <QLabel>
#include <QVBoxLayout>

CourseAgentThreadContent::Header CourseAgentThreadContent::headerFor(const QString &mode)
{
    // Only "guided" gets this header; an empty or unknown mode falls through to the general one.
    if (mode == u"guided")
        return {QStringLiteral("对话定制 · 发布前由你确认"), Organic::sage700,
                QStringLiteral("对话和运行记录会跨设备保存 · 发布前需确认")};
    return {QStringLiteral("通用规范 · 完成后自动发布"), Organic::accent700, QStringLiteral("质量门通过后自动发布")};
}

CourseAgentThreadContent::CourseAgentThreadContent(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("agentThreadHeaderAndMessages"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QVBoxLayout;
    header->setSpacing(5);
    m_eyebrow = new Eyebrow(QString(), Organic::accent700);
    header->addWidget(m_eyebrow);
    m_title = plainLabel(QString(), OrganicFont::heading(25), Organic::text, true);
    header->addWidget(m_title);
    m_subtitle = plainLabel(QString(), OrganicFont::body(11.5), Organic::neutral600, true);
    header->addWidget(m_subtitle);
    layout->addLayout(header);
    layout->addSpacing(16);

    m_messages = new QVBoxLayout;
    m_messages->setContentsMargins(0, 0, 0, 0);
    m_messages->setSpacing(12);
    layout->addLayout(m_messages);
    layout->addSpacing(8);
}

void CourseAgentThreadContent::render(const AgentThread &thread)
{
    const Header header = headerFor(thread.mode);
    m_eyebrow->setText(header.eyebrow);
    m_eyebrow->setColor(header.eyebrowColor);
    m_title->setText(thread.title);
    m_subtitle->setText(header.subtitle);
    renderMessages(thread.messages);
}

void CourseAgentThreadContent::renderMessages(const std::vector<AgentThreadMessage> &messages)
{
    // Joining id and role means a message whose role changed counts as different. Example: drawn
    // [a, b], now [a, b, c]: the prefix matches, so a and b are updated and only c is appended.
    QStringList ids;
    for (const AgentThreadMessage &message : messages)
        ids << message.id + u'\n' + message.role;
    // A thread only grows by messages at its end; anything else is drawn afresh.
    if (ids.mid(0, m_drawn.size()) != m_drawn) {
        for (CourseAgentMessageBubble *bubble : m_bubbles)
            delete bubble;
        m_bubbles.clear();
        m_drawn.clear();
    }
    // A shorter list fails the prefix test and clears every bubble, so kept bubbles never
    // outnumber the messages they index.
    for (std::size_t i = 0; i < m_bubbles.size(); ++i)
        m_bubbles[i]->apply(messages[i]);
    for (std::size_t i = m_bubbles.size(); i < messages.size(); ++i) {
        auto *bubble = new CourseAgentMessageBubble(messages[i]);
        m_messages->addWidget(bubble);
        m_bubbles.push_back(bubble);
    }
    m_drawn = ids;
}
