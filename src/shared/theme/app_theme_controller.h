#pragma once

#include "shared/theme/app_theme_mode.h"
#include "shared/theme/secure_app_theme_preference_store.h"

#include <QObject>

#include <QCoroTask>

#include <memory>

namespace tovran {

// The run-wide theme choice: restored once at start-up, written back on every
// change. Store failures never reach the user; they leave a debug line.
class AppThemeController : public QObject {
    Q_OBJECT

public:
    explicit AppThemeController(std::shared_ptr<SecureStore> store = SecureStore::shared(),
                                QObject *parent = nullptr);
    ~AppThemeController() override;

    AppThemeMode themeMode() const { return themeMode_; }
    bool isInitialized() const { return initialized_; }
    bool isDisposed() const { return disposed_; }

    // Whether the dark theme is shown now, given the desktop's brightness.
    bool isDark(bool systemIsDark) const;

    QCoro::Task<void> initialize();
    // Notifies before writing, so the theme switches before the store is touched.
    QCoro::Task<void> setThemeMode(AppThemeMode mode);
    void dispose();

signals:
    void changed();

private:
    AppThemeMode themeMode_ = AppThemeMode::system;
    bool initialized_ = false;
    bool disposed_ = false;
    std::shared_ptr<SecureAppThemePreferenceStore> preferences_;
};

} // namespace tovran
