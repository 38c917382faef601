#include "model/LessonRecords.h"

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

std::optional<qint64> LessonContent::Section::decodeLegacyImageIndex(const Json *value)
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
