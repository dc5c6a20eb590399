#pragma once

#include "features/stations/data/station_management_api_service.h"
#include "features/analytics/models/analytics_station_choices.h"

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

    // Switches the view; the citywide view drops the station, the station view
    // starts from the first choice when none is chosen yet.
    void setViewBy(const QString &value);
    // Takes a chosen station; false, leaving the selection as it was, for a blank one.
    bool chooseStation(const std::optional<QString> &value);
    // The station view with no station to show yet: nothing worth loading.
    bool awaitsStation() const { return viewBy == AnalyticsQuery::station && !stationId; }
    // A station view still waiting for its station takes the first choice.
    // It starts no load: the next refresh or change carries the station.
    void takeFirstChoiceWhenAwaited();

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
