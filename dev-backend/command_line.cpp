/*
 * Turns the program's arguments into a checked CommandLine, or into an error text and no result.
 * Omitted options take default texts that pass through the same checks as typed ones, and the
 * first failed check ends the parse. The release fields of an accepted result are then handed to
 * the release routes through applyTo.
 */
#include "command_line.h"

#include <QCommandLineParser>

namespace devbackend {

namespace {
// Every report is kept in memory with its file: beyond this a demo is no longer about reports.
constexpr int kMostSeededReports = 100000;
} // namespace

// Overwrites three fields and leaves the rest of the configuration as the caller set it.
void CommandLine::applyTo(ReleaseRouteConfig &release) const {
    release.latestVersion = latestVersion;
    release.latestBuild = latestBuild;
    release.minimumSupportedBuild = minimumBuild;
}

// The list must begin with the program name, which the Qt parser skips. The error pointer may be
// null and is written only on failure.
std::optional<CommandLine> parseCommandLine(const QStringList &arguments, QString *error) {
    const CommandLine defaults;
    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on."), QStringLiteral("port"),
                                  QString::number(defaults.port));
    const QCommandLineOption latestVersion(QStringLiteral("latest-version"),
                                           QStringLiteral("Version text of the published Windows release."),
                                           QStringLiteral("version"), defaults.latestVersion);
    const QCommandLineOption latestBuild(QStringLiteral("latest-build"),
                                         QStringLiteral("Build number of the published Windows release."),
                                         QStringLiteral("build"), QString::number(defaults.latestBuild));
    const QCommandLineOption minimumBuild(QStringLiteral("minimum-build"),
                                          QStringLiteral("Oldest build the published release still supports."),
                                          QStringLiteral("build"), QString::number(defaults.minimumBuild));
    const QCommandLineOption generatedReports(QStringLiteral("generated-reports"),
                                              QStringLiteral("Generated reports to hold from the start."),
                                              QStringLiteral("count"), QStringLiteral("0"));
    parser.addOptions({port, latestVersion, latestBuild, minimumBuild, generatedReports});
    // parse() reports an unknown option or a missing value here, where process() would end the
    // program itself.
    if (!parser.parse(arguments)) {
        if (error) *error = parser.errorText();
        return std::nullopt;
    }
    CommandLine result;
    // Comes before the value checks, so help is given even beside a bad port value.
    if (parser.isSet(help)) {
        result.helpRequested = true;
        result.helpText = parser.helpText();
        return result;
    }
    bool valid = false;
    const uint portNumber = parser.value(port).toUInt(&valid);
    // The upper bound matters because the port is narrowed to 16 bits below: 65536 would turn into
    // 0. Negative or non-numeric text already fails in toUInt.
    if (!valid || portNumber > 65535) {
        if (error) *error = QStringLiteral("The port must be a number from 0 to 65535.");
        return std::nullopt;
    }
    result.port = quint16(portNumber);
    // Trimming first makes a version of nothing but spaces count as blank.
    result.latestVersion = parser.value(latestVersion).trimmed();
    if (result.latestVersion.isEmpty()) {
        if (error) *error = QStringLiteral("The release version must not be blank.");
        return std::nullopt;
    }
    // Pairs each option with a reference to its field, so the loop writes straight into result and
    // both builds obey one rule.
    const struct {
        const QCommandLineOption &option;
        qint64 &into;
    } builds[] = {{latestBuild, result.latestBuild}, {minimumBuild, result.minimumBuild}};
    for (const auto &build : builds) {
        build.into = parser.value(build.option).toLongLong(&valid);
        // Text too large for 64 bits also clears valid and is refused.
        if (!valid || build.into < 0) {
            if (error) *error = QStringLiteral("A build must be a whole number of 0 or more.");
            return std::nullopt;
        }
    }
    const int reports = parser.value(generatedReports).toInt(&valid);
    // The limit itself is accepted: 100000 passes and 100001 fails.
    if (!valid || reports < 0 || reports > kMostSeededReports) {
        if (error) *error = QStringLiteral("The generated reports must be a whole number from 0 to %1.").arg(kMostSeededReports);
        return std::nullopt;
    }
    result.generatedReports = reports;
    return result;
}

} // namespace devbackend
