/*
 * Declares two controllers: one holds the branding on show and loads it, the other runs a save and
 * passes the result to the first. Each signals through a single changed() without arguments, so a
 * listener has to reread the getters. Each takes over its service as a child, while the settings
 * controller only observes the branding controller.
 */
#pragma once

#include "features/application_branding/data/application_branding_api_service.h"

#include <QObject>

#include <optional>

namespace tovran {

// The run's branding: the built-in one until the server's arrives. Only the
// newest load takes effect.
class ApplicationBrandingController : public QObject {
    Q_OBJECT
public:
    explicit ApplicationBrandingController(ApplicationBrandingApiService *service, QObject *parent = nullptr);
    ~ApplicationBrandingController() override;

    // Refers to the member itself, so a later load or save changes what the caller sees through
    // it.
    const ApplicationBrandingModel &branding() const { return branding_; }
    bool isLoading() const { return isLoading_; }
    bool isRefreshing() const { return isRefreshing_; }
    bool hasLoadedFromServer() const { return hasLoadedFromServer_; }

    QCoro::Task<void> loadBranding();
    QCoro::Task<void> refresh() { return loadBranding(); }
    void applyBranding(const ApplicationBrandingModel &model);

    // Closes the service and silences changed(). Repeated calls do nothing, and the destructor
    // makes one itself.
    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    void notify();

    ApplicationBrandingApiService *service_;
    ApplicationBrandingModel branding_ = ApplicationBrandingModel::builtIn();
    bool isLoading_ = false;
    bool isRefreshing_ = false;
    bool hasLoadedFromServer_ = false;
    // Moves on with each load, applied save and disposal; a load compares its own number with it
    // after the await.
    int requestCounter_ = 0;
    bool disposed_ = false;
};

// The branding dialog's save logic.
class ApplicationBrandingSettingsController : public QObject {
    Q_OBJECT
public:
    ApplicationBrandingSettingsController(ApplicationBrandingAdminApiService *service,
                                          ApplicationBrandingController *brandingController,
                                          QObject *parent = nullptr);
    ~ApplicationBrandingSettingsController() override;

    bool isSaving() const { return isSaving_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    const std::optional<QString> &successMessage() const { return successMessage_; }
    bool hasError() const { return errorMessage_ && !errorMessage_->trimmed().isEmpty(); }

    // Arguments are taken by value, since references could dangle while the coroutine waits. False
    // covers refusal, failure and disposal in the meantime.
    QCoro::Task<bool> saveBranding(QString appName, std::optional<QByteArray> logoBytes,
                                   std::optional<QString> logoFileName, bool removeLogo, QString shortName,
                                   QString subtitle);
    void clearFeedback();

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    void setError(const QString &message);
    void notify();

    ApplicationBrandingAdminApiService *service_;
    QPointer<ApplicationBrandingController> brandingController_;
    bool isSaving_ = false;
    // At most one of the two messages is set at a time.
    std::optional<QString> errorMessage_;
    std::optional<QString> successMessage_;
    bool disposed_ = false;
};

} // namespace tovran
