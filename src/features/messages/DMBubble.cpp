#include "features/messages/DMBubble.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"
#include "support/OrvaneDate.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int metaSpacing = 4;

} // namespace

DMBubble::DMBubble(const ChatMessage &message, bool mine, bool markdown, int maxWidth, QWidget *parent)
    : ChatBubble(mine, maxWidth, metaSpacing, parent)
    , m_message(message)
    , m_markdown(markdown)
    , m_meta(plainLabel(QString(), OrganicFont::body(11), Organic::neutral500))
{
    setObjectName(QStringLiteral("dmBubble"));
    setTextFont(OrganicFont::body(14.5));
    if (markdown)
        setInlineMarkup(message.body);
    else
        setText(message.body);
    m_meta->setObjectName(QStringLiteral("dmBubbleMeta"));
    m_meta->setContentsMargins(6, 0, 6, 0);
    addBelow(m_meta);
    renderMeta();
}

void DMBubble::setMessage(const ChatMessage &message)
{
    if (message == m_message)
        return;
    m_message = message;
    if (m_markdown)
        setInlineMarkup(message.body);
    else
        setText(message.body);
    renderMeta();
}

void DMBubble::renderMeta()
{
    QString meta = OrvaneDate::time(m_message.createdAt);
    if (isMine() && m_message.readAt)
        meta += (meta.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("· 已读");
    m_meta->setText(meta);
    setAccessibleName(QStringList{m_message.body, meta}.join(u' ').trimmed());
}

DMDaySeparator::DMDaySeparator(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(plainLabel(label, OrganicFont::fixedBody(11, QFont::Bold), Organic::neutral600))
{
    setObjectName(QStringLiteral("dmDaySeparator"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    m_label->setObjectName(QStringLiteral("dmDayLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setContentsMargins(12, 5, 12, 5);
    const int height = m_label->sizeHint().height();
    m_label->setMinimumHeight(height);
    m_label->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: %2px; }")
                               .arg(Organic::neutral200.name())
                               .arg(height / 2));
    m_label->setAccessibleName(label);
    row->addStretch(1);
    row->addWidget(m_label);
    row->addStretch(1);
}

QString DMDaySeparator::label() const
{
    return m_label->text();
}

void DMDaySeparator::setLabel(const QString &label)
{
    m_label->setText(label);
    m_label->setAccessibleName(label);
}
