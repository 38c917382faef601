#pragma once

#include "design/OrganicCard.h"
#include "design/Tag.h"
#include "model/DeadlineRecord.h"

#include <QDateTime>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class QHBoxLayout;

// One deadline of the list: the status circle, the title with its status tag, the meta line
// (course, kind, due time), the done or restore button and the link to its Moodle page. The row
// only shows; the new personal state goes to its owner through `onChange`.
class DeadlineRow : public OrganicCard
{
    Q_OBJECT

public:
    enum class Status { Open, Overdue, Completed, Dismissed };

    static constexpr qreal updatingOpacity = 0.7;

    // The student's own state first: a done or dismissed deadline is never shown as overdue.
    static Status status(const Deadline &deadline);
    // The tag's text, which is also the status read out.
    static QString statusText(Status status);
    static Tag::Tone tone(Status status);
    static QString circleSymbol(const Deadline &deadline);
    static std::optional<QString> kindLabel(const Deadline &deadline);
    // Course, kind and due time, each left out when missing or empty, joined by " · ".
    static QString meta(const Deadline &deadline, const QDateTime &now);
    // The source address when it is http or https (in any case); none otherwise.
    static std::optional<QUrl> moodleURL(const Deadline &deadline);

    DeadlineRow(const Deadline &deadline, bool isUpdating, const QDateTime &now,
                std::function<void(const QString &)> onChange, QWidget *parent = nullptr);

    const Deadline &deadline() const { return m_deadline; }
    void setOnChange(std::function<void(const QString &)> onChange) { m_onChange = std::move(onChange); }
    // Redraws the row's content; a change under way keeps the click that asked for it intact.
    void setDeadline(const Deadline &deadline, bool isUpdating, const QDateTime &now);

private:
    void build(const QDateTime &now);

    Deadline m_deadline;
    bool m_isUpdating;
    std::function<void(const QString &)> m_onChange;
    QWidget *m_content = nullptr;
};
