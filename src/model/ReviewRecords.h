#pragma once

#include "model/JSONValue.h"
#include "model/JsonCoding.h"

#include <QString>

#include <optional>
#include <vector>

// One card of the daily review: a knowledge point with one of its quiz questions. Identified by `id`.
struct ReviewItem
{
    QString id;
    QString knowledgePointId;
    QString quizItemId;
    QString title;
    std::optional<QString> explanation;
    QString prompt;
    std::optional<std::vector<QString>> options;
    std::optional<double> mastery; // percent, 0 to 100
    std::optional<qint64> streak;
    std::optional<QString> nextReviewAt;
    std::optional<QString> lessonTitle;
    std::optional<QString> lessonId;
    std::optional<QString> courseName;
    std::optional<QString> courseId;
    std::optional<QString> sourcePages;
    std::optional<QString> reason;
    std::optional<QString> difficulty;

    static constexpr auto jsonFields()
    {
        using coding::field;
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
    ORVANE_RECORD_EQUALITY(ReviewItem)
};

// The service's verdict on one answer. No identity.
struct AttemptResult
{
    // A knowledge point's standing after the attempt; carries an `id` but is not identified by it.
    struct KnowledgePointResult
    {
        QString id;
        QString title;
        double mastery = 0;
        QString nextReviewAt;
        QString scheduleReason;

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("id", &KnowledgePointResult::id),
                              field("title", &KnowledgePointResult::title),
                              field("mastery", &KnowledgePointResult::mastery),
                              field("nextReviewAt", &KnowledgePointResult::nextReviewAt),
                              field("scheduleReason", &KnowledgePointResult::scheduleReason)};
        }
        ORVANE_RECORD_EQUALITY(KnowledgePointResult)
    };

    QString attemptId;
    std::optional<JSONValue> answer; // a JSON null on the wire means no answer
    bool correct = false;
    std::optional<double> score;
    std::optional<JSONValue> correctAnswer;
    std::optional<QString> explanation;
    std::optional<KnowledgePointResult> knowledgePoint;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("attemptId", &AttemptResult::attemptId),
                          field("answer", &AttemptResult::answer),
                          field("correct", &AttemptResult::correct),
                          field("score", &AttemptResult::score),
                          field("correctAnswer", &AttemptResult::correctAnswer),
                          field("explanation", &AttemptResult::explanation),
                          field("knowledgePoint", &AttemptResult::knowledgePoint)};
    }
    ORVANE_RECORD_EQUALITY(AttemptResult)
};

// The review screen's card: a review item and, beside its keys in the same object, the time of the
// card's previous review. Identified by `item.id`; never written back.
struct ReviewCard
{
    ReviewItem item;
    std::optional<QString> lastReviewAt;

    const QString &identity() const { return item.id; }

    static constexpr bool decodeOnly = true;
    static constexpr auto jsonFields()
    {
        return std::tuple{coding::inlined(&ReviewCard::item), coding::field("lastReviewAt", &ReviewCard::lastReviewAt)};
    }
    ORVANE_RECORD_EQUALITY(ReviewCard)
};
