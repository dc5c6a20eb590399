/*
 * Holds the theme mode in memory and moves it to and from the preference store with coroutines.
 * initialize() reads it, setThemeMode() writes it, and both announce it through changed(). Store
 * exceptions end here as debug lines, so an awaiting caller does not see them. After dispose(),
 * further calls to either do nothing and a pending restore is dropped.
 */
#include "shared/theme/app_theme_controller.h"

#include <QDebug>
#include <QPointer>

#include <exception>

namespace tovran {

namespace {

// An exception_ptr cannot be inspected directly, so it is rethrown to tell std::exception from
// other types. It must not be null.
QString errorText(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

AppThemeController::AppThemeController(std::shared_ptr<SecureStore> store, QObject *parent)
    : QObject(parent), preferences_(std::make_shared<SecureAppThemePreferenceStore>(std::move(store))) {}

AppThemeController::~AppThemeController() { dispose(); }

bool AppThemeController::isDark(bool systemIsDark) const { return appThemeModeIsDark(themeMode_, systemIsDark); }

QCoro::Task<void> AppThemeController::initialize() {
    if (disposed_ || initialized_) co_return;
    QPointer<AppThemeController> self(this);
    // The local copy keeps the preference store alive if the controller is destroyed during the
    // read.
    const auto preferences = preferences_;
    AppThemeMode restored = AppThemeMode::system;
    std::exception_ptr failure;
    try {
        restored = co_await preferences->readThemeMode();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << QStringLiteral("Unable to restore UI theme preference; using system theme: ") +
                                  errorText(failure);
        restored = AppThemeMode::system;
    }
    // self comes first: once the controller is gone, disposed_ can no longer be read.
    if (!self || self->disposed_) co_return;
    themeMode_ = restored;
    initialized_ = true;
    emit changed();
}

QCoro::Task<void> AppThemeController::setThemeMode(AppThemeMode mode) {
    if (disposed_ || mode == themeMode_) co_return;
    themeMode_ = mode;
    emit changed();
    const auto preferences = preferences_;
    std::exception_ptr failure;
    try {
        co_await preferences->writeThemeMode(mode);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed write does not roll back: the new mode stays in force in memory.
    if (failure) {
        qDebug().noquote() << QStringLiteral("Unable to persist UI theme preference: ") + errorText(failure);
    }
}

void AppThemeController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    disconnect(this, &AppThemeController::changed, nullptr, nullptr);
}

} // namespace tovran
