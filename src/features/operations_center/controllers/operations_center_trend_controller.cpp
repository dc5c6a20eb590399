/*
 * Caches station trends by station and window and refreshes those that tiles hold. Tiles raise and
 * lower an entry's holder count; a pass, begun by the start, the timer or a new activation,
 * collects the held entries and fetches them in batches through refreshKey(), which stores each
 * outcome with keepAnswer() and notifies. Snapshots, states and messages are read from the same
 * entries and fetch nothing. One pass runs at a time, and a request for another only flags one
 * more round. Entries are added but not removed, so order_ and entries_ hold the same keys.
 */
#include "features/operations_center/controllers/operations_center_trend_controller.h"

#include "features/operations_center/data/operations_center_trend_data_api_service.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace tovran {

OperationsCenterTrendController::OperationsCenterTrendController(OperationsCenterTrendDataApiService *service,
                                                                 std::chrono::milliseconds refreshInterval,
                                                                 QObject *parent)
    : OperationsCenterPoller(refreshInterval, parent), service_(service) {
    // As its parent, the controller deletes the service, which happens after the destructor below
    // has disposed it.
    service_->setParent(this);
}

// Disposal has to happen here: from the base destructor, the virtual closeService() would no
// longer reach this class.
OperationsCenterTrendController::~OperationsCenterTrendController() { dispose(); }

void OperationsCenterTrendController::closeService() { service_->dispose(); }

QCoro::Task<void> OperationsCenterTrendController::firstRefresh() { return refreshActiveQueries(); }

// A tick during a pass is dropped: the pass already refreshes every held query.
void OperationsCenterTrendController::tick() {
    // Without this return the call would set rerunRequested_ and fetch the held queries a second
    // time.
    if (running_) return;
    auto pass = refreshActiveQueries();
    Q_UNUSED(pass);
}

// The reference holds only until the next insertion, which may move the hash's entries; do not
// keep it across an await.
OperationsCenterTrendController::Entry &
OperationsCenterTrendController::entryFor(const OperationsCenterTrendQueryKey &key) {
    const QString cacheKey = key.cacheKey();
    auto found = entries_.find(cacheKey);
    if (found == entries_.end()) {
        found = entries_.insert(cacheKey, Entry{key, nullptr, std::nullopt, false, 0});
        order_ << cacheKey;
    }
    return *found;
}

const OperationsCenterTrendController::Entry *
OperationsCenterTrendController::findEntry(const OperationsCenterTrendQueryKey &key) const {
    const auto found = entries_.constFind(key.cacheKey());
    return found == entries_.cend() ? nullptr : &*found;
}

OperationsCenterTrendQueryKey OperationsCenterTrendController::activateQuery(const QString &stationId,
                                                                             OperationsCenterTrendWindow window) {
    OperationsCenterTrendQueryKey key(stationId, window);
    Entry &entry = entryFor(key);
    ++entry.activeUsers;
    // A further holder of a loaded query is served from the cache. One whose earlier fetch failed
    // with nothing cached is fetched again.
    if (!entry.trend && !entry.isInFlight) scheduleSharedRefresh();
    return key;
}

void OperationsCenterTrendController::deactivateQuery(const OperationsCenterTrendQueryKey &key) {
    if (isDisposed()) return;
    const auto found = entries_.find(key.cacheKey());
    // The count stops at zero, so a release too many cannot cancel out a later activation.
    if (found != entries_.end() && found->activeUsers > 0) --found->activeUsers;
}

int OperationsCenterTrendController::activeUsersOf(const OperationsCenterTrendQueryKey &key) const {
    const Entry *entry = findEntry(key);
    return entry ? entry->activeUsers : 0;
}

// Tiles that activate in the same turn of the event loop share one pass; an
// activation during a pass makes that pass go round once more.
void OperationsCenterTrendController::scheduleSharedRefresh() {
    // Nothing is lost before the start: the first refresh collects whatever is held by then.
    if (!isStarted() || isDisposed() || refreshScheduled_) return;
    refreshScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass begins, so an activation during the pass can schedule again and
        // reach rerunRequested_.
        refreshScheduled_ = false;
        if (isDisposed()) return;
        auto pass = refreshActiveQueries();
        Q_UNUSED(pass);
    });
}

