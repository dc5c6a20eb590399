#pragma once

#include "features/alerts/models/alert_center_models.h"
#include "features/operations_center/controllers/operations_center_data_sources.h"
#include "features/operations_center/controllers/operations_center_poller.h"

#include <QList>

#include <chrono>
#include <optional>

namespace tovran {

class AlertCenterApiService;

// The alert command center's data, kept current for the operations center's
// alert tiles. The whole answer is kept; the tiles read its operational alerts.
class OperationsCenterAlertDataController : public OperationsCenterAnswerPoller, public OperationsCenterAlertSource {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultRefreshInterval{30000};

    // Takes ownership of the service.
    explicit OperationsCenterAlertDataController(AlertCenterApiService *service,
                                                 std::chrono::milliseconds refreshInterval = defaultRefreshInterval,
                                                 QObject *parent = nullptr);
    ~OperationsCenterAlertDataController() override;

    // The last successful answer, replaced whole by each success.
    const std::optional<AlertCenterDataModel> &data() const { return data_; }
    // Its operational alerts in the answer's order; none before the first success.
    QList<OperationalAlertModel> operationalAlerts() const override;

    bool hasLoaded() const override { return OperationsCenterAnswerPoller::hasLoaded(); }
    const std::optional<ApiException> &error() const override { return OperationsCenterAnswerPoller::error(); }
    OperationsCenterDataAge dataAge() const override { return OperationsCenterAnswerPoller::dataAge(); }
    QMetaObject::Connection subscribe(QObject *context, std::function<void()> onChanged) override;
    void requestRefresh() override;

protected:
    QCoro::Task<std::function<void()>> fetchAnswer() override;
    void closeService() override;

private:
    AlertCenterApiService *service_;
    std::optional<AlertCenterDataModel> data_;
};

} // namespace tovran
