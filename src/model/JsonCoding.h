#pragma once

// The wire format's coding rules, applied to every record. Private to the .cpp files of src/model
// and src/network (and to tests of the coding): everything else goes through model/Coding.h.
// - a record lists its fields once, in declared order, in its `RecordFields` (below), kept in
//   the .cpp file of its record group together with its coder's instantiation;
// - a field's wire key is its name in snake case; on decoding every key of a record's object is
//   converted from snake case before it is matched, so "avatar_url", "avatarUrl" and "AVATAR_URL"
//   fill `avatarUrl`; keys of maps and free-form values are data and are never converted;
// - std::optional fields are optional (missing or null gives none), every other field is required;
// - a failure anywhere fails the whole value: no partial records, no skipped list elements;
// - encoding writes required fields always and leaves optional fields without a value out.

#include "model/Coding.h"
#include "model/JSONValue.h"
#include "model/Text.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// Declared-order objects: decoding meets keys in wire order, encoding writes fields in declared order.
using Json = nlohmann::ordered_json;

namespace coding {

// The deepest nesting of arrays and objects a JSON text may have; a deeper one is refused as
// unreadable. Decoding recurses once per level, so without a bound a hostile body runs the stack
// out; no answer of the service comes near this.
inline constexpr int maxNestingDepth = 256;

std::string convertFromSnakeCase(std::string_view key);
std::string convertToSnakeCase(std::string_view name);

// ---------------------------------------------------------------------------------------------
// Field descriptors

template<class R, class M> struct Field
{
    std::string_view name;
    M R::*member;
};

// The inner record of a record that extends another: read from the whole object, written
// into the same object as the extra fields.
template<class R, class M> struct Inline
{
    M R::*member;
};

// A field with its own reading of the wire value (lenient fields, defaults). `decode` gets the
// value under the field's key, or nullptr when the key is missing; `encode` returns the value to
// write, or std::nullopt to leave the key out. A default that depends on fields declared before
// this one can take the record read so far as a second argument: `decode(const Json *, const R &)`.
template<class R, class M, class Dec, class Enc> struct Custom
{
    std::string_view name;
    M R::*member;
    Dec decode;
    Enc encode;
};

template<class R, class M> constexpr Field<R, M> field(std::string_view name, M R::*member)
{
    return {name, member};
}

template<class R, class M> constexpr Inline<R, M> inlined(M R::*member)
{
    return {member};
}

template<class R, class M, class Dec, class Enc>
constexpr Custom<R, M, Dec, Enc> custom(std::string_view name, M R::*member, Dec decode, Enc encode)
{
    return {name, member, decode, encode};
}

// A record's wire description, its fields in declared order:
//   template<>
//   struct coding::RecordFields<R>
//   {
//       static constexpr auto jsonFields() { return std::tuple{field("id", &R::id), ...}; }
//   };
// written in the .cpp file of the record's group, next to its coder's explicit instantiation.
template<class R> struct RecordFields;

template<class T> struct IsOptional : std::false_type
{};
template<class T> struct IsOptional<std::optional<T>> : std::true_type
{};

// ---------------------------------------------------------------------------------------------
// Decoding values

template<class T> T decodeValue(const Json &j);
template<class T> Json encodeValue(const T &value);

[[noreturn]] void fail(const std::string &what);
std::string kindName(const Json &j);

// How one type is read from and written as JSON: `static T decode(const Json &)` and
// `static Json encode(const T &)`; a record's coder also has `static bool equal(const T &, const T &)`.
// A type without one cannot be coded at all.
template<class T> struct ValueCoder;

template<> struct ValueCoder<QString>
{
    static QString decode(const Json &j);
    static Json encode(const QString &s) { return s.toStdString(); }
};

template<> struct ValueCoder<qint64>
{
    static qint64 decode(const Json &j);
    static Json encode(qint64 v) { return v; }
};

template<> struct ValueCoder<double>
{
    static double decode(const Json &j);
    static Json encode(double v);
};

template<> struct ValueCoder<bool>
{
    static bool decode(const Json &j);
    static Json encode(bool v) { return v; }
};

template<> struct ValueCoder<JSONValue>
{
    static JSONValue decode(const Json &j);
    static Json encode(const JSONValue &v);
};

template<class T> struct ValueCoder<std::vector<T>>
{
    static std::vector<T> decode(const Json &j)
    {
        if (!j.is_array())
            fail("expected an array, found " + kindName(j));
        std::vector<T> out;
        out.reserve(j.size());
        std::size_t index = 0;
        try {
            for (const auto &element : j) {
                out.push_back(decodeValue<T>(element));
                ++index;
            }
        } catch (const DecodingError &e) {
            fail("[" + std::to_string(index) + "]" + e.what());
        }
        return out;
    }
    static Json encode(const std::vector<T> &v)
    {
        Json out = Json::array();
        for (const auto &element : v)
            out.push_back(encodeValue(element));
        return out;
    }
};

template<class T> struct ValueCoder<std::map<QString, T>>
{
    static std::map<QString, T> decode(const Json &j)
    {
        if (!j.is_object())
            fail("expected an object, found " + kindName(j));
        std::map<QString, T> out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            try {
                out.emplace(QString::fromStdString(it.key()), decodeValue<T>(it.value()));
            } catch (const DecodingError &e) {
                fail("[\"" + it.key() + "\"]" + e.what());
            }
        }
        return out;
    }
    static Json encode(const std::map<QString, T> &m)
    {
        Json out = Json::object();
        for (const auto &[key, value] : m)
            out[key.toStdString()] = encodeValue(value);
        return out;
    }
};

