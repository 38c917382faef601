#include "model/LessonRecords.h"

#include "model/CodingInstantiation.h"
#include "model/RecordCoding.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <limits>

namespace {

constexpr qsizetype kSectionIdTextLength = 24;

// The first `count` user-perceived characters of `text`; a flag or a skin-toned emoji is one.
QString leadingGraphemes(const QString &text, qsizetype count)
{
    // A grapheme holds at least one code unit, so a text this short is whole anyway.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

// The first run of decimal digits in `text`, when it reads as a 64-bit integer. Any Unicode
// decimal digit belongs to a run (so a full-width or Arabic-Indic digit cannot split one), but
// only an all-ASCII run is read; superscript and circled digits are no decimal digits and so
// separate runs like letters do.
std::optional<qint64> firstDigitRun(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    qsizetype i = 0;
    while (i < codePoints.size() && !QChar::isDigit(codePoints[i]))
        ++i;
    if (i == codePoints.size())
        return std::nullopt;

    qint64 acc = 0;
    bool readable = true;
    for (; i < codePoints.size() && QChar::isDigit(codePoints[i]); ++i) {
        const char32_t c = char32_t(codePoints[i]);
        if (c < U'0' || c > U'9') {
            readable = false;
            continue;
        }
        const int digit = int(c - U'0');
        if (readable && acc > (std::numeric_limits<qint64>::max() - digit) / 10)
            readable = false;
        if (readable)
            acc = acc * 10 + digit;
    }
    if (!readable)
        return std::nullopt;
    return acc;
}

std::optional<qint64> wholeNumber(const Json &value)
{
    try {
        return coding::ValueCoder<qint64>::decode(value);
    } catch (const coding::DecodingError &) {
        return std::nullopt;
    }
}

bool isInteger(const Json &value)
{
    return value.is_number() && wholeNumber(value).has_value();
}

} // namespace

QString LessonContent::Section::id() const
{
    const QString head = heading.value_or(QString());
    // A present body wins even when empty; only a missing one lets the explanation stand in.
    const std::optional<QString> &text = body ? body : explanation;
    if (!text)
        return head;
    return head + leadingGraphemes(*text, kSectionIdTextLength);
}

namespace {

// Older lessons wrote the figure index as a number, a label with digits or a list of either;
// whatever cannot be read gives no figure instead of failing the lesson.
std::optional<qint64> decodeLegacyImageIndex(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;

    if (value->is_number())
        return wholeNumber(*value); // a fraction or an out-of-range number reads as nothing else

    if (value->is_string()) {
        // A text without digits could only be read by the list readings, which it cannot fill.
        return firstDigitRun(coding::ValueCoder<QString>::decode(*value));
    }

    if (value->is_array()) {
        if (std::all_of(value->begin(), value->end(), isInteger)) {
            if (value->empty())
                return std::nullopt;
            return wholeNumber(value->front());
        }
        if (std::all_of(value->begin(), value->end(), [](const Json &e) { return e.is_string(); })) {
            for (const auto &element : *value) {
                if (const auto index = firstDigitRun(coding::ValueCoder<QString>::decode(element)))
                    return index;
            }
        }
    }
    // Booleans, objects, mixed lists and lists of lists name no figure.
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Wire form

namespace coding {

template<> struct RecordFields<LessonContent::Asset>
{
    using Asset = LessonContent::Asset;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("objectKey", &Asset::objectKey), field("mimeType", &Asset::mimeType),
                          field("page", &Asset::page), field("alt", &Asset::alt), field("url", &Asset::url)};
    }
};
template struct RecordCoder<LessonContent::Asset>;

template<> struct RecordFields<LessonContent::Section::ContentBlock>
{
    using ContentBlock = LessonContent::Section::ContentBlock;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("body", &ContentBlock::body), field("sourcePages", &ContentBlock::sourcePages),
                          field("imageIndex", &ContentBlock::imageIndex),
                          field("pageReferenceIndex", &ContentBlock::pageReferenceIndex)};
    }
};
template struct RecordCoder<LessonContent::Section::ContentBlock>;

template<> struct RecordFields<LessonContent::Section>
{
    using Section = LessonContent::Section;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            field("heading", &Section::heading),
            field("body", &Section::body),
            field("explanation", &Section::explanation),
            field("sourcePages", &Section::sourcePages),
            custom("imageIndex", &Section::imageIndex, &decodeLegacyImageIndex,
                   [](const std::optional<qint64> &v) { return v ? std::optional<Json>(*v) : std::nullopt; }),
            field("layout", &Section::layout),
            field("collapsed", &Section::collapsed),
            field("blocks", &Section::blocks)};
    }
};
template struct RecordCoder<LessonContent::Section>;

template<> struct RecordFields<LessonContent>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("objectives", &LessonContent::objectives), field("sections", &LessonContent::sections),
                          field("assets", &LessonContent::assets)};
    }
};
template struct RecordCoder<LessonContent>;

template<> struct RecordFields<KnowledgePoint>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &KnowledgePoint::id), field("title", &KnowledgePoint::title),
                          field("explanation", &KnowledgePoint::explanation),
                          field("sourcePages", &KnowledgePoint::sourcePages),
                          field("position", &KnowledgePoint::position)};
    }
};
template struct RecordCoder<KnowledgePoint>;

template<> struct RecordFields<QuizItem>
{
    static constexpr auto jsonFields()
    {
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
};
template struct RecordCoder<QuizItem>;

template<> struct RecordFields<Lesson::CourseRef>
{
    using CourseRef = Lesson::CourseRef;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &CourseRef::id), field("name", &CourseRef::name)};
    }
};
template struct RecordCoder<Lesson::CourseRef>;

template<> struct RecordFields<Lesson>
{
    static constexpr auto jsonFields()
    {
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
};
template struct RecordCoder<Lesson>;

} // namespace coding

ORVANE_RECORD_EQUALITY(LessonContent::Asset)
ORVANE_RECORD_EQUALITY(LessonContent::Section::ContentBlock)
ORVANE_RECORD_EQUALITY(LessonContent::Section)
ORVANE_RECORD_EQUALITY(LessonContent)
ORVANE_RECORD_EQUALITY(KnowledgePoint)
ORVANE_RECORD_EQUALITY(QuizItem)
ORVANE_RECORD_EQUALITY(Lesson::CourseRef)
ORVANE_RECORD_EQUALITY(Lesson)

// What the service sends on its own.
ORVANE_DECODABLE(Lesson)

// A lesson draft carries its lesson in a free-form value.
template std::optional<LessonContent> decodeJSONValueAs<LessonContent>(const JSONValue &);
