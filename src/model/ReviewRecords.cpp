/*
 * Gives each review record its JSON keys and instantiates the coders that RecordCoding.h declares.
 * Review items and attempt results get full coders; ReviewCard and the today envelope get decoders
 * only, since they are only read. The nested knowledge point result is coded before AttemptResult,
 * which holds it. Equality is then defined for the records, and the two answers the service sends
 * at the top level are made decodable.
 */
#include "model/ReviewRecords.h"

#include "model/CodingInstantiation.h"
#include "model/RecordCoding.h"

// ---------------------------------------------------------------------------------------------
// Wire form

namespace coding {

template<> struct RecordFields<ReviewItem>
{
    static constexpr auto jsonFields()
    {
        // Each string is the wire key for the member beside it. Renaming a member leaves the wire
        // form unchanged, while changing a string changes what is read and written.
        return std::tuple{field("id", &ReviewItem::id),
                          field("knowledgePointId", &ReviewItem::knowledgePointId),
                          field("quizItemId", &ReviewItem::quizItemId),
                          field("title", &ReviewItem::title),
                          field("explanation", &ReviewItem::explanation),
                          field("prompt", &ReviewItem::prompt),
                          field("options", &ReviewItem::options),
                          field("mastery", &ReviewItem::mastery),
                          field("streak", &ReviewItem::streak),
                          field("nextReviewAt", &ReviewItem::nextReviewAt),
                          field("lessonTitle", &ReviewItem::lessonTitle),
                          field("lessonId", &ReviewItem::lessonId),
                          field("courseName", &ReviewItem::courseName),
                          field("courseId", &ReviewItem::courseId),
                          field("sourcePages", &ReviewItem::sourcePages),
                          field("reason", &ReviewItem::reason),
                          field("difficulty", &ReviewItem::difficulty)};
    }
};
// This instantiation holds the coder's code that the ORVANE_RECORD_CODER declaration in
// RecordCoding.h points to. Other groups' records read and write ReviewItem through that
// declaration.
template struct RecordCoder<ReviewItem>;

template<> struct RecordFields<AttemptResult::KnowledgePointResult>
{
    using KnowledgePointResult = AttemptResult::KnowledgePointResult;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &KnowledgePointResult::id), field("title", &KnowledgePointResult::title),
                          field("mastery", &KnowledgePointResult::mastery),
                          field("nextReviewAt", &KnowledgePointResult::nextReviewAt),
                          field("scheduleReason", &KnowledgePointResult::scheduleReason)};
    }
};
template struct RecordCoder<AttemptResult::KnowledgePointResult>;

template<> struct RecordFields<AttemptResult>
{
    static constexpr auto jsonFields()
    {
        // The nested knowledgePoint is coded through
        // RecordCoder<AttemptResult::KnowledgePointResult>, which is instantiated above.
        return std::tuple{field("attemptId", &AttemptResult::attemptId),
                          field("answer", &AttemptResult::answer),
                          field("correct", &AttemptResult::correct),
                          field("score", &AttemptResult::score),
                          field("correctAnswer", &AttemptResult::correctAnswer),
                          field("explanation", &AttemptResult::explanation),
                          field("knowledgePoint", &AttemptResult::knowledgePoint)};
    }
};
template struct RecordCoder<AttemptResult>;

template<> struct RecordFields<ReviewCard>
{
    static constexpr auto jsonFields()
    {
        // The item's keys sit beside lastReviewAt in one object rather than under an "item" key.
        // For example, {"id":"a","prompt":"p",…,"lastReviewAt":"t"} fills item.id, item.prompt and
        // lastReviewAt.
        return std::tuple{inlined(&ReviewCard::item), field("lastReviewAt", &ReviewCard::lastReviewAt)};
    }
};
template struct RecordDecoder<ReviewCard>;

template<> struct RecordFields<ReviewTodayEnvelope>
{
    // Only "items" is mapped, so any "total" in the answer is not read.
    static constexpr auto jsonFields() { return std::tuple{field("items", &ReviewTodayEnvelope::items)}; }
};
template struct RecordDecoder<ReviewTodayEnvelope>;

} // namespace coding

// ReviewTodayEnvelope gets no equality; only its cards compare.
ORVANE_RECORD_EQUALITY(ReviewItem)
ORVANE_RECORD_EQUALITY(AttemptResult::KnowledgePointResult)
ORVANE_RECORD_EQUALITY(AttemptResult)
ORVANE_RECORD_EQUALITY(ReviewCard)

// What the service sends on its own.
ORVANE_DECODABLE(AttemptResult)
ORVANE_DECODABLE(ReviewTodayEnvelope)
