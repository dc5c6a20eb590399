#pragma once

#include "core/platform/windows/windows_display_info.h"
#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/models/operations_center_widget_type.h"
#include "shared/widgets/page_leave_guard.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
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
class OperationsCenterMainDataHub;
class OperationsCenterStaticWorkspace;
class OperationsCenterTrendController;
class OperationsCenterWidgetLibrary;
class OperationsCenterWorkspaceToolbar;
class HeldDataWatch;
class NotCurrentStrip;
class StateView;
class ToneLabel;

// The operations center: saved workspaces of live tiles, edited as a local
// draft on the twelve-column canvas. The page owns the workspace controller
// and the catalog service for as long as it is shown; every visit loads the
// layouts afresh. The live, trend and alert pollers are the main window's
// (they feed detached displays whatever page is shown) and run at least
// while the page is open.
class OperationsCenterPage : public QWidget, public PageLeaveGuard {
    Q_OBJECT
public:
    struct Options {
        // The main window's operations center data, which outlives the page;
        // none gives the page data of its own, with the periods below (none
        // keeps each poller's own).
        OperationsCenterMainDataHub *data = nullptr;
        std::optional<std::chrono::milliseconds> liveInterval;
        std::optional<std::chrono::milliseconds> trendInterval;
        std::optional<std::chrono::milliseconds> alertInterval;
        // The signed-in user: an unsaved draft the page goes away with, when
        // no one agreed to drop it (the session ended), is kept for this user
        // and opened again by the next page of the same user.
        std::optional<qint64> userId;
        // Asks which display a tile goes to; none keeps the display chooser.
        std::function<QCoro::Task<std::optional<WindowsDisplayInfo>>(QWidget *parent)> chooseDisplay;
    };

    explicit OperationsCenterPage(QWidget *parent = nullptr);
    explicit OperationsCenterPage(Options options, QWidget *parent = nullptr);
    ~OperationsCenterPage() override;

    OperationsCenterLayoutController *controller() const { return controller_; }
    OperationsCenterLiveDataController *liveDataController() const;
    OperationsCenterTrendController *trendController() const;
    OperationsCenterAlertDataController *alertDataController() const;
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
    // The banner offers "Sign in again" (the backend refused the session).
    bool bannerOffersSignInAgain() const;
    // Over the workspace while the refused session holds its tiles' refresh:
    // why they are not current, and "Sign in again".
    NotCurrentStrip *notCurrentStrip() const { return notCurrent_; }
    // The sentence naming saved layouts that could not be read; empty when none.
    QString unreadableLayoutsText() const;
    bool showsProgress() const;
    bool showsInitialError() const;
    bool showsEmptyWorkspace() const;

    bool hasWorkToLose() const override;
    QCoro::Task<bool> confirmLeaving() override;
    QString workToLose() const override;
    void leavingAgreed() override;

    // The page's actions, as its controls run them.
    void addMonitoringObject(OperationsCenterWidgetType type);
    void unplaceMonitoringObject(const QString &id);
    QCoro::Task<void> confirmPermanentRemoval(QString id, bool held);
    QCoro::Task<void> configureMonitoringObject(QString id);
    QCoro::Task<void> showPresets();
    QCoro::Task<void> sendMonitoringObjectToDisplay(QString id);
    OperationsCenterCrossWindowDataBridge *crossWindowDataBridge() const;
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
    std::function<QCoro::Task<std::optional<WindowsDisplayInfo>>(QWidget *parent)> chooseDisplay_;
    // Given: it outlives the page; held loosely all the same.
    QPointer<OperationsCenterMainDataHub> data_;
    // The page's own data when it was given none.
    OperationsCenterMainDataHub *ownData_ = nullptr;
    std::optional<qint64> userId_;
    OperationsCenterLayoutController *controller_;
    OperationsCenterConfigurationCatalogApiService *catalogService_;
    bool libraryCollapsed_ = false;
    // The user agreed to drop the unsaved draft when asked before leaving.
    bool leaveAgreed_ = false;
    bool disposed_ = false;

    QStackedLayout *stack_ = nullptr;
    QWidget *progress_ = nullptr;
    StateView *initialError_ = nullptr;
    QWidget *workspace_ = nullptr;
    OperationsCenterWorkspaceToolbar *toolbar_ = nullptr;
    QWidget *banner_ = nullptr;
    ToneLabel *bannerText_ = nullptr;
    QPushButton *bannerSignIn_ = nullptr;
    HeldDataWatch *watch_ = nullptr;
    NotCurrentStrip *notCurrent_ = nullptr;
    QWidget *unreadable_ = nullptr;
    ToneLabel *unreadableText_ = nullptr;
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
