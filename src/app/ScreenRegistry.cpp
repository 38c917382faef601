#include "app/ScreenRegistry.h"

void ScreenRegistry::addRoot(AppDestination destination, RootFactory factory)
{
    m_roots[destination] = std::move(factory);
}

void ScreenRegistry::addRoute(DetailRoute::Kind kind, RouteFactory factory)
{
    m_routes[kind] = std::move(factory);
}

void ScreenRegistry::addSheet(AppSheet sheet, SheetFactory factory)
{
    m_sheets[sheet] = std::move(factory);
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
    return found != m_sheets.end() && found->second ? found->second(context) : nullptr;
}

bool ScreenRegistry::retarget(QWidget *screen, const DetailRoute &route) const
{
    const auto found = m_retargets.find(route.kind());
    return screen && found != m_retargets.end() && found->second && found->second(screen, route);
}
