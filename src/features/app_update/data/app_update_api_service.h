#pragma once

#include "features/app_update/models/app_release_model.h"

#include <QObject>

#include <QCoroTask>

#include <optional>

namespace tovran {

class ApiClient;

// Asks the backend, without a token, which release is published.
class AppUpdateApiService : public QObject {
    Q_OBJECT
public:
    explicit AppUpdateApiService(QObject *parent = nullptr);
    ~AppUpdateApiService() override;

    // No value when the backend publishes no release for the platform (404).
    // Throws std::invalid_argument for a platform other than windows or android.
    QCoro::Task<std::optional<AppReleaseModel>> fetchRelease(QString platform = QStringLiteral("windows"));

    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    ApiClient *client_;
    bool disposed_ = false;
};

} // namespace tovran
