#include "shared/theme/secure_app_theme_preference_store.h"

namespace tovran {

const QString SecureAppThemePreferenceStore::themeModeKey = QStringLiteral("tovran_ui_theme_mode");

SecureAppThemePreferenceStore::SecureAppThemePreferenceStore(std::shared_ptr<SecureStore> store)
    : store_(std::move(store)) {}

QCoro::Task<AppThemeMode> SecureAppThemePreferenceStore::readThemeMode() {
    // The coroutine may outlive this object; keep the store alive on its own.
    const auto store = store_;
    const auto stored = co_await store->read(themeModeKey);
    co_return parseAppThemeMode(stored.value_or(QString()));
}

QCoro::Task<void> SecureAppThemePreferenceStore::writeThemeMode(AppThemeMode mode) {
    const auto store = store_;
    co_await store->write(themeModeKey, appThemeModeName(mode));
}

} // namespace tovran
