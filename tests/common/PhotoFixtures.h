#pragma once

#include <QString>

// Photo files made once, offline, with libheif's HEVC encoder (x265): encoding a picture of this
// size takes longer than a test may, and the file itself is some 11 kB.
namespace PhotoFixtures {

// 8064 × 6048 (48 MP, as a phone takes them), #d03020 on its left half and #2040c0 on its right.
// Decoded whole it needs some 190 MB, beyond the image reader's allocation limit.
inline QString heic48mp()
{
    return qEnvironmentVariable("ORVANE_PHOTO_FIXTURES") + QStringLiteral("/photo-48mp.heic");
}

} // namespace PhotoFixtures
