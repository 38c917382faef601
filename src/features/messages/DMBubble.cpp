/*
 * Draws one direct-message bubble and the day capsule between days of a transcript. DMBubble sets
 * its body as plain text or inline markup and adds a meta row under the bubble. It keeps the time,
 * the read mark and its accessible name in step through renderMeta, which both the constructor and
 * setMessage call. DMDaySeparator shows a centred rounded label, and a factory installed on the
 * first separator built makes assistive technology treat every separator as a heading named by its
 * label.
 */
#include "features/messages/DMBubble.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PlainLabel.h"
#include "support/OrvaneDate.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int metaSpacing = 4;

// A day's capsule is a header to assistive technology, read as its label.
class DMDaySeparatorAccessible : public QAccessibleWidget
{
public:
    explicit DMDaySeparatorAccessible(DMDaySeparator *separator)
        : QAccessibleWidget(separator, QAccessible::Heading)
    {}

    // Only the name is overridden, and it is read from the label each time, so a later setLabel is
    // heard without rebuilding the interface; every other text comes from the widget as usual.
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<const DMDaySeparator *>(widget())->label();
        return QAccessibleWidget::text(kind);
    }
};

// Qt asks each installed factory by class name; returning null for any other class, or for a
// non-widget, leaves that object to the other factories and the defaults.
QAccessibleInterface *daySeparatorAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("DMDaySeparator") && object->isWidgetType())
        return new DMDaySeparatorAccessible(static_cast<DMDaySeparator *>(object));
    return nullptr;
}

} // namespace

DMBubble::DMBubble(const ChatMessage &message, bool mine, bool markdown, int maxWidth, QWidget *parent)
    : ChatBubble(mine, maxWidth, metaSpacing, parent)
    , m_message(message)
    , m_markdown(markdown)
    , m_time(plainLabel(QString(), OrganicFont::body(11), Organic::neutral500))
    , m_read(plainLabel(QStringLiteral("· 已读"), OrganicFont::body(11), Organic::neutral500))
{
    setObjectName(QStringLiteral("dmBubble"));
    setTextFont(OrganicFont::body(14.5));
    // Whether the body is markup is fixed at construction; setMessage reuses the same choice.
    if (markdown)
        setInlineMarkup(message.body);
    else
        setText(message.body);
    // The meta row: the time and the read mark, two texts 5 apart.
    auto *meta = new QWidget;
    meta->setObjectName(QStringLiteral("dmBubbleMeta"));
    auto *row = new QHBoxLayout(meta);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(5);
    m_time->setObjectName(QStringLiteral("dmBubbleTime"));
    m_read->setObjectName(QStringLiteral("dmBubbleRead"));
    row->addWidget(m_time);
    row->addWidget(m_read);
    addBelow(meta);
    renderMeta();
}

void DMBubble::setMessage(const ChatMessage &message)
{
    // An equal message returns before any text is set, so refreshes that carry the same state
    // touch nothing.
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
    const QString time = OrvaneDate::time(m_message.createdAt);
    // The read mark shows only on the viewer's own messages that carry a read time; a received
    // message never shows it.
    const bool read = isMine() && m_message.readAt;
    m_time->setText(time);
    m_read->setVisible(read);
    // The spoken name is the body, then the time if there is one, then the read mark, joined by
    // spaces and trimmed: body "hi", time "10:05", read, gives "hi 10:05 · 已读".
    QStringList spoken{m_message.body};
    if (!time.isEmpty())
        spoken << time;
    if (read)
        spoken << m_read->text();
    setAccessibleName(spoken.join(u' ').trimmed());
}

DMDaySeparator::DMDaySeparator(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(plainLabel(label, OrganicFont::fixedBody(11, QFont::Bold), Organic::neutral600))
{
    // A function-local static runs the installation once per process, on the first separator,
    // however many are built.
    static const bool accessible = (QAccessible::installFactory(daySeparatorAccessible), true);
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("dmDaySeparator"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    m_label->setObjectName(QStringLiteral("dmDayLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setContentsMargins(12, 5, 12, 5);
    // The radius is half the label's hinted height with its padding, so the capsule's ends are
    // full half-circles; the minimum height holds the label at that height.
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
    // The accessible name follows the text so both stay the same label.
    m_label->setAccessibleName(label);
}
