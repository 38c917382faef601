#pragma once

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

    friend bool operator==(const Deadline &, const Deadline &);
};
