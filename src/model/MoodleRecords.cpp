/*
 * Binds the Moodle link, course, catalog and credential-test records to their JSON keys. There is
 * one custom rule: the connection's "connected" flag falls back to the status text when the key is
 * missing or null. Courses get a full RecordCoder and equality, while the connection is only
 * decoded.
 */
#include "model/MoodleRecords.h"

#include "model/CodingInstantiation.h"
#include "model/ListEnvelope.h"
#include "model/RecordCoding.h"

namespace {

// "connected" when given; otherwise whether the status is exactly "connected".
bool decodeConnected(const Json *value, const MoodleConnection &soFar)
{
    // A present key wins even against the status. A status of "connected" with "connected" false
    // gives false, while the same status with the key absent or null gives true.
    if (value && !value->is_null())
        return coding::ValueCoder<bool>::decode(*value);
    // Letter case counts: "Connected" is some other state.
    return soFar.status == QLatin1String("connected");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Wire form

namespace coding {

template<> struct RecordFields<MoodleConnection>
{
    static constexpr auto jsonFields()
    {
        // Keep "status" ahead of "connected", because the fallback reads soFar.status from the
        // record filled so far. The encoding lambda always writes connected as a JSON boolean.
        return std::tuple{field("status", &MoodleConnection::status),
                          custom("connected", &MoodleConnection::connected, &decodeConnected,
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
template struct RecordDecoder<MoodleConnection>;

template<> struct RecordFields<MoodleCourse>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &MoodleCourse::id),
                          field("name", &MoodleCourse::name),
                          field("term", &MoodleCourse::term),
                          field("isArchived", &MoodleCourse::isArchived),
                          field("isSelected", &MoodleCourse::isSelected),
                          field("isAvailable", &MoodleCourse::isAvailable)};
    }
};
template struct RecordCoder<MoodleCourse>;

template<> struct RecordFields<MoodleCourseCatalog>
{
    static constexpr auto jsonFields()
    {
        // "items" decodes through the MoodleCourse entry above. total and selectedCount are
        // required counts defaulting to 0, unlike the optional total of the
        // ListEnvelope<MoodleCourse> answer.
        return std::tuple{field("items", &MoodleCourseCatalog::items), field("total", &MoodleCourseCatalog::total),
                          field("selectedCount", &MoodleCourseCatalog::selectedCount)};
    }
};
template struct RecordCoder<MoodleCourseCatalog>;

template<> struct RecordFields<MoodleTestResult>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("ok", &MoodleTestResult::ok), field("status", &MoodleTestResult::status),
                          field("message", &MoodleTestResult::message), field("courses", &MoodleTestResult::courses)};
    }
};
template struct RecordCoder<MoodleTestResult>;

} // namespace coding

// Of the four records, only MoodleCourse declares operator==, so it alone is listed here.
ORVANE_RECORD_EQUALITY(MoodleCourse)

// What the service sends on its own.
ORVANE_DECODABLE(MoodleConnection)
ORVANE_DECODABLE(MoodleCourseCatalog)
ORVANE_DECODABLE(ListEnvelope<MoodleCourse>)
ORVANE_DECODABLE(MoodleTestResult)
