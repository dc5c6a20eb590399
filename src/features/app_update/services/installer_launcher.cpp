#include "features/app_update/services/installer_launcher.h"

#include <QCoreApplication>
#include <QProcess>

#include <stdexcept>

namespace tovran {

void DetachedInstallerLauncher::launch(const QString &installerPath) {
    // Neither waited for nor kept: the installer outlives this program.
    if (!QProcess::startDetached(installerPath, {})) {
        throw std::runtime_error("The installer could not be started.");
    }
}

void DetachedInstallerLauncher::exitApplication() { QCoreApplication::exit(0); }

} // namespace tovran
