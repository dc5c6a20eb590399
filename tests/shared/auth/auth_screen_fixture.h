#pragma once

#include "core/auth/auth_controller.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "features/onboarding/registration_onboarding_screen.h"
#include "shared/auth/auth_routes.h"
#include "shared/auth/auth_scope.h"
#include "shared/navigation/navigator.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/snack_bar_host.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace tovran::test {

// A main window as the sign-in screens expect it: a navigator with a first
// page, the session controller in scope, a snack-bar host and a theme. The
// session lives in an encrypted store in a temporary folder.
struct AuthScreenWindow {
    explicit AuthScreenWindow(const QString &serverBaseUrl, QSize size = QSize(1280, 800)) {
        AppConfig::overrideCurrent(serverBaseUrl);
        store = std::make_shared<EncryptedFileStore>(dir.path());
        SecureStore::setShared(store);
        auth = std::make_unique<AuthController>();
        window = std::make_unique<QWidget>();
        AppTheme::apply(window.get(), AppTheme::lightTheme());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator;
        layout->addWidget(navigator);
        auto *first = new QWidget;
        first->setObjectName(QStringLiteral("firstPage"));
        navigator->push(first);
        AuthScope::install(window.get(), auth.get());
        // As the application does: the sign-in screens lead citizens to onboarding.
        AuthRoutes::setRegistrationOnboardingScreen([] { return new RegistrationOnboardingScreen; });
        snackBar = SnackBarHost::install(window.get());
        window->resize(size);
    }

    ~AuthScreenWindow() {
        window.reset();
        auth.reset();
        AppConfig::resetCurrent();
    }

    bool show() {
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    QTemporaryDir dir;
    std::shared_ptr<EncryptedFileStore> store;
    std::unique_ptr<AuthController> auth;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    SnackBarHost *snackBar = nullptr;
};

} // namespace tovran::test
