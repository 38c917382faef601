/*
 * Gives the course records their wire form: courses with their deadline stub and lessons, the
 * per-course generation counters with the item in progress, and courseware units with their
 * sources, published lesson and latest agent job. Each RecordFields specialization pairs JSON
 * names with members, and the explicit RecordCoder instantiation after it compiles that coder
 * here. Nested records are described before the records that hold them, since a specialization
 * must precede any use that would instantiate it.
 */
#include "model/CourseRecords.h"

#include "model/CodingInstantiation.h"
#include "model/RecordCoding.h"

// ---------------------------------------------------------------------------------------------
// Wire form

namespace coding {

// DeadlineStub has no decodeRecord entry of its own; it reaches the wire through Course's
// nextDeadline.
template<> struct RecordFields<Course::DeadlineStub>
{
    using DeadlineStub = Course::DeadlineStub;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &DeadlineStub::id), field("title", &DeadlineStub::title),
                          field("dueAt", &DeadlineStub::dueAt)};
    }
};
template struct RecordCoder<Course::DeadlineStub>;

// All fifteen Course members appear in the struct's order; lessons is an optional vector of
// Lesson, so a course body may carry its lessons or leave the key out.
template<> struct RecordFields<Course>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &Course::id),
                          field("name", &Course::name),
                          field("code", &Course::code),
                          field("term", &Course::term),
                          field("description", &Course::description),
                          field("coverGradient", &Course::coverGradient),
                          field("progress", &Course::progress),
                          field("mastery", &Course::mastery),
                          field("lessonsCount", &Course::lessonsCount),
                          field("pendingCount", &Course::pendingCount),
                          field("lastSyncAt", &Course::lastSyncAt),
                          field("syncStatus", &Course::syncStatus),
                          field("nextDeadline", &Course::nextDeadline),
                          field("lessons", &Course::lessons),
                          field("knowledgePointCount", &Course::knowledgePointCount)};
    }
};
template struct RecordCoder<Course>;

// Current matches AgentJobSummary below except for title and updatedAt, yet the two are separate
// records with separate coders.
template<> struct RecordFields<CourseGenerationStatus::Current>
{
    using Current = CourseGenerationStatus::Current;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &Current::id),
                          field("state", &Current::state),
                          field("currentStage", &Current::currentStage),
                          field("progress", &Current::progress),
                          field("errorCode", &Current::errorCode),
                          field("title", &Current::title),
                          field("updatedAt", &Current::updatedAt)};
    }
};
template struct RecordCoder<CourseGenerationStatus::Current>;

// awaitingApproval is the one counter held in std::optional, which is what lets a body without it
// still decode.
template<> struct RecordFields<CourseGenerationStatus>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("state", &CourseGenerationStatus::state),
                          field("total", &CourseGenerationStatus::total),
                          field("published", &CourseGenerationStatus::published),
                          field("remaining", &CourseGenerationStatus::remaining),
                          field("queued", &CourseGenerationStatus::queued),
                          field("running", &CourseGenerationStatus::running),
                          field("awaitingApproval", &CourseGenerationStatus::awaitingApproval),
                          field("failed", &CourseGenerationStatus::failed),
                          field("notQueued", &CourseGenerationStatus::notQueued),
                          field("overallProgress", &CourseGenerationStatus::overallProgress),
                          field("current", &CourseGenerationStatus::current)};
    }
};
template struct RecordCoder<CourseGenerationStatus>;

// sourcePages is a single integer, so a body that sends the pages as an array fails, and by the
// whole-value rule so does every value that contains the source.
template<> struct RecordFields<CoursewareSource>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &CoursewareSource::id),
                          field("filename", &CoursewareSource::filename),
                          field("sectionLabel", &CoursewareSource::sectionLabel),
                          field("mimeType", &CoursewareSource::mimeType),
                          field("sourcePages", &CoursewareSource::sourcePages),
                          field("sourceUrl", &CoursewareSource::sourceUrl)};
    }
};
template struct RecordCoder<CoursewareSource>;

// Its single field is a plain vector rather than an optional one, unlike Course's lessons.
template<> struct RecordFields<LogicalCourseware::Manifest>
{
    using Manifest = LogicalCourseware::Manifest;

    static constexpr auto jsonFields() { return std::tuple{field("sources", &Manifest::sources)}; }
};
template struct RecordCoder<LogicalCourseware::Manifest>;

// PublishedLesson and AgentJobSummary are coded only as LogicalCourseware's optional lesson and
// latestJob; neither has a decodeRecord entry.
template<> struct RecordFields<LogicalCourseware::PublishedLesson>
{
    using PublishedLesson = LogicalCourseware::PublishedLesson;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &PublishedLesson::id), field("title", &PublishedLesson::title),
                          field("state", &PublishedLesson::state)};
    }
};
template struct RecordCoder<LogicalCourseware::PublishedLesson>;

template<> struct RecordFields<LogicalCourseware::AgentJobSummary>
{
    using AgentJobSummary = LogicalCourseware::AgentJobSummary;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &AgentJobSummary::id), field("state", &AgentJobSummary::state),
                          field("currentStage", &AgentJobSummary::currentStage),
                          field("progress", &AgentJobSummary::progress),
                          field("errorCode", &AgentJobSummary::errorCode)};
    }
};
template struct RecordCoder<LogicalCourseware::AgentJobSummary>;

// createdAt is a plain QString here, unlike the optional timestamps of Course and the generation
// records.
template<> struct RecordFields<LogicalCourseware>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &LogicalCourseware::id),
                          field("title", &LogicalCourseware::title),
                          field("courseId", &LogicalCourseware::courseId),
                          field("createdAt", &LogicalCourseware::createdAt),
                          field("manifest", &LogicalCourseware::manifest),
                          field("lesson", &LogicalCourseware::lesson),
                          field("latestJob", &LogicalCourseware::latestJob)};
    }
};
template struct RecordCoder<LogicalCourseware>;

} // namespace coding

// Every record described in this file gets equality, nested ones included. Only Course,
// CourseGenerationStatus and LogicalCourseware are decodable on their own, Course and
// LogicalCourseware also as list envelopes, and none is encodable.
ORVANE_RECORD_EQUALITY(Course::DeadlineStub)
ORVANE_RECORD_EQUALITY(Course)
ORVANE_RECORD_EQUALITY(CourseGenerationStatus::Current)
ORVANE_RECORD_EQUALITY(CourseGenerationStatus)
ORVANE_RECORD_EQUALITY(CoursewareSource)
ORVANE_RECORD_EQUALITY(LogicalCourseware::Manifest)
ORVANE_RECORD_EQUALITY(LogicalCourseware::PublishedLesson)
ORVANE_RECORD_EQUALITY(LogicalCourseware::AgentJobSummary)
ORVANE_RECORD_EQUALITY(LogicalCourseware)

// What the service sends on its own.
ORVANE_DECODABLE(Course)
ORVANE_DECODABLE(ListEnvelope<Course>)
ORVANE_DECODABLE(CourseGenerationStatus)
ORVANE_DECODABLE(LogicalCourseware)
ORVANE_DECODABLE(ListEnvelope<LogicalCourseware>)
