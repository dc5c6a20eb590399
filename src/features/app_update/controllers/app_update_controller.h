#pragma once

#include "features/app_update/models/app_release_model.h"
#include "features/app_update/models/app_update_status.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tovran {

class AppUpdateApiService;

// Compares the published release with the compiled-in build and decides
// whether the program is current, may update, or must update first.
class AppUpdateController : public QObject {
    Q_OBJECT
public:
    explicit AppUpdateController(QObject *parent = nullptr);
    ~AppUpdateController() override;

    static int installedBuild();
    static QString installedVersion();

    AppUpdateStatus status() const { return status_; }
    const std::optional<AppReleaseModel> &release() const { return release_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }

    // Ignored while a check is running. Never throws.
    QCoro::Task<void> checkForRelease();

    void dispose();
    bool isDisposed() const { return disposed_; }
    AppUpdateApiService &service() { return *service_; }

signals:
    void changed();

private:
    void notify();

    AppUpdateStatus status_ = AppUpdateStatus::idle;
    std::optional<AppReleaseModel> release_;
    std::optional<QString> errorMessage_;
    bool disposed_ = false;
    AppUpdateApiService *service_;
};

} // namespace tovran
