#pragma once

#include "shared/auth/citizen_onboarding_selection.h"

#include <functional>

class QWidget;

namespace tovran {

// Where the sign-in flow leads citizens. The landing and sign-in screens
// reach the citizen screens through here, so that they need not include them.
class AuthRoutes {
public:
    using ScreenFactory = std::function<QWidget *()>;

    // The citizen onboarding screen belongs to a feature, which shared code
    // does not know: the application gives it before the first screen shows.
    static void setRegistrationOnboardingScreen(ScreenFactory factory);

    // The citizen confirms residency and picks a barangay first; null while
    // no onboarding screen was given.
    static QWidget *registrationOnboardingScreen();
    // The registration form for an already chosen barangay.
    static QWidget *registerScreen(const CitizenOnboardingSelection &selection);
};

} // namespace tovran
