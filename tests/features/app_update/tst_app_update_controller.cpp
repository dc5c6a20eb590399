/*
 * Runs the release check of AppUpdateController, and one call of AppUpdateApiService, against a
 * scripted HTTP server. Before each test a new server is started and the global AppConfig is
 * pointed at it; afterwards both are undone. A test first routes a reply, then runs
 * checkForRelease() to its end and reads status, release and error message from the controller.
 * The expected status follows from comparing the builds in the reply with the compiled-in build 2,
 * and from what an earlier check had found.
 */
#include "features/app_update/controllers/app_update_controller.h"
#include "features/app_update/data/app_update_api_service.h"

#include "core/config/app_config.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace tovran;
using tovran::test::runTask;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;

namespace {

const QByteArray releasePath = "/api/public/app-release/windows";

// Builds the reply from the two numbers that decide the status; the version follows the latest
// build, so releaseBody(1, 3) carries "1.0.3". The numbers are not checked against each other,
// which lets tests send a pair such as (4, 3) that the model refuses.
QByteArray releaseBody(int minimumBuild, int latestBuild) {
    const Json data{{"platform", "windows"},
                    {"latest_version", "1.0." + std::to_string(latestBuild)},
                    {"latest_build", latestBuild},
                    {"minimum_supported_build", minimumBuild},
                    {"download_url", "https://downloads.example.test/setup.exe"},
                    {"sha256", "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"},
                    {"file_size_bytes", 1024},
                    {"release_notes", nullptr},
                    {"published_at", "2025-01-15T08:00:00Z"}};
    // The release sits under a "data" key; a reply whose "data" is not an object is refused, as a
    // row below shows.
    return QByteArray::fromStdString(Json{{"data", data}}.dump());
}

} // namespace

class TstAppUpdateController : public QObject {
    Q_OBJECT

    ScriptedServer *server_ = nullptr;

private slots:
    // Runs before each test and again before each table row. The new server starts with an empty
    // request list, which the tests that expect exactly one request depend on.
    void init() {
        server_ = new ScriptedServer(this);
        QVERIFY(server_->listen());
        // The configuration is global, so this has to happen before a test creates the controller
        // or service that sends requests.
        AppConfig::overrideCurrent(server_->baseUrl());
    }
    // Runs after a failed test too. The configuration is reset before the server is deleted, so it
    // never names a server that is gone.
    void cleanup() {
        AppConfig::resetCurrent();
        delete server_;
        server_ = nullptr;
    }

    // The tables below are worked out around build 2. When the compiled-in build rises, their
    // numbers have to move with it. A new controller stays idle until it is told to check.
    void installedIdentity_isCompiledIn() {
        QCOMPARE(AppUpdateController::installedVersion(), QStringLiteral("1.0.1"));
        QCOMPARE(AppUpdateController::installedBuild(), 2);
        AppUpdateController controller;
        QCOMPARE(controller.status(), AppUpdateStatus::idle);
    }

    void builds_decideTheStatus_data() {
        QTest::addColumn<int>("minimumBuild");
        QTest::addColumn<int>("latestBuild");
        QTest::addColumn<AppUpdateStatus>("expected");
        // Installed is 2, so a minimum of 3 makes the update compulsory, although latest build 3
        // alone would only offer it.
        QTest::newRow("minimum above installed") << 3 << 3 << AppUpdateStatus::updateRequired;
        QTest::newRow("only latest above installed") << 1 << 3 << AppUpdateStatus::updateAvailable;
        // Minimum 2 is met by installed build 2, as only a higher minimum forces the update;
        // latest 5 then makes it an offer.
        QTest::newRow("minimum equals installed") << 2 << 5 << AppUpdateStatus::updateAvailable;
        QTest::newRow("same build") << 2 << 2 << AppUpdateStatus::current;
        // A published build below the installed one does not lead to an offer to go back.
        QTest::newRow("older release") << 1 << 1 << AppUpdateStatus::current;
    }
    void builds_decideTheStatus() {
        QFETCH(int, minimumBuild);
        QFETCH(int, latestBuild);
        QFETCH(AppUpdateStatus, expected);
        server_->route("GET", releasePath, ScriptedResponse::json(200, releaseBody(minimumBuild, latestBuild)));
        AppUpdateController controller;
        runTask(controller.checkForRelease());
        QCOMPARE(controller.status(), expected);
        // The release is kept even when the status is current, so its presence alone does not mean
        // that there is something to install.
        QVERIFY(controller.release());
        QCOMPARE(controller.release()->latestBuild(), qint64(latestBuild));
        QVERIFY(!controller.errorMessage());
    }

