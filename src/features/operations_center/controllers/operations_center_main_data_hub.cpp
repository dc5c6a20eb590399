/*
 * Owns the main window's three pollers and runs them while somebody wants their data: a page that
 * holds the hub, or a detached window whose last request is recent enough. Page holds, display
 * requests and the sweep timer all end in settle(), which compares those wants with the clock and
 * starts, resumes or pauses the pollers. Apart from that, the hub can put the open detached
 * windows aside for an account and open them again later for the same one.
 */
#include "features/operations_center/controllers/operations_center_main_data_hub.h"

#include "core/auth/kept_work.h"
#include "features/alerts/data/alert_center_api_service.h"
#include "features/operations_center/controllers/operations_center_alert_data_controller.h"
#include "features/operations_center/controllers/operations_center_live_data_controller.h"
#include "features/operations_center/controllers/operations_center_trend_controller.h"
#include "features/operations_center/data/operations_center_live_data_api_service.h"
#include "features/operations_center/data/operations_center_trend_data_api_service.h"
#include "features/operations_center/models/operations_center_window_launch_arguments.h"

#include <algorithm>

namespace tovran {

namespace {
using Bridge = OperationsCenterCrossWindowDataBridge;

const QString keptDisplaysKey = QStringLiteral("operations_center.displays");

// Runs a poller that is wanted and pauses one that is not; one never wanted
// is never started.
void runWhile(OperationsCenterPoller *poller, bool wanted) {
    if (wanted) {
        if (!poller->isStarted()) {
            // The start is not awaited; dropping the handle leaves the QCoro task running.
            auto starting = poller->start();
            Q_UNUSED(starting);
        } else {
            // settle() comes here again at each request and sweep, so this is often called with
            // the value already set.
            poller->setPaused(false);
        }
    } else if (poller->isStarted()) {
        poller->setPaused(true);
    }
}
} // namespace

OperationsCenterMainDataHub::OperationsCenterMainDataHub(QObject *parent)
    : OperationsCenterMainDataHub(Options{}, parent) {}

// Creates the pollers without starting them; settle() starts each when it is first wanted. An
// interval missing from the options falls back to that controller's default.
OperationsCenterMainDataHub::OperationsCenterMainDataHub(Options options, QObject *parent)
    : QObject(parent), options_(std::move(options)) {
    live_ = new OperationsCenterLiveDataController(
        new OperationsCenterLiveDataApiService,
        options_.liveInterval.value_or(OperationsCenterLiveDataController::defaultRefreshInterval), this);
    trends_ = new OperationsCenterTrendController(
        new OperationsCenterTrendDataApiService,
        options_.trendInterval.value_or(OperationsCenterTrendController::defaultRefreshInterval), this);
    alerts_ = new OperationsCenterAlertDataController(
        new AlertCenterApiService,
        options_.alertInterval.value_or(OperationsCenterAlertDataController::defaultRefreshInterval), this);
    bridge_ = std::make_unique<Bridge>(options_.service);
    // Detached windows are answered from here on, from what the pollers hold;
    // each call also says that its data is still wanted.
    bridge_->registerMainProvider(alerts_, live_, trends_, [this](const QString &method, const Json &arguments) {
        noteDisplayRequest(method, arguments);
    });
    // Looks twice per lease, so with a lease of 10000 ms the timer fires every 5000 ms and a
    // lapsed want is noticed at most about 5000 ms late. The minimum of 1 matters for leases of 0
    // or 1 ms: a QTimer with interval 0 fires on every pass of the event loop.
    sweep_.setInterval(std::max<qint64>(1, options_.displayLease.count() / 2));
    connect(&sweep_, &QTimer::timeout, this, &OperationsCenterMainDataHub::settle);
}

OperationsCenterMainDataHub::~OperationsCenterMainDataHub() { dispose(); }

// Runs once, whether called by the owner or by the destructor. The flag is set first, so a hold, a
// release or a request that still arrives returns without touching the pollers.
void OperationsCenterMainDataHub::dispose() {
    if (disposed_) return;
    disposed_ = true;
    sweep_.stop();
    // Displays stop being answered before the pollers they read go.
    bridge_->unregisterMainProvider();
    alerts_->dispose();
    trends_->dispose();
    live_->dispose();
    if (options_.closesDisplaysWhenDisposed) MultiWindowRegistry::instance().closeFurtherWindows();
}

// Reads the windows open at this moment, so it has to run before dispose() when that is set to
// close them. Other windows, and those whose argument cannot be decoded, are passed over; with no
// display open nothing is put aside.
void OperationsCenterMainDataHub::keepDisplaysFor(qint64 account) {
    QList<FurtherWindow> displays;
    for (const FurtherWindow &window : MultiWindowRegistry::instance().openFurtherWindows()) {
        const auto launch = OperationsCenterWindowLaunchArguments::tryDecode(window.argument);
        if (launch && launch->isDetachedWidgetWindow() && launch->payload()) displays << window;
    }
    if (!displays.isEmpty()) KeptWork::keep(keptDisplaysKey, account, displays);
}

void OperationsCenterMainDataHub::reopenDisplaysKeptFor(qint64 account) {
    if (disposed_) return;
    const auto kept = KeptWork::take(keptDisplaysKey, account);
    // The pointer form of any_cast gives null for another type instead of throwing, so the type
    // must be exactly the one put aside above. The result points into kept, which must outlive the
    // loop.
    const auto *displays = kept ? std::any_cast<QList<FurtherWindow>>(&*kept) : nullptr;
    if (!displays) return;
    // Each opens as it was sent, the same tile, and stands where its user
    // left it: moved, resized or maximised on whichever display.
    for (const FurtherWindow &window : *displays)
        MultiWindowRegistry::instance().createWindow(window.argument, window.geometry);
}

// Holds are counted, so two holds need two releases before the pages stop wanting data.
void OperationsCenterMainDataHub::holdForPage() {
    if (disposed_) return;
    ++pageHolds_;
    settle();
}

// A release without a hold is ignored, which keeps the count from going below zero. The last
// release does not pause a poller that a display still wants.
void OperationsCenterMainDataHub::releaseForPage() {
    if (disposed_ || pageHolds_ == 0) return;
    --pageHolds_;
    settle();
}

void OperationsCenterMainDataHub::noteDisplayRequest(const QString &method, const Json &arguments) {
    if (disposed_) return;
    // One stamp for whichever request this is; QElapsedTimer measures from here, and
    // askedWithinLease() reads it later.
    QElapsedTimer now;
    now.start();
    if (method == Bridge::liveSnapshotMethod) {
        liveAsked_ = now;
    } else if (method == Bridge::alertSnapshotMethod) {
        alertsAsked_ = now;
    } else if (method == Bridge::trendSnapshotMethod) {
        // Arguments that give no key leave the held trends as they are.
        if (const auto key = Bridge::trendRequestKey(arguments)) {
            const QString cacheKey = key->cacheKey();
            // A trend already held only gets a new stamp. Activating it again would leave an
            // activation over, since settle() deactivates each entry once.
            if (auto held = displayTrends_.find(cacheKey); held != displayTrends_.end()) {
                held->lastAsked = now;
            } else {
                // Held for the display as a tile would hold it: fetched soon
                // and refreshed with the others while it is asked for.
                displayTrends_.insert(cacheKey, DisplayTrend{trends_->activateQuery(key->stationId(), key->window()), now});
            }
        }
    }
    // Settling at once lets a paused poller resume with the request itself, without waiting for
    // the sweep.
    settle();
}

// No stamp means never asked, which counts as not wanted; a request exactly one lease old still
// counts.
bool OperationsCenterMainDataHub::askedWithinLease(const std::optional<QElapsedTimer> &lastAsked) const {
    return lastAsked && lastAsked->elapsed() <= options_.displayLease.count();
}

void OperationsCenterMainDataHub::settle() {
    if (disposed_) return;
    // Lapsed trends go first, because whether any are left decides below if the trend poller runs.
    // This happens even while a page holds the hub. erase() returns the next entry, so the loop
    // must not advance after it.
    for (auto held = displayTrends_.begin(); held != displayTrends_.end();) {
        if (askedWithinLease(held->lastAsked)) {
            ++held;
            continue;
        }
        trends_->deactivateQuery(held->key);
        held = displayTrends_.erase(held);
    }
    const bool page = pageHolds_ > 0;
    runWhile(live_, page || askedWithinLease(liveAsked_));
    runWhile(alerts_, page || askedWithinLease(alertsAsked_));
    runWhile(trends_, page || !displayTrends_.isEmpty());
    // Page holds are left out: they end with a call that settles, while a lease runs out silently
    // and needs the timer to notice.
    const bool displaysWant = askedWithinLease(liveAsked_) || askedWithinLease(alertsAsked_) || !displayTrends_.isEmpty();
    // Starting a QTimer that is already active would restart its countdown at every request.
    if (displaysWant && !sweep_.isActive()) sweep_.start();
    else if (!displaysWant) sweep_.stop();
}

} // namespace tovran
