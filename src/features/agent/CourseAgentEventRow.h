#pragma once

#include "model/AgentRecords.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVariantAnimation;

// One line of the run record: the event's symbol, its title and time, and the service's message
// under them when it has one. A row that arrives while the record is on screen slides up from its
// bottom edge as it fades in.
class CourseAgentEventRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int entryDurationMs = 250;

    explicit CourseAgentEventRow(const AgentEvent &event, QWidget *parent = nullptr);

    const QString &eventId() const { return m_id; }
    qreal symbolSize() const { return m_symbolSize; }
    QColor symbolColor() const { return m_symbolColor; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *timeLabel() const { return m_time; }
    // Null when the event has no message to show.
    QLabel *detailLabel() const { return m_detail; }

    // How far the entrance has come, 0 … 1; a row that never moved in stands at 1.
    qreal entry() const { return m_entry; }
    // Starts the entrance from below, invisible.
    void enter();

    // Progress steps are small marks beside the larger symbols of everything else.
    static qreal symbolSizeFor(const QString &eventType);
    static QColor symbolColorFor(const QString &eventType);
    // The message the event carries, as one line of text: texts and numbers only.
    static std::optional<QString> detailText(const AgentEvent &event);

private:
    void setEntry(qreal entry);

    QString m_id;
    qreal m_symbolSize;
    QColor m_symbolColor;
    QLabel *m_title;
    QLabel *m_time;
    QLabel *m_detail = nullptr;
    qreal m_entry = 1;
    QVariantAnimation *m_animation = nullptr;
};
