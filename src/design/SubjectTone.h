#pragma once

#include <QColor>
#include <QString>

#include <array>

// One of four colour sets from the palette that gives a course a stable colour of its own: the
// same position, or the same id, picks the same set on every screen and in every run.
struct SubjectTone
{
    QColor fill;    // the course's strong colour
    QColor soft;    // a light tint for large backgrounds
    QColor softInk; // text and icons drawn on `soft`

    static const std::array<SubjectTone, 4> &all();
    // The tone at `index`, wrapped into the palette (negative indices count from the end).
    static SubjectTone at(qint64 index);
    // The tone chosen by the id's hash.
    static SubjectTone forId(const QString &id);
    // The polynomial hash (× 31) of the id's Unicode scalars modulo 2^31.
    static quint32 hash(const QString &id);

    friend bool operator==(const SubjectTone &, const SubjectTone &) = default;
};
