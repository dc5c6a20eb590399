/*
 * Runs the release check and keeps its outcome as a status, a release and an error text, to be
 * read after changed(). checkForRelease() publishes the checking state with the other two cleared,
 * awaits the service, then stores the outcome and publishes again. dispose() ends this cycle: it
 * closes the service and silences the signal, and a check that resumes afterwards leaves the state
 * alone.
 */
#include "features/app_update/controllers/app_update_controller.h"

#include "features/app_update/data/app_update_api_service.h"

#include "core/network/api_exception.h"

#include "build_settings.h"

#include <QPointer>

namespace tovran {

AppUpdateController::AppUpdateController(QObject *parent)
    : QObject(parent), service_(new AppUpdateApiService(this)) {}

// The service is a QObject child, deleted only by the base destructor after this body, so
// dispose() can still use it here.
AppUpdateController::~AppUpdateController() { dispose(); }

int AppUpdateController::installedBuild() { return TOVRAN_APP_BUILD; }

QString AppUpdateController::installedVersion() { return QStringLiteral(TOVRAN_APP_VERSION); }

void AppUpdateController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    service_->dispose();
}

void AppUpdateController::notify() {
    if (!disposed_) emit changed();
}

QCoro::Task<void> AppUpdateController::checkForRelease() {
    // The status doubles as the lock: it is set before the first suspension, so a second call
    // returns at once.
    if (status_ == AppUpdateStatus::checking || disposed_) co_return;
    // The controller may be deleted while the request is awaited. This pointer then turns null and
    // has to be tested before any member, disposed_ included, is read.
    QPointer<AppUpdateController> self(this);
    // Saved before the reset below, because the catch block may have to put both back.
    const AppUpdateStatus previousStatus = status_;
    const std::optional<AppReleaseModel> previousRelease = release_;

    status_ = AppUpdateStatus::checking;
    release_.reset();
    errorMessage_.reset();
    notify();

    try {
        // Awaited from a named task: GCC 12 mishandles temporaries inside a co_await expression.
        auto fetching = service_->fetchRelease(QStringLiteral("windows"));
        auto release = co_await std::move(fetching);
        if (!self || disposed_) co_return;
        if (!release) {
            status_ = AppUpdateStatus::current;
        } else {
            // Only build numbers decide; version texts are for people.
            if (release->minimumSupportedBuild() > installedBuild()) {
                // With build 40 installed, a minimum of 42 and a latest of 45 end here. The
                // minimum is tested first because such a release would pass the latest-build test
                // too.
                status_ = AppUpdateStatus::updateRequired;
            } else if (release->latestBuild() > installedBuild()) {
                status_ = AppUpdateStatus::updateAvailable;
            } else {
                status_ = AppUpdateStatus::current;
            }
            // Moved only after the comparisons that read it; the release is kept even when the
            // program is current.
            release_ = std::move(release);
        }
    } catch (...) {
        if (!self || disposed_) co_return;
        // A program that had to update stays blocked: a failed re-check must
        // not become a way around the requirement.
        if (previousStatus == AppUpdateStatus::updateRequired && previousRelease) {
            status_ = AppUpdateStatus::updateRequired;
            release_ = previousRelease;
        } else {
            status_ = AppUpdateStatus::unavailable;
            release_.reset();
        }
        // std::current_exception() yields the failure only while its handler is running, so the
        // sentence is made inside the catch block.
        errorMessage_ = failureSentence(std::current_exception(),
                                        QStringLiteral("Unable to check for application updates."));
    }
    notify();
}

} // namespace tovran
