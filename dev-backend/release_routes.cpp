/*
 * Publishes an application release and serves its installer, both from one shared configuration.
 * The release route works out the hash and size from the installer bytes on each request, and the
 * download route sends those same bytes, so the two agree while the configuration stays unchanged.
 * Each handler holds a shared pointer, which keeps the configuration alive as long as the routes.
 */
#include "release_routes.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace devbackend {

namespace {

using Json = nlohmann::ordered_json;

QHttpServerResponse jsonResponse(const Json &body, QHttpServerResponse::StatusCode status) {
    return QHttpServerResponse(QByteArrayLiteral("application/json"), QByteArray::fromStdString(body.dump()), status);
}

// Keeps the scheme, host and port of the request, so the client downloads from the address it
// already reached; the request's query and fragment are dropped.
QString ownInstallerUrl(const QHttpServerRequest &request) {
    QUrl url = request.url();
    url.setPath(QString::fromLatin1(releaseInstallerPath));
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString();
}

} // namespace

QByteArray ReleaseRouteConfig::standInInstallerBytes() {
    QByteArray bytes = QByteArrayLiteral("MZ TOVRAN AWS stand-in installer. Not a program.\n");
    // Pads with A to Z over and over; the size is tested before each byte, so the result is
    // exactly 49152 bytes.
    for (int i = 0; bytes.size() < 48 * 1024; ++i) bytes.append(char('A' + i % 26));
    return bytes;
}

void registerReleaseRoutes(QHttpServer &server, std::shared_ptr<ReleaseRouteConfig> config) {
    server.route(QStringLiteral("/api/public/app-release/<arg>"), QHttpServerRequest::Method::Get,
                 [config](const QString &platform, const QHttpServerRequest &request) {
                     // Case and surrounding spaces do not matter, so " Windows " matches.
                     if (!config->published || platform.trimmed().toLower() != QLatin1String("windows")) {
                         return jsonResponse({{"message", "No application release is published for this platform."}},
                                             QHttpServerResponse::StatusCode::NotFound);
                     }
                     const QByteArray sha256 =
                         QCryptographicHash::hash(config->installerBytes, QCryptographicHash::Sha256).toHex();
                     // An address of spaces alone counts as blank, while any other is sent exactly
                     // as configured.
                     const QString downloadUrl =
                         config->downloadUrl.trimmed().isEmpty() ? ownInstallerUrl(request) : config->downloadUrl;
                     // Empty release notes are sent as null.
                     Json data = {
                         {"platform", "windows"},
                         {"latest_version", config->latestVersion.toStdString()},
                         {"latest_build", config->latestBuild},
                         {"minimum_supported_build", config->minimumSupportedBuild},
                         {"download_url", downloadUrl.toStdString()},
                         {"sha256", sha256.toStdString()},
                         {"file_size_bytes", config->installerBytes.size()},
                         {"release_notes", config->releaseNotes.isEmpty() ? Json() : Json(config->releaseNotes.toStdString())},
                         {"published_at", config->publishedAt.toStdString()},
                     };
                     return jsonResponse({{"data", data}}, QHttpServerResponse::StatusCode::Ok);
                 });

    server.route(QString::fromLatin1(releaseInstallerPath), QHttpServerRequest::Method::Get, [config] {
        return QHttpServerResponse(QByteArrayLiteral("application/octet-stream"), config->installerBytes);
    });
}

} // namespace devbackend
