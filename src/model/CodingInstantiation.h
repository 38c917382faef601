#pragma once

// The definitions of model/Coding.h's entry points, for the .cpp files that instantiate them:
// each type that crosses the wire on its own is instantiated once (ORVANE_DECODABLE,
// ORVANE_ENCODABLE), in the .cpp file that holds its wire description. No other file includes
// this: one that did would compile its own copy of what it calls, needing that type's coder in
// view, instead of linking the one instantiation.

#include "model/JsonCoding.h"

template<class T> T decodeRecord(const QByteArray &body)
{
    return decodeJson<T>(body);
}

template<class T> QByteArray encodeRecord(const T &value)
{
    return encodeJsonBytes(value);
}

template<class T> std::optional<T> decodeJSONValueAs(const JSONValue &value)
{
    try {
        return decodeJson<T>(coding::ValueCoder<JSONValue>::encode(value));
    } catch (const coding::DecodingError &) {
        return std::nullopt;
    } catch (const coding::EncodingError &) {
        return std::nullopt;
    }
}

#define ORVANE_DECODABLE(Type) template Type decodeRecord<Type>(const QByteArray &);
#define ORVANE_ENCODABLE(Type) template QByteArray encodeRecord<Type>(const Type &);
