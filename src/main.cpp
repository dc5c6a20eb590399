#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TOVRAN AWS"));
    QApplication::setOrganizationName(QStringLiteral("TOVRAN"));
    QLabel window(QStringLiteral("TOVRAN AWS"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
