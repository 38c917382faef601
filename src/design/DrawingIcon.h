#pragma once

#include <QIcon>
#include <QString>

// A full-colour drawing (an SVG file) as an icon, drawn at whatever size it is asked for: the
// window's icon. A QIcon made from the file's name would load Qt's SVG icon-engine plugin to do
// the same, some milliseconds before the first window could show; the design draws with Qt SVG
// already.
namespace DrawingIcon {

// The drawing in `path`, scaled to fit the size asked for and centred. A file that is missing or
// not a drawing gives a null icon.
QIcon fromFile(const QString &path);

} // namespace DrawingIcon
