#pragma once

#include "features/citizen/onboarding/citizen_onboarding_selection.h"

class QWidget;

namespace tovran {

// Where the sign-in flow leads citizens. The landing and sign-in screens
// reach the citizen screens through here, so that they need not include them.
class AuthRoutes {
public:
    // The citizen confirms residency and picks a barangay first.
    static QWidget *registrationOnboardingScreen();
    // The registration form for an already chosen barangay.
    static QWidget *registerScreen(const CitizenOnboardingSelection &selection);
};

} // namespace tovran
