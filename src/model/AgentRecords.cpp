/*
 * Sets up the JSON wire form of the agent records: threads with their messages, generation jobs
 * with stages and artifacts, and stream events. Most members go through field(), which pairs a key
 * with a member. Only the artifact's content uses custom(), with its own decoder and encoder, so
 * that a present null stays distinct from a missing key. Nested records are specialised before the
 * records that hold them: messages and jobs before threads, and stages and artifacts before jobs.
 * The closing macros give equality to all six records and list four types as decodable on their
 * own.
 */
#include "model/AgentRecords.h"

#include "model/CodingInstantiation.h"
#include "model/RecordCoding.h"

namespace {

// Receives a pointer to the content key's JSON, which is null when the key is absent, and reports
// ": missing required key" through coding::fail. Otherwise it hands the value, whatever its JSON
// type, to the generic JSONValue coder.
JSONValue decodeArtifactContent(const Json *value)
{
    // Content is required as a key, yet a JSON null is a content like any other.
    if (!value)
        coding::fail(": missing required key");
    return coding::ValueCoder<JSONValue>::decode(*value);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Wire form

namespace coding {

template<> struct RecordFields<AgentThreadMessage>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &AgentThreadMessage::id), field("role", &AgentThreadMessage::role),
                          field("content", &AgentThreadMessage::content),
                          field("createdAt", &AgentThreadMessage::createdAt)};
    }
};
template struct RecordCoder<AgentThreadMessage>;

template<> struct RecordFields<AgentStage>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &AgentStage::id), field("stageName", &AgentStage::stageName),
                          field("state", &AgentStage::state), field("output", &AgentStage::output),
                          field("errorCode", &AgentStage::errorCode)};
    }
};
template struct RecordCoder<AgentStage>;

template<> struct RecordFields<AgentArtifact>
{
    static constexpr auto jsonFields()
    {
        // The encoder wraps every content in an engaged optional, so the key is written even when
        // content is JSON null, matching the decoder that insists on the key.
        return std::tuple{field("id", &AgentArtifact::id),
                          field("artifactType", &AgentArtifact::artifactType),
                          field("title", &AgentArtifact::title),
                          field("state", &AgentArtifact::state),
                          custom("content", &AgentArtifact::content, &decodeArtifactContent,
                                 [](const JSONValue &v) { return std::optional<Json>(encodeJson(v)); }),
                          field("updatedAt", &AgentArtifact::updatedAt)};
    }
};
template struct RecordCoder<AgentArtifact>;

template<> struct RecordFields<AgentJob>
{
    static constexpr auto jsonFields()
    {
        // stages and artifacts are vectors of the two records specialised just above.
        return std::tuple{field("id", &AgentJob::id),
                          field("state", &AgentJob::state),
                          field("currentStage", &AgentJob::currentStage),
                          field("progress", &AgentJob::progress),
                          field("errorCode", &AgentJob::errorCode),
                          field("resultLessonId", &AgentJob::resultLessonId),
                          field("approvalState", &AgentJob::approvalState),
                          field("stages", &AgentJob::stages),
                          field("artifacts", &AgentJob::artifacts),
                          field("generationSpec", &AgentJob::generationSpec)};
    }
};
template struct RecordCoder<AgentJob>;

template<> struct RecordFields<AgentThread>
{
    static constexpr auto jsonFields()
    {
        // messages and latestJob reuse the AgentThreadMessage and AgentJob codings above, which is
        // why those come first; courseware uses the LogicalCourseware coding.
        return std::tuple{field("id", &AgentThread::id),
                          field("logicalCoursewareId", &AgentThread::logicalCoursewareId),
                          field("mode", &AgentThread::mode),
                          field("title", &AgentThread::title),
                          field("state", &AgentThread::state),
                          field("generationSpec", &AgentThread::generationSpec),
                          field("messages", &AgentThread::messages),
                          field("courseware", &AgentThread::courseware),
                          field("latestJob", &AgentThread::latestJob),
                          field("streamUrl", &AgentThread::streamUrl)};
    }
};
template struct RecordCoder<AgentThread>;

template<> struct RecordFields<AgentEvent>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &AgentEvent::id), field("sequence", &AgentEvent::sequence),
                          field("eventType", &AgentEvent::eventType), field("data", &AgentEvent::data),
                          field("createdAt", &AgentEvent::createdAt)};
    }
};
template struct RecordCoder<AgentEvent>;

} // namespace coding

ORVANE_RECORD_EQUALITY(AgentThreadMessage)
ORVANE_RECORD_EQUALITY(AgentStage)
ORVANE_RECORD_EQUALITY(AgentArtifact)
ORVANE_RECORD_EQUALITY(AgentJob)
ORVANE_RECORD_EQUALITY(AgentThread)
ORVANE_RECORD_EQUALITY(AgentEvent)

// What the service sends on its own.
ORVANE_DECODABLE(AgentJob)
ORVANE_DECODABLE(AgentThread)
ORVANE_DECODABLE(ListEnvelope<AgentThread>)
ORVANE_DECODABLE(AgentEvent)