// The keys of one record object after snake-case conversion, in wire order.
class ConvertedKeys
{
public:
    explicit ConvertedKeys(const Json &object);
    // The value whose converted key is `name`; the first in wire order when several convert alike.
    const Json *find(std::string_view name) const;
    const Json &object() const { return m_object; }

private:
    const Json &m_object;
    std::vector<std::pair<std::string, const Json *>> m_keys;
};

template<class R, class M> void decodeField(const ConvertedKeys &keys, R &record, const Field<R, M> &f)
{
    const Json *value = keys.find(f.name);
    try {
        if constexpr (IsOptional<M>::value) {
            if (value && !value->is_null())
                record.*(f.member) = decodeValue<typename M::value_type>(*value);
        } else {
            if (!value)
                fail(": missing required key");
            if (value->is_null())
                fail(": required key is null");
            record.*(f.member) = decodeValue<M>(*value);
        }
    } catch (const DecodingError &e) {
        fail("." + std::string(f.name) + e.what());
    }
}

template<class R, class M> void decodeField(const ConvertedKeys &keys, R &record, const Inline<R, M> &f)
{
    record.*(f.member) = decodeValue<M>(keys.object());
}

template<class R, class M, class Dec, class Enc>
void decodeField(const ConvertedKeys &keys, R &record, const Custom<R, M, Dec, Enc> &f)
{
    try {
        if constexpr (std::is_invocable_v<const Dec &, const Json *, const R &>)
            record.*(f.member) = f.decode(keys.find(f.name), std::as_const(record));
        else
            record.*(f.member) = f.decode(keys.find(f.name));
    } catch (const DecodingError &e) {
        fail("." + std::string(f.name) + e.what());
    }
}

template<class R> R decodeFields(const Json &j)
{
    if (!j.is_object())
        fail(" expected an object, found " + kindName(j));
    const ConvertedKeys keys(j);
    R record{};
    std::apply([&](const auto &...fields) { (decodeField(keys, record, fields), ...); }, RecordFields<R>::jsonFields());
    return record;
}

template<class T> T decodeValue(const Json &j)
{
    return ValueCoder<T>::decode(j);
}

// ---------------------------------------------------------------------------------------------
// Encoding values

template<class T> Json encodeValue(const T &value);

template<class R, class M> void encodeField(Json &out, const R &record, const Field<R, M> &f)
{
    const auto &value = record.*(f.member);
    if constexpr (IsOptional<M>::value) {
        if (value)
            out[convertToSnakeCase(f.name)] = encodeValue(*value);
    } else {
        out[convertToSnakeCase(f.name)] = encodeValue(value);
    }
}

template<class R, class M> void encodeField(Json &out, const R &record, const Inline<R, M> &f)
{
    const Json inner = encodeValue(record.*(f.member));
    for (auto it = inner.begin(); it != inner.end(); ++it)
        out[it.key()] = it.value();
}

template<class R, class M, class Dec, class Enc>
void encodeField(Json &out, const R &record, const Custom<R, M, Dec, Enc> &f)
{
    std::optional<Json> value = f.encode(record.*(f.member));
    if (value)
        out[convertToSnakeCase(f.name)] = std::move(*value);
}

template<class R> Json encodeFields(const R &record)
{
    Json out = Json::object();
    std::apply([&](const auto &...fields) { (encodeField(out, record, fields), ...); }, RecordFields<R>::jsonFields());
    return out;
}

template<class T> Json encodeValue(const T &value)
{
    return ValueCoder<T>::encode(value);
}

// ---------------------------------------------------------------------------------------------
// Equality: every field counted, texts canonically equivalent, doubles by IEEE equality.

template<class T> bool valueEqual(const T &a, const T &b);

template<class R, class M> bool fieldEqual(const R &a, const R &b, const Field<R, M> &f)
{
    return valueEqual(a.*(f.member), b.*(f.member));
}
template<class R, class M> bool fieldEqual(const R &a, const R &b, const Inline<R, M> &f)
{
    return valueEqual(a.*(f.member), b.*(f.member));
}
template<class R, class M, class Dec, class Enc>
bool fieldEqual(const R &a, const R &b, const Custom<R, M, Dec, Enc> &f)
{
    return valueEqual(a.*(f.member), b.*(f.member));
}

