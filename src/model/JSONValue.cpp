#include "model/JSONValue.h"

#include "model/Text.h"

#include <cmath>
#include <limits>

const JSONValue *JSONValue::find(const QString &key) const
{
    const auto *o = object();
    if (!o)
        return nullptr;
    const auto it = o->find(key);
    return it == o->end() ? nullptr : &it->second;
}

namespace {

std::optional<qint64> parseDecimal(const QString &s)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    if (i == s.size())
        return std::nullopt;
    // Accumulate as a negative number so that the most negative value fits.
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    qint64 acc = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (acc < (min + digit) / 10)
            return std::nullopt;
        acc = acc * 10 - digit;
    }
    if (negative)
        return acc;
    if (acc == min)
        return std::nullopt;
    return -acc;
}

} // namespace

std::optional<qint64> JSONValue::intValue() const
{
    if (const auto *i = integer())
        return *i;
    if (const auto *d = floating()) {
        constexpr double twoTo63 = 9223372036854775808.0;
        if (std::isfinite(*d) && *d >= -twoTo63 && *d < twoTo63)
            return static_cast<qint64>(std::trunc(*d));
        return std::nullopt;
    }
    if (const auto *s = string())
        return parseDecimal(*s);
    return std::nullopt;
}

bool operator==(const JSONValue &a, const JSONValue &b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case JSONValue::Kind::String:
        return text::canonicallyEqual(*a.string(), *b.string());
    case JSONValue::Kind::Int:
        return *a.integer() == *b.integer();
    case JSONValue::Kind::Double:
        return *a.floating() == *b.floating();
    case JSONValue::Kind::Bool:
        return *a.boolean() == *b.boolean();
    case JSONValue::Kind::Array:
        return *a.array() == *b.array();
    case JSONValue::Kind::Object:
        return *a.object() == *b.object();
    case JSONValue::Kind::Null:
        return true;
    }
    return false;
}
