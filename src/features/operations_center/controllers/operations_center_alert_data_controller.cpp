/*
 * Keeps the latest alert center answer for the alert tiles. The base poller gets each answer
 * through fetchAnswer(), whose returned function stores it, and subscribers hear of changes
 * through the poller's changed signal. The service may be a relayed one, in which case its origin
 * is kept along with the answer.
 */
#include "features/operations_center/controllers/operations_center_alert_data_controller.h"

#include "features/alerts/data/alert_center_api_service.h"
#include "features/operations_center/controllers/operations_center_bridge_services.h"

namespace tovran {

OperationsCenterAlertDataController::OperationsCenterAlertDataController(AlertCenterApiService *service,
                                                                         std::chrono::milliseconds refreshInterval,
                                                                         QObject *parent)
    : OperationsCenterAnswerPoller(refreshInterval,
                                   QStringLiteral("Unable to refresh Operations Center active alerts."), parent),
      service_(service) {
    service_->setParent(this);
}

// Disposing here, while this class still exists, lets virtual calls reach its closeService(); from
// the base destructor they no longer would.
OperationsCenterAlertDataController::~OperationsCenterAlertDataController() { dispose(); }

void OperationsCenterAlertDataController::closeService() { service_->dispose(); }

QMetaObject::Connection OperationsCenterAlertDataController::subscribe(QObject *context,
                                                                       std::function<void()> onChanged) {
    return connect(this, &OperationsCenterPoller::changed, context, std::move(onChanged));
}

void OperationsCenterAlertDataController::requestRefresh() { auto running = refresh(); }

QList<OperationalAlertModel> OperationsCenterAlertDataController::operationalAlerts() const {
    return data_ ? data_->operationalAlerts : QList<OperationalAlertModel>();
}

// Nothing is stored until the returned function runs. A fetch that throws never gets that far, so
// data_ still holds the last good answer.
QCoro::Task<std::function<void()>> OperationsCenterAlertDataController::fetchAnswer() {
    auto fetch = service_->fetchAlertCenter();
    AlertCenterDataModel data = co_await std::move(fetch);
    co_return [this, data = std::move(data)] {
        data_ = data;
        // A detached window's alerts are the main window's copy.
        if (const auto *relayed = dynamic_cast<const OperationsCenterRelayedService *>(service_))
            if (const auto origin = relayed->lastOrigin()) keepOrigin(*origin);
    };
}

} // namespace tovran
