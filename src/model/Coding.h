#pragma once

// The bytes of the wire, for code that never sees JSON itself. Everything above src/network
// reads and writes the service's bodies through these three and nothing else, so parsing JSON
// stays in the .cpp files of src/model and src/network.
//
// Each is declared only. Its instantiation for a type lives next to that type's wire description
// (the record group's .cpp in src/model, RequestBodies.cpp for what the client sends): every
// record, list answer, bare list and free-form value that crosses the wire on its own has one.
// A type without one is a link error rather than a second, silently different reading.
//
// The coding rules themselves (snake-case keys, optional and required fields, whole-value
// failure, the nesting bound, declared-order encoding) are JsonCoding.h's. A record that
// declares operator== compares every field of its wire form: texts as canonically equivalent
// Unicode, numbers exactly.

#include <QByteArray>

#include <optional>
#include <stdexcept>

class JSONValue;

namespace coding {

// A body that is no JSON, nests too deep, or does not hold the expected value. Nothing of it
// is kept: a failure anywhere fails the whole value.
class DecodingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A value JSON cannot carry (a non-finite number).
class EncodingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace coding

// The value a body holds; throws coding::DecodingError.
template<class T> T decodeRecord(const QByteArray &body);

// The body for a value, its fields in declared order; throws coding::EncodingError.
template<class T> QByteArray encodeRecord(const T &value);

// Turns a free-form value into a record by the record rules (its keys converted on the way);
// no value when it does not hold such a record.
template<class T> std::optional<T> decodeJSONValueAs(const JSONValue &value);
