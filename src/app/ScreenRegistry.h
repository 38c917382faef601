#pragma once

#include "app/AppDestination.h"

#include <functional>
#include <map>

class QWidget;
class Session;
class ShellStore;

// The three sheets of the main window, each opened by its flag in the shell store.
enum class AppSheet { MoodleSettings, ProfileEditor, Notifications };

// What a registered screen is built with: the application's session and the shell store through
// which it navigates. The service is reached through the screen's own store.
struct ScreenContext
{
    Session &session;
    ShellStore &shell;
};

// The table from which the split view builds its screens: the root screen of each destination,
// the screen of each kind of detail route and the content of each sheet. Every area fills in its
// own entries from one registration function in its folder, so a new area edits no switch of the
// shell. Whatever nobody registered, the shell shows as a placeholder.
class ScreenRegistry
{
public:
    using RootFactory = std::function<QWidget *(const ScreenContext &context)>;
    using RouteFactory = std::function<QWidget *(const ScreenContext &context, const DetailRoute &route)>;
    using SheetFactory = std::function<QWidget *(const ScreenContext &context)>;
    // Moves a screen built for a route of its kind to another route of that kind in place (the
    // lesson reader keeps its store when the student moves to the next lesson). False: the
    // screen cannot follow, and is built anew.
    using RouteRetarget = std::function<bool(QWidget *screen, const DetailRoute &route)>;

    // A second registration of the same key replaces the first.
    void addRoot(AppDestination destination, RootFactory factory);
    void addRoute(DetailRoute::Kind kind, RouteFactory factory);
    void addSheet(AppSheet sheet, SheetFactory factory);
    void addRouteRetarget(DetailRoute::Kind kind, RouteRetarget retarget);

    // A new, unparented screen; null when no area registered one.
    QWidget *buildRoot(AppDestination destination, const ScreenContext &context) const;
    QWidget *buildRoute(const DetailRoute &route, const ScreenContext &context) const;
    QWidget *buildSheet(AppSheet sheet, const ScreenContext &context) const;
    // Whether `screen`, built for a route of `route`'s kind, now shows `route`.
    bool retarget(QWidget *screen, const DetailRoute &route) const;

private:
    std::map<AppDestination, RootFactory> m_roots;
    std::map<DetailRoute::Kind, RouteFactory> m_routes;
    std::map<AppSheet, SheetFactory> m_sheets;
    std::map<DetailRoute::Kind, RouteRetarget> m_retargets;
};
