#pragma once

#include "features/operations_center/models/operations_center_detached_widget_request.h"
#include "shared/platform/windows/windows_multi_window_service.h"

#include <QWidget>

#include <chrono>
#include <memory>

namespace tovran {

// The roots of the operations center's further windows. They never talk to
// the backend and start no session.

// Proves that a further window can open, with its own id, and shows the
// displays the desktop reports.
class OperationsCenterSecondarySmokeApp : public QWidget {
    Q_OBJECT
public:
    static const QString heading;
    static const QString instructions;
    static const QString closingNote;
    static constexpr int maxCardWidth = 680;

    explicit OperationsCenterSecondarySmokeApp(const QString &windowId, QWidget *parent = nullptr);
};

// Shown when a detached-tile window cannot read what it should display.
class OperationsCenterDetachedWidgetLaunchErrorApp : public QWidget {
    Q_OBJECT
public:
    static const QString message;
    explicit OperationsCenterDetachedWidgetLaunchErrorApp(QWidget *parent = nullptr);
};

class OperationsCenterAlertDataController;
class OperationsCenterCrossWindowDataBridge;
class OperationsCenterLiveDataController;
class OperationsCenterTrendController;

// One operations-center tile on a wall display. Its pollers ask the main
// window over the cross-window channel, so the window holds no credentials
// and never reaches the backend; it runs only the pollers its tile reads.
class OperationsCenterDetachedWidgetApp : public QWidget {
    Q_OBJECT
public:
    static const QString footerText;
    // The header's badge over current data, and over data that is not.
    static const QString liveBadgeText;
    static const QString notCurrentBadgeText;

    struct Options {
        std::chrono::milliseconds liveInterval{2000};
        std::chrono::milliseconds trendInterval{5000};
        std::chrono::milliseconds alertInterval{2000};
        // This window's view of the channel.
        WindowsMultiWindowService service = WindowsMultiWindowService();
    };

    explicit OperationsCenterDetachedWidgetApp(OperationsCenterDetachedWidgetRequest request,
                                               QWidget *parent = nullptr);
    OperationsCenterDetachedWidgetApp(OperationsCenterDetachedWidgetRequest request, Options options,
                                      QWidget *parent = nullptr);
    ~OperationsCenterDetachedWidgetApp() override;

    const OperationsCenterDetachedWidgetRequest &request() const { return request_; }
    // Null for a poller the tile does not need.
    OperationsCenterLiveDataController *liveDataController() const { return live_; }
    OperationsCenterTrendController *trendController() const { return trends_; }
    OperationsCenterAlertDataController *alertDataController() const { return alerts_; }
    QWidget *tile() const { return tile_; }
    QString headerText() const { return headerText_; }

private:
    OperationsCenterDetachedWidgetRequest request_;
    std::shared_ptr<OperationsCenterCrossWindowDataBridge> bridge_;
    OperationsCenterLiveDataController *live_ = nullptr;
    OperationsCenterTrendController *trends_ = nullptr;
    OperationsCenterAlertDataController *alerts_ = nullptr;
    QWidget *tile_ = nullptr;
    QString headerText_;
};

} // namespace tovran
