#pragma once

// Every record's coder, declared for the .cpp files of src/model and src/network (and for tests of
// the coding). Each is defined, with the record's fields, in its group's .cpp file; a record that
// holds another group's record reads and writes it through this declaration. Private like
// JsonCoding.h: code above src/network uses model/Coding.h.

#include "model/AccountRecords.h"
#include "model/AgentRecords.h"
#include "model/AssistantRecords.h"
#include "model/CommunityRecords.h"
#include "model/CourseRecords.h"
#include "model/DashboardRecord.h"
#include "model/DeadlineRecord.h"
#include "model/JSONValue.h"
#include "model/JsonCoding.h"
#include "model/LessonRecords.h"
#include "model/LibraryRecords.h"
#include "model/ListEnvelope.h"
#include "model/MessageRecords.h"
#include "model/MoodleRecords.h"
#include "model/ReviewRecords.h"

// Account (AccountRecords.cpp)
ORVANE_RECORD_CODER(OrvaneUser)
ORVANE_RECORD_CODER(AuthTokens)
ORVANE_RECORD_CODER(SendCodeResponse)
ORVANE_RECORD_CODER(OrvaneNotification)
ORVANE_RECORD_CODER(BillingPlan)
ORVANE_RECORD_CODER(CreditGrant)
ORVANE_RECORD_CODER(BillingEntitlement)
ORVANE_RECORD_CODER(BillingCreditUsage)
ORVANE_RECORD_CODER(BillingSummary)

// Course generation agent (AgentRecords.cpp)
ORVANE_RECORD_CODER(AgentThreadMessage)
ORVANE_RECORD_CODER(AgentStage)
ORVANE_RECORD_CODER(AgentArtifact)
ORVANE_RECORD_CODER(AgentJob)
ORVANE_RECORD_CODER(AgentThread)
ORVANE_RECORD_CODER(AgentEvent)

// Lesson assistant (AssistantRecords.cpp)
ORVANE_RECORD_CODER(AssistantReply::Citation)
ORVANE_RECORD_CODER(AssistantReply)
ORVANE_RECORD_CODER(AssistantHistory::Conversation)
ORVANE_RECORD_CODER(AssistantHistory::StoredMessage)
ORVANE_RECORD_CODER(AssistantHistory)
ORVANE_RECORD_DECODER(AssistantStreamMeta)
ORVANE_RECORD_DECODER(AssistantStreamDelta)
ORVANE_RECORD_DECODER(AssistantStreamDone)

// Community (CommunityRecords.cpp)
ORVANE_RECORD_CODER(PostMedia)
ORVANE_RECORD_CODER(Post::Counts)
ORVANE_RECORD_CODER(Post::Viewer)
ORVANE_RECORD_CODER(Post)
ORVANE_RECORD_CODER(InteractionResult)
ORVANE_RECORD_CODER(CommunityPerson)

// Courses (CourseRecords.cpp)
ORVANE_RECORD_CODER(Course::DeadlineStub)
ORVANE_RECORD_CODER(Course)
ORVANE_RECORD_CODER(CourseGenerationStatus::Current)
ORVANE_RECORD_CODER(CourseGenerationStatus)
ORVANE_RECORD_CODER(CoursewareSource)
ORVANE_RECORD_CODER(LogicalCourseware::Manifest)
ORVANE_RECORD_CODER(LogicalCourseware::PublishedLesson)
ORVANE_RECORD_CODER(LogicalCourseware::AgentJobSummary)
ORVANE_RECORD_CODER(LogicalCourseware)

// Dashboard (DashboardRecord.cpp)
ORVANE_RECORD_CODER(Dashboard::Stats)
ORVANE_RECORD_CODER(Dashboard::Week::Day)
ORVANE_RECORD_CODER(Dashboard::Week::CourseMastery)
ORVANE_RECORD_CODER(Dashboard::Week)
ORVANE_RECORD_CODER(Dashboard::Activity)
ORVANE_RECORD_CODER(Dashboard::MoodleStatus::Job)
ORVANE_RECORD_CODER(Dashboard::MoodleStatus)
ORVANE_RECORD_CODER(Dashboard)

// Deadlines (DeadlineRecord.cpp)
ORVANE_RECORD_CODER(Deadline)

// Lessons (LessonRecords.cpp)
ORVANE_RECORD_CODER(LessonContent::Asset)
ORVANE_RECORD_CODER(LessonContent::Section::ContentBlock)
ORVANE_RECORD_CODER(LessonContent::Section)
ORVANE_RECORD_CODER(LessonContent)
ORVANE_RECORD_CODER(KnowledgePoint)
ORVANE_RECORD_CODER(QuizItem)
ORVANE_RECORD_CODER(Lesson::CourseRef)
ORVANE_RECORD_CODER(Lesson)

// Library (LibraryRecords.cpp)
ORVANE_RECORD_CODER(Notebook::CourseReference)
ORVANE_RECORD_CODER(Notebook)
ORVANE_RECORD_CODER(UploadDescriptor)
ORVANE_RECORD_CODER(SharedResource)
ORVANE_RECORD_CODER(PresignedUpload::Item)
ORVANE_RECORD_CODER(PresignedUpload)
ORVANE_RECORD_CODER(CompletedUploads::Item)
ORVANE_RECORD_CODER(CompletedUploads)
ORVANE_RECORD_CODER(ResourceDownload)
ORVANE_RECORD_CODER(SignedObject)

// Direct messages (MessageRecords.cpp)
ORVANE_RECORD_CODER(ChatMessage)
ORVANE_RECORD_CODER(MessageThread::Request)
ORVANE_RECORD_CODER(MessageThread)
ORVANE_RECORD_CODER(OrvaneAIAccess)
ORVANE_RECORD_CODER(OrvaneAIReply)
ORVANE_RECORD_CODER(InboxThread)
ORVANE_RECORD_DECODER(DMMessage)
ORVANE_RECORD_DECODER(DMProfile)
ORVANE_RECORD_DECODER(DMConversation)
ORVANE_RECORD_DECODER(DMAIRetryResponse)

// Moodle link (MoodleRecords.cpp)
ORVANE_RECORD_DECODER(MoodleConnection)
ORVANE_RECORD_CODER(MoodleCourse)
ORVANE_RECORD_CODER(MoodleCourseCatalog)
ORVANE_RECORD_CODER(MoodleTestResult)

// Review (ReviewRecords.cpp)
ORVANE_RECORD_CODER(ReviewItem)
ORVANE_RECORD_CODER(AttemptResult::KnowledgePointResult)
ORVANE_RECORD_CODER(AttemptResult)
ORVANE_RECORD_DECODER(ReviewCard)
ORVANE_RECORD_DECODER(ReviewTodayEnvelope)

// The answer of every list endpoint, for any element type with a coder.

namespace coding {

template<class T> struct RecordFields<ListEnvelope<T>>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("items", &ListEnvelope<T>::items), field("total", &ListEnvelope<T>::total)};
    }
};

template<class T> struct ValueCoder<ListEnvelope<T>> : RecordCoder<ListEnvelope<T>>
{};

} // namespace coding
