#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QHttpServer;

namespace devbackend {

// The Windows release the stand-in publishes and the installer it serves.
// Read on every request, so a test or the demo may change it while running.
struct ReleaseRouteConfig {
    bool published = true;
    QString latestVersion = QStringLiteral("1.0.1");
    qint64 latestBuild = 2;
    qint64 minimumSupportedBuild = 1;
    // Blank: this server's own installer address.
    QString downloadUrl;
    QString releaseNotes = QStringLiteral("Stability and map improvements.");
    QString publishedAt = QStringLiteral("2025-01-15T08:00:00+08:00");
    QByteArray installerBytes = standInInstallerBytes();

    // A deterministic file of a few dozen kilobytes; not a real program.
    static QByteArray standInInstallerBytes();
};

// Where the installer is served.
inline constexpr const char *releaseInstallerPath =
    "/downloads/app-release/windows/TOVRAN-Weather-Monitoring-System-Update.exe";

// GET /api/public/app-release/<platform>: the release under "data", or 404
// when none is published for the platform. GET of the installer path: the
// file, with its true size and SHA-256 in the release.
void registerReleaseRoutes(QHttpServer &server, std::shared_ptr<ReleaseRouteConfig> config);

} // namespace devbackend
