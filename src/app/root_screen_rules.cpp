/*
 * Decides the root screen in two steps: from() copies the state of the auth controller into plain
 * values, and chooseRootScreen() reads nothing but those, so its answer depends on no live object.
 * The checks run from start-up through update and session to role.
 */
#include "app/root_screen_rules.h"

#include "core/auth/auth_controller.h"

namespace tovran {

RootScreenInputs RootScreenInputs::from(bool initialized, AppUpdateStatus status, bool hasRelease,
                                        const AuthController &auth) {
    RootScreenInputs inputs;
    inputs.initialized = initialized;
    inputs.updateStatus = status;
    inputs.hasRelease = hasRelease;
    inputs.authInitializing = auth.isInitializing();
    inputs.hasSession = auth.session().has_value();
    inputs.isTovranUser = auth.isTovranUser();
    inputs.isBdrrm = auth.isBdrrm();
    inputs.isCitizen = auth.isCitizen();
    return inputs;
}

RootScreen chooseRootScreen(const RootScreenInputs &inputs) {
    if (!inputs.initialized) return RootScreen::splash;
    if (inputs.updateStatus == AppUpdateStatus::checking) return RootScreen::splash;
    // A required update without a release falls through to the session rules, so a signed-in
    // citizen still gets citizenApp.
    if (inputs.updateStatus == AppUpdateStatus::updateRequired && inputs.hasRelease) return RootScreen::updateRequired;
    if (inputs.authInitializing) return RootScreen::splash;
    if (!inputs.hasSession) return RootScreen::landing;
    if (inputs.isTovranUser) return RootScreen::adminConsole;
    if (inputs.isBdrrm) return RootScreen::bdrrmApp;
    if (inputs.isCitizen) return RootScreen::citizenApp;
    // Reached by a session that matches none of the three roles.
    return RootScreen::landing;
}

} // namespace tovran
