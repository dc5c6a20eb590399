#include "app/window_root.h"
#include "core/platform/freed_memory.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/drop_down_wheel_guard.h"
#include "shared/widgets/enter_presses_button.h"
#include "shared/widgets/focus_keeper.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/window_surface_warmer.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    tovran::returnLargeBlocksOnFree();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TOVRAN AWS"));
    QApplication::setOrganizationName(QStringLiteral("TOVRAN"));
    tovran::AppTheme::prepareApplication();
    tovran::MaterialIcon::loadFont();
    // Desktop input rules for every window of the run.
    tovran::DropDownWheelGuard::install();
    tovran::FocusRing::install();
    tovran::EnterPressesButton::install();
    // After the ring: it reads whether the ring showed before the ring lets go.
    tovran::FocusKeeper::install();
    // Text from outside never renders as markup, in tooltips either.
    tovran::installPlainToolTips();
    // A new window's surface is brought in off the UI thread.
    tovran::WindowSurfaceWarmer::install();

    tovran::WindowRoot::installFurtherWindowFactory();
    tovran::WindowRoot::start(QStringLiteral("0"));
    const int code = app.exec();
    tovran::TovranAwsApp::endRun();
    return code;
}
