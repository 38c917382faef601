#pragma once

#include "app/ScreenRegistry.h"

#include <QString>

#include <vector>

// Every feature area's screens. Each area is a library of its own, loaded when one of its screens
// is first built: a start on the home page loads the home area and none of the others. A new area
// adds its line to the table in AreaScreens.cpp; the split view itself does not change.
void registerAreaScreens(ScreenRegistry &screens);

// What an area must set up before the application object exists (what the notebook editor's
// web engine, loaded later, asks of the application). main() calls it first.
void prepareAreasBeforeApplication();

namespace AreaScreens {

// An area as the table knows it: its folder's name and the entries its registration adds.
struct Area
{
    QString name;
    ScreenRegistry::Keys keys;
};
const std::vector<Area> &areas();

// Loads the area's library (liborvane_<name>.so, beside this one) and registers its screens into
// `screens`. False, with the reason in `error`, when the library or its entry cannot be found.
bool load(const QString &name, ScreenRegistry &screens, QString *error = nullptr);

} // namespace AreaScreens
