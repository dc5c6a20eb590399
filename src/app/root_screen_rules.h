#pragma once

#include "features/app_update/models/app_update_status.h"

namespace tovran {

class AuthController;

enum class RootScreen { splash, updateRequired, landing, adminConsole, bdrrmApp, citizenApp };

struct RootScreenInputs {
    bool initialized = false;
    AppUpdateStatus updateStatus = AppUpdateStatus::idle;
    bool hasRelease = false;
    bool authInitializing = true;
    bool hasSession = false;
    bool isTovranUser = false;
    bool isBdrrm = false;
    bool isCitizen = false;

    static RootScreenInputs from(bool initialized, AppUpdateStatus status, bool hasRelease, const AuthController &auth);
};

// The one screen at the root of the main window; the first rule that applies wins.
RootScreen chooseRootScreen(const RootScreenInputs &inputs);

} // namespace tovran
