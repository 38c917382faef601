#pragma once

#include <QString>

#include <array>

// The student's own verdict on a turned card, in the order of the grade tiles.
enum class ReviewGrade { Again, Hard, Good };

namespace ReviewGrades {

inline constexpr std::array<ReviewGrade, 3> all{ReviewGrade::Again, ReviewGrade::Hard, ReviewGrade::Good};

// The arrow key that grades a turned card with it: "←", "↓", "→".
QString keyGlyph(ReviewGrade grade);
QString emoji(ReviewGrade grade);
// "忘了", "模糊", "熟了".
QString label(ReviewGrade grade);

// What travels to the service: the service knows only "again" and "good"; "hard" is a good
// answer that needed a hint.
QString selfGrade(ReviewGrade grade);
bool usedHint(ReviewGrade grade);

} // namespace ReviewGrades
