/*
 * Registers the account area's screens with the shell's ScreenRegistry: a factory for each of the
 * sign-in and onboarding phases, two titled sheets, and the settings screen.
 */
#include "features/account/AccountScreens.h"

#include "app/ScreenRegistry.h"
#include "features/account/LoginView.h"
#include "features/account/MoodleSettingsSheet.h"
#include "features/account/OnboardingView.h"
#include "features/account/ProfileIdentityForm.h"
#include "features/account/SettingsView.h"

void registerAccountScreens(ScreenRegistry &screens)
{
    // These are factories, not widgets: each lambda builds a new view from the context it is
    // given. Each passes the session, and the sheets and the settings screen also get the shell.
    screens.addPhaseScreen(AppPhase::SignIn,
                           [](const ScreenContext &context) { return new LoginView(context.session); });
    screens.addPhaseScreen(AppPhase::Onboarding,
                           [](const ScreenContext &context) { return new OnboardingView(context.session); });
    screens.addSheet(AppSheet::ProfileEditor, QStringLiteral("编辑个人资料"), [](const ScreenContext &context) {
        return new ProfileEditorSheet(context.session, context.shell);
    });
    screens.addSheet(AppSheet::MoodleSettings, QStringLiteral("Moodle 同步设置"), [](const ScreenContext &context) {
        return new MoodleSettingsSheet(context.session, context.shell);
    });
    screens.addSettingsScreen(
        [](const ScreenContext &context) { return new SettingsView(context.session, context.shell); });
}

void orvane_register_account_screens(ScreenRegistry &screens)
{
    // Only forwards, so both names register the same screens.
    registerAccountScreens(screens);
}
