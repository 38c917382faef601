#pragma once

#include "common/TestSupport.h"

#include <string>

// The pieces of a scripted answer (StudyService::scriptStream).

// `text` as it is, written after `delayMs`.
inline Json chunk(const std::string &text, int delayMs = 0)
{
    return Json{{"text", text}, {"delay_ms", delayMs}};
}

// One Server-Sent Event as the service writes it.
inline std::string sse(const char *name, const Json &data)
{
    return std::string("event: ") + name + "\ndata: " + jsonText(data) + "\n\n";
}
