/*
 * Maps each of the three grades to its arrow glyph, emoji and label, and to the pair of values
 * sent to the service. Each switch covers all three enumerators and returns an empty string only
 * for a value outside them.
 */
#include "features/review/ReviewGrade.h"

namespace ReviewGrades {

QString keyGlyph(ReviewGrade grade)
{
    switch (grade) {
    case ReviewGrade::Again:
        return QStringLiteral("←");
    case ReviewGrade::Hard:
        return QStringLiteral("↓");
    case ReviewGrade::Good:
        return QStringLiteral("→");
    }
    return {};
}

QString emoji(ReviewGrade grade)
{
    switch (grade) {
    case ReviewGrade::Again:
        return QStringLiteral("😵");
    case ReviewGrade::Hard:
        return QStringLiteral("🤔");
    case ReviewGrade::Good:
        return QStringLiteral("😎");
    }
    return {};
}

QString label(ReviewGrade grade)
{
    switch (grade) {
    case ReviewGrade::Again:
        return QStringLiteral("忘了");
    case ReviewGrade::Hard:
        return QStringLiteral("模糊");
    case ReviewGrade::Good:
        return QStringLiteral("熟了");
    }
    return {};
}

QString selfGrade(ReviewGrade grade)
{
    // Hard and Good both send "good". usedHint is what sets Hard apart, so Hard's body is "good"
    // with a hint.
    return grade == ReviewGrade::Again ? QStringLiteral("again") : QStringLiteral("good");
}

bool usedHint(ReviewGrade grade)
{
    return grade == ReviewGrade::Hard;
}

} // namespace ReviewGrades
