/*
 * Runs the real application against a chosen server and store so that pictures can be taken of it.
 * The steps build on each other: preparePictureApplication() sets the process-wide rules,
 * usePictureStore() puts the server address and theme in place, startPictureApplication() opens
 * the window, and submitSignIn() then works through that window's Navigator.
 */
#include "support/picture_app.h"

#include "app/window_root.h"

#include "core/platform/encrypted_file_store.h"
#include "core/config/app_config.h"
#include "core/config/map_config.h"
#include "shared/auth/login_screen.h"
#include "shared/navigation/navigator.h"
#include "shared/platform/windows/window_control.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/secure_app_theme_preference_store.h"
#include "shared/widgets/drop_down_wheel_guard.h"
#include "shared/widgets/enter_presses_button.h"
#include "shared/widgets/focus_keeper.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/plain_text.h"
#include "support/test_helpers.h"

#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>

namespace tovran::test {

void preparePictureApplication() {
    // Comes first so that standard paths looked up by the later steps are already the test ones.
    QStandardPaths::setTestModeEnabled(true);
    AppTheme::prepareApplication();
    MaterialIcon::loadFont();
    DropDownWheelGuard::install();
    FocusRing::install();
    EnterPressesButton::install();
    FocusKeeper::install();
    installPlainToolTips();
}

void usePictureStore(const QString &directory, bool dark, const QString &baseUrl) {
    AppConfig::overrideCurrent(baseUrl);
    // The maps draw the stand-in's own basemap rather than wait on the public one.
    MapConfig::overrideStyleBaseUrl(baseUrl + QStringLiteral("/styles"));
    MapConfig::overrideRasterTileUrlTemplate(baseUrl + QStringLiteral("/map/raster/{z}/{x}/{y}.png"));
    auto store = std::make_shared<EncryptedFileStore>(directory);
    SecureStore::setShared(store);
    runTask(store->write(SecureAppThemePreferenceStore::themeModeKey, dark ? "dark" : "light"));
}

bool startPictureApplication(bool furtherWindows) {
    TovranAwsApp::Options options;
    options.splashMinimumMs = 0;
    // Must precede start(), which receives the options this call fills in.
    if (furtherWindows) WindowRoot::installFurtherWindowFactory(options);
    WindowRoot::start(QStringLiteral("0"), options);
    // The order matters: findInMainWindow() gives null while there is no window, which keeps
    // isVisible() from being called on a null pointer.
    const bool shown = QTest::qWaitFor(
        [] { return findInMainWindow<Navigator>() && pictureMainWindow()->isVisible(); }, 10000);
    if (!shown) return false;
    pictureMainWindow()->activateWindow();
    // The landing screen's first animations settle.
    QTest::qWait(1500);
    return true;
}

QWidget *pictureMainWindow() { return WindowControl::mainWindow(); }

void submitSignIn(const QString &email, const QString &password) {
    // The waits run the event loop, in which the screen may be deleted; the QPointer then turns
    // null and the function leaves quietly.
    QPointer<LoginScreen> login = new LoginScreen;
    findInMainWindow<Navigator>()->push(login);
    QTest::qWait(800);
    if (!login) return;
    // Takes the first line edit found in the screen as the email field, so a field placed before
    // it would get the address instead.
    login->findChild<QLineEdit *>()->setText(email);
    login->passwordField()->setText(password);
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
}

} // namespace tovran::test
