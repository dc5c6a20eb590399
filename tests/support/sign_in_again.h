#pragma once

#include "core/auth/session_refusal.h"
#include "shared/widgets/form_failure_note.h"
#include "shared/widgets/load_state.h"

#include <QPushButton>
#include <QTest>

namespace tovran::test {

// Presses a form's "Sign in again" as the user would; true once sign-in was
// asked for. The session then counts as accepted, as once signed in again.
inline bool pressSignInAgain(FormFailureNote *note) {
    int asked = 0;
    SignInAgain::setHandler([&asked](QWidget *) { ++asked; });
    QTest::mouseClick(note->signInAgainButton(), Qt::LeftButton);
    const bool signedIn = QTest::qWaitFor([&asked] { return asked == 1; });
    SignInAgain::setHandler({});
    SessionRefusal::clear();
    return signedIn;
}

} // namespace tovran::test
