#pragma once

#include "core/json/json.h"
#include "features/alerts/models/alert_center_models.h"
#include "features/operations_center/models/operations_center_data_age.h"
#include "features/operations_center/models/operations_center_live_station.h"
#include "features/operations_center/models/operations_center_station_trend.h"
#include "features/operations_center/models/operations_center_trend_query.h"
#include "features/operations_center/models/operations_center_trend_window.h"
#include "shared/platform/windows/windows_multi_window_service.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>

namespace tovran {

class OperationsCenterAlertDataController;
class OperationsCenterLiveDataController;
class OperationsCenterTrendController;

// An answer relayed by the main window, and how current it was there.
template <typename T>
struct OperationsCenterRelayed {
    T value;
    OperationsCenterRelayedOrigin origin;
};

// Both ends of the channel over which detached tile windows get their data.
// The main window answers from what its own pollers hold at that moment and
// never fetches for another window; a detached window asks and reads the
// answer back into the models the backend's services return.
class OperationsCenterCrossWindowDataBridge {
public:
    static const QString liveSnapshotMethod;
    static const QString trendSnapshotMethod;
    static const QString alertSnapshotMethod;

    using Clock = std::function<QDateTime()>;

    // The main window's pollers as the handler reads them; any may be gone.
    struct Providers {
        QPointer<OperationsCenterAlertDataController> alerts;
        QPointer<OperationsCenterLiveDataController> live;
        QPointer<OperationsCenterTrendController> trends;
    };

    explicit OperationsCenterCrossWindowDataBridge(WindowsMultiWindowService service = WindowsMultiWindowService(),
                                                   Clock clock = {});
    ~OperationsCenterCrossWindowDataBridge();
    OperationsCenterCrossWindowDataBridge(const OperationsCenterCrossWindowDataBridge &) = delete;
    OperationsCenterCrossWindowDataBridge &operator=(const OperationsCenterCrossWindowDataBridge &) = delete;

    // Main window: answers the channel from these pollers, in place of any
    // handler before. Removing it again is left to the bridge that installed
    // the handler now in place, so a page that goes after its successor
    // opened does not silence the successor.
    // `onRequest`, when given, hears of every call before it is answered.
    using RequestObserver = std::function<void(const QString &method, const Json &arguments)>;
    void registerMainProvider(OperationsCenterAlertDataController *alerts, OperationsCenterLiveDataController *live,
                              OperationsCenterTrendController *trends, RequestObserver onRequest = {});
    void unregisterMainProvider();
    bool isMainProvider() const;

    // The station and window a trend call asks for; none for an incomplete
    // or unsupported one.
    static std::optional<OperationsCenterTrendQueryKey> trendRequestKey(const Json &arguments);

    // The reply to one call. A method it does not know is a failure of the
    // channel itself, thrown as such. While the backend refuses the main
    // window's session, every reply says so: each refresh would fail the
    // same way, and displays say what the main window says.
    static Json answer(const QString &method, const Json &arguments, const Providers &providers,
                       const QDateTime &nowUtc);

    // Detached window: each fails with an ApiException for a not-ready or
    // unreadable reply, and passes a failure of the channel on unchanged.
    QCoro::Task<QList<OperationsCenterLiveStation>> fetchLiveStations();
    QCoro::Task<OperationsCenterStationTrend> fetchTrend(QString stationId, OperationsCenterTrendWindow window);
    QCoro::Task<AlertCenterDataModel> fetchAlertCenter();
    // The same answers with how current the main window's copy was.
    QCoro::Task<OperationsCenterRelayed<QList<OperationsCenterLiveStation>>> fetchRelayedLiveStations();
    QCoro::Task<OperationsCenterRelayed<AlertCenterDataModel>> fetchRelayedAlertCenter();

    // How a detached window reads each reply.
    static QList<OperationsCenterLiveStation> readLiveReply(const Json &reply);
    static OperationsCenterStationTrend readTrendReply(const Json &reply);
    static AlertCenterDataModel readAlertReply(const Json &reply);
    // When the main window's copy arrived there and its newest refresh's
    // failure; a reply from before these were sent tells neither.
    static OperationsCenterRelayedOrigin readOrigin(const Json &reply);

private:
    WindowsMultiWindowService service_;
    Clock clock_;
};

} // namespace tovran
