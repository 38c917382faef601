/*
 * Keeps one factory per screen key and builds screens from them, running a deferred area's
 * registration on the first build or title lookup that needs one of its keys. Every add goes
 * through claims (or its settings equivalent), which limits what a running deferred load may
 * register and removes a directly added key from every waiting area, so that area neither
 * overwrites it nor loads for it. loadDeferred sets m_loading around the area's load so the adds
 * can tell the two cases apart.
 */
#include "app/ScreenRegistry.h"

#include <algorithm>

namespace {

template<typename Key> bool holds(const std::vector<Key> &keys, Key key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Keys come out in the map's sorted order, so keys() gives equal lists for the same entries
// whatever order they were added in.
template<typename Map> auto keysOf(const Map &map)
{
    std::vector<typename Map::key_type> keys;
    for (const auto &[key, value] : map)
        keys.push_back(key);
    return keys;
}

template<typename Key> void drop(std::vector<Key> &keys, Key key)
{
    keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
}

} // namespace

// m_loading points at the copy loadDeferred took out of m_deferred, so the drop loop never touches
// it, and keys dropped before the load began are already missing from that copy. Example: an area
// with routes {A}, then a direct addRoute(A, f): A leaves the area, so building A later loads
// nothing and f stays.
template<typename Key> bool ScreenRegistry::claims(std::vector<Key> Keys::*list, Key key)
{
    if (m_loading && !holds(m_loading->*list, key))
        return false;
    for (auto &area : m_deferred)
        drop(area.keys.*list, key);
    return true;
}

template<typename Key> void ScreenRegistry::loadDeferred(std::vector<Key> Keys::*list, Key key) const
{
    loadDeferred([&](const Keys &keys) { return holds(keys.*list, key); });
}

void ScreenRegistry::addRoot(AppDestination destination, RootFactory factory)
{
    if (!claims(&Keys::roots, destination))
        return;
    m_roots[destination] = std::move(factory);
}

void ScreenRegistry::addRoute(DetailRoute::Kind kind, RouteFactory factory)
{
    if (!claims(&Keys::routes, kind))
        return;
    m_routes[kind] = std::move(factory);
}

void ScreenRegistry::addSheet(AppSheet sheet, const QString &title, SheetFactory factory)
{
    if (!claims(&Keys::sheets, sheet))
        return;
    m_sheets[sheet] = Sheet{title, std::move(factory)};
}

void ScreenRegistry::addPhaseScreen(AppPhase phase, PhaseFactory factory)
{
    if (!claims(&Keys::phases, phase))
        return;
    m_phases[phase] = std::move(factory);
}

// The same rule as claims, for the single settings flag instead of a key list.
void ScreenRegistry::addSettingsScreen(ScreenFactory factory)
{
    if (m_loading && !m_loading->settings)
        return;
    for (auto &area : m_deferred)
        area.keys.settings = false;
    m_settings = std::move(factory);
}

void ScreenRegistry::addRouteRetarget(DetailRoute::Kind kind, RouteRetarget retarget)
{
    // A retarget goes with its route's screens: a deferred area brings it with them.
    if (m_loading && !holds(m_loading->routes, kind))
        return;
    m_retargets[kind] = std::move(retarget);
}

void ScreenRegistry::addDeferredArea(Keys keys, std::function<void()> load)
{
    m_deferred.push_back(Deferred{std::move(keys), std::move(load)});
}

ScreenRegistry::Keys ScreenRegistry::keys() const
{
    return Keys{keysOf(m_roots), keysOf(m_routes), keysOf(m_sheets), keysOf(m_phases), bool(m_settings)};
}

// Only the first area whose keys match is run, so each call loads at most one area.
void ScreenRegistry::loadDeferred(const std::function<bool(const Keys &)> &brings) const
{
    const auto found =
        std::find_if(m_deferred.begin(), m_deferred.end(), [&](const Deferred &area) { return brings(area.keys); });
    if (found == m_deferred.end())
        return;
    // Out of the list before it runs: a registration that fails is not tried on every build.
    const Deferred area = std::move(*found);
    m_deferred.erase(found);
    // An area without a load is still taken out of the list, so its keys stay placeholders.
    if (!area.load)
        return;
    // While this is set, each add accepts only this area's keys; anything the load leaves
    // unregistered stays a placeholder, since the area is no longer in the list to be found again.
    m_loading = &area.keys;
    area.load();
    m_loading = nullptr;
}

QWidget *ScreenRegistry::buildRoot(AppDestination destination, const ScreenContext &context) const
{
    loadDeferred(&Keys::roots, destination);
    const auto found = m_roots.find(destination);
    // Null both for a key nobody registered and for a registered but empty factory.
    return found != m_roots.end() && found->second ? found->second(context) : nullptr;
}

QWidget *ScreenRegistry::buildRoute(const DetailRoute &route, const ScreenContext &context) const
{
    loadDeferred(&Keys::routes, route.kind());
    const auto found = m_routes.find(route.kind());
    return found != m_routes.end() && found->second ? found->second(context, route) : nullptr;
}

QWidget *ScreenRegistry::buildSheet(AppSheet sheet, const ScreenContext &context) const
{
    loadDeferred(&Keys::sheets, sheet);
    const auto found = m_sheets.find(sheet);
    return found != m_sheets.end() && found->second.factory ? found->second.factory(context) : nullptr;
}

QWidget *ScreenRegistry::buildPhaseScreen(AppPhase phase, const ScreenContext &context) const
{
    loadDeferred(&Keys::phases, phase);
    const auto found = m_phases.find(phase);
    return found != m_phases.end() && found->second ? found->second(context) : nullptr;
}

QWidget *ScreenRegistry::buildSettingsScreen(const ScreenContext &context) const
{
    loadDeferred([](const Keys &keys) { return keys.settings; });
    return m_settings ? m_settings(context) : nullptr;
}

QString ScreenRegistry::sheetTitle(AppSheet sheet) const
{
    // Loading here too means a deferred sheet's registered title is shown, not the placeholder's,
    // even before its content is built.
    loadDeferred(&Keys::sheets, sheet);
    const auto found = m_sheets.find(sheet);
    return found != m_sheets.end() ? found->second.title : AppSheets::placeholderTitle(sheet);
}

bool ScreenRegistry::retarget(QWidget *screen, const DetailRoute &route) const
{
    // No deferred area is loaded here: a screen to retarget came from buildRoute, which already
    // loaded its route's area and with it the retarget.
    const auto found = m_retargets.find(route.kind());
    return screen && found != m_retargets.end() && found->second && found->second(screen, route);
}
