/*
 * Runs the backend as a console program: it reads the options, applies them, listens on the local
 * host, prints the demo accounts and stays in the event loop. A bad command line or a failed
 * listen ends it with 1, a request for help with 0.
 */
#include "backend_state.h"
#include "command_line.h"
#include "dev_backend.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[]) {
    // PDF reports set text, which needs a GUI application's fonts; the backend shows no window, so
    // it never needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before parsing, because QCoreApplication::arguments() needs an application object.
    QGuiApplication app(argc, argv);
    QString error;
    const auto options = devbackend::parseCommandLine(QCoreApplication::arguments(), &error);
    if (!options) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (options->helpRequested) {
        std::printf("%s", qPrintable(options->helpText));
        return 0;
    }
    devbackend::DevBackend backend;
    // Options and seeded reports go in before listening, so the first request already meets them.
    options->applyTo(backend.releaseConfig());
    backend.seedGeneratedReports(options->generatedReports);
    if (!backend.listen(QHostAddress::LocalHost, options->port)) {
        std::fprintf(stderr, "The stand-in backend could not listen on port %u.\n", unsigned(options->port));
        return 1;
    }
    std::printf("TOVRAN stand-in backend on %s\n\nDemo accounts:\n", qPrintable(backend.baseUrl()));
    for (const auto &account : devbackend::BackendState::demoAccounts()) {
        std::printf("  %-14s %-26s %s%s\n", qPrintable(account.role), qPrintable(account.email),
                    qPrintable(account.password), account.isActive ? "" : "   (inactive)");
    }
    // Output to a pipe is buffered, and exec() blocks; without the flush a waiting parent process
    // would not see the address.
    std::fflush(stdout);
    return app.exec();
}
