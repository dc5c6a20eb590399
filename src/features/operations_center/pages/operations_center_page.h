#pragma once

#include "core/platform/windows/windows_display_info.h"
#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/models/operations_center_widget_type.h"
#include "shared/widgets/page_leave_guard.h"

#include <QWidget>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;

namespace tovran {

class OperationsCenterAlertDataController;
class OperationsCenterConfigurationCatalogApiService;
class OperationsCenterCrossWindowDataBridge;
class OperationsCenterMultiWindowController;
class OperationsCenterLayoutController;
class OperationsCenterLiveDataController;
class OperationsCenterStaticWorkspace;
class OperationsCenterTrendController;
class OperationsCenterWidgetLibrary;
class OperationsCenterWorkspaceToolbar;
class StateView;
class ToneLabel;

// The operations center: saved workspaces of live tiles, edited as a local
// draft on the twelve-column canvas. The page owns the workspace controller,
// the live, trend and alert pollers and the catalog service for as long as
// it is shown; every visit starts them afresh. While it is shown, detached
// tile windows get their data from its pollers.
class OperationsCenterPage : public QWidget, public PageLeaveGuard {
    Q_OBJECT
public:
    struct Options {
        // The pollers' periods; none keeps each poller's own.
        std::optional<std::chrono::milliseconds> liveInterval;
        std::optional<std::chrono::milliseconds> trendInterval;
        std::optional<std::chrono::milliseconds> alertInterval;
        // Asks which display a tile goes to; none keeps the display chooser.
        std::function<QCoro::Task<std::optional<WindowsDisplayInfo>>(QWidget *parent)> chooseDisplay;
    };

    explicit OperationsCenterPage(QWidget *parent = nullptr);
    explicit OperationsCenterPage(Options options, QWidget *parent = nullptr);
    ~OperationsCenterPage() override;

    OperationsCenterLayoutController *controller() const { return controller_; }
    OperationsCenterLiveDataController *liveDataController() const { return liveData_; }
    OperationsCenterTrendController *trendController() const { return trends_; }
    OperationsCenterAlertDataController *alertDataController() const { return alerts_; }
    OperationsCenterWorkspaceToolbar *toolbar() const { return toolbar_; }
    OperationsCenterWidgetLibrary *library() const { return library_; }
    OperationsCenterStaticWorkspace *canvas() const { return canvas_; }
    bool isLibraryCollapsed() const { return libraryCollapsed_; }
    QString headerTitle() const;
    QString headerVersion() const;
    bool showsUnsavedBadge() const;
    QString modeBadgeText() const;
    // The text of the banner or of the full-page error, empty when none shows.
    QString errorText() const;
    bool showsProgress() const;
    bool showsInitialError() const;
    bool showsEmptyWorkspace() const;

    bool hasWorkToLose() const override;
    QCoro::Task<bool> confirmLeaving() override;

    // The page's actions, as its controls run them.
    void addMonitoringObject(OperationsCenterWidgetType type);
    void unplaceMonitoringObject(const QString &id);
    QCoro::Task<void> confirmPermanentRemoval(const QString &id, bool held);
    QCoro::Task<void> configureMonitoringObject(const QString &id);
    QCoro::Task<void> showPresets();
    QCoro::Task<void> sendMonitoringObjectToDisplay(const QString &id);
    OperationsCenterCrossWindowDataBridge *crossWindowDataBridge() const { return bridge_.get(); }
    void toggleLibrary();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void render();
    void sizeCanvas();
    void revealSelectedControls();
    std::optional<OperationsCenterLayoutItem> draftItem(const QString &id) const;

    std::unique_ptr<OperationsCenterMultiWindowController> multiWindow_;
    std::unique_ptr<OperationsCenterCrossWindowDataBridge> bridge_;
    std::function<QCoro::Task<std::optional<WindowsDisplayInfo>>(QWidget *parent)> chooseDisplay_;
    OperationsCenterLayoutController *controller_;
    OperationsCenterConfigurationCatalogApiService *catalogService_;
    OperationsCenterLiveDataController *liveData_;
    OperationsCenterTrendController *trends_;
    OperationsCenterAlertDataController *alerts_;
    bool libraryCollapsed_ = false;
    bool disposed_ = false;

    QStackedLayout *stack_ = nullptr;
    QWidget *progress_ = nullptr;
    StateView *initialError_ = nullptr;
    QWidget *workspace_ = nullptr;
    OperationsCenterWorkspaceToolbar *toolbar_ = nullptr;
    QWidget *banner_ = nullptr;
    ToneLabel *bannerText_ = nullptr;
    OperationsCenterWidgetLibrary *library_ = nullptr;
    ToneLabel *title_ = nullptr;
    ToneLabel *version_ = nullptr;
    QLabel *unsaved_ = nullptr;
    QLabel *modeBadge_ = nullptr;
    QStackedWidget *cardBody_ = nullptr;
    QWidget *noWorkspace_ = nullptr;
    QScrollArea *canvasHost_ = nullptr;
    OperationsCenterStaticWorkspace *canvas_ = nullptr;
};

} // namespace tovran
