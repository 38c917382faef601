#include "features/library/LibraryScreens.h"

#include "app/ScreenRegistry.h"
#include "features/library/DeadlinesView.h"

void registerLibraryScreens(ScreenRegistry &screens)
{
    screens.addRoot(AppDestination::Deadlines,
                    [](const ScreenContext &context) { return new DeadlinesView(context.session, context.shell); });
}
