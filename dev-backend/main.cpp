#include "backend_state.h"
#include "dev_backend.h"
#include "release_routes.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on."), QStringLiteral("port"),
                                  QStringLiteral("8001"));
    parser.addOption(portOption);
    QCommandLineOption latestBuildOption(QStringLiteral("latest-build"),
                                         QStringLiteral("Build number of the published Windows release."),
                                         QStringLiteral("build"), QStringLiteral("2"));
    QCommandLineOption minimumBuildOption(QStringLiteral("minimum-build"),
                                          QStringLiteral("Oldest build the published release still supports."),
                                          QStringLiteral("build"), QStringLiteral("1"));
    parser.addOption(latestBuildOption);
    parser.addOption(minimumBuildOption);
    parser.process(app);

    bool validPort = false;
    const uint port = parser.value(portOption).toUInt(&validPort);
    if (!validPort || port > 65535) {
        std::fprintf(stderr, "The port must be a number from 0 to 65535.\n");
        return 1;
    }
    devbackend::DevBackend backend;
    backend.releaseConfig().latestBuild = parser.value(latestBuildOption).toLongLong();
    backend.releaseConfig().minimumSupportedBuild = parser.value(minimumBuildOption).toLongLong();
    if (!backend.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
        std::fprintf(stderr, "The stand-in backend could not listen on port %s.\n",
                     qPrintable(parser.value(portOption)));
        return 1;
    }
    std::printf("TOVRAN stand-in backend on %s\n\nDemo accounts:\n", qPrintable(backend.baseUrl()));
    for (const auto &account : devbackend::BackendState::demoAccounts()) {
        std::printf("  %-14s %-26s %s%s\n", qPrintable(account.role), qPrintable(account.email),
                    qPrintable(account.password), account.isActive ? "" : "   (inactive)");
    }
    std::fflush(stdout);
    return app.exec();
}
