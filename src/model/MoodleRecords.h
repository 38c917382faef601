#pragma once

#include <QString>

#include <optional>
#include <vector>

// The state of the Moodle link. Older answers leave "connected" out; the status then decides.
// Read from the service only; not comparable.
struct MoodleConnection
{
    QString status;
    bool connected = false;
    std::optional<QString> usernameMasked;
    std::optional<QString> schedule; // "daily", "weekly" or "manual"
    std::optional<bool> paused;
    std::optional<bool> selectionConfirmed;
    std::optional<QString> lastSyncedAt;
    std::optional<QString> nextSyncAt;
    std::optional<qint64> courseCount;
    std::optional<qint64> selectedCourseCount;
};

// One Moodle course. Identified by `id`.
struct MoodleCourse
{
    QString id;
    QString name;
    std::optional<QString> term;
    std::optional<bool> isArchived;
    std::optional<bool> isSelected;
    std::optional<bool> isAvailable; // false when Moodle no longer offers it

    friend bool operator==(const MoodleCourse &, const MoodleCourse &);
};

// Not comparable.
struct MoodleCourseCatalog
{
    std::vector<MoodleCourse> items;
    qint64 total = 0;
    qint64 selectedCount = 0;
};

// The outcome of trying a pair of Moodle credentials. Not comparable.
struct MoodleTestResult
{
    bool ok = false;
    std::optional<QString> status;
    std::optional<QString> message;
    std::optional<std::vector<MoodleCourse>> courses;
};
