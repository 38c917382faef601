#include "features/account/AccountScreens.h"

#include "app/ScreenRegistry.h"
#include "features/account/ProfileIdentityForm.h"

void registerAccountScreens(ScreenRegistry &screens)
{
    screens.addSheet(AppSheet::ProfileEditor, [](const ScreenContext &context) {
        return new ProfileEditorSheet(context.session, context.shell);
    });
}
