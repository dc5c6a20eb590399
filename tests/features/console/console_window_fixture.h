/*
 * Sets up the shared state that the console reads, then lets a test sign in, open the screen and
 * act on it. The base URL and the store are shared settings, so two of these windows should not
 * live at once. The helpers for mode, sidebar and account menu go through the screen pointer, so
 * open() has to succeed before they are called.
 */
#pragma once

// A main window holding the admin console against a backend, for the
// console's tests.

#include "core/auth/auth_controller.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "features/console/admin_dashboard_screen.h"
#include "features/console/widgets/admin_sidebar.h"
#include "features/console/widgets/dashboard_top_bar.h"
#include "features/console/widgets/shell_popup_menu.h"
#include "shared/auth/auth_scope.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_theme_controller.h"
#include "shared/theme/app_theme_scope.h"
#include "shared/widgets/snack_bar_host.h"
#include "support/fake_window_control.h"
#include "support/test_helpers.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace tovran::test {

// The session and theme in scope, a snack-bar host, and a fake window layer
// underneath the console.
struct ConsoleWindow {
    // AuthController is handed neither the address nor the store, so both are put in their shared
    // places before it is built.
    explicit ConsoleWindow(const QString &baseUrl) {
        AppConfig::overrideCurrent(baseUrl);
        store = std::make_shared<EncryptedFileStore>(dir.path());
        SecureStore::setShared(store);
        auth = std::make_unique<AuthController>();
        theme = std::make_unique<AppThemeController>(store);
        window = std::make_unique<QWidget>();
        AppTheme::apply(window.get(), AppTheme::lightTheme());
        column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        AuthScope::install(window.get(), auth.get());
        AppThemeScope::install(window.get(), theme.get());
        snackBar = SnackBarHost::install(window.get());
        window->resize(1280, 800);
    }
    ~ConsoleWindow() {
        // The window goes first because its scopes were given raw pointers to the session and the
        // theme.
        window.reset();
        auth.reset();
        theme.reset();
        AppConfig::resetCurrent();
    }

    bool signIn(const QString &email, const QString &password) { return runTask(auth->login(email, password)); }

    AdminDashboardScreen *open(AdminDashboardScreen::Options options = {}) {
        // Replaces whatever the caller set, so that the test can inspect control and menu actions
        // run without a delay.
        options.windowControl = control;
        options.accountMenuActionDelayMs = 0;
        screen = new AdminDashboardScreen(std::move(options));
        // The layout makes the window the screen's parent, so the window deletes it and the
        // QPointer then turns null.
        column->addWidget(screen);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
        return screen;
    }

    bool waitForOperationsMode() {
        return QTest::qWaitFor([this] { return screen->isOperationsShellActive() && screen->titleBar(); });
    }

    AdminSidebarItem *sidebarItem(const QString &name) const {
        return screen->sidebar()->findChild<AdminSidebarItem *>(name);
    }

    // The enum's number serves as the position in the menu, so AccountMenuAction and the menu
    // items must keep the same order.
    void chooseFromAccountMenu(AccountMenuAction action) {
        QTest::mouseClick(screen->topBar()->accountButton(), Qt::LeftButton);
        ShellPopupMenu *menu = screen->topBar()->accountMenu();
        QVERIFY(menu);
        QTest::mouseClick(menu->items().at(int(action)), Qt::LeftButton);
    }

    QTemporaryDir dir;
    std::shared_ptr<EncryptedFileStore> store;
    std::unique_ptr<AuthController> auth;
    std::unique_ptr<AppThemeController> theme;
    std::unique_ptr<QWidget> window;
    QVBoxLayout *column = nullptr;
    SnackBarHost *snackBar = nullptr;
    std::shared_ptr<FakeWindowControl> control = std::make_shared<FakeWindowControl>();
    QPointer<AdminDashboardScreen> screen;
};

} // namespace tovran::test
