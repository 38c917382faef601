/*
 * Builds one line of the run record from an event: a symbol sized and coloured by the event type,
 * a bold title with the event's time, and a message line when the event carries one. enter()
 * installs an EntryEffect and drives it from 0 to 1 with an eased animation over entryDurationMs.
 * Each step stores the progress in m_entry and passes it to the effect, and when the animation
 * finishes the effect is removed.
 */
#include "features/agent/CourseAgentEventRow.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicMotion.h"
#include "design/PlainLabel.h"
#include "features/agent/CourseAgentSummaries.h"
#include "support/OrvaneDate.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Draws the row shifted down by the part of its height still to travel, at the opacity reached.
// The row keeps its place in the layout the whole time, so the rows around it never jump.
class EntryEffect : public QGraphicsEffect
{
public:
    explicit EntryEffect(QObject *parent)
        : QGraphicsEffect(parent)
    {}

    void setEntry(qreal entry)
    {
        m_entry = entry;
        update();
    }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset);
        // For example, a row 40 pixels tall at entry 0.25 is drawn 30 pixels lower at a quarter of
        // the opacity; at 1 it has no offset and full opacity.
        const qreal travel = (1 - m_entry) * sourceBoundingRect(Qt::LogicalCoordinates).height();
        painter->save();
        // Multiplies the painter's current opacity, so any fading already applied by the painter
        // is kept.
        painter->setOpacity(painter->opacity() * m_entry);
        painter->drawPixmap(QPointF(offset) + QPointF(0, travel), picture);
        painter->restore();
    }

private:
    qreal m_entry = 0;
};

} // namespace

CourseAgentEventRow::CourseAgentEventRow(const AgentEvent &event, QWidget *parent)
    : QWidget(parent)
    , m_id(event.id)
    , m_symbolSize(symbolSizeFor(event.eventType))
    , m_symbolColor(symbolColorFor(event.eventType))
{
    setObjectName(QStringLiteral("agentEventRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);

    QLabel *symbol = symbolLabel(CourseAgentSummaries::eventSymbol(event), m_symbolSize, m_symbolColor);
    symbol->setFixedSize(20, 20);
    symbol->setAlignment(Qt::AlignCenter);
    row->addWidget(symbol, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    m_title = plainLabel(CourseAgentSummaries::eventTitle(event), OrganicFont::body(12, QFont::Bold), Organic::text);
    heading->addWidget(m_title);
    m_time = plainLabel(OrvaneDate::time(event.createdAt), OrganicFont::body(10.5), Organic::neutral500);
    heading->addWidget(m_time);
    heading->addStretch(1);
    texts->addLayout(heading);
    if (const std::optional<QString> detail = detailText(event)) {
        m_detail = plainLabel(*detail, OrganicFont::body(11), Organic::neutral600, true);
        texts->addWidget(m_detail);
    }
    row->addLayout(texts, 1);
}

qreal CourseAgentEventRow::symbolSizeFor(const QString &eventType)
{
    // stage_started and stage_progress get a 7-point mark; every other type gets 14.
    return eventType == u"stage_started" || eventType == u"stage_progress" ? 7 : 14;
}

QColor CourseAgentEventRow::symbolColorFor(const QString &eventType)
{
    // Only the error type uses the accent colour; every other type uses sage.
    return eventType == u"error" ? Organic::accent700 : Organic::sage700;
}

std::optional<QString> CourseAgentEventRow::detailText(const AgentEvent &event)
{
    // Without a "message" key the row gets no detail label; otherwise the result is whatever
    // scalarText returns for that value.
    const auto message = event.data.find(QStringLiteral("message"));
    if (message == event.data.end())
        return std::nullopt;
    return CourseAgentSummaries::scalarText(message->second);
}

void CourseAgentEventRow::enter()
{
    // The effect is a child of the row; replacing it with nullptr when the animation ends deletes
    // it, since QWidget::setGraphicsEffect deletes the previous effect.
    auto *effect = new EntryEffect(this);
    setGraphicsEffect(effect);
    // Setting 0 before the animation starts hides the row at once, so it never shows at full
    // opacity in its final place first.
    setEntry(0);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(entryDurationMs);
    m_animation->setEasingCurve(OrganicMotion::easeOut());
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setEntry(value.toReal()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        setEntry(1);
        // At rest the row draws itself, without the detour through a picture.
        setGraphicsEffect(nullptr);
        // deleteLater is used because this runs inside the animation's own finished signal.
        m_animation->deleteLater();
        m_animation = nullptr;
    });
    m_animation->start();
}

void CourseAgentEventRow::setEntry(qreal entry)
{
    m_entry = entry;
    // The effect is found only while an entrance is running; otherwise only m_entry is updated.
    if (auto *effect = dynamic_cast<EntryEffect *>(graphicsEffect()))
        effect->setEntry(entry);
}
