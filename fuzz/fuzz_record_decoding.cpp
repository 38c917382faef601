// Arbitrary bytes read as JSON and decoded into every record kind the service sends. A text that
// cannot be read, or a value that is not the record, must end in coding::DecodingError and nothing
// else; any other exception escapes and libFuzzer reports it. A record that decodes must also write
// back into JSON that decodes to an equal record.

#include "model/AccountRecords.h"
#include "model/AgentRecords.h"
#include "model/AssistantRecords.h"
#include "model/CommunityRecords.h"
#include "model/CourseRecords.h"
#include "model/DashboardRecord.h"
#include "model/DeadlineRecord.h"
#include "model/JSONValue.h"
#include "model/LessonRecords.h"
#include "model/LibraryRecords.h"
#include "model/ListEnvelope.h"
#include "model/MessageRecords.h"
#include "model/MoodleRecords.h"
#include "model/RecordCoding.h"
#include "model/ReviewRecords.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace {

template<class T> void decodeAs(const Json &json)
{
    T value;
    try {
        value = decodeJson<T>(json);
    } catch (const coding::DecodingError &) {
        return;
    }
    if constexpr (!coding::DecodeOnly<T>) {
        const Json written = encodeJson(value);
        T again;
        try {
            again = decodeJson<T>(written);
        } catch (const coding::DecodingError &e) {
            std::fprintf(stderr, "%s does not read back what it wrote: %s\n%s\n", typeid(T).name(), e.what(),
                         written.dump().c_str());
            std::abort();
        }
        if (!coding::valueEqual(value, again)) {
            std::fprintf(stderr, "%s reads back another value from %s\n", typeid(T).name(), written.dump().c_str());
            std::abort();
        }
    }
}

template<class... T> void decodeAsEach(const Json &json)
{
    (decodeAs<T>(json), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Json json;
    try {
        json = parseJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const coding::DecodingError &) {
        return 0;
    }
    decodeAsEach<JSONValue, OrvaneUser, AuthTokens, SendCodeResponse, OrvaneNotification, BillingPlan, CreditGrant,
                 BillingEntitlement, BillingCreditUsage, BillingSummary, AgentThreadMessage, AgentStage, AgentArtifact,
                 AgentJob, AgentThread, AgentEvent, AssistantReply, AssistantHistory, AssistantStreamMeta,
                 AssistantStreamDelta, AssistantStreamDone, PostMedia, Post, InteractionResult, CommunityPerson, Course,
                 CourseGenerationStatus, CoursewareSource, LogicalCourseware, Dashboard, Deadline, LessonContent,
                 KnowledgePoint, QuizItem, Lesson, Notebook, UploadDescriptor, SharedResource, PresignedUpload,
                 CompletedUploads, ResourceDownload, SignedObject, ChatMessage, MessageThread, OrvaneAIAccess,
                 OrvaneAIReply, InboxThread, DMMessage, MoodleConnection, MoodleCourse, MoodleCourseCatalog,
                 MoodleTestResult, ReviewItem, AttemptResult, ReviewCard, ReviewTodayEnvelope, ListEnvelope<Post>,
                 ListEnvelope<OrvaneNotification>>(json);
    return 0;
}
