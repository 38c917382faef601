#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every shared control in its states, one sample widget per name: what the gallery draws, and
// what the design tests read for missing glyphs and cut-off texts.
namespace ControlSamples {

QStringList names();
// A new top-level sample (null for an unknown name); hovered controls are already hovered. The
// "screen" sample wants 1180 × 720.
QWidget *build(const QString &name);

} // namespace ControlSamples
