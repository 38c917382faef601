#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The symbols the screens name ("xmark", "checkmark.circle.fill", ...), drawn from the application's
// own icon set. Each symbol is a 24 × 24 drawing in which black is ink and white cuts holes into the
// ink, so one drawing serves every colour.
namespace OrganicIcon {

// Whether the set has a drawing for `name`.
bool has(const QString &name);
// Every symbol of the set.
QStringList names();
// `name` drawn in `color` in a square of `size` device-independent pixels, for a screen whose
// pixels are `devicePixelRatio` times finer. A name the set lacks gives a null pixmap.
QPixmap pixmap(const QString &name, qreal size, const QColor &color, qreal devicePixelRatio = 1);

} // namespace OrganicIcon
