/*
 * Settles which server the program talks to: an override if one is set, else the build's address
 * setting, else the address of the build's environment. Trailing slashes are cut from configured
 * addresses so that "/api" can follow directly.
 */
#include "core/config/app_config.h"

#include "build_settings.h"

#include <optional>

namespace tovran {

namespace {
std::optional<AppConfig> &overriddenConfig() {
    static std::optional<AppConfig> config;
    return config;
}
} // namespace

AppEnvironment appEnvironmentFromName(const QString &name) {
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("production") || key == QLatin1String("prod")) return AppEnvironment::production;
    if (key == QLatin1String("staging") || key == QLatin1String("stage")) return AppEnvironment::staging;
    // A blank or unknown name means local, so a misspelt build setting points at this computer.
    return AppEnvironment::local;
}

AppEnvironment appEnvironmentFromBuild() {
    return appEnvironmentFromName(QStringLiteral(TOVRAN_APP_ENV));
}

QString appEnvironmentBaseUrl(AppEnvironment environment) {
    switch (environment) {
    case AppEnvironment::production: return AppConfig::withoutTrailingSlash(QStringLiteral(TOVRAN_PRODUCTION_URL));
    case AppEnvironment::staging: return AppConfig::withoutTrailingSlash(QStringLiteral(TOVRAN_STAGING_URL));
    case AppEnvironment::local: break;
    }
    return QStringLiteral("http://127.0.0.1:8001");
}

AppConfig::AppConfig(const QString &apiBaseUrlSetting, const QString &environmentName) {
    const QString explicitUrl = apiBaseUrlSetting.trimmed();
    // An explicit address wins, and the environment name is then not read at all.
    baseUrl_ = explicitUrl.isEmpty() ? appEnvironmentBaseUrl(appEnvironmentFromName(environmentName))
                                     : withoutTrailingSlash(explicitUrl);
}

const AppConfig &AppConfig::current() {
    // Checked on each call, ahead of the built configuration. The reference leads into the
    // override itself, so it must not be held across overrideCurrent or resetCurrent.
    if (overriddenConfig()) return *overriddenConfig();
    static const AppConfig built(QStringLiteral(TOVRAN_API_BASE_URL), QStringLiteral(TOVRAN_APP_ENV));
    return built;
}

// With no environment named, a blank `baseUrl` ends at the local address.
void AppConfig::overrideCurrent(const QString &baseUrl) { overriddenConfig().emplace(baseUrl, QString()); }

void AppConfig::resetCurrent() { overriddenConfig().reset(); }

QString AppConfig::withoutTrailingSlash(QString text) {
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    return text;
}

} // namespace tovran
