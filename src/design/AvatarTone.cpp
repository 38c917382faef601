/*
 * Maps a text to one of four fixed (background, foreground) colour pairs by hashing its Unicode
 * scalars, so equal texts always get the same pair.
 */
#include "design/AvatarTone.h"

#include "design/Organic.h"
#include "design/UnicodeScalars.h"

#include <array>

namespace AvatarTone {

std::pair<QColor, QColor> colors(const QString &text)
{
    static constexpr std::array<std::pair<QColor, QColor>, 4> pairs{{
        {Organic::sage200, Organic::sage800},
        {Organic::accent200, Organic::accent800},
        {Organic::accent100, Organic::accent700},
        {Organic::neutral300, Organic::neutral800},
    }};
    // The hash modulo 4 picks the pair: for "ab" (97, 98), h = 97·31 + 98 = 3105, and 3105 % 4 = 1
    // gives the accent200/accent800 pair.
    return pairs[std::size_t(hash(text) % pairs.size())];
}

quint64 hash(const QString &text)
{
    quint64 h = 0;
    // Unsigned arithmetic wraps modulo 2^64 on long texts instead of overflowing.
    forEachUnicodeScalar(text, [&h](char32_t scalar) { h = h * 31u + quint64(scalar); });
    return h;
}

} // namespace AvatarTone
