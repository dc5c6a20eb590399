/*
 * Keeps one replaceable factory for the onboarding screen and builds the registration form
 * directly.
 */
#include "shared/auth/auth_routes.h"

#include "shared/auth/register_screen.h"

namespace tovran {

namespace {
AuthRoutes::ScreenFactory &registrationOnboardingFactory() {
    // Created on first use, so it is ready however early the setter is called. A later factory
    // replaces the earlier one.
    static AuthRoutes::ScreenFactory factory;
    return factory;
}
} // namespace

void AuthRoutes::setRegistrationOnboardingScreen(ScreenFactory factory) {
    registrationOnboardingFactory() = std::move(factory);
}

QWidget *AuthRoutes::registrationOnboardingScreen() {
    const auto &factory = registrationOnboardingFactory();
    return factory ? factory() : nullptr;
}

QWidget *AuthRoutes::registerScreen(const CitizenOnboardingSelection &selection) {
    return new RegisterScreen(selection);
}

} // namespace tovran
