#include "app/main_window_flow.h"
#include "core/auth/auth_controller.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_theme_controller.h"
#include "shared/widgets/material_icon.h"

#include <QApplication>

#include <QCoroTask>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TOVRAN AWS"));
    QApplication::setOrganizationName(QStringLiteral("TOVRAN"));
    tovran::AppTheme::prepareApplication();
    tovran::MaterialIcon::loadFont();

    int code = 0;
    {
        tovran::AuthController auth;
        tovran::AppThemeController theme;
        tovran::MainWindowFlow flow(&auth, &theme, {});
        flow.start();
        code = app.exec();
        // A session the user chose not to keep ends with the run.
        QCoro::waitFor(auth.endSessionOnlySession());
    }
    return code;
}
