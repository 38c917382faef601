#pragma once

#include "app/AppDestination.h"
#include "app/AppSheet.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

class QWidget;
class Session;
class ShellStore;

// The phases of the session whose whole-window screen an area gives: signed out, the sign-in;
// signed in without a profile, the onboarding. Start-up, the unavailable card and the signed-in
// split view are the shell's own.
enum class AppPhase { SignIn, Onboarding };

// What a registered screen is built with: the application's session and the shell store through
// which it navigates and shows toasts. The service is reached through the screen's own store.
struct ScreenContext
{
    Session &session;
    ShellStore &shell;
};

// The table from which the shell builds every screen an area owns: the root screen of each
// destination, the screen of each kind of detail route, each sheet's title and content, the
// screen of each phase and the settings window's content. Every area fills in its own entries
// from one registration function in its folder, so a new area edits no switch of the shell.
// Whatever nobody registered, the shell shows as a placeholder.
//
// An area may also be registered as deferred: the registry knows which entries it will bring,
// and runs its registration (which loads its code) only when one of them is first built.
class ScreenRegistry
{
public:
    // The entries of an area, named by their keys.
    struct Keys
    {
        std::vector<AppDestination> roots;
        std::vector<DetailRoute::Kind> routes;
        std::vector<AppSheet> sheets;
        std::vector<AppPhase> phases;
        bool settings = false;

        bool operator==(const Keys &) const = default;
    };

    using ScreenFactory = std::function<QWidget *(const ScreenContext &context)>;
    using RootFactory = ScreenFactory;
    using RouteFactory = std::function<QWidget *(const ScreenContext &context, const DetailRoute &route)>;
    using SheetFactory = ScreenFactory;
    using PhaseFactory = ScreenFactory;
    // Moves a screen built for a route of its kind to another route of that kind in place (the
    // lesson reader keeps its store when the student moves to the next lesson). False: the
    // screen cannot follow, and is built anew.
    using RouteRetarget = std::function<bool(QWidget *screen, const DetailRoute &route)>;

    // A second registration of the same key replaces the first.
    void addRoot(AppDestination destination, RootFactory factory);
    void addRoute(DetailRoute::Kind kind, RouteFactory factory);
    // The shell puts the content in a window-modal dialog of this title, sized by the content's
    // size hint; Esc closes it. The content closes it itself through the shell store.
    void addSheet(AppSheet sheet, const QString &title, SheetFactory factory);
    void addPhaseScreen(AppPhase phase, PhaseFactory factory);
    void addSettingsScreen(ScreenFactory factory);
    void addRouteRetarget(DetailRoute::Kind kind, RouteRetarget retarget);
    // `load` registers the area's entries, and is run once, the first time one of `keys` is built
    // or a sheet's title among them is asked for. It registers those keys only: an entry added for
    // one of them after this call replaces the area's, as any later registration does, and
    // whatever the area leaves out stays a placeholder.
    void addDeferredArea(Keys keys, std::function<void()> load);

    // The keys of every entry registered so far, deferred ones not counted until loaded.
    Keys keys() const;

    // A new, unparented screen; null when no area registered one.
    QWidget *buildRoot(AppDestination destination, const ScreenContext &context) const;
    QWidget *buildRoute(const DetailRoute &route, const ScreenContext &context) const;
    QWidget *buildSheet(AppSheet sheet, const ScreenContext &context) const;
    QWidget *buildPhaseScreen(AppPhase phase, const ScreenContext &context) const;
    QWidget *buildSettingsScreen(const ScreenContext &context) const;
    // The registered title, else the placeholder's.
    QString sheetTitle(AppSheet sheet) const;
    // Whether `screen`, built for a route of `route`'s kind, now shows `route`.
    bool retarget(QWidget *screen, const DetailRoute &route) const;

    ScreenRegistry() = default;
    // A deferred area's registration refers to the registry it registers into.
    ScreenRegistry(const ScreenRegistry &) = delete;
    ScreenRegistry &operator=(const ScreenRegistry &) = delete;

private:
    struct Deferred
    {
        Keys keys;
        std::function<void()> load;
    };
    // Runs the registration of the deferred area that brings the entry `brings` finds in its keys.
    void loadDeferred(const std::function<bool(const Keys &)> &brings) const;
    // The same for the area whose `list` holds `key`.
    template<typename Key> void loadDeferred(std::vector<Key> Keys::*list, Key key) const;
    // Whether an entry for `key` of `list` may be added now (while a deferred area registers, only
    // those of its keys nothing has replaced since); if so, no deferred area brings it any more.
    template<typename Key> bool claims(std::vector<Key> Keys::*list, Key key);

    struct Sheet
    {
        QString title;
        SheetFactory factory;
    };

    std::map<AppDestination, RootFactory> m_roots;
    std::map<DetailRoute::Kind, RouteFactory> m_routes;
    std::map<AppSheet, Sheet> m_sheets;
    std::map<AppPhase, PhaseFactory> m_phases;
    ScreenFactory m_settings;
    std::map<DetailRoute::Kind, RouteRetarget> m_retargets;
    // Taken out when run: building is const for the screens that ask, and loading an area only
    // completes what the registry was always going to hold.
    mutable std::vector<Deferred> m_deferred;
    mutable const Keys *m_loading = nullptr;
};
