/*
 * Follows a request address from its settings to the wire: an environment name or an explicit
 * setting gives a base address, "/api" and a route path are joined to it, and query parameters are
 * added in form encoding. Where a method has a partner ending in _data, Qt Test runs the partner
 * first to fill a table and then runs the method once per row. The address checks compare values
 * in memory, while the last test sends a real request to a local scripted server and compares what
 * arrived there. Tests that override the shared current AppConfig rely on cleanup to undo it, so
 * none depends on another having run.
 */
#include "core/config/api_config.h"
#include "core/config/api_routes.h"
#include "core/config/app_config.h"
#include "core/network/api_client.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include "build_settings.h"

#include <QTest>

using namespace tovran;
using tovran::test::runTask;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;

namespace {
// Turns key, value, key, value into pairs, because a table row carries a plain string list more
// easily. {"window", "7d", "barangay", "12"} gives (window, 7d) and (barangay, 12) in that order,
// and a repeated key would stay repeated.
QueryParameters pairsOf(const QStringList &flat) {
    QueryParameters parameters;
    // Testing i + 1 keeps the second at() in range: with three items the step at i = 2 is not
    // taken and the last item is dropped. The signed index also makes an empty list end at once.
    for (qsizetype i = 0; i + 1 < flat.size(); i += 2) parameters.emplace_back(flat.at(i), flat.at(i + 1));
    return parameters;
}
} // namespace

