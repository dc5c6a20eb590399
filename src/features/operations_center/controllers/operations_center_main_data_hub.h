#pragma once

#include "features/operations_center/controllers/operations_center_cross_window_data_bridge.h"
#include "features/operations_center/models/operations_center_trend_query.h"
#include "shared/platform/windows/windows_multi_window_service.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace tovran {

class OperationsCenterAlertDataController;
class OperationsCenterLiveDataController;
class OperationsCenterTrendController;

// The main window's operations center data: the live, trend and alert
// pollers, and the provider that answers detached displays from them. It
// lives as long as the signed-in console, not as long as the operations
// center page, so that displays on other screens stay fed whatever page the
// main window shows. Each poller runs only while its data is wanted: while
// the page is open, or while displays keep asking for it (a trend for as long
// as a display keeps asking for that station and window). When the hub goes
// with the session, the displays close: no data stays on a wall screen after
// sign-out.
class OperationsCenterMainDataHub : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The pollers' periods; none keeps each poller's own.
        std::optional<std::chrono::milliseconds> liveInterval;
        std::optional<std::chrono::milliseconds> trendInterval;
        std::optional<std::chrono::milliseconds> alertInterval;
        // How long a display's request keeps its data refreshed; displays ask
        // every few seconds while they are open.
        std::chrono::milliseconds displayLease{30000};
        WindowsMultiWindowService service = WindowsMultiWindowService();
        // Whether the displays close when the hub goes: the console's hub
        // goes with the session, a page's own only with the page.
        bool closesDisplaysWhenDisposed = true;
    };

    explicit OperationsCenterMainDataHub(QObject *parent = nullptr);
    explicit OperationsCenterMainDataHub(Options options, QObject *parent = nullptr);
    ~OperationsCenterMainDataHub() override;

    OperationsCenterLiveDataController *live() const { return live_; }
    OperationsCenterTrendController *trends() const { return trends_; }
    OperationsCenterAlertDataController *alerts() const { return alerts_; }
    OperationsCenterCrossWindowDataBridge *bridge() const { return bridge_.get(); }

    // The workspace page while it is open: every poller runs.
    void holdForPage();
    void releaseForPage();

    // How many displays' trend queries the hub holds.
    int heldDisplayTrends() const { return int(displayTrends_.size()); }

    // The session is about to end so that its user can sign in again: the
    // displays open now are kept, in memory only, for `account`, each with
    // where it stands.
    void keepDisplaysFor(qint64 account);
    // Opens again the displays kept for `account`; those kept for another
    // account are dropped.
    void reopenDisplaysKeptFor(qint64 account);

    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    struct DisplayTrend {
        OperationsCenterTrendQueryKey key;
        QElapsedTimer lastAsked;
    };

    void noteDisplayRequest(const QString &method, const Json &arguments);
    // Runs or pauses each poller by who wants its data now.
    void settle();
    bool askedWithinLease(const std::optional<QElapsedTimer> &lastAsked) const;

    Options options_;
    OperationsCenterLiveDataController *live_;
    OperationsCenterTrendController *trends_;
    OperationsCenterAlertDataController *alerts_;
    std::unique_ptr<OperationsCenterCrossWindowDataBridge> bridge_;
    int pageHolds_ = 0;
    std::optional<QElapsedTimer> liveAsked_;
    std::optional<QElapsedTimer> alertsAsked_;
    QHash<QString, DisplayTrend> displayTrends_;
    // Lets go of what displays stopped asking for.
    QTimer sweep_;
    bool disposed_ = false;
};

} // namespace tovran
