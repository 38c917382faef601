#pragma once

#include <string>

namespace studyservice {

// Small but real files for seeded media, so that every served link opens.
std::string tinyPng();
// A one-page PDF whose page shows `lines` (ASCII; the standard fonts know no Chinese).
std::string tinyPdf(const std::string &title, const std::string &lines);

} // namespace studyservice
