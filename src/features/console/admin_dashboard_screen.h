#pragma once

#include "features/console/models/admin_dashboard_page_index.h"
#include "features/console/admin_dashboard_pages.h"
#include "features/console/widgets/dashboard_top_bar.h"
#include "features/operations_center/widgets/operations_center_title_bar.h"

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <QCoroTask>

#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace tovran {

class AdminSidebar;
class ApplicationBrandingController;
class AuthController;
class DashboardTopBar;
class OperationsCenterMainDataHub;
class OperationsCenterTitleBar;
class OperationsCenterWindowController;
class WeatherDataAttributionShell;
class WindowControl;

// The home of office administrators and staff: one page at a time, chosen by
// index, under the sidebar, the top bar and (in operations mode) the main
// window's own title bar. It keeps the main window in operations mode while
// it is shown and gives the window its normal policy back before a sign-out
// and when it closes.
class AdminDashboardScreen : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // The window the console puts into operations mode; null means the main window.
        std::shared_ptr<WindowControl> windowControl;
        // Builds the page of an index; null means the console's own pages.
        AdminDashboardPageBuilder pageBuilder;
        int accountMenuActionDelayMs = 150;
    };

    explicit AdminDashboardScreen(QWidget *parent = nullptr);
    explicit AdminDashboardScreen(Options options, QWidget *parent = nullptr);
    ~AdminDashboardScreen() override;

    int selectedIndex() const { return selectedIndex_; }
    bool isSidebarCollapsed() const { return isSidebarCollapsed_; }
    bool isOperationsShellActive() const { return isOperationsShellActive_; }

    ApplicationBrandingController *brandingController() const { return brandingController_; }
    OperationsCenterWindowController *windowController() const { return windowController_; }
    // The operations center's data in this window: alive while the console
    // is, whatever page it shows; its displays close with it.
    OperationsCenterMainDataHub *operationsCenterData() const { return operationsCenterData_; }
    AdminSidebar *sidebar() const { return sidebar_; }
    DashboardTopBar *topBar() const { return topBar_; }
    OperationsCenterTitleBar *titleBar() const { return titleBar_; }
    WeatherDataAttributionShell *pageShell() const { return pageShell_; }
    // The page of the selected index. A page chosen while another is shown is
    // readied out of sight first, a piece per turn of the event loop, and
    // takes the other's place only once whole: until then it is not visible.
    QWidget *currentPage() const { return page_; }

    // The only way to change the page.
    void selectDashboardPage(int index);
    void toggleSidebarCollapsed();
    QCoro::Task<void> showAccountIconPicker();
    QCoro::Task<void> confirmLogout();
    QCoro::Task<void> confirmLogoutAll();
    // The session is about to end so that the same user can sign in again:
    // the displays open now come back once that account is signed in.
    void keepDisplaysForSignIn();
    QCoro::Task<void> initializeWindowsShell();
    QCoro::Task<bool> restoreWindowsShellBeforeSessionExit();
    QCoro::Task<void> handleWindowCloseRequested();
    QCoro::Task<void> showCloseOperationsCenterDialog();
    // Asks the shown page whether it may go (unsaved work); true when it may.
    QCoro::Task<bool> mayLeavePage();

    void dispose();
    bool isDisposed() const { return disposed_; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    AuthController *auth() const;
    bool isAdministrator() const;
    void subscribeToSession();
    void rebuild();
    void rebuildPage();
    void readyNextStep();
    void placePage(QWidget *page);
    QRect pageRect(const QWidget *page) const;
    void dropUnplacedPage();
    QCoro::Task<void> confirmSignOut(bool everywhere);
    QCoro::Task<void> leavePageThenSelect(int index);
    void switchToPage(int index);

    Options options_;
    ApplicationBrandingController *brandingController_;
    OperationsCenterWindowController *windowController_;
    OperationsCenterMainDataHub *operationsCenterData_ = nullptr;
    int selectedIndex_ = AdminDashboardPage::dashboard;
    bool isSidebarCollapsed_ = false;
    bool isOperationsShellActive_ = false;
    bool disposed_ = false;
    bool displaysReopened_ = false;
    bool firstFrameDrawn_ = false;
    QPointer<AuthController> subscribed_;

    QVBoxLayout *rootColumn_;
    QVBoxLayout *contentColumn_;
    AdminSidebar *sidebar_;
    QVariantAnimation sidebarWidth_;
    QPointer<DashboardTopBar> topBar_;
    QPointer<OperationsCenterTitleBar> titleBar_;
    WeatherDataAttributionShell *pageShell_;
    QScrollArea *pageArea_;
    QPointer<QWidget> page_;
    // The page in the page area, the one on screen; differs from `page_`
    // while that one is being readied.
    QPointer<QWidget> placedPage_;
    // The steps of readying a page, each in a turn of its own: a timer, not
    // a posted call, so that input and painting get their turns in between.
    QTimer readyTurn_;
    int pageIndex_ = -1;
    AdminPageContent pageContent_ = AdminPageContent::page;
    bool closeDialogOpen_ = false;
    bool leaveQuestionOpen_ = false;
};

} // namespace tovran
