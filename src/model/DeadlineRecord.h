#pragma once

#include "model/JsonCoding.h"

#include <QString>

#include <optional>

// One Moodle deadline with the student's own done-mark. Identified by `id`.
struct Deadline
{
    QString id;
    std::optional<QString> courseId;
    QString title;
    std::optional<QString> kind; // "lab_report", "assignment", "assign", "quiz", ...
    std::optional<QString> dueAt;
    std::optional<QString> officialStatus; // Moodle's own; "submitted" no longer counts as open
    QString personalState;                 // "open", "completed" or "dismissed"
    std::optional<QString> sourceUrl;
    std::optional<QString> courseName;
    std::optional<QString> courseCode;
    std::optional<bool> isOverdue;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &Deadline::id),
                          field("courseId", &Deadline::courseId),
                          field("title", &Deadline::title),
                          field("kind", &Deadline::kind),
                          field("dueAt", &Deadline::dueAt),
                          field("officialStatus", &Deadline::officialStatus),
                          field("personalState", &Deadline::personalState),
                          field("sourceUrl", &Deadline::sourceUrl),
                          field("courseName", &Deadline::courseName),
                          field("courseCode", &Deadline::courseCode),
                          field("isOverdue", &Deadline::isOverdue)};
    }
    ORVANE_RECORD_EQUALITY(Deadline)
};
