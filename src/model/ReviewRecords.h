#pragma once

#include "model/JSONValue.h"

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

    friend bool operator==(const ReviewItem &, const ReviewItem &);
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

        friend bool operator==(const KnowledgePointResult &, const KnowledgePointResult &);
    };

    QString attemptId;
    std::optional<JSONValue> answer; // a JSON null on the wire means no answer
    bool correct = false;
    std::optional<double> score;
    std::optional<JSONValue> correctAnswer;
    std::optional<QString> explanation;
    std::optional<KnowledgePointResult> knowledgePoint;

    friend bool operator==(const AttemptResult &, const AttemptResult &);
};

// The review screen's card: a review item and, beside its keys in the same object, the time of the
// card's previous review. Identified by `item.id`; never written back.
struct ReviewCard
{
    ReviewItem item;
    std::optional<QString> lastReviewAt;

    const QString &identity() const { return item.id; }

    friend bool operator==(const ReviewCard &, const ReviewCard &);
};

// The answer of review/today. Only `items` is read; `total` is the service's business.
struct ReviewTodayEnvelope
{
    std::vector<ReviewCard> items;
};
