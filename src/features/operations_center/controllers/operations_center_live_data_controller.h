#pragma once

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
class OperationsCenterLiveDataController : public OperationsCenterAnswerPoller {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultRefreshInterval{30000};

    // Takes ownership of the service.
    explicit OperationsCenterLiveDataController(OperationsCenterLiveDataApiService *service,
                                                std::chrono::milliseconds refreshInterval = defaultRefreshInterval,
                                                QObject *parent = nullptr);
    ~OperationsCenterLiveDataController() override;

    // The stations of the last success, in the backend's order.
    const QList<OperationsCenterLiveStation> &stations() const { return stations_; }
    // By trimmed ID in any case; none for a blank or unknown ID.
    std::optional<OperationsCenterLiveStation> stationById(const QString &stationId) const;

    OperationsCenterWidgetState stateForStation(const QString &stationId) const;
    // None while the station's data is current.
    std::optional<QString> messageForStation(const QString &stationId) const;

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
