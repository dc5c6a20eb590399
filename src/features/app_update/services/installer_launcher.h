#pragma once

#include <QString>

namespace tovran {

// Starts a verified installer and ends this program so that the installer
// can replace it. Tests substitute both steps.
class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;
    // Starts the file as a detached process without arguments; throws when
    // it cannot be started.
    virtual void launch(const QString &installerPath) = 0;
    // Ends the program with exit code 0.
    virtual void exitApplication() = 0;
};

class DetachedInstallerLauncher : public InstallerLauncher {
public:
    void launch(const QString &installerPath) override;
    void exitApplication() override;
};

} // namespace tovran
