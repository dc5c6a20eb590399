#pragma once

#include "features/citizen/onboarding/citizen_onboarding_selection.h"

class QWidget;

namespace tovran {

// Where the sign-in flow leads citizens. The barangay onboarding and the
// registration form are not built yet: until they are, both open a stand-in
// page that says so and leads back.
class AuthRoutes {
public:
    // The citizen confirms residency and picks a barangay first.
    static QWidget *registrationOnboardingScreen();
    // The registration form for an already chosen barangay.
    static QWidget *registerScreen(const CitizenOnboardingSelection &selection);
};

} // namespace tovran
