#include "app/ScreenRegistry.h"

void ScreenRegistry::addRoot(AppDestination destination, RootFactory factory)
{
    m_roots[destination] = std::move(factory);
}

void ScreenRegistry::addRoute(DetailRoute::Kind kind, RouteFactory factory)
{
    m_routes[kind] = std::move(factory);
}

void ScreenRegistry::addSheet(AppSheet sheet, const QString &title, SheetFactory factory)
{
    m_sheets[sheet] = Sheet{title, std::move(factory)};
}

void ScreenRegistry::addPhaseScreen(AppPhase phase, PhaseFactory factory)
{
    m_phases[phase] = std::move(factory);
}

void ScreenRegistry::addSettingsScreen(ScreenFactory factory)
{
    m_settings = std::move(factory);
}

void ScreenRegistry::addRouteRetarget(DetailRoute::Kind kind, RouteRetarget retarget)
{
    m_retargets[kind] = std::move(retarget);
}

QWidget *ScreenRegistry::buildRoot(AppDestination destination, const ScreenContext &context) const
{
    const auto found = m_roots.find(destination);
    return found != m_roots.end() && found->second ? found->second(context) : nullptr;
}

QWidget *ScreenRegistry::buildRoute(const DetailRoute &route, const ScreenContext &context) const
{
    const auto found = m_routes.find(route.kind());
    return found != m_routes.end() && found->second ? found->second(context, route) : nullptr;
}

QWidget *ScreenRegistry::buildSheet(AppSheet sheet, const ScreenContext &context) const
{
    const auto found = m_sheets.find(sheet);
    return found != m_sheets.end() && found->second.factory ? found->second.factory(context) : nullptr;
}

QWidget *ScreenRegistry::buildPhaseScreen(AppPhase phase, const ScreenContext &context) const
{
    const auto found = m_phases.find(phase);
    return found != m_phases.end() && found->second ? found->second(context) : nullptr;
}

QWidget *ScreenRegistry::buildSettingsScreen(const ScreenContext &context) const
{
    return m_settings ? m_settings(context) : nullptr;
}

QString ScreenRegistry::sheetTitle(AppSheet sheet) const
{
    const auto found = m_sheets.find(sheet);
    return found != m_sheets.end() ? found->second.title : AppSheets::placeholderTitle(sheet);
}

bool ScreenRegistry::retarget(QWidget *screen, const DetailRoute &route) const
{
    const auto found = m_retargets.find(route.kind());
    return screen && found != m_retargets.end() && found->second && found->second(screen, route);
}
