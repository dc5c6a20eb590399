/*
 * Keeps a window's theme in step with the controller's mode and the desktop's brightness. The
 * controller's signal, the application's palette event and, from Qt 6.5, the colour scheme signal
 * all lead to refresh(). It works out one dark-or-light answer and applies a theme only when that
 * differs from the last one applied.
 */
#include "shared/theme/app_theme_binding.h"

#include "shared/theme/app_theme.h"
#include "shared/theme/system_color_scheme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace tovran {

AppThemeBinding::AppThemeBinding(QWidget *window, AppThemeController *controller, SystemIsDark systemIsDark)
    : QObject(window), window_(window), controller_(controller),
      systemIsDark_(systemIsDark ? std::move(systemIsDark) : SystemIsDark(&systemPrefersDarkColorScheme)) {
    if (controller) connect(controller, &AppThemeController::changed, this, &AppThemeBinding::refresh);
    // A desktop palette change reaches the application object even while no window is shown.
    if (auto *app = QCoreApplication::instance()) app->installEventFilter(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, &AppThemeBinding::refresh);
#endif
    // applied_ is still empty here, so this first call applies a theme even when the answer is
    // light.
    refresh();
}

void AppThemeBinding::refresh() {
    if (!window_) return;
    const AppThemeMode mode = controller_ ? controller_->themeMode() : AppThemeMode::system;
    const bool dark = appThemeModeIsDark(mode, systemIsDark_());
    if (applied_ == dark) return;
    // Stored before apply(), so a nested refresh() with the same answer stops at the check above.
    applied_ = dark;
    AppTheme::apply(window_, AppTheme::theme(dark));
}

bool AppThemeBinding::eventFilter(QObject *watched, QEvent *event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) refresh();
    return QObject::eventFilter(watched, event);
}

} // namespace tovran
