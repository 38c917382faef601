#pragma once

#include "model/RecordCoding.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

// The JSON parser and writer, out of line: compiled once for all tests rather than in each test that
// reads or prints a body.
Json jsonFrom(const std::string &text);
std::string jsonText(const Json &value);
// Key order carries no meaning, so bodies are compared as sorted-key dumps; the dump still tells
// 2 from 2.0 and "2", and null from a missing key.
std::string canonicalJsonText(const QByteArray &bytes);

// JSON fixtures in tests are written with single quotes for readability.
inline Json fixture(const char *text)
{
    QByteArray bytes(text);
    bytes.replace('\'', '"');
    return parseJson(bytes);
}

// Decodes a fixture, reporting a failure as no value so tables can state "fails" plainly.
template<class T> std::optional<T> tryDecode(const Json &j)
{
    try {
        return decodeJson<T>(j);
    } catch (const coding::DecodingError &) {
        return std::nullopt;
    }
}

template<class T> std::optional<T> tryDecode(const char *text)
{
    return tryDecode<T>(fixture(text));
}

// Whether bytes decode as T, for tables whose rows name the record type.
using DecodeCheck = bool (*)(const QByteArray &);
template<class T> bool decodes(const QByteArray &json)
{
    return tryDecode<T>(parseJson(json)).has_value();
}

// JSON text written with single quotes, as bytes (moc cannot read raw string literals).
inline QByteArray jq(const char *text)
{
    QByteArray bytes(text);
    bytes.replace('\'', '"');
    return bytes;
}

Q_DECLARE_METATYPE(DecodeCheck)
