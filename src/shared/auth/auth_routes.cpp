#include "shared/auth/auth_routes.h"

#include "features/citizen/onboarding/registration_onboarding_screen.h"
#include "shared/auth/register_screen.h"

namespace tovran {

QWidget *AuthRoutes::registrationOnboardingScreen() { return new RegistrationOnboardingScreen; }

QWidget *AuthRoutes::registerScreen(const CitizenOnboardingSelection &selection) {
    return new RegisterScreen(selection);
}

} // namespace tovran
