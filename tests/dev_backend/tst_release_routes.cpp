/*
 * Checks the release routes from both ends: a real HTTP server publishes a release, and the app's
 * own update service and controller read it. init() registers the routes with a shared config,
 * listens on a local port and points AppConfig at it, so the client code finds the server without
 * further setup. Tests then change the shared config and expect the next request to show the
 * change. The command line parser is tested separately, by applying its options to a fresh config.
 */
#include "release_routes.h"
#include "command_line.h"

#include "core/config/app_config.h"
#include "features/app_update/controllers/app_update_controller.h"
#include "features/app_update/data/app_update_api_service.h"
#include "support/test_helpers.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace tovran;
using tovran::test::runTask;

class TstReleaseRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<QHttpServer> server_;
    // Shared with the registered routes, so a change made here after init() reaches their next
    // answer.
    std::shared_ptr<devbackend::ReleaseRouteConfig> config_;
    QString baseUrl_;

private slots:
    void init() {
        server_ = std::make_unique<QHttpServer>();
        config_ = std::make_shared<devbackend::ReleaseRouteConfig>();
        devbackend::registerReleaseRoutes(*server_, config_);
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The base URL
        // can be built only once the port is known.
        const quint16 port = server_->listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        baseUrl_ = QStringLiteral("http://127.0.0.1:%1").arg(port);
        AppConfig::overrideCurrent(baseUrl_);
    }
    // The override is process-wide, so it is taken back before the server it points to goes away.
    void cleanup() {
        AppConfig::resetCurrent();
        server_.reset();
    }

    void publishedRelease_describesTheServedInstaller() {
        AppUpdateApiService service;
        const auto release = runTask(service.fetchRelease());
        QVERIFY(release);
        QCOMPARE(release->platform(), QStringLiteral("windows"));
        QCOMPARE(release->latestBuild(), qint64(2));
        QCOMPARE(release->downloadUri().toString(),
                 baseUrl_ + QString::fromLatin1(devbackend::releaseInstallerPath));

        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(release->downloadUri()));
        // The spy is attached before the event loop runs again, so the signal cannot be missed.
        // The server lives in this same thread, so wait() also lets it answer.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        const QByteArray bytes = reply->readAll();
        reply->deleteLater();
        QCOMPARE(qint64(bytes.size()), *release->fileSizeBytes());
        // The release states its checksum in upper-case hex, and the comparison is on text, hence
        // toUpper().
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toUpper()),
                 release->sha256());
    }

    void unpublishedOrOtherPlatform_isNotFound() {
        AppUpdateApiService service;
        QVERIFY(!runTask(service.fetchRelease(QStringLiteral("android"))));
        // The routes are already registered: the same server must now answer as if no release
        // existed.
        config_->published = false;
        QVERIFY(!runTask(service.fetchRelease()));
    }

    void configuredRelease_drivesTheUpdateDecision() {
        config_->latestVersion = QStringLiteral("1.0.3");
        config_->latestBuild = 4;
        // The minimum is what turns an available update into a required one: builds below 3 are no
        // longer supported, though 4 is the one offered.
        config_->minimumSupportedBuild = 3;
        config_->downloadUrl = QStringLiteral("https://downloads.example.test/setup.exe");
        AppUpdateController controller;
        runTask(controller.checkForRelease());
        QCOMPARE(controller.status(), AppUpdateStatus::updateRequired);
        QCOMPARE(controller.release()->latestVersion(), QStringLiteral("1.0.3"));
        QCOMPARE(controller.release()->downloadUri(), QUrl(QStringLiteral("https://downloads.example.test/setup.exe")));
    }

    // The published version is an option of its own, not tied to the build
    // number; the generated reports held from the start are a count.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("version");  // empty: refused
        QTest::addColumn<qint64>("latestBuild");
        QTest::newRow("defaults") << QStringList() << "1.0.1" << qint64(2);
        QTest::newRow("build only") << QStringList{"--latest-build", "5"} << "1.0.1" << qint64(5);
        QTest::newRow("version and build") << QStringList{"--latest-build", "5", "--latest-version", "1.2.0"}
                                           << "1.2.0" << qint64(5);
        // Refused rows leave the version empty; their build of 0 is a filler that is not compared.
        QTest::newRow("blank version") << QStringList{"--latest-version", " "} << "" << qint64(0);
        QTest::newRow("build not a number") << QStringList{"--latest-build", "five"} << "" << qint64(0);
        // A port has 16 bits, so the highest valid number is 65535.
        QTest::newRow("port out of range") << QStringList{"--port", "70000"} << "" << qint64(0);
        QTest::newRow("generated reports") << QStringList{"--generated-reports", "5116"} << "1.0.1" << qint64(2);
        QTest::newRow("generated reports below 0") << QStringList{"--generated-reports", "-3"} << "" << qint64(0);
        QTest::newRow("generated reports not a number") << QStringList{"--generated-reports", "many"} << "" << qint64(0);
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, version);
        QFETCH(qint64, latestBuild);
        QString error;
        // The program name comes first, as in argv, and is not taken for an option.
        const auto options = devbackend::parseCommandLine(QStringList{"tovran-dev-backend"} + arguments, &error);
        QCOMPARE(options.has_value(), !version.isEmpty());
        if (!options) {
            // A refusal must explain itself, and the row ends here because there are no options to
            // apply.
            QVERIFY(!error.isEmpty());
            return;
        }
        devbackend::ReleaseRouteConfig release;
        options->applyTo(release);
        QCOMPARE(release.latestVersion, version);
        QCOMPARE(release.latestBuild, latestBuild);
        // Rows with a bad count have returned above, so a row that still carries this option is
        // the one with 5116.
        QCOMPARE(options->generatedReports, arguments.contains("--generated-reports") ? 5116 : 0);
    }
};

QTEST_GUILESS_MAIN(TstReleaseRoutes)
#include "tst_release_routes.moc"
