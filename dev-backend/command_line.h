#pragma once

#include "release_routes.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace devbackend {

// What the stand-in backend's command line chooses.
struct CommandLine {
    quint16 port = 8001;
    QString latestVersion = ReleaseRouteConfig().latestVersion;
    qint64 latestBuild = ReleaseRouteConfig().latestBuild;
    qint64 minimumBuild = ReleaseRouteConfig().minimumSupportedBuild;
    // Generated reports added at start, beyond the ones runs make.
    int generatedReports = 0;
    bool helpRequested = false;
    QString helpText;

    void applyTo(ReleaseRouteConfig &release) const;
};

// The options from the program's arguments (the first is the program); the
// reason in `error` when they cannot be used.
std::optional<CommandLine> parseCommandLine(const QStringList &arguments, QString *error);

} // namespace devbackend
