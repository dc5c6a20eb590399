#pragma once

#include "core/auth/authenticated_api_client.h"
#include "features/alerts/models/alert_center_models.h"

#include <QObject>

namespace tovran {

// GET "/alert-center" over a bearer-token client of its own. Windows that get
// their alert data another way subclass it and replace fetchAlertCenter alone;
// a replacement delivers the same model or fails with an ApiException.
class AlertCenterApiService : public QObject {
    Q_OBJECT
public:
    explicit AlertCenterApiService(QObject *parent = nullptr);
    ~AlertCenterApiService() override;

    virtual QCoro::Task<AlertCenterDataModel> fetchAlertCenter();

    // Reads the reply's "data" the way fetchAlertCenter does.
    static AlertCenterDataModel parseReply(const Json &reply);

    void dispose();
    bool isDisposed() const { return disposed_; }

protected:
    // For a subclass that gets its answers another way: it holds no client,
    // so nothing of it can ever reach the backend.
    struct WithoutBackend {};
    AlertCenterApiService(WithoutBackend, QObject *parent);

private:
    AuthenticatedApiClient *client_ = nullptr;
    bool disposed_ = false;
};

} // namespace tovran