// Qt Test finds the private slots by name through the meta-object, so a new test needs only a slot
// here, and its table needs the same name with _data added.
class ApiConfigTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and every data row, failed ones included. Without it the
    // address of a scripted server that is already gone would remain the current one for the next
    // test.
    void cleanup() { AppConfig::resetCurrent(); }

    void environmentName_choosesEnvironment_data() {
        QTest::addColumn<QString>("name");
        // The type given here must be the one QFETCH names in the test, or the fetch fails at run
        // time.
        QTest::addColumn<AppEnvironment>("expected");
        QTest::newRow("production") << "production" << AppEnvironment::production;
        QTest::newRow("prod in capitals") << "PROD" << AppEnvironment::production;
        // Outer blanks and letter case do not count, so this row must land on the same value as
        // the plain name.
        QTest::newRow("production padded, mixed case") << "  Production " << AppEnvironment::production;
        QTest::newRow("staging") << "staging" << AppEnvironment::staging;
        QTest::newRow("stage padded") << "  stage  " << AppEnvironment::staging;
        QTest::newRow("local") << "local" << AppEnvironment::local;
        // From here on no name matches, and the result is local rather than an error.
        QTest::newRow("empty") << "" << AppEnvironment::local;
        QTest::newRow("blank") << "   " << AppEnvironment::local;
        QTest::newRow("unknown name") << "qa" << AppEnvironment::local;
        // A near miss is not matched loosely: one missing letter must not select the production
        // server.
        QTest::newRow("misspelt") << "producton" << AppEnvironment::local;
    }
    void environmentName_choosesEnvironment() {
        QFETCH(QString, name);
        QFETCH(AppEnvironment, expected);
        QCOMPARE(appEnvironmentFromName(name), expected);
    }

    void environmentAddresses_areFixed() {
        QCOMPARE(appEnvironmentBaseUrl(AppEnvironment::local), QStringLiteral("http://127.0.0.1:8001"));
        // Local is left out of the loop because its address is plain http, which the https check
        // would reject.
        for (const auto environment : {AppEnvironment::production, AppEnvironment::staging}) {
            const QString address = appEnvironmentBaseUrl(environment);
            QVERIFY2(address.startsWith(QLatin1String("https://")), qPrintable(address));
            // "/api" is joined straight onto this address, so a slash at the end would give
            // "//api".
            QVERIFY2(!address.endsWith(QLatin1Char('/')), qPrintable(address));
        }
        // The build setting may be written with or without a slash at its end, so the expected
        // value goes through the same trimming as the address.
        QCOMPARE(appEnvironmentBaseUrl(AppEnvironment::production),
                 AppConfig::withoutTrailingSlash(QStringLiteral(TOVRAN_PRODUCTION_URL)));
        QCOMPARE(appEnvironmentBaseUrl(AppEnvironment::staging),
                 AppConfig::withoutTrailingSlash(QStringLiteral(TOVRAN_STAGING_URL)));
        // Fails a build whose settings name one server for both environments.
        QVERIFY(appEnvironmentBaseUrl(AppEnvironment::production) !=
                appEnvironmentBaseUrl(AppEnvironment::staging));
    }

    void baseUrl_explicitSettingWinsElseEnvironment_data() {
        QTest::addColumn<QString>("apiBaseUrl");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("expected");
        // The blanks go first, then both slashes, and the environment "staging" has no say because
        // an explicit address is present.
        QTest::newRow("explicit, padded, two trailing slashes")
            << "  https://weather.example.test//  " << "staging" << "https://weather.example.test";
        // Only the slash at the end is cut. The port and the path "/tovran" belong to the base and
        // stay.
        QTest::newRow("explicit with a path") << "http://10.0.0.5:9000/tovran/" << "" << "http://10.0.0.5:9000/tovran";
        // A setting of blanks alone counts as not set, so the environment decides.
        QTest::newRow("blank setting, prod in capitals")
            << "   " << "PROD" << appEnvironmentBaseUrl(AppEnvironment::production);
        QTest::newRow("empty setting, stage padded")
            << "" << " stage " << appEnvironmentBaseUrl(AppEnvironment::staging);
        QTest::newRow("empty setting, empty environment") << "" << "" << "http://127.0.0.1:8001";
        QTest::newRow("empty setting, other environment") << "" << "dev" << "http://127.0.0.1:8001";
    }
    void baseUrl_explicitSettingWinsElseEnvironment() {
        QFETCH(QString, apiBaseUrl);
        QFETCH(QString, environment);
        QFETCH(QString, expected);
        // A config built here is separate from the current one, so nothing needs undoing.
        const AppConfig config(apiBaseUrl, environment);
        QCOMPARE(config.baseUrl(), expected);
        QCOMPARE(config.apiBaseUrl(), expected + QStringLiteral("/api"));
    }

    void apiUri_leadingSlashIsOptional() {
        const AppConfig config(QStringLiteral("https://weather.example.test/"), QString());
        // A null pointer stands for no query at all, and the address then ends with the path.
        const QUrl withSlash = ApiConfig::apiUri(config, QStringLiteral("/auth/me"), nullptr);
        // Both spellings must give one address; plain joining of the second would give
        // "/apiauth/me".
        QCOMPARE(withSlash, ApiConfig::apiUri(config, QStringLiteral("auth/me"), nullptr));
        QCOMPARE(withSlash.toString(), QStringLiteral("https://weather.example.test/api/auth/me"));
    }

    void apiUri_usesCurrentConfig() {
        // The short overload of apiUri takes no config and reads the current one, so the override
        // has to come first. Its two slashes also show that an override is trimmed like a setting.
        AppConfig::overrideCurrent(QStringLiteral("http://127.0.0.1:1234//"));
        QCOMPARE(ApiConfig::apiUri(QStringLiteral("public/barangays")).toString(),
                 QStringLiteral("http://127.0.0.1:1234/api/public/barangays"));
    }

    void apiUri_queryReplacesAnyQueryInThePath() {
        const AppConfig config(QStringLiteral("https://weather.example.test"), QString());
        const QueryParameters parameters{{QStringLiteral("window"), QStringLiteral("7d")}};
        // The parameters take the place of "old=1" rather than being added to it; a merge would
        // leave both in the address.
        const QUrl url = ApiConfig::apiUri(config, QStringLiteral("/admin/rainfall-analytics?old=1"), &parameters);
        // The fully encoded form is compared because the default text of a QUrl may show some
        // escapes decoded.
        QCOMPARE(url.toString(QUrl::FullyEncoded),
                 QStringLiteral("https://weather.example.test/api/admin/rainfall-analytics?window=7d"));
    }

    void formEncode_writesHtmlFormEncoding_data() {
        QTest::addColumn<QStringList>("pairs");
        QTest::addColumn<QString>("expected");
        // A blank is "+" here but "%20" in a route path, so the two encoders cannot be swapped.
        QTest::newRow("blank becomes plus") << QStringList{"station name", "north hill"} << "station+name=north+hill";
        // Sorting by key would put "area" first; the pairs must come out as they went in.
        QTest::newRow("order of the map kept")
            << QStringList{"window", "7d", "barangay", "12", "area", "all"} << "window=7d&barangay=12&area=all";
        // An empty value drops the "=" as well, giving "include_archived" and not
        // "include_archived=".
        QTest::newRow("empty value is the key alone")
            << QStringList{"include_archived", "", "page", "2"} << "include_archived&page=2";
        QTest::newRow("delimiters escaped") << QStringList{"a&b", "c=d"} << "a%26b=c%3Dd";
        // A real plus has to become "%2B", since a bare "+" would be read back as a blank.
        QTest::newRow("plus and slash escaped") << QStringList{"sum", "1+1/2"} << "sum=1%2B1%2F2";
        // The letter is U+00D1, which is the two bytes C3 91 in UTF-8, each escaped on its own.
        QTest::newRow("non-ASCII as UTF-8") << QStringList{"name", "Ñ"} << "name=%C3%91";
        QTest::newRow("unreserved kept") << QStringList{"k", "a-b_c.d*e"} << "k=a-b_c.d*e";
    }
    void formEncode_writesHtmlFormEncoding() {
        QFETCH(QStringList, pairs);
        QFETCH(QString, expected);
        QCOMPARE(ApiConfig::formEncode(pairsOf(pairs)), expected);
    }

    void routes_buildPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // Route paths start with a slash and do not contain "/api", which apiUri puts in front.
        QTest::newRow("adminUser") << ApiRoutes::adminUser(42) << "/admin/users/42";
        QTest::newRow("approveAdminUser") << ApiRoutes::approveAdminUser(7) << "/admin/users/7/approve";
        QTest::newRow("rejectAdminUser") << ApiRoutes::rejectAdminUser(7) << "/admin/users/7/reject";
        QTest::newRow("adminWeatherStation") << ApiRoutes::adminWeatherStation(305) << "/admin/weather-stations/305";
        QTest::newRow("adminStationSummary plain") << ApiRoutes::adminStationSummary("VAL-001")
                                                   << "/admin/stations/VAL-001/summary";
        // An id must remain one path segment: a bare "/" would split it, "?" would start the query
        // and "#" the fragment.
        QTest::newRow("adminStationSummary one segment")
            << ApiRoutes::adminStationSummary("A/B?C#D") << "/admin/stations/A%2FB%3FC%23D/summary";
        QTest::newRow("adminIntegrationTest trimmed")
            << ApiRoutes::adminIntegrationTest("  pagasa  ") << "/admin/integrations/pagasa/test";
        // Only the outer blanks are trimmed. The inner one is part of the key and is escaped.
        QTest::newRow("adminIntegrationActivate")
            << ApiRoutes::adminIntegrationActivate(" open weather ") << "/admin/integrations/open%20weather/activate";
        QTest::newRow("stationTrend non-ASCII")
            << ApiRoutes::stationTrend("Dañas 1") << "/stations/Da%C3%B1as%201/readings/trend";
        QTest::newRow("incidentReportStatus") << ApiRoutes::incidentReportStatus(9) << "/incident-reports/9/status";
        QTest::newRow("adminOperationsCenterLayout")
            << ApiRoutes::adminOperationsCenterLayout("wall #2") << "/admin/operations-center/layouts/wall%20%232";
        QTest::newRow("adminReportTemplate blank and slash")
            << ApiRoutes::adminReportTemplate("monthly report/v2") << "/admin/reports/templates/monthly%20report%2Fv2";
        // More marks stay bare in a path than the form encoding rows cover: "!", "~", "'" and the
        // brackets are kept too.
        QTest::newRow("adminReportTemplate unreserved kept")
            << ApiRoutes::adminReportTemplate("a-b_c.d!e~f*g'h(i)") << "/admin/reports/templates/a-b_c.d!e~f*g'h(i)";
        // The percent sign itself must be escaped, or it would be taken for the start of an
        // escape.
        QTest::newRow("adminReportTemplate percent") << ApiRoutes::adminReportTemplate("100%")
                                                     << "/admin/reports/templates/100%25";
        QTest::newRow("adminReportTemplateRestore")
            << ApiRoutes::adminReportTemplateRestore(" daily ") << "/admin/reports/templates/daily/restore";
        QTest::newRow("adminReportTemplateArchive")
            << ApiRoutes::adminReportTemplateArchive("daily") << "/admin/reports/templates/daily/archive";
        QTest::newRow("adminReportTemplateVisibility")
            << ApiRoutes::adminReportTemplateVisibility("daily") << "/admin/reports/templates/daily/visibility";
        QTest::newRow("adminReportTemplateClone")
            << ApiRoutes::adminReportTemplateClone("a b") << "/admin/reports/templates/a%20b/clone";
        QTest::newRow("adminGeneratedReportArchive")
            << ApiRoutes::adminGeneratedReportArchive(3) << "/admin/reports/generated/3/archive";
        QTest::newRow("adminReportExportData") << ApiRoutes::adminReportExportData(11)
                                               << "/admin/reports/11/export-data";
        QTest::newRow("publicAppRelease trimmed, lower-cased")
            << ApiRoutes::publicAppRelease("  Windows ") << "/public/app-release/windows";
    }
    void routes_buildPaths() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(path, expected);
    }

    // The address must survive QUrl and the HTTP client unchanged: an encoded
    // "/" that came out decoded would ask for another resource.
    void sentRequest_keepsEncodedPathAndFormQuery_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("query");
        QTest::addColumn<QByteArray>("sentPath");
        QTest::addColumn<QByteArray>("sentQuery");
        QTest::newRow("station id with slash, question mark and hash")
            << ApiRoutes::adminStationSummary("A/B?C#D") << QStringList{}
            << QByteArray("/api/admin/stations/A%2FB%3FC%23D/summary") << QByteArray();
        QTest::newRow("template key with blank and slash")
            << ApiRoutes::adminReportTemplate("monthly report/v2") << QStringList{}
            << QByteArray("/api/admin/reports/templates/monthly%20report%2Fv2") << QByteArray();
        // One request carries both encodings: UTF-8 escapes in the path and "+" for the blank in
        // the query.
        QTest::newRow("non-ASCII key") << ApiRoutes::stationTrend("Dañas") << QStringList{"window", "24 h"}
                                       << QByteArray("/api/stations/Da%C3%B1as/readings/trend")
                                       << QByteArray("window=24+h");
        // The path has no leading slash here, and the keys are in no sorted order, so the sent
        // bytes show both the joined slash and the kept order.
        QTest::newRow("query order, blanks, empty value, escapes")
            << QStringLiteral("admin/wind-analytics")
            << QStringList{"to", "2024-06-02 23:59", "from", "a&b=c", "all", "", "sum", "1+1"}
            << QByteArray("/api/admin/wind-analytics")
            << QByteArray("to=2024-06-02+23%3A59&from=a%26b%3Dc&all&sum=1%2B1");
    }
    void sentRequest_keepsEncodedPathAndFormQuery() {
        QFETCH(QString, path);
        QFETCH(QStringList, query);
        QFETCH(QByteArray, sentPath);
        QFETCH(QByteArray, sentQuery);
        // Declared before the client, so it is destroyed after it and outlives the request.
        ScriptedServer server;
        QVERIFY(server.listen());
        server.handler = [](const auto &) { return ScriptedResponse::json(200, "{}"); };
        // Must precede the apiUri call below, which reads the current config at that moment.
        AppConfig::overrideCurrent(server.baseUrl());
        ApiClient client;
        // Rows without a query use the overload without parameters, and the server must then see
        // an empty query.
        const QUrl uri = query.isEmpty() ? ApiConfig::apiUri(path) : ApiConfig::apiUri(path, pairsOf(query));
        runTask(client.getJson(uri));
        // A repeated request would show up here. A failed comparison also leaves the test, so
        // first() below is not reached with an empty list.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().path, sentPath);
        QCOMPARE(server.requests().first().query, sentQuery);
    }
};

// Network code needs an application object and its event loop but no window system, so the test
// runs without a display.
QTEST_GUILESS_MAIN(ApiConfigTest)
#include "tst_api_config.moc"
