#pragma once

#include "model/JsonCoding.h"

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

    static constexpr bool decodeOnly = true;

    // "connected" when given; otherwise whether the status is exactly "connected".
    static bool decodeConnected(const Json *value, const MoodleConnection &soFar);

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("status", &MoodleConnection::status),
                          coding::custom("connected", &MoodleConnection::connected, &MoodleConnection::decodeConnected,
                                         [](bool v) { return std::optional<Json>(v); }),
                          field("usernameMasked", &MoodleConnection::usernameMasked),
                          field("schedule", &MoodleConnection::schedule),
                          field("paused", &MoodleConnection::paused),
                          field("selectionConfirmed", &MoodleConnection::selectionConfirmed),
                          field("lastSyncedAt", &MoodleConnection::lastSyncedAt),
                          field("nextSyncAt", &MoodleConnection::nextSyncAt),
                          field("courseCount", &MoodleConnection::courseCount),
                          field("selectedCourseCount", &MoodleConnection::selectedCourseCount)};
    }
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

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &MoodleCourse::id),
                          field("name", &MoodleCourse::name),
                          field("term", &MoodleCourse::term),
                          field("isArchived", &MoodleCourse::isArchived),
                          field("isSelected", &MoodleCourse::isSelected),
                          field("isAvailable", &MoodleCourse::isAvailable)};
    }
    ORVANE_RECORD_EQUALITY(MoodleCourse)
};

// Not comparable.
struct MoodleCourseCatalog
{
    std::vector<MoodleCourse> items;
    qint64 total = 0;
    qint64 selectedCount = 0;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("items", &MoodleCourseCatalog::items),
                          field("total", &MoodleCourseCatalog::total),
                          field("selectedCount", &MoodleCourseCatalog::selectedCount)};
    }
};

// The outcome of trying a pair of Moodle credentials. Not comparable.
struct MoodleTestResult
{
    bool ok = false;
    std::optional<QString> status;
    std::optional<QString> message;
    std::optional<std::vector<MoodleCourse>> courses;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("ok", &MoodleTestResult::ok),
                          field("status", &MoodleTestResult::status),
                          field("message", &MoodleTestResult::message),
                          field("courses", &MoodleTestResult::courses)};
    }
};
