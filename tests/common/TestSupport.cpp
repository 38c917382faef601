/*
 * Wraps the JSON library's parsing and printing out of line; canonicalJsonText parses raw bytes
 * and prints them again.
 */
#include "common/TestSupport.h"

#include <nlohmann/json.hpp>

Json jsonFrom(const std::string &text)
{
    return Json::parse(text);
}

std::string jsonText(const Json &value)
{
    return value.dump();
}

std::string canonicalJsonText(const QByteArray &bytes)
{
    return nlohmann::json::parse(bytes.constBegin(), bytes.constEnd()).dump();
}
