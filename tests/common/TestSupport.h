#pragma once

#include "model/RecordCoding.h"

#include <QByteArray>
#include <QString>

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

// JSON text written with single quotes, as bytes (moc cannot read raw string literals).
inline QByteArray jq(const char *text)
{
    QByteArray bytes(text);
    bytes.replace('\'', '"');
    return bytes;
}
