#pragma once

#include "core/json/json.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tovran {

// The Windows release the backend publishes. Read strictly: a release that
// would decide whether the program may keep running must not be guessed at.
class AppReleaseModel {
public:
    AppReleaseModel(QString platform, QString latestVersion, qint64 latestBuild, qint64 minimumSupportedBuild,
                    QUrl downloadUri, QString sha256, std::optional<qint64> fileSizeBytes,
                    std::optional<QString> releaseNotes);

    // Throws ResponseDecodingError carrying the sentence of the first rule broken.
    static AppReleaseModel fromJson(const Json &object);

    const QString &platform() const { return platform_; }
    const QString &latestVersion() const { return latestVersion_; }
    qint64 latestBuild() const { return latestBuild_; }
    qint64 minimumSupportedBuild() const { return minimumSupportedBuild_; }
    const QUrl &downloadUri() const { return downloadUri_; }
    // Upper-case hexadecimal.
    const QString &sha256() const { return sha256_; }
    std::optional<qint64> fileSizeBytes() const { return fileSizeBytes_; }
    const std::optional<QString> &releaseNotes() const { return releaseNotes_; }

    bool operator==(const AppReleaseModel &) const = default;

private:
    QString platform_;
    QString latestVersion_;
    qint64 latestBuild_;
    qint64 minimumSupportedBuild_;
    QUrl downloadUri_;
    QString sha256_;
    std::optional<qint64> fileSizeBytes_;
    std::optional<QString> releaseNotes_;
};

// True for exactly 64 hexadecimal digits of either case.
bool isSha256Hex(const QString &text);

} // namespace tovran
