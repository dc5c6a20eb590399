#pragma once

#include <QString>

namespace tovran {

enum class AppEnvironment { local, staging, production };

// Reads the environment name the way the build setting APP_ENV is read.
AppEnvironment appEnvironmentFromName(const QString &name);
AppEnvironment appEnvironmentFromBuild();
QString appEnvironmentBaseUrl(AppEnvironment environment);

// The server's base address. Tests build their own with explicit settings;
// the application uses the compiled-in ones through current().
class AppConfig {
public:
    AppConfig(const QString &apiBaseUrlSetting, const QString &environmentName);

    static const AppConfig &current();
    // Points the whole program at another server; used by tests and the
    // in-process stand-in backend so they never depend on the build settings.
    static void overrideCurrent(const QString &baseUrl);
    static void resetCurrent();

    QString baseUrl() const { return baseUrl_; }
    QString apiBaseUrl() const { return baseUrl_ + QStringLiteral("/api"); }

    static QString withoutTrailingSlash(QString text);

private:
    QString baseUrl_;
};

} // namespace tovran
