#pragma once

#include <QString>

// `text` without the horizontal blanks at its ends: spaces of every kind and tabs, never a line
// break. What a student typed into a one-line field, as the service should see it.
QString trimmedHorizontally(const QString &text);
