/*
 * Holds the current branding in one controller and saves edits through another. A load takes
 * effect only if its number is still the newest when the answer arrives; a successful save hands
 * the server's answer to the first controller, which applies it and so outdates a load in flight.
 * Both announce changes through changed(), which falls silent after dispose(), and both check
 * after an await that they still exist before touching a member.
 */
#include "features/application_branding/controllers/application_branding_controller.h"

#include "core/network/api_exception.h"

#include <QPointer>

namespace tovran {

ApplicationBrandingController::ApplicationBrandingController(ApplicationBrandingApiService *service, QObject *parent)
    : QObject(parent), service_(service) {
    // The controller becomes the service's parent and owner. Children are deleted after the
    // destructor's body, so the dispose() call there still finds the service.
    service_->setParent(this);
}

ApplicationBrandingController::~ApplicationBrandingController() { dispose(); }

void ApplicationBrandingController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // Moving the number on outdates a load in flight.
    ++requestCounter_;
    service_->dispose();
}

void ApplicationBrandingController::notify() {
    if (!disposed_) emit changed();
}

QCoro::Task<void> ApplicationBrandingController::loadBranding() {
    // The coroutine can outlive the controller, so this guard is asked first after the await,
    // before a member is read.
    QPointer<ApplicationBrandingController> self(this);
    const int requestNumber = ++requestCounter_;
    // Once a server answer or a save has been applied, further loads count as refreshing instead
    // of loading.
    if (hasLoadedFromServer_) {
        isRefreshing_ = true;
    } else {
        isLoading_ = true;
    }
    notify();
    std::optional<ApplicationBrandingModel> answer;
    try {
        answer = co_await service_->fetchCurrentBranding();
    } catch (...) {
        // A failed read keeps whatever branding is shown and says nothing.
    }
    // With loads 1 and 2 overlapping, the answer to 1 finds the counter at 2 and leaves without
    // clearing the flags, which by then belong to load 2.
    if (!self || disposed_ || requestNumber != requestCounter_) co_return;
    if (answer) {
        branding_ = std::move(*answer);
        hasLoadedFromServer_ = true;
    }
    // A failed read gets here too, so the flags don't stay up when nothing came back.
    isLoading_ = false;
    isRefreshing_ = false;
    notify();
}

void ApplicationBrandingController::applyBranding(const ApplicationBrandingModel &model) {
    if (disposed_) return;
    // A load still in flight started before this save and must not undo it.
    ++requestCounter_;
    isLoading_ = false;
    isRefreshing_ = false;
    branding_ = model;
    hasLoadedFromServer_ = true;
    notify();
}

ApplicationBrandingSettingsController::ApplicationBrandingSettingsController(
    ApplicationBrandingAdminApiService *service, ApplicationBrandingController *brandingController, QObject *parent)
    : QObject(parent), service_(service), brandingController_(brandingController) {
    service_->setParent(this);
}

ApplicationBrandingSettingsController::~ApplicationBrandingSettingsController() { dispose(); }

void ApplicationBrandingSettingsController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    service_->dispose();
}

void ApplicationBrandingSettingsController::notify() {
    if (!disposed_) emit changed();
}

void ApplicationBrandingSettingsController::setError(const QString &message) {
    if (disposed_) return;
    errorMessage_ = message;
    successMessage_.reset();
    notify();
}

void ApplicationBrandingSettingsController::clearFeedback() {
    if (!errorMessage_ && !successMessage_) return;
    errorMessage_.reset();
    successMessage_.reset();
    notify();
}

QCoro::Task<bool> ApplicationBrandingSettingsController::saveBranding(QString appName,
                                                                     std::optional<QByteArray> logoBytes,
                                                                     std::optional<QString> logoFileName,
                                                                     bool removeLogo, QString shortName,
                                                                     QString subtitle) {
    // A call during a running save returns false without a message and leaves that save alone.
    if (disposed_ || isSaving_) co_return false;
    const bool hasBytes = logoBytes && !logoBytes->isEmpty();
    const bool hasName = logoFileName && !logoFileName->trimmed().isEmpty();
    // Bytes and file name must come together or not at all; an empty array or a blank name counts
    // as absent.
    if (hasBytes != hasName) {
        setError(QStringLiteral("The selected logo information is incomplete. Please select the image again."));
        co_return false;
    }
    const bool withLogo = hasBytes && hasName;
    if (withLogo && removeLogo) {
        setError(QStringLiteral("Choose either a replacement logo or remove the current logo, not both."));
        co_return false;
    }

    QPointer<ApplicationBrandingSettingsController> self(this);
    // Raised before notify() and the await, so a listener that calls saveBranding() again is
    // turned away.
    isSaving_ = true;
    errorMessage_.reset();
    successMessage_.reset();
    notify();

    std::optional<ApplicationBrandingModel> saved;
    std::exception_ptr failure;
    try {
        // Each request is built into a named task before it is awaited: GCC 12 may destroy
        // temporaries of a co_await expression twice.
        if (withLogo) {
            auto task = service_->updateBrandingWithLogo(appName, *logoBytes, logoFileName->trimmed(), shortName,
                                                         subtitle);
            saved = co_await std::move(task);
        } else if (removeLogo) {
            auto task = service_->removeLogo(appName, shortName, subtitle);
            saved = co_await std::move(task);
        } else {
            auto task = service_->updateTextBranding(appName, shortName, subtitle);
            saved = co_await std::move(task);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // After dispose() the result is false even if the request went through, and the branding shown
    // is not updated.
    if (!self || disposed_) co_return false;
    if (failure) {
        errorMessage_ = failureSentence(
            failure, QStringLiteral("The application branding could not be updated. Please try again."));
        isSaving_ = false;
        notify();
        co_return false;
    }
    // The QPointer is null once the branding controller is gone; the save still counts as
    // successful then.
    if (brandingController_) brandingController_->applyBranding(*saved);
    successMessage_ = withLogo    ? QStringLiteral("Application branding and logo updated successfully.")
                      : removeLogo ? QStringLiteral("The custom application logo was removed.")
                                   : QStringLiteral("Application branding updated successfully.");
    isSaving_ = false;
    notify();
    co_return true;
}

} // namespace tovran
