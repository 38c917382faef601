/*
 * Registers the library area's screen factories: three root destinations and one detail route,
 * each building its view from the context's shell, plus the session for deadlines.
 */
#include "features/library/LibraryScreens.h"

#include "app/ScreenRegistry.h"
#include "features/library/DeadlinesView.h"
#include "features/library/NotebookEditorView.h"
#include "features/library/NotebooksView.h"
#include "features/library/ResourcesView.h"

void registerLibraryScreens(ScreenRegistry &screens)
{
    screens.addRoot(AppDestination::Deadlines,
                    [](const ScreenContext &context) { return new DeadlinesView(context.session, context.shell); });
    screens.addRoot(AppDestination::Notebooks,
                    [](const ScreenContext &context) { return new NotebooksView(context.shell); });
    screens.addRoot(AppDestination::Resources,
                    [](const ScreenContext &context) { return new ResourcesView(context.shell); });
    screens.addRoute(DetailRoute::Kind::Notebook, [](const ScreenContext &context, const DetailRoute &route) {
        // A Notebook route carries its course id in the variant's Notebook alternative; std::get
        // throws std::bad_variant_access if the route holds another.
        return new NotebookEditorView(std::get<DetailRoute::Notebook>(route.value).courseId, context.shell);
    });
}

void orvane_register_library_screens(ScreenRegistry &screens)
{
    registerLibraryScreens(screens);
}
