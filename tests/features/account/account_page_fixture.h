/*
 * Builds the surroundings an account page needs to run for real, from the encrypted store and
 * backend up to a themed window. Tests sign in through the session controller, then call host()
 * with a page. The constructor goes from the store outwards and the destructor takes it down from
 * the window inwards.
 */
#pragma once

#include "backend_state.h"
#include "core/auth/auth_controller.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "dev_backend.h"
#include "shared/auth/auth_scope.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_theme_controller.h"
#include "shared/theme/app_theme_scope.h"
#include "shared/widgets/snack_bar_host.h"
#include "support/test_helpers.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace tovran::test {

// A console-like window for the account pages: the stand-in backend in
// process, the session and theme controllers in scope, a snack-bar host and
// the encrypted store in a temporary folder.
struct AccountPageWindow {
    // The backend address is set before the controllers are created, and the scopes are installed
    // before any page is added, so a hosted page finds them.
    explicit AccountPageWindow(QSize size = QSize(1280, 800)) {
        store = std::make_shared<EncryptedFileStore>(dir.path());
        SecureStore::setShared(store);
        backend = std::make_unique<devbackend::DevBackend>();
        backend->listen();
        AppConfig::overrideCurrent(backend->baseUrl());
        auth = std::make_unique<AuthController>();
        theme = std::make_unique<AppThemeController>(store);
        window = std::make_unique<QWidget>();
        AppTheme::apply(window.get(), AppTheme::lightTheme());
        layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        AuthScope::install(window.get(), auth.get());
        AppThemeScope::install(window.get(), theme.get());
        snackBar = SnackBarHost::install(window.get());
        window->resize(size);
    }

    // The window goes first because it and its pages refer to the controllers through plain
    // pointers.
    ~AccountPageWindow() {
        window.reset();
        theme.reset();
        auth.reset();
        backend.reset();
        AppConfig::resetCurrent();
    }

    bool signIn(const QString &email, const QString &password) { return runTask(auth->login(email, password)); }
    bool signInAdmin() { return signIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025")); }
    bool signInStaff() { return signIn(QStringLiteral("staff@tovran.demo"), QStringLiteral("StaffDemo2025")); }

    // The email must belong to a known account, since the result is dereferenced unchecked. The
    // reference reaches the backend's live state: tests change it before signing in and read it
    // after a request.
    devbackend::Account &account(const QString &email) { return *backend->state().accountByEmail(email); }

    // Puts the page where the console would and shows the window.
    bool host(QWidget *page) {
        // The layout makes the window the page's parent, so the window deletes it.
        layout->addWidget(page);
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    // Declared first so that it is destroyed after the other members.
    QTemporaryDir dir;
    std::shared_ptr<EncryptedFileStore> store;
    std::unique_ptr<devbackend::DevBackend> backend;
    std::unique_ptr<AuthController> auth;
    std::unique_ptr<AppThemeController> theme;
    std::unique_ptr<QWidget> window;
    // Owned by the window; not valid once the window is reset.
    QVBoxLayout *layout = nullptr;
    SnackBarHost *snackBar = nullptr;
};

} // namespace tovran::test
