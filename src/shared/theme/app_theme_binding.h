#pragma once

#include "shared/theme/app_theme_controller.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tovran {

// Keeps one window in the theme the controller's choice calls for, and, with
// the system choice, in step with the desktop's brightness as it changes.
class AppThemeBinding : public QObject {
    Q_OBJECT

public:
    using SystemIsDark = std::function<bool()>;

    AppThemeBinding(QWidget *window, AppThemeController *controller, SystemIsDark systemIsDark = {});

    bool isDark() const { return applied_.value_or(false); }
    // Re-reads the choice and the desktop and re-applies when the brightness changed.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> window_;
    QPointer<AppThemeController> controller_;
    SystemIsDark systemIsDark_;
    std::optional<bool> applied_;
};

} // namespace tovran
