#include "features/auth/AuthScreens.h"

#include "app/ScreenRegistry.h"
#include "features/auth/ProfileIdentityForm.h"

void registerAuthScreens(ScreenRegistry &screens)
{
    screens.addSheet(AppSheet::ProfileEditor, [](const ScreenContext &context) {
        return new ProfileEditorSheet(context.session, context.shell);
    });
}
