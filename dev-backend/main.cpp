#include "dev_backend.h"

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
    parser.process(app);

    devbackend::DevBackend backend;
    if (!backend.listen(QHostAddress::LocalHost, parser.value(portOption).toUShort())) {
        std::fprintf(stderr, "The stand-in backend could not listen on port %s.\n",
                     qPrintable(parser.value(portOption)));
        return 1;
    }
    std::printf("TOVRAN stand-in backend on %s\n", qPrintable(backend.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