    void request_isPublicGetOfTheWindowsRelease() {
        server_->route("GET", releasePath, ScriptedResponse::json(200, releaseBody(1, 3)));
        AppUpdateController controller;
        runTask(controller.checkForRelease());
        QCOMPARE(server_->requests().size(), 1);
        const auto &request = server_->requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, releasePath);
        // The request must go out without credentials, so the check does not depend on a signed-in
        // user.
        QVERIFY(!request.headers.contains("authorization"));
    }

    // A 404 is an answer and not a failure: nothing is published, so the installed build counts as
    // current and the message in the body is dropped.
    void noPublishedRelease_isCurrentWithoutMessage() {
        server_->route("GET", releasePath, ScriptedResponse::json(404, R"({"message":"No release."})"));
        AppUpdateController controller;
        runTask(controller.checkForRelease());
        QCOMPARE(controller.status(), AppUpdateStatus::current);
        QVERIFY(!controller.release());
        QVERIFY(!controller.errorMessage());
    }

    void failedCheck_isUnavailableWithItsSentence_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sentence");
        // Minimum 4 over latest 3 is refused while decoding, and the sentence of that refusal
        // becomes the controller's message although the HTTP status was 200.
        QTest::newRow("minimum above latest") << 200 << releaseBody(4, 3)
                                              << QStringLiteral("Invalid minimum supported build.");
        QTest::newRow("data not an object") << 200 << QByteArray(R"({"data":[]})")
                                            << QStringLiteral("The application release response is invalid.");
        // With no message in the body a general sentence is used; the next row shows that a
        // message sent by the server takes its place.
        QTest::newRow("server error") << 500 << QByteArray("{}")
                                      << QStringLiteral("The server encountered an internal error.");
        QTest::newRow("server message") << 503 << QByteArray(R"({"message":"Maintenance."})")
                                        << QStringLiteral("Maintenance.");
    }
    void failedCheck_isUnavailableWithItsSentence() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, sentence);
        server_->route("GET", releasePath, ScriptedResponse::json(status, body));
        AppUpdateController controller;
        runTask(controller.checkForRelease());
        QCOMPARE(controller.status(), AppUpdateStatus::unavailable);
        // This is the first check, so there is no earlier release to fall back on; the two
        // re-check tests cover that case.
        QVERIFY(!controller.release());
        QCOMPARE(controller.errorMessage(), std::optional<QString>(sentence));
    }

    // A required update must survive a failed re-check, or a broken reply would be enough to get
    // past it. The first reply has minimum 3 over installed 2; the second, with minimum 5 over
    // latest 4, cannot be decoded.
    void failedRecheck_keepsTheRequirementAndItsRelease() {
        server_->route("GET", releasePath, ScriptedResponse::json(200, releaseBody(3, 4)));
        AppUpdateController controller;
        runTask(controller.checkForRelease());
        QCOMPARE(controller.status(), AppUpdateStatus::updateRequired);

        // Routing the same path again replaces the reply for the next request, while the
        // controller keeps its state.
        server_->route("GET", releasePath, ScriptedResponse::json(200, releaseBody(5, 4)));
        runTask(controller.checkForRelease());
        QCOMPARE(controller.status(), AppUpdateStatus::updateRequired);
        QVERIFY(controller.release());
        QCOMPARE(controller.release()->latestBuild(), qint64(4));
        // The failure is still reported, next to the status and release that were kept.
        QCOMPARE(controller.errorMessage(), std::optional<QString>(QStringLiteral("Invalid minimum supported build.")));

        // A successful re-check lifts the requirement when the server does.
        server_->route("GET", releasePath, ScriptedResponse::json(404, "{}"));
        runTask(controller.checkForRelease());
        QCOMPARE(controller.status(), AppUpdateStatus::current);
        QVERIFY(!controller.errorMessage());
    }

    // The counterpart of the test above: an optional release is not held on to. Once the server
    // fails, the offer is gone and the status is unavailable.
    void failedRecheck_afterOptionalRelease_dropsIt() {
        server_->route("GET", releasePath, ScriptedResponse::json(200, releaseBody(1, 3)));
        AppUpdateController controller;
        runTask(controller.checkForRelease());
        QCOMPARE(controller.status(), AppUpdateStatus::updateAvailable);
        server_->route("GET", releasePath, ScriptedResponse::json(500, "{}"));
        runTask(controller.checkForRelease());
        QCOMPARE(controller.status(), AppUpdateStatus::unavailable);
        QVERIFY(!controller.release());
    }

    void check_notifiesCheckingThenResult_andIgnoresOverlap() {
        server_->route("GET", releasePath, {200, releaseBody(1, 3), {{"Content-Type", "application/json"}}, 100});
        AppUpdateController controller;
        QList<AppUpdateStatus> seen;
        QList<bool> releaseSeen;
        // Connected before the check starts, because the first notification is sent inside the
        // call to checkForRelease(). The handler reads the controller at the moment of the signal,
        // so status and release have to be set before changed is emitted.
        connect(&controller, &AppUpdateController::changed, this, [&] {
            seen << controller.status();
            releaseSeen << controller.release().has_value();
        });
        // The task is kept and not yet waited for, so the first check is still open when the
        // second call comes.
        auto first = controller.checkForRelease();
        runTask(controller.checkForRelease());  // returns at once while the first runs
        QCOMPARE(controller.status(), AppUpdateStatus::checking);
        runTask(std::move(first));
        QCOMPARE(server_->requests().size(), 1);
        // Exactly two notifications: the overlapping call adds none. The release is absent during
        // checking and already present when updateAvailable is announced.
        QCOMPARE(seen, (QList<AppUpdateStatus>{AppUpdateStatus::checking, AppUpdateStatus::updateAvailable}));
        QCOMPARE(releaseSeen, (QList<bool>{false, true}));
    }

    void disposeDuringCheck_neverNotifiesAgain() {
        server_->route("GET", releasePath, {200, releaseBody(1, 3), {{"Content-Type", "application/json"}}, 0, true});
        // Created on the heap so that the test picks the moment of deletion and can count the
        // signals once more after it.
        auto *controller = new AppUpdateController;
        QSignalSpy changes(controller, &AppUpdateController::changed);
        auto check = controller->checkForRelease();
        QCOMPARE(changes.size(), 1);
        controller->dispose();
        // The open check still has to finish after dispose(), otherwise this wait would not
        // return; it must only stay silent.
        runTask(std::move(check));
        QCOMPARE(changes.size(), 1);
        // A check started after dispose() has to finish as well, again without a notification.
        runTask(controller->checkForRelease());
        delete controller;
        QCOMPARE(changes.size(), 1);
    }

    void service_acceptsOnlyKnownPlatforms() {
        server_->route("GET", "/api/public/app-release/android", ScriptedResponse::json(404, "{}"));
        AppUpdateApiService service;
        // " Android " is trimmed and lower-cased before it goes into the path. The 404 comes back
        // as an empty optional, not as an exception.
        QVERIFY(!runTask(service.fetchRelease(QStringLiteral(" Android "))));
        QCOMPARE(server_->requests().last().path, QByteArray("/api/public/app-release/android"));
        try {
            runTask(service.fetchRelease(QStringLiteral("linux")));
            QFAIL("An unknown platform was asked for.");
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Supported platforms are windows and android."));
        }
        // Still the one request for android: "linux" was refused before anything was sent.
        QCOMPARE(server_->requests().size(), 1);
    }
};

// No GUI is needed, but the core application created here supplies the event loop that the network
// traffic runs on.
QTEST_GUILESS_MAIN(TstAppUpdateController)
#include "tst_app_update_controller.moc"
