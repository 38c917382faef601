/*
 * Gives JSONValue its key lookup, integer reading and equality, and converts it to and from the
 * library's ordered JSON tree. Decoding maps each JSON kind to one variant alternative and keeps
 * object keys exactly as written. Encoding walks the value back and sends doubles through the
 * double coder, so a non-finite number fails.
 */
#include "model/JSONValue.h"

#include "model/CodingInstantiation.h"
#include "model/Text.h"

#include <cmath>
#include <limits>

// Gives null both when this isn't an object and when the key is absent; keys match exactly, with
// no snake-case conversion.
const JSONValue *JSONValue::find(const QString &key) const
{
    const auto *o = object();
    if (!o)
        return nullptr;
    const auto it = o->find(key);
    return it == o->end() ? nullptr : &it->second;
}

namespace {

// Accepts an optional sign then one or more ASCII digits and nothing else: no spaces, no point,
// and a bare sign or empty text gives none. For example "12" builds acc 0, -1, -12, then negates
// it.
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
        // The division truncates toward zero, giving the smallest acc whose next step still fits,
        // so overflow is refused before it happens.
        if (acc < (min + digit) / 10)
            return std::nullopt;
        acc = acc * 10 - digit;
    }
    if (negative)
        return acc;
    // The minimum has no positive counterpart, so that magnitude without a minus sign gives none.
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
        // The range is half-open because 2^63 lies just past qint64's maximum and -2^63 is its
        // minimum; 2.9 gives 2, -2.9 gives -2, and NaN or infinity gives none.
        constexpr double twoTo63 = 9223372036854775808.0;
        if (std::isfinite(*d) && *d >= -twoTo63 && *d < twoTo63)
            return static_cast<qint64>(std::trunc(*d));
        return std::nullopt;
    }
    if (const auto *s = string())
        return parseDecimal(*s);
    // Booleans, null, arrays and objects give none.
    return std::nullopt;
}

bool operator==(const JSONValue &a, const JSONValue &b)
{
    // Different kinds are never equal, so Int 1 differs from Double 1.0; after this check each
    // case can dereference both sides.
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case JSONValue::Kind::String:
        return text::canonicallyEqual(*a.string(), *b.string());
    case JSONValue::Kind::Int:
        return *a.integer() == *b.integer();
    case JSONValue::Kind::Double:
        // IEEE comparison: NaN equals nothing, not even itself, and 0.0 equals -0.0.
        return *a.floating() == *b.floating();
    case JSONValue::Kind::Bool:
        return *a.boolean() == *b.boolean();
    case JSONValue::Kind::Array:
        // Elements recurse through this operator; object keys compare by plain QString equality,
        // not canonically.
        return *a.array() == *b.array();
    case JSONValue::Kind::Object:
        return *a.object() == *b.object();
    case JSONValue::Kind::Null:
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Wire form: any JSON value, its object keys kept as written.

namespace coding {

JSONValue ValueCoder<JSONValue>::decode(const Json &j)
{
    switch (j.type()) {
    case Json::value_t::null:
        return JSONValue(nullptr);
    case Json::value_t::boolean:
        return JSONValue(j.get<bool>());
    case Json::value_t::number_integer:
        return JSONValue(j.get<qint64>());
    // Unsigned values up to qint64's maximum stay integers; larger ones become doubles and may
    // lose precision.
    case Json::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        if (u <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return JSONValue(qint64(u));
        return JSONValue(double(u));
    }
    case Json::value_t::number_float:
        return JSONValue(j.get<double>());
    case Json::value_t::string:
        return JSONValue(ValueCoder<QString>::decode(j));
    case Json::value_t::array: {
        JSONValue::Array a;
        a.reserve(j.size());
        for (const auto &element : j)
            a.push_back(decode(element));
        return JSONValue(std::move(a));
    }
    case Json::value_t::object: {
        JSONValue::Object o;
        for (auto it = j.begin(); it != j.end(); ++it)
            o.emplace(QString::fromStdString(it.key()), decode(it.value()));
        return JSONValue(std::move(o));
    }
    default:
        // Other library kinds, such as binary, throw DecodingError; fail never returns.
        fail("Unsupported JSON value");
    }
}

Json ValueCoder<JSONValue>::encode(const JSONValue &v)
{
    switch (v.kind()) {
    case JSONValue::Kind::String:
        return v.string()->toStdString();
    case JSONValue::Kind::Int:
        return *v.integer();
    case JSONValue::Kind::Double:
        return ValueCoder<double>::encode(*v.floating());
    case JSONValue::Kind::Bool:
        return *v.boolean();
    case JSONValue::Kind::Array: {
        Json out = Json::array();
        for (const auto &element : *v.array())
            out.push_back(encode(element));
        return out;
    }
    case JSONValue::Kind::Object: {
        Json out = Json::object();
        // Keys come out in the map's QString order, not in the order they were read.
        for (const auto &[key, value] : *v.object())
            out[key.toStdString()] = encode(value);
        return out;
    }
    case JSONValue::Kind::Null:
        return nullptr;
    }
    return nullptr;
}

} // namespace coding

// Free-form bodies, and a number written as JSON writes it.
ORVANE_DECODABLE(JSONValue)
ORVANE_ENCODABLE(JSONValue)
