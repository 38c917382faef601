#pragma once

#include "model/ReviewRecords.h"

#include <QString>

#include <optional>
#include <vector>

// The generated body of a lesson. No identity.
struct LessonContent
{
    // One figure. Identified by `objectKey`; sections and blocks point at figures by position.
    struct Asset
    {
        QString objectKey;
        std::optional<QString> mimeType;
        std::optional<qint64> page;
        std::optional<QString> alt;
        std::optional<QString> url;

        const QString &identity() const { return objectKey; }

        friend bool operator==(const Asset &, const Asset &);
    };

    struct Section
    {
        // One block of a section; blocks are told apart by their position.
        struct ContentBlock
        {
            std::optional<QString> body;
            std::optional<std::vector<qint64>> sourcePages; // page numbers here, a text elsewhere
            std::optional<qint64> imageIndex;               // read strictly, unlike the section's
            std::optional<qint64> pageReferenceIndex;

            friend bool operator==(const ContentBlock &, const ContentBlock &);
        };

        std::optional<QString> heading;
        std::optional<QString> body;
        std::optional<QString> explanation;
        std::optional<QString> sourcePages;
        std::optional<qint64> imageIndex; // position in the lesson's assets; read leniently
        std::optional<QString> layout;    // "original_page" or "knowledge_unit"
        std::optional<bool> collapsed;
        std::optional<std::vector<ContentBlock>> blocks;

        // The section's identity, derived each time from its texts and never stored: the heading
        // followed by the first 24 user-perceived characters of the body (or, without a body, of
        // the explanation).
        QString id() const;

        friend bool operator==(const Section &, const Section &);
    };

    std::optional<std::vector<QString>> objectives;
    std::optional<std::vector<Section>> sections;
    std::optional<std::vector<Asset>> assets;

    friend bool operator==(const LessonContent &, const LessonContent &);
};

// Identified by `id`.
struct KnowledgePoint
{
    QString id;
    QString title;
    std::optional<QString> explanation;
    std::optional<QString> sourcePages;
    std::optional<qint64> position;

    friend bool operator==(const KnowledgePoint &, const KnowledgePoint &);
};

// One quiz question with the viewer's attempt at it. Identified by `id`.
struct QuizItem
{
    QString id;
    QString knowledgePointId;
    std::optional<QString> itemType;
    QString prompt;
    std::optional<std::vector<QString>> options; // answers name a choice by its position, from 0
    std::optional<QString> explanation;
    std::optional<QString> difficulty;
    std::optional<QString> sourcePages;
    std::optional<AttemptResult> viewerAttempt;

    friend bool operator==(const QuizItem &, const QuizItem &);
};

// One lesson. Identified by `id`.
struct Lesson
{
    // The lesson's course by name; no identity of its own.
    struct CourseRef
    {
        QString id;
        QString name;

        friend bool operator==(const CourseRef &, const CourseRef &);
    };

    QString id;
    QString courseId;
    QString title;
    std::optional<QString> summary;
    std::optional<QString> state;
    std::optional<qint64> durationMin;
    std::optional<qint64> progress; // percent, 0 to 100
    std::optional<qint64> position;
    std::optional<QString> sourceName;
    std::optional<QString> sourcePages;
    std::optional<QString> updatedAt;
    std::optional<QString> courseName;
    std::optional<CourseRef> course;
    std::optional<LessonContent> content;
    std::optional<std::vector<KnowledgePoint>> knowledgePoints;
    std::optional<std::vector<QuizItem>> quiz;

    friend bool operator==(const Lesson &, const Lesson &);
};
