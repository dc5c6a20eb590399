#pragma once

#include "core/json/json.h"
#include "core/network/idempotency_key.h"
#include "core/services/barangay_option_model.h"
#include "features/stations/models/station_management_model.h"
#include "features/stations/models/station_summary_model.h"

#include <QList>
#include <QObject>

#include <QCoroTask>

#include <optional>

namespace tovran {

class AuthenticatedApiClient;

// The backend's weather-station registry: list, verify with the provider,
// register, update and delete stations, the barangays free for assignment
// and one station's live summary. Every failure is an ApiException whose
// sentence users may read. Each owner makes its own instance and disposes it.
class StationManagementApiService : public QObject {
    Q_OBJECT
public:
    explicit StationManagementApiService(QObject *parent = nullptr);
    ~StationManagementApiService() override;

    QCoro::Task<QList<StationManagementModel>> fetchStations();
    // With a station's `id`, its own barangay counts as available too.
    QCoro::Task<QList<BarangayOptionModel>> fetchAvailableBarangays(std::optional<qint64> weatherStationId = {});
    QCoro::Task<StationSummaryModel> fetchStationSummary(QString stationId);
    // The whole reply; the caller reads its "data".
    QCoro::Task<Json> verifyStation(QString stationId);
    // A registration sent again after a lost answer carries the same "Idempotency-Key".
    QCoro::Task<StationManagementModel> registerStation(qint64 barangayId, QString stationId,
                                                        std::optional<QString> stationName);
    QCoro::Task<StationManagementModel> updateStation(qint64 barangayId, qint64 id, bool isActive,
                                                      std::optional<QString> stationName);
    QCoro::Task<void> deleteStation(qint64 id);

    // The trimmed name, or null when absent or blank.
    static Json nullableTrimmedValue(const std::optional<QString> &text);
    // Provider station IDs travel trimmed and in upper case.
    static QString normalizedStationId(const QString &stationId) { return stationId.trimmed().toUpper(); }

    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    AuthenticatedApiClient *client_;
    IdempotencyKey registerKey_;
    bool disposed_ = false;
};

} // namespace tovran