template<class R> bool fieldsEqual(const R &a, const R &b)
{
    return std::apply([&](const auto &...fields) { return (fieldEqual(a, b, fields) && ...); },
                      RecordFields<R>::jsonFields());
}

template<class T> bool valueEqual(const T &a, const T &b)
{
    if constexpr (std::is_same_v<T, QString>) {
        return text::canonicallyEqual(a, b);
    } else if constexpr (IsOptional<T>::value) {
        if (a.has_value() != b.has_value())
            return false;
        return !a || valueEqual(*a, *b);
    } else if constexpr (requires { ValueCoder<T>::equal(a, b); }) {
        return ValueCoder<T>::equal(a, b);
    } else if constexpr (requires {
                             typename T::value_type;
                             typename T::iterator;
                         }) {
        if (a.size() != b.size())
            return false;
        auto ib = b.begin();
        for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib) {
            if constexpr (requires {
                              ia->first;
                              ia->second;
                          }) {
                if (ia->first != ib->first || !valueEqual(ia->second, ib->second))
                    return false;
            } else if (!valueEqual(*ia, *ib)) {
                return false;
            }
        }
        return true;
    } else {
        return a == b;
    }
}

// ---------------------------------------------------------------------------------------------
// Record coders
//
// A record's coder reads, writes and compares it by its RecordFields. Its functions are compiled
// once, in the .cpp file that holds the record's fields (`template struct RecordCoder<R>;` there);
// RecordCoding.h declares every record's coder to the other files, so a record nested in another
// group's record is read through a call and its fields stay private to its own file.

template<class R> struct RecordCoder
{
    static R decode(const Json &j);
    static Json encode(const R &record);
    static bool equal(const R &a, const R &b);
};

// A record that is only ever read from the service: writing one is a compile-time error rather
// than a silent invention of a wire form.
template<class R> struct RecordDecoder
{
    static R decode(const Json &j);
    static bool equal(const R &a, const R &b);
};

// A request body: only ever written, never read back or compared.
template<class R> struct RecordEncoder
{
    static Json encode(const R &record);
};

template<class R> R RecordCoder<R>::decode(const Json &j)
{
    return decodeFields<R>(j);
}

template<class R> Json RecordCoder<R>::encode(const R &record)
{
    return encodeFields(record);
}

template<class R> bool RecordCoder<R>::equal(const R &a, const R &b)
{
    return fieldsEqual(a, b);
}

template<class R> R RecordDecoder<R>::decode(const Json &j)
{
    return decodeFields<R>(j);
}

template<class R> bool RecordDecoder<R>::equal(const R &a, const R &b)
{
    return fieldsEqual(a, b);
}

template<class R> Json RecordEncoder<R>::encode(const R &record)
{
    return encodeFields(record);
}

template<class T>
concept DecodeOnly = requires(const Json &j)
{
    ValueCoder<T>::decode(j);
}
&&!requires(const T &value)
{
    ValueCoder<T>::encode(value);
};

} // namespace coding

// Declares, at global scope, the coder of a record whose fields another .cpp file holds; that
// file has the matching `template struct coding::RecordCoder<Type>;` (or RecordDecoder).
#define ORVANE_RECORD_CODER(Type)                                                                                      \
    extern template struct coding::RecordCoder<Type>;                                                                  \
    template<> struct coding::ValueCoder<Type> : coding::RecordCoder<Type>                                             \
    {};

#define ORVANE_RECORD_DECODER(Type)                                                                                    \
    extern template struct coding::RecordDecoder<Type>;                                                                \
    template<> struct coding::ValueCoder<Type> : coding::RecordDecoder<Type>                                           \
    {};

// Defines the operator== a record declares: every field of its wire form counted.
#define ORVANE_RECORD_EQUALITY(Type)                                                                                   \
    bool operator==(const Type &a, const Type &b)                                                                      \
    {                                                                                                                  \
        return coding::ValueCoder<Type>::equal(a, b);                                                                  \
    }

// ---------------------------------------------------------------------------------------------
// Entry points

// Decodes a record (or any codable value) from parsed JSON; throws coding::DecodingError.
template<class T> T decodeJson(const Json &j)
{
    return coding::decodeValue<T>(j);
}

Json parseJson(const QByteArray &bytes); // throws coding::DecodingError on malformed JSON

template<class T> T decodeJson(const QByteArray &bytes)
{
    return decodeJson<T>(parseJson(bytes));
}

// Encodes to a JSON value; throws coding::EncodingError for a non-finite number.
template<class T> Json encodeJson(const T &value)
{
    return coding::encodeValue(value);
}

template<class T> QByteArray encodeJsonBytes(const T &value)
{
    const std::string s = encodeJson(value).dump();
    return QByteArray(s.data(), qsizetype(s.size()));
}
