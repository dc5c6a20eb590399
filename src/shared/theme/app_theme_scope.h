#pragma once

#include "shared/theme/app_theme_controller.h"

#include <QObject>
#include <QWidget>

namespace tovran {

// Hands the run-wide theme controller to every screen under a root widget.
class AppThemeScope {
public:
    static void install(QWidget *root, AppThemeController *controller);

    // The controller of the nearest scope above `widget`, or null.
    static AppThemeController *read(const QWidget *widget);

    // The same, and `onChanged` runs (in `caller`'s context) whenever the
    // controller notifies. Call once per subscriber.
    template <typename Functor>
    static AppThemeController *of(QWidget *caller, Functor onChanged) {
        AppThemeController *controller = read(caller);
        if (controller) QObject::connect(controller, &AppThemeController::changed, caller, std::move(onChanged));
        return controller;
    }
};

} // namespace tovran
