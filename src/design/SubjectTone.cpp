/*
 * Chooses one of four fixed colour sets for a course, either by position or by the hash of its id.
 * at() wraps any index into the table, and forId passes the hash through at(). The hash depends
 * only on the id's scalars, so the choice for an id stays the same across runs.
 */
#include "design/SubjectTone.h"

#include "design/Organic.h"
#include "design/UnicodeScalars.h"

const std::array<SubjectTone, 4> &SubjectTone::all()
{
    static const std::array<SubjectTone, 4> tones{{
        {Organic::accent, Organic::accent200, Organic::accent800},
        {Organic::accent2, Organic::sage200, Organic::sage700},
        {Organic::accent700, Organic::accent100, Organic::accent700},
        {Organic::sage700, Organic::sage100, Organic::sage800},
    }};
    return tones;
}

SubjectTone SubjectTone::at(qint64 index)
{
    // For example, index -1 gives -1 % 4 = -1, then (-1 + 4) % 4 = 3, the last tone.
    const qint64 count = qint64(all().size());
    // C++'s remainder takes the sign of the dividend, so one more step brings negatives round.
    return all()[std::size_t((index % count + count) % count)];
}

SubjectTone SubjectTone::forId(const QString &id)
{
    return at(qint64(hash(id)));
}

quint32 SubjectTone::hash(const QString &id)
{
    quint32 h = 0;
    // Masking after each step keeps the hash within 31 bits and non-negative; for example, "ab"
    // gives 97, then 97 × 31 + 98 = 3105.
    forEachUnicodeScalar(id, [&h](char32_t scalar) { h = (h * 31u + quint32(scalar)) & 0x7FFFFFFFu; });
    return h;
}
