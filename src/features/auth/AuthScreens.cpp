/*
 * Registers the sign-in side's screens: a factory for the sign-in phase, one for onboarding, and
 * the profile editor as a titled sheet, each building its view from the context it is handed.
 */
#include "features/auth/AuthScreens.h"

#include "app/ScreenRegistry.h"
#include "features/auth/LoginView.h"
#include "features/auth/OnboardingView.h"
#include "features/auth/ProfileIdentityForm.h"

void registerAuthScreens(ScreenRegistry &screens)
{
    screens.addPhaseScreen(AppPhase::SignIn, [](const ScreenContext &context) { return new LoginView(context.session); });
    screens.addPhaseScreen(AppPhase::Onboarding,
                           [](const ScreenContext &context) { return new OnboardingView(context.session); });
    // Unlike the two phase screens, the sheet's factory also passes the shell from the context.
    screens.addSheet(AppSheet::ProfileEditor, QStringLiteral("编辑个人资料"), [](const ScreenContext &context) {
        return new ProfileEditorSheet(context.session, context.shell);
    });
}
