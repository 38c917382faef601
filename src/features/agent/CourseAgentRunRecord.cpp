/*
 * A card that shows the latest job's stage, progress and event log. render(job) takes the events,
 * the running flag and the stream error from the store. The four-argument render sets the spinner,
 * stage, percentage, bar, empty text, hint and reconnect strip from them. renderRows then adds one
 * row per event by comparing event ids with m_drawn, so existing rows are kept. The reconnect
 * button hands a restart to the store.
 */
#include "features/agent/CourseAgentRunRecord.h"

#include "app/CourseAgentCopy.h"
#include "app/ReduceMotion.h"
#include "design/ActivitySpinner.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicProgressBar.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/SurfaceWidget.h"
#include "design/text/ClampedText.h"
#include "features/agent/CourseAgentEventRow.h"
#include "features/agent/CourseAgentStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CourseAgentRunRecord::CourseAgentRunRecord(CourseAgentStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("agentRunRecordCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 12, 0, 12);
    OrganicSurface surface;
    surface.fill = Organic::neutral100;
    surface.radius = 24;
    surface.shadow = Organic::shadowSm;
    auto *card = new SurfaceWidget(surface);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    m_spinner = new ActivitySpinner(16, Organic::accent700);
    header->addWidget(m_spinner, 0, Qt::AlignVCenter);
    header->addWidget(plainLabel(title, OrganicFont::body(13.5, QFont::Bold), Organic::text), 0, Qt::AlignVCenter);
    // One line: a long label gives way before the percentage does.
    m_stage = new ClampedText(QString(), OrganicFont::body(12), Organic::neutral600, 1);
    header->addWidget(m_stage, 1, Qt::AlignVCenter);
    m_percent = plainLabel(QString(), OrganicFont::fixedHeading(14), Organic::accent700);
    header->addWidget(m_percent, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_bar = new OrganicProgressBar(0, 9, Organic::accent2, Organic::neutral200);
    column->addWidget(m_bar);

    m_empty = plainLabel(QString(), OrganicFont::body(12), Organic::neutral600, true);
    column->addWidget(m_empty);

    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(12);
    column->addLayout(m_rowsLayout);

    m_hint = plainLabel(backgroundHint, OrganicFont::body(11.5), Organic::sage700, true);
    column->addWidget(m_hint);

    m_strip = new SurfaceWidget(Organic::accent100, 16);
    m_strip->setObjectName(QStringLiteral("agentReconnectStrip"));
    auto *strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(12, 12, 12, 12);
    strip->setSpacing(10);
    strip->addWidget(symbolLabel(QStringLiteral("exclamationmark.circle.fill"), 14, Organic::accent700), 0,
                     Qt::AlignVCenter);
    m_streamError = plainLabel(QString(), OrganicFont::body(12, QFont::DemiBold), Organic::accent800, true);
    strip->addWidget(m_streamError, 1, Qt::AlignVCenter);
    m_reconnect =
        new PillButton(QStringLiteral("重连"), std::nullopt, PillButton::Style::Outline, PillButton::Size::Compact);
    strip->addWidget(m_reconnect, 0, Qt::AlignVCenter);
    column->addWidget(m_strip);
    connect(m_reconnect, &QAbstractButton::clicked, this, [this] {
        // The store clears the error before it raises the epoch, so the strip goes at once and
        // the pane's stream starts again for the new key.
        m_store.restartStream();
    });
}

QColor CourseAgentRunRecord::barTint(const QString &state)
{
    // Only the state "failed" gets the alarm colour; running, succeeded and every other state
    // share accent2.
    return state == u"failed" ? Organic::accent : Organic::accent2;
}

void CourseAgentRunRecord::render(const AgentJob &job)
{
    render(job, m_store.events(), m_store.isRunning(), m_store.streamError());
}

void CourseAgentRunRecord::render(const AgentJob &job, const std::vector<AgentEvent> &events, bool running,
                                  const std::optional<QString> &streamError)
{
    m_spinner->setVisible(running);
    m_stage->setText(QStringLiteral("· ") + CourseAgentCopy::stageLabel(job.currentStage));
    // progress is read as a percentage. Example: 40 shows "40%" and sets the bar to 0.4.
    m_percent->setText(QString::number(job.progress) + u'%');
    m_bar->setColors(barTint(job.state), Organic::neutral200);
    m_bar->setValue(double(job.progress) / 100);

    // Judged on every event, the chat messages included, which get no rows of their own.
    const bool noEvents = events.empty();
    m_empty->setVisible(noEvents);
    // While the run goes on, the empty label says the record is still being read; afterwards it
    // says there is no new record.
    m_empty->setText(running ? readingText : noRecordText);
    renderRows(events);
    m_hint->setVisible(running);

    // Shown only while the store holds a stream error, and hidden again as soon as that error is
    // cleared.
    m_strip->setVisible(streamError.has_value());
    m_streamError->setText(streamError.value_or(QString()));
    // From now on, rows added by later renders may animate in.
    m_rendered = true;
}

void CourseAgentRunRecord::renderRows(const std::vector<AgentEvent> &events)
{
    std::vector<const AgentEvent *> shown;
    QStringList ids;
    for (const AgentEvent &event : events) {
        // Chat messages are skipped here; they are still counted by the emptiness test in render.
        if (event.eventType == u"message")
            continue;
        shown.push_back(&event);
        ids << event.id;
    }
    // The same ids in the same order need no change at all.
    if (ids == m_drawn)
        return;
    // Events only ever add to the record of one run; anything else is a new run's record.
    if (ids.mid(0, m_drawn.size()) != m_drawn) {
        // Deleting a widget also takes it out of its layout, so the layout needs no separate
        // clean-up.
        for (CourseAgentEventRow *row : m_rows)
            delete row;
        m_rows.clear();
        m_drawn.clear();
    }
    // No animation on the first render or while reduce motion is on.
    const bool animate = m_rendered && !ReduceMotion::isOn();
    // Starts after the rows already drawn, so only the new tail is created.
    for (std::size_t i = m_drawn.size(); i < shown.size(); ++i) {
        auto *row = new CourseAgentEventRow(*shown[i]);
        m_rowsLayout->addWidget(row);
        m_rows.push_back(row);
        if (animate)
            row->enter();
    }
    m_drawn = ids;
}
