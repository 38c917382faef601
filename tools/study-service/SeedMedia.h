#pragma once

#include <string>

namespace studyservice {

// Small but real files for seeded media, so that every served link opens.
std::string tinyPng();
// A picture of a slide page (a title band, lines of text, a diagram box) for seeded figures, so a
// figure looks like the page it stands for. `seed` varies the layout and colours between pages.
std::string pagePng(int seed);
// A one-page PDF whose page shows `lines` (ASCII; the standard fonts know no Chinese).
std::string tinyPdf(const std::string &title, const std::string &lines);

} // namespace studyservice
