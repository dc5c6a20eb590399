#pragma once

#include "features/operations_center/controllers/operations_center_data_sources.h"
#include "features/operations_center/controllers/operations_center_poller.h"
#include "features/operations_center/models/operations_center_trend_query.h"
#include "features/operations_center/models/operations_center_widget_state.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace tovran {

class OperationsCenterTrendDataApiService;

// The trend cache of one window, shared by its tiles. A tile holds the query
// (station, window) it shows and releases it when it changes or goes; only
// held queries are refreshed, at most four requests at a time, and one query
// never has two requests at once. Entries are never evicted: a released query
// keeps its last trend for snapshots. A failed request keeps the cached trend,
// except for 401, 403 and 404, after which the account may no longer see the
// station or it no longer exists.
class OperationsCenterTrendController : public OperationsCenterPoller, public OperationsCenterTrendSource {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultRefreshInterval{300000};
    static constexpr int maxConcurrentRequests = 4;

    // Takes ownership of the service.
    explicit OperationsCenterTrendController(OperationsCenterTrendDataApiService *service,
                                             std::chrono::milliseconds refreshInterval = defaultRefreshInterval,
                                             QObject *parent = nullptr);
    ~OperationsCenterTrendController() override;

    // One more holder of the query; hand the key back to deactivateQuery. Once
    // started, a query with neither a trend nor a request running is fetched
    // soon after, together with every other query activated meanwhile.
    // Argument failure for a blank station ID, as every call that takes one.
    OperationsCenterTrendQueryKey activateQuery(const QString &stationId, OperationsCenterTrendWindow window) override;
    // One holder fewer; the entry and its trend stay.
    void deactivateQuery(const OperationsCenterTrendQueryKey &key) override;
    int activeUsersOf(const OperationsCenterTrendQueryKey &key) const;

    // Fetches this one query now, held or not (the tiles' retry).
    QCoro::Task<void> refreshQuery(QString stationId, OperationsCenterTrendWindow window);
    // One pass over the held queries in batches of four. Asked for while a
    // pass runs, it makes that pass go round once more over every held query.
    QCoro::Task<void> refreshActiveQueries();
    bool isPassRunning() const { return running_; }

    OperationsCenterTrendQuerySnapshot snapshotFor(const QString &stationId,
                                                   OperationsCenterTrendWindow window) const override;
    OperationsCenterTrendQuerySnapshot snapshotForKey(const OperationsCenterTrendQueryKey &key) const;
    OperationsCenterWidgetState stateFor(const QString &stationId, OperationsCenterTrendWindow window) const override;
    // None while the trend is current.
    std::optional<QString> messageFor(const QString &stationId, OperationsCenterTrendWindow window) const override;

    QMetaObject::Connection subscribe(QObject *context, std::function<void()> onChanged) override;
    void requestQueryRefresh(const QString &stationId, OperationsCenterTrendWindow window) override;

protected:
    QCoro::Task<void> firstRefresh() override;
    void tick() override;
    void closeService() override;

private:
    struct Entry {
        OperationsCenterTrendQueryKey key;
        std::shared_ptr<const OperationsCenterStationTrend> trend;
        std::optional<ApiException> error;
        bool isInFlight = false;
        int activeUsers = 0;
    };

    Entry &entryFor(const OperationsCenterTrendQueryKey &key);
    const Entry *findEntry(const OperationsCenterTrendQueryKey &key) const;
    QCoro::Task<void> refreshKey(OperationsCenterTrendQueryKey key);
    void keepAnswer(Entry &entry, std::optional<OperationsCenterStationTrend> trend, std::exception_ptr failure);
    void scheduleSharedRefresh();

    OperationsCenterTrendDataApiService *service_;
    // By cache key, in the order the queries were first asked for.
    QHash<QString, Entry> entries_;
    QList<QString> order_;
    bool running_ = false;
    bool rerunRequested_ = false;
    bool refreshScheduled_ = false;
};

} // namespace tovran
