#pragma once

#include "core/platform/secure_store.h"
#include "shared/theme/app_theme_mode.h"

#include <QCoroTask>

#include <memory>

namespace tovran {

// The theme choice in the per-user encrypted store.
class SecureAppThemePreferenceStore {
public:
    static const QString themeModeKey;

    explicit SecureAppThemePreferenceStore(std::shared_ptr<SecureStore> store = SecureStore::shared());

    // Fails with the store's error.
    QCoro::Task<AppThemeMode> readThemeMode();
    QCoro::Task<void> writeThemeMode(AppThemeMode mode);

private:
    std::shared_ptr<SecureStore> store_;
};

} // namespace tovran
