#pragma once

#include <QApplication>

// Widgets need an application; the benchmarks share one, offscreen.
inline void benchApplication()
{
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "orvane_bench";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}
