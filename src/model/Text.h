#pragma once

#include <QString>

namespace text {

// Service texts compare as canonically equivalent Unicode: "é" written precomposed equals
// "e" plus a combining accent. The plain comparison settles almost every case; only texts
// that differ byte-wise pay for normalisation.
inline bool canonicallyEqual(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace text