// The station ID is taken by value because the coroutine may still run when the caller's string is
// gone.
QCoro::Task<void> OperationsCenterTrendController::refreshQuery(QString stationId, OperationsCenterTrendWindow window) {
    if (isDisposed()) co_return;
    OperationsCenterTrendQueryKey key(stationId, window);
    // A query nobody holds gets an entry with no users, so later passes skip it.
    entryFor(key);
    auto refresh = refreshKey(key);
    co_await std::move(refresh);
}

QCoro::Task<void> OperationsCenterTrendController::refreshKey(OperationsCenterTrendQueryKey key) {
    if (isDisposed()) co_return;
    // The caller gets control back at once here, without waiting for the request already running.
    if (entryFor(key).isInFlight) co_return;
    // Set before notify(), so listeners that read the entry in response already see the request.
    entryFor(key).isInFlight = true;
    notify();

    QPointer<OperationsCenterTrendController> self(this);
    std::optional<OperationsCenterStationTrend> trend;
    std::exception_ptr failure;
    try {
        auto fetch = service_->fetchTrend(key.stationId(), key.window());
        trend = co_await std::move(fetch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed()) co_return;

    // The cache may have grown meanwhile: look the entry up again.
    Entry &entry = entryFor(key);
    // The answer is stored and the flag cleared before notify(), so listeners see both changes
    // together.
    keepAnswer(entry, std::move(trend), failure);
    entry.isInFlight = false;
    notify();
}

void OperationsCenterTrendController::keepAnswer(Entry &entry, std::optional<OperationsCenterStationTrend> trend,
                                                 std::exception_ptr failure) {
    // An answer for another station or window never overwrites the cache.
    if (!failure && trend->station.normalizedStationId() != entry.key.stationId()) {
        failure =
            std::make_exception_ptr(ApiException(QStringLiteral("The trend response belongs to a different station.")));
    } else if (!failure && trend->window != entry.key.window()) {
        failure = std::make_exception_ptr(
            ApiException(QStringLiteral("The trend response belongs to a different time window.")));
    }
    if (!failure) {
        // A relayed trend whose source failed to refresh it is shown as that
        // source shows it: the last good observations and the failure.
        const auto relayed = trend->relayedFailure;
        // The relayed failure was copied out before this move. The entry gets a new object, so
        // snapshots handed out earlier keep the old trend unchanged.
        entry.trend = std::make_shared<const OperationsCenterStationTrend>(std::move(*trend));
        entry.error.reset();
        if (relayed) entry.error = ApiException(relayed->message, relayed->statusCode);
        return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        // With a trend cached, a 500 leaves it in place: stateFor() still follows the station's
        // status and messageFor() adds that the refresh failed. After a 404 the trend is gone and
        // stateFor() gives empty.
        entry.error = error;
        const auto status = error.statusCode();
        // A refused session keeps what was shown, under the tile's notice, as
        // every other tile does; a withdrawn permission or a trend that no
        // longer exists leaves nothing to show.
        if (status == 403 || status == 404) entry.trend.reset();
    } catch (...) {
        entry.error = ApiException(QStringLiteral("Unable to refresh Operations Center station history."), std::nullopt,
                                   failureDescription(failure));
    }
}

QCoro::Task<void> OperationsCenterTrendController::refreshActiveQueries() {
    if (isDisposed()) co_return;
    if (running_) {
        // The caller does not wait for the extra round; the running pass picks the flag up at the
        // end of its current one.
        rerunRequested_ = true;
        co_return;
    }
    running_ = true;
    QPointer<OperationsCenterTrendController> self(this);
    try {
        do {
            // Cleared before the entries are collected. Cleared at the end of the round, it would
            // lose a request made while the batches were awaited.
            rerunRequested_ = false;
            // Keys are copied out because entries_ may grow, and move its entries, while the
            // batches are awaited.
            QList<OperationsCenterTrendQueryKey> held;
            for (const QString &cacheKey : std::as_const(order_)) {
                const Entry &entry = *entries_.constFind(cacheKey);
                // A query already being fetched, for instance by a tile's retry, is left to that
                // request.
                if (entry.activeUsers > 0 && !entry.isInFlight) held << entry.key;
            }
            // Ten held queries go out as 0 to 3, 4 to 7, then 8 and 9.
            for (qsizetype first = 0; first < held.size(); first += maxConcurrentRequests) {
                if (isDisposed()) {
                    running_ = false;
                    co_return;
                }
                std::vector<QCoro::Task<void>> batch;
                for (qsizetype i = first; i < std::min(first + maxConcurrentRequests, held.size()); ++i) {
                    // Each task starts as it is created, so the whole batch is under way before
                    // the first await below. The next batch waits for the slowest of this one.
                    batch.push_back(refreshKey(held.at(i)));
                }
                for (auto &request : batch) {
                    auto running = std::move(request);
                    co_await std::move(running);
                }
                // The awaits above touch no member, so one check after the batch is enough, and it
                // must come before the next isDisposed().
                if (!self) co_return;
            }
        } while (rerunRequested_ && !isDisposed());
    } catch (...) {
        if (self) running_ = false;
        throw;
    }
    running_ = false;
}

OperationsCenterTrendQuerySnapshot
OperationsCenterTrendController::snapshotFor(const QString &stationId, OperationsCenterTrendWindow window) const {
    return snapshotForKey(OperationsCenterTrendQueryKey(stationId, window));
}

OperationsCenterTrendQuerySnapshot
OperationsCenterTrendController::snapshotForKey(const OperationsCenterTrendQueryKey &key) const {
    const Entry *entry = findEntry(key);
    if (!entry) return {};
    // The two flags split a running request by what there is to show: the first is set while
    // nothing is cached, the second while a cached trend is being refreshed.
    return {entry->trend, entry->error, entry->isInFlight && !entry->trend, entry->isInFlight && entry->trend};
}

OperationsCenterWidgetState OperationsCenterTrendController::stateFor(const QString &stationId,
                                                                      OperationsCenterTrendWindow window) const {
    const Entry *entry = findEntry(OperationsCenterTrendQueryKey(stationId, window));
    // A cached trend decides the state by its station's status, even while a request runs or after
    // one failed; the cases below apply only with nothing cached.
    if (entry && entry->trend) return operationsCenterWidgetStateForStationStatus(entry->trend->station.status);
    if (entry && entry->isInFlight) return OperationsCenterWidgetState::loading;
    if (!entry || !entry->error) return OperationsCenterWidgetState::empty;
    // A trend that no longer exists is nothing to show, not a fault.
    if (entry->error->statusCode() == 404) return OperationsCenterWidgetState::empty;
    return operationsCenterWidgetStateForFailure(entry->error->statusCode());
}

std::optional<QString> OperationsCenterTrendController::messageFor(const QString &stationId,
                                                                   OperationsCenterTrendWindow window) const {
    const Entry *entry = findEntry(OperationsCenterTrendQueryKey(stationId, window));
    const bool hasTrend = entry && entry->trend;
    const bool hasError = entry && entry->error;
    if (entry && entry->isInFlight && !hasTrend) return QStringLiteral("Loading station history...");
    if (hasTrend && hasError) {
        // This wording needs a cached trend; a 429 with nothing cached falls through to the
        // error's own message.
        if (entry->error->statusCode() == 429) {
            return QStringLiteral("Trend refresh was rate limited. Showing the last successfully loaded observations.");
        }
        return QStringLiteral("The latest trend refresh failed. Showing the last successfully loaded observations.");
    }
    if (hasError) return entry->error->message();
    if (!hasTrend) return QStringLiteral("No observations are available for this period.");
    const QString &status = entry->trend->station.status;
    return operationsCenterStationStatusMessage(
        status, QStringLiteral("The server currently marks this station data as stale."),
        QStringLiteral(
            "The backend returned an unrecognized station status. The trend is not being treated as current."));
}

QMetaObject::Connection OperationsCenterTrendController::subscribe(QObject *context, std::function<void()> onChanged) {
    // Qt drops the connection when the context object is destroyed; the returned handle lets a
    // caller end it sooner.
    return connect(this, &OperationsCenterPoller::changed, context, std::move(onChanged));
}

void OperationsCenterTrendController::requestQueryRefresh(const QString &stationId,
                                                          OperationsCenterTrendWindow window) {
    // The task is dropped while its coroutine runs on; the outcome reaches the caller through
    // changed().
    auto running = refreshQuery(stationId, window);
}

} // namespace tovran
