/*
 * Builds one chat bubble for an agent thread message. The base bubble is told whether the student
 * sent it and is capped at maxWidth. Messages from any other role get a row above that names the
 * agent, and every message gets a time label below.
 */
#include "features/agent/CourseAgentMessageBubble.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"
#include "design/SurfaceWidget.h"
#include "design/SymbolTile.h"
#include "support/OrvaneDate.h"

#include <QHBoxLayout>
#include <QLabel>

CourseAgentMessageBubble::CourseAgentMessageBubble(const AgentThreadMessage &message, QWidget *parent)
    : ChatBubble(isStudents(message), maxWidth, 4, parent)
    , m_id(message.id)
{
    setObjectName(QStringLiteral("agentMessage"));
    if (!isMine()) {
        m_agentLabel = new QWidget;
        auto *label = new QHBoxLayout(m_agentLabel);
        label->setContentsMargins(6, 0, 0, 0);
        label->setSpacing(6);
        label->addWidget(
            symbolTile(QStringLiteral("sparkles"), 9, Qt::white, Organic::accent2, OrganicSurface::capsule, 18), 0,
            Qt::AlignVCenter);
        label->addWidget(plainLabel(agentName, OrganicFont::body(11.5, QFont::Bold), Organic::neutral700), 0,
                         Qt::AlignVCenter);
        addAbove(m_agentLabel);
    }
    m_time = plainLabel(QString(), OrganicFont::body(11), Organic::neutral500);
    m_time->setContentsMargins(6, 0, 6, 0);
    addBelow(m_time);
    // Filled through apply, so the first build and any later update of the same bubble set the
    // text and time in one way.
    apply(message);
}

void CourseAgentMessageBubble::apply(const AgentThreadMessage &message)
{
    setText(message.content);
    m_time->setText(OrvaneDate::dayAndTime(message.createdAt));
}
