#pragma once

#include "model/JsonCoding.h"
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

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("objectKey", &Asset::objectKey),
                              field("mimeType", &Asset::mimeType),
                              field("page", &Asset::page),
                              field("alt", &Asset::alt),
                              field("url", &Asset::url)};
        }
        ORVANE_RECORD_EQUALITY(Asset)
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

            static constexpr auto jsonFields()
            {
                using coding::field;
                return std::tuple{field("body", &ContentBlock::body),
                                  field("sourcePages", &ContentBlock::sourcePages),
                                  field("imageIndex", &ContentBlock::imageIndex),
                                  field("pageReferenceIndex", &ContentBlock::pageReferenceIndex)};
            }
            ORVANE_RECORD_EQUALITY(ContentBlock)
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

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("heading", &Section::heading),
                              field("body", &Section::body),
                              field("explanation", &Section::explanation),
                              field("sourcePages", &Section::sourcePages),
                              coding::custom("imageIndex", &Section::imageIndex, &Section::decodeLegacyImageIndex,
                                             [](const std::optional<qint64> &v) {
                                                 return v ? std::optional<Json>(*v) : std::nullopt;
                                             }),
                              field("layout", &Section::layout),
                              field("collapsed", &Section::collapsed),
                              field("blocks", &Section::blocks)};
        }
        ORVANE_RECORD_EQUALITY(Section)

    private:
        // Older lessons wrote the figure index as a number, a label with digits or a list of
        // either; whatever cannot be read gives no figure instead of failing the lesson.
        static std::optional<qint64> decodeLegacyImageIndex(const Json *value);
    };

    std::optional<std::vector<QString>> objectives;
    std::optional<std::vector<Section>> sections;
    std::optional<std::vector<Asset>> assets;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("objectives", &LessonContent::objectives),
                          field("sections", &LessonContent::sections),
                          field("assets", &LessonContent::assets)};
    }
    ORVANE_RECORD_EQUALITY(LessonContent)
};

// Identified by `id`.
struct KnowledgePoint
{
    QString id;
    QString title;
    std::optional<QString> explanation;
    std::optional<QString> sourcePages;
    std::optional<qint64> position;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &KnowledgePoint::id),
                          field("title", &KnowledgePoint::title),
                          field("explanation", &KnowledgePoint::explanation),
                          field("sourcePages", &KnowledgePoint::sourcePages),
                          field("position", &KnowledgePoint::position)};
    }
    ORVANE_RECORD_EQUALITY(KnowledgePoint)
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

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &QuizItem::id),
                          field("knowledgePointId", &QuizItem::knowledgePointId),
                          field("itemType", &QuizItem::itemType),
                          field("prompt", &QuizItem::prompt),
                          field("options", &QuizItem::options),
                          field("explanation", &QuizItem::explanation),
                          field("difficulty", &QuizItem::difficulty),
                          field("sourcePages", &QuizItem::sourcePages),
                          field("viewerAttempt", &QuizItem::viewerAttempt)};
    }
    ORVANE_RECORD_EQUALITY(QuizItem)
};

// One lesson. Identified by `id`.
struct Lesson
{
    // The lesson's course by name; no identity of its own.
    struct CourseRef
    {
        QString id;
        QString name;

        static constexpr auto jsonFields()
        {
            return std::tuple{coding::field("id", &CourseRef::id), coding::field("name", &CourseRef::name)};
        }
        ORVANE_RECORD_EQUALITY(CourseRef)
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

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &Lesson::id),
                          field("courseId", &Lesson::courseId),
                          field("title", &Lesson::title),
                          field("summary", &Lesson::summary),
                          field("state", &Lesson::state),
                          field("durationMin", &Lesson::durationMin),
                          field("progress", &Lesson::progress),
                          field("position", &Lesson::position),
                          field("sourceName", &Lesson::sourceName),
                          field("sourcePages", &Lesson::sourcePages),
                          field("updatedAt", &Lesson::updatedAt),
                          field("courseName", &Lesson::courseName),
                          field("course", &Lesson::course),
                          field("content", &Lesson::content),
                          field("knowledgePoints", &Lesson::knowledgePoints),
                          field("quiz", &Lesson::quiz)};
    }
    ORVANE_RECORD_EQUALITY(Lesson)
};
