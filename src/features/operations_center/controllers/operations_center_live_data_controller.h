#pragma once

#include "features/operations_center/controllers/operations_center_data_sources.h"
#include "features/operations_center/controllers/operations_center_poller.h"
#include "features/operations_center/models/operations_center_live_station.h"
#include "features/operations_center/models/operations_center_widget_state.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace tovran {

class OperationsCenterLiveDataApiService;

// The station network as the operations center shows it, polled for every
// tile of a window at once, and each station's tile state and message. The
// backend's status word alone says whether a station is current: no age
// thresholds of its own.
class OperationsCenterLiveDataController : public OperationsCenterAnswerPoller, public OperationsCenterLiveDataSource {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultRefreshInterval{30000};

    // Takes ownership of the service.
    explicit OperationsCenterLiveDataController(OperationsCenterLiveDataApiService *service,
                                                std::chrono::milliseconds refreshInterval = defaultRefreshInterval,
                                                QObject *parent = nullptr);
    ~OperationsCenterLiveDataController() override;

    bool hasLoaded() const override { return OperationsCenterAnswerPoller::hasLoaded(); }
    const std::optional<ApiException> &error() const override { return OperationsCenterAnswerPoller::error(); }
    OperationsCenterDataAge dataAge() const override { return OperationsCenterAnswerPoller::dataAge(); }
    // The stations of the last success, in the backend's order.
    const QList<OperationsCenterLiveStation> &stations() const override { return stations_; }
    // By trimmed ID in any case; none for a blank or unknown ID.
    std::optional<OperationsCenterLiveStation> stationById(const QString &stationId) const override;

    OperationsCenterWidgetState stateForStation(const QString &stationId) const override;
    // None while the station's data is current.
    std::optional<QString> messageForStation(const QString &stationId) const override;

    QMetaObject::Connection subscribe(QObject *context, std::function<void()> onChanged) override;
    void requestRefresh() override;

protected:
    QCoro::Task<std::function<void()>> fetchAnswer() override;
    void closeService() override;

private:
    void keepStations(const QList<OperationsCenterLiveStation> &stations);

    OperationsCenterLiveDataApiService *service_;
    QList<OperationsCenterLiveStation> stations_;
    // Normalised station ID to its place in stations_.
    QHash<QString, qsizetype> indexById_;
};

} // namespace tovran
