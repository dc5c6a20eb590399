#pragma once

#include "features/admin/data/stations/station_management_api_service.h"
#include "features/admin/models/analytics/analytics_station_choices.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace tovran {

// What an analytics page asks for (view, range, station) and the stations it
// may choose from. It owns a registry service of its own, so each page holds
// its own station client besides its analytics client.
class AnalyticsSelection : public QObject {
    Q_OBJECT
public:
    explicit AnalyticsSelection(QObject *parent = nullptr);
    ~AnalyticsSelection() override;

    QString viewBy = AnalyticsQuery::citywide;
    QString range = AnalyticsQuery::oneDay;
    std::optional<QString> stationId;

    const QList<StationManagementModel> &stationOptions() const { return stationOptions_; }
    // The station ID of the first choice, if there is any choice.
    std::optional<QString> firstStationId() const;

    // Replaces the choices with the registry's offered rows in name order.
    // Never fails: a failure leaves the choices as they were and prints
    // `failurePrefix` followed by its text to the debug console.
    QCoro::Task<void> loadStationOptions(QString failurePrefix);

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void stationOptionsChanged();

private:
    StationManagementApiService *stationService_;
    QList<StationManagementModel> stationOptions_;
    bool disposed_ = false;
};

} // namespace tovran
