/*
 * Checks how branding is read from JSON, loaded and refreshed by one controller, and saved through
 * another that passes the result on to the first. Requests go to a scripted local server whose
 * delays decide the order of the answers. The secure store, the server and the configured base URL
 * are set up once for the whole run, while the handler and the recorded requests are reset before
 * each test. The order tests hold two requests open together and check that the late answer
 * changes nothing.
 */
#include "core/config/app_config.h"
#include "core/network/api_exception.h"
#include "core/platform/encrypted_file_store.h"
#include "features/application_branding/controllers/application_branding_controller.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

// Holds what all tests share: a temporary folder for the encrypted store and one server that stays
// up throughout.
class TstApplicationBranding : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    ScriptedServer server_;

private slots:
    // Test mode redirects Qt's standard paths away from the user's real data. The token is stored
    // before any request is made, because save_requestKinds() expects it in the authorization
    // header. The base URL is taken from the server only after it listens.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("token-1")));
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
    }
    // Handlers may capture locals of the previous test by reference, such as its call counter, so
    // they must be dropped before the next one runs. Clearing the requests lets each test count
    // from zero and read its own first request.
    void init() {
        server_.handler = nullptr;
        server_.clearRequests();
    }

    // Each row mixes several reading rules. Names that are blank, null or missing fall back to
    // built-in ones, and a missing subtitle has its own fallback.
    void fromJson_readingRules_data() {
        QTest::addColumn<Json>("input");
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("effectiveSubtitle");
        QTest::addColumn<bool>("hasCustomLogo");
        QTest::addColumn<bool>("hasUsableLogo");
        QTest::addColumn<qint64>("sizeBytes");  // -1: absent

        QTest::newRow("blank names fall back") << Json::parse(R"({"app_name":"  ","short_name":null})")
            << "TOVRAN Weather Station Monitoring System" << "TOVRAN AWS" << "Admin Control Panel" << false << false << qint64(-1);
        // Text such as yes counts as true, but without a URL the custom logo is not usable. The
        // subtitle also shows that surrounding blanks are removed.
        QTest::newRow("yes without url") << Json::parse(R"({"has_custom_logo":"yes","subtitle":" Ops "})")
            << "TOVRAN Weather Station Monitoring System" << "TOVRAN AWS" << "Ops" << true << false << qint64(-1);
        QTest::newRow("url decides when flag missing") << Json::parse(R"({"logo_url":"/storage/logo.png","logo_size_bytes":"2048"})")
            << "TOVRAN Weather Station Monitoring System" << "TOVRAN AWS" << "Admin Control Panel" << true << true << qint64(2048);
        // A recognised flag beats the URL, whatever its case and blanks. The fractional size 12.9
        // is cut to 12, not rounded to 13.
        QTest::newRow("flag text false wins over url") << Json::parse(R"({"logo_url":"u","has_custom_logo":" FALSE ","logo_size_bytes":12.9})")
            << "TOVRAN Weather Station Monitoring System" << "TOVRAN AWS" << "Admin Control Panel" << false << false << qint64(12);
        // A number is accepted as a name and becomes the text 7, while a size with trailing
        // letters is dropped entirely rather than read as 12.
        QTest::newRow("numeric flag and bad size") << Json::parse(R"({"app_name":7,"has_custom_logo":0,"logo_size_bytes":"12kb"})")
            << "7" << "TOVRAN AWS" << "Admin Control Panel" << false << false << qint64(-1);
        // Text that is neither true nor false is treated like a missing flag, so the URL decides.
        QTest::newRow("unknown flag text follows url") << Json::parse(R"({"has_custom_logo":"maybe","logo_url":"u"})")
            << "TOVRAN Weather Station Monitoring System" << "TOVRAN AWS" << "Admin Control Panel" << true << true << qint64(-1);
    }
    void fromJson_readingRules() {
        QFETCH(Json, input);
        const auto model = ApplicationBrandingModel::fromJson(input);
        QTEST(model.appName, "appName");
        QTEST(model.shortName, "shortName");
        QTEST(model.effectiveSubtitle(), "effectiveSubtitle");
        QTEST(model.hasCustomLogo, "hasCustomLogo");
        QTEST(model.hasUsableLogo(), "hasUsableLogo");
        QTEST(model.logoSizeBytes.value_or(-1), "sizeBytes");
    }

    // When the reply has a nested branding object, its values win over fields of the same name
    // beside it. A data field that is a list instead of an object must throw.
    void adminReply_readsInnerBrandingObject() {
        const auto model = ApplicationBrandingAdminApiService::parseBrandingResponse(
            Json::parse(R"({"data":{"short_name":"outer","branding":{"short_name":"inner"}}})"));
        QCOMPARE(model.shortName, QStringLiteral("inner"));
        QVERIFY_THROWS_EXCEPTION(ApiException, ApplicationBrandingAdminApiService::parseBrandingResponse(
                                                   Json::parse(R"({"data":[]})")));
    }

    // The reply has status 200 but a list where an object is expected. The load must end without
    // throwing, keep the built-in branding and not count as loaded from the server.
    void load_invalidReplyKeepsBrandingSilently() {
        server_.route("GET", "/api/public/application-branding", ScriptedResponse::json(200, R"({"data":[1]})"));
        ApplicationBrandingController controller(new ApplicationBrandingApiService);
        runTask(controller.loadBranding());
        QCOMPARE(controller.branding(), ApplicationBrandingModel::builtIn());
        QVERIFY(!controller.hasLoadedFromServer());
        QVERIFY(!controller.isLoading());
    }

    void refreshTwice_onlyNewestAnswerTakesEffect() {
        int call = 0;
        // Answers are numbered by arrival: the first request gets OLD after 300 ms, the second NEW
        // after 10 ms, so they come back in reverse order.
        server_.handler = [&call](const RecordedRequest &) {
            ++call;
            // The first answer arrives after the second.
            ScriptedResponse response = ScriptedResponse::json(
                200, call == 1 ? R"({"data":{"short_name":"OLD"}})" : R"({"data":{"short_name":"NEW"}})");
            response.delayMs = call == 1 ? 300 : 10;
            return response;
        };
        ApplicationBrandingController controller(new ApplicationBrandingApiService);
        auto first = controller.refresh();
        auto second = controller.refresh();
        // Waits for the newer request first. The busy flags must already be clear at this point
        // although the older one is still open.
        runTask(std::move(second));
        QCOMPARE(controller.branding().shortName, QStringLiteral("NEW"));
        QVERIFY(!controller.isLoading() && !controller.isRefreshing());
        // Lets the outdated answer arrive as well; it must not replace NEW.
        runTask(std::move(first));
        QCOMPARE(controller.branding().shortName, QStringLiteral("NEW"));
    }

    void save_isNotUndoneByOlderLoadInFlight() {
        // The load is held back for 300 ms and the save is answered at once, so the load that
        // began first delivers its STALE answer last.
        server_.handler = [](const RecordedRequest &request) {
            if (request.method == "GET") {
                ScriptedResponse response = ScriptedResponse::json(200, R"({"data":{"short_name":"STALE"}})");
                response.delayMs = 300;
                return response;
            }
            return ScriptedResponse::json(200, R"({"data":{"branding":{"short_name":"SAVED"}}})");
        };
        // The parent cleans up if a failed check returns early; otherwise the delete at the end of
        // the test does it.
        auto *branding = new ApplicationBrandingController(new ApplicationBrandingApiService, this);
        ApplicationBrandingSettingsController settings(new ApplicationBrandingAdminApiService, branding);
        auto load = branding->loadBranding();
        QVERIFY(runTask(settings.saveBranding(QStringLiteral("App"), std::nullopt, std::nullopt, false,
                                              QStringLiteral("SAVED"), QString())));
        runTask(std::move(load));
        QCOMPARE(branding->branding().shortName, QStringLiteral("SAVED"));
        QVERIFY(!branding->isLoading() && !branding->isRefreshing());
        delete branding;
    }

    // The first three rows succeed with one request each, and the message names what was saved. In
    // the last two the input contradicts itself or is incomplete, so it must be refused locally,
    // with no request sent.
    void save_requestKinds_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("removeLogo");
        QTest::addColumn<QString>("expectedMessage");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("requests");
        QTest::newRow("text") << QByteArray() << QString() << false << "Application branding updated successfully." << true << 1;
        QTest::newRow("remove") << QByteArray() << QString() << true << "The custom application logo was removed." << true << 1;
        QTest::newRow("logo") << QByteArray("\x89PNG") << " logo.png " << false << "Application branding and logo updated successfully." << true << 1;
        QTest::newRow("bytes without name") << QByteArray("\x89PNG") << "  " << false
            << "The selected logo information is incomplete. Please select the image again." << false << 0;
        QTest::newRow("logo and removal") << QByteArray("\x89PNG") << "a.png" << true
            << "Choose either a replacement logo or remove the current logo, not both." << false << 0;
    }
    void save_requestKinds() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        QFETCH(bool, removeLogo);
        QFETCH(QString, expectedMessage);
        QFETCH(bool, ok);
        QFETCH(int, requests);
        server_.route("POST", "/api/admin/application-branding",
                      ScriptedResponse::json(200, R"({"data":{"short_name":"Saved"}})"));
        ApplicationBrandingController branding(new ApplicationBrandingApiService);
        ApplicationBrandingSettingsController settings(new ApplicationBrandingAdminApiService, &branding);
        // Only a null file name is passed as absent. The blank name of the fourth row is not null,
        // so it reaches the controller, which has to reject it. The app name and subtitle carry
        // extra blanks on purpose.
        const bool result = runTask(settings.saveBranding(
            QStringLiteral(" City App "), bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes),
            fileName.isNull() ? std::nullopt : std::optional<QString>(fileName), removeLogo, QStringLiteral("CA"),
            QStringLiteral("  ")));
        QCOMPARE(result, ok);
        QCOMPARE(ok ? settings.successMessage() : settings.errorMessage(), std::optional<QString>(expectedMessage));
        QCOMPARE(server_.requests().size(), requests);
        // Refused rows stop here, because there is no request to look at.
        if (!requests) return;
        QCOMPARE(branding.branding().shortName, QStringLiteral("Saved"));
        const RecordedRequest &sent = server_.requests().first();
        QCOMPARE(sent.headers.value("authorization"), QByteArray("Bearer token-1"));
        // With a logo the form is sent as multipart. The app name must arrive without its outer
        // blanks, and the file name, given with blanks around it, as plain logo.png.
        if (!bytes.isEmpty()) {
            QVERIFY(sent.headers.value("content-type").startsWith("multipart/form-data"));
            QVERIFY(sent.body.contains("name=\"app_name\"\r\n\r\nCity App\r\n"));
            QVERIFY(sent.body.contains("name=\"logo\"; filename=\"logo.png\""));
            QVERIFY(sent.body.contains("application/octet-stream"));
        } else {
            const Json body = Json::parse(sent.body.toStdString());
            // Compares the whole text, so the order of the keys counts too. A blank subtitle is
            // sent as null, and remove_logo appears only when removal was asked for.
            QCOMPARE(qs(body.dump()), removeLogo
                ? QStringLiteral(R"({"app_name":"City App","short_name":"CA","subtitle":null,"remove_logo":true})")
                : QStringLiteral(R"({"app_name":"City App","short_name":"CA","subtitle":null})"));
        }
    }

    // A 422 reply must surface the server's own sentence for the field, clear the saving flag and
    // leave the displayed branding as it was.
    void save_failureKeepsBrandingAndReportsServerSentence() {
        server_.route("POST", "/api/admin/application-branding",
                      ScriptedResponse::json(422, R"({"errors":{"short_name":["Too long."]}})"));
        ApplicationBrandingController branding(new ApplicationBrandingApiService);
        ApplicationBrandingSettingsController settings(new ApplicationBrandingAdminApiService, &branding);
        QVERIFY(!runTask(settings.saveBranding(QStringLiteral("A"), std::nullopt, std::nullopt, false,
                                               QStringLiteral("B"), QString())));
        QCOMPARE(settings.errorMessage(), std::optional<QString>(QStringLiteral("Too long.")));
        QVERIFY(!settings.isSaving());
        QCOMPARE(branding.branding(), ApplicationBrandingModel::builtIn());
    }
};

// Supplies main() and the application object whose event loop drives the server's delayed answers
// and the tasks waiting for them.
QTEST_MAIN(TstApplicationBranding)
#include "tst_application_branding.moc"
