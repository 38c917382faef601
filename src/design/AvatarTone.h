#pragma once

#include <QColor>
#include <QString>

#include <utility>

// The background and foreground of a person's letter avatar, chosen by a hash of their id so a
// person keeps their colours everywhere.
namespace AvatarTone {

// (background, foreground) for `text`; an empty text gives the first pair.
std::pair<QColor, QColor> colors(const QString &text);
// The polynomial hash (× 31) of the text's Unicode scalars with 64-bit wrap-around.
quint64 hash(const QString &text);

} // namespace AvatarTone
