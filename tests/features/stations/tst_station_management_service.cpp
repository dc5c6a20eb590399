/*
 * Checks how the station management service builds its requests and reads the replies, using a
 * scripted local server, and how the station and barangay models read JSON. A service case scripts
 * a route, runs one call, then looks at the last recorded request for what was sent and at the
 * result or the failure text for what came back. The model cases parse their JSON directly and
 * send nothing. The shared store, its token and the server are set up once, while the recorded
 * requests are cleared before each case.
 */
#include "core/config/app_config.h"
#include "core/json/strict_json_reader.h"
#include "core/network/api_exception.h"
#include "core/platform/encrypted_file_store.h"
#include "features/stations/data/station_management_api_service.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {
// Throws on text that is not JSON, so using it on a request body also checks that the body is well
// formed.
Json parse(const QByteArray &text) { return Json::parse(text.toStdString()); }

// The message of an ApiException comes back bare, while another standard exception gets the prefix
// "other: ". A reading error that escapes the service unconverted therefore cannot pass for the
// sentence a case expects. An empty string means the task did not throw.
template <typename T>
QString failureOf(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const ApiException &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QStringLiteral("other: ") + QString::fromUtf8(error.what());
    }
    return QString();
}
} // namespace

class TstStationManagementService : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    ScriptedServer server_;

    void answer(const QByteArray &method, const QByteArray &path, int status, const QByteArray &body) {
        server_.route(method, path, ScriptedResponse::json(status, body));
    }
    // Call it after a request has been made in the same case: init() empties the list, and last()
    // needs at least one entry.
    const RecordedRequest &lastRequest() const { return server_.requests().last(); }

private slots:
    void initTestCase() {
        // Sends the standard writable locations to test directories, so a run does not touch the
        // user's own files.
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
    }
    // Keeps a case from seeing the request of an earlier one through lastRequest(). The routes are
    // left to each case to script.
    void init() { server_.clearRequests(); }

    // The row reader is strict about kinds, tolerant only for the three reals.
    void stationRow_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("reads");
        // Split at the first "=". It stays empty for rows that must not read, where it is not
        // used.
        QTest::addColumn<QString>("check");  // "field=value" of the read record
        QTest::newRow("full row") << QByteArray("{\"id\":3,\"station_id\":\"IVALMO03\",\"station_name\":\"Hall\","
                                                "\"barangay_id\":12,\"latitude\":14.2,\"is_active\":true}")
                                  << true << "barangay_id=12";
        // A number written as text is accepted for a coordinate and written back as a number:
        // "14.25" gives 14.25.
        QTest::newRow("numeric-text latitude") << QByteArray("{\"latitude\":\"14.25\"}") << true << "latitude=14.25";
        // Text that is no number gives no value rather than an error, and shows as empty text
        // after writing.
        QTest::newRow("unreadable latitude is none") << QByteArray("{\"latitude\":\"n/a\"}") << true << "latitude=";
        QTest::newRow("is_active absent is false") << QByteArray("{\"station_id\":\"A\"}") << true << "is_active=false";
        QTest::newRow("nulls give defaults") << QByteArray("{\"id\":null,\"station_name\":null,\"is_active\":null}")
                                             << true << "station_name=";
        // The same kind of text that a latitude accepts is an error for an id.
        QTest::newRow("string id") << QByteArray("{\"id\":\"3\"}") << false << "";
        // The JSON parser keeps 3.0 as a real number, and a whole value does not make it an
        // integer id.
        QTest::newRow("real id") << QByteArray("{\"id\":3.0}") << false << "";
        QTest::newRow("numeric station_id") << QByteArray("{\"station_id\":123}") << false << "";
        // Neither 1 nor "true" stands in for a boolean; a missing or null flag does read, as
        // false.
        QTest::newRow("is_active as 1") << QByteArray("{\"is_active\":1}") << false << "";
        QTest::newRow("is_active as text") << QByteArray("{\"is_active\":\"true\"}") << false << "";
        QTest::newRow("numeric observation time") << QByteArray("{\"last_obs_time_utc\":17}") << false << "";
    }
    void stationRow() {
        QFETCH(QByteArray, row);
        QFETCH(bool, reads);
        QFETCH(QString, check);
        if (!reads) {
            QVERIFY_THROWS_EXCEPTION(JsonFormatError, StationManagementModel::fromJson(parse(row)));
            return;
        }
        // Reads the row and writes it out again, so the check covers both directions.
        const Json written = StationManagementModel::fromJson(parse(row)).toJson();
        QStringList keys;
        for (const auto &item : written.items()) keys << qs(item.key());
        // Every field is written even when the row held one or none: {"station_id":"A"} still
        // gives 15 keys, in a fixed order from id to is_active.
        QCOMPARE(keys.size(), 15);
        QCOMPARE(keys.first(), QStringLiteral("id"));
        QCOMPARE(keys.last(), QStringLiteral("is_active"));
        const QString key = check.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first "=", so "latitude=" expects empty text and
        // "barangay_id=12" expects 12.
        const QString expected = check.section(QLatin1Char('='), 1);
        QCOMPARE(jsonToText(written[ss(key)]), expected);
    }

    void barangayOption_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QByteArray("{\"id\":7,\"name\":\"Bucal\",\"code\":\"X\"}") << qint64(7) << "Bucal";
        // Unlike a station row, an option converts between kinds: the text "12" becomes the number
        // 12 and the number 5 the text "5".
        QTest::newRow("text id, numeric name") << QByteArray("{\"id\":\"12\",\"name\":5}") << qint64(12) << "5";
        // Id 0 is what an unreadable id turns into, so it does not name a real option.
        QTest::newRow("unreadable id, no name") << QByteArray("{\"id\":\"x\"}") << qint64(0) << "";
    }
    void barangayOption() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        const BarangayOptionModel option = BarangayOptionModel::fromJson(parse(json));
        QCOMPARE(option.id, id);
        QCOMPARE(option.name, name);
    }

    // The status is 200 in each row, so the failure comes from the body alone. A wrong outer shape
    // and a wrong row have different sentences.
    void listFailures_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty body") << QByteArray() << "The station list response has an invalid format.";
        QTest::newRow("data not a list") << QByteArray("{\"data\":{}}")
                                         << "The station list response has an invalid format.";
        // The first row is fine by itself, yet the call fails as a whole: the caller gets no
        // partial list that could be taken for a complete one.
        QTest::newRow("one bad row fails all")
            << QByteArray("{\"data\":[{\"station_id\":\"A\"},{\"station_id\":5}]}")
            << "Some station information could not be interpreted.";
    }
    void listFailures() {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        answer("GET", "/api/admin/weather-stations", 200, body);
        StationManagementApiService service;
        QCOMPARE(failureOf(service.fetchStations()), message);
    }

    void availableBarangays_sendsQueryOnlyWithId() {
        answer("GET", "/api/admin/weather-stations/available-barangays", 200,
               "{\"data\":[{\"id\":2,\"name\":\"B\"},{\"id\":1,\"name\":\"A\"}]}");
        StationManagementApiService service;
        const auto options = runTask(service.fetchAvailableBarangays());
        QCOMPARE(options.size(), 2);
        // The server's order is kept; sorting by name or id would put A first.
        QCOMPARE(options.first().name, QStringLiteral("B"));
        // Compares the target rather than the path, so that a query sent without an id would be
        // noticed.
        QCOMPARE(lastRequest().target, QByteArray("/api/admin/weather-stations/available-barangays"));
        runTask(service.fetchAvailableBarangays(7));
        QCOMPARE(lastRequest().query, QByteArray("weather_station_id=7"));
    }

    void summary_pathAndShape() {
        answer("GET", "/api/admin/stations/IW123/summary", 200,
               "{\"data\":{\"station\":{\"station_id\":\"IW123\"},\"status\":null,\"current_conditions\":{\"temp_c\":27}}}");
        StationManagementApiService service;
        // The ID is trimmed and upper-cased before it goes into the path: "  iw123 " asks for
        // IW123.
        const StationSummaryModel summary = runTask(service.fetchStationSummary(QStringLiteral("  iw123 ")));
        QCOMPARE(lastRequest().path, QByteArray("/api/admin/stations/IW123/summary"));
        // A section that is missing, like latest_poll, reads as an empty object, and a null one is
        // empty too, so a summary with gaps is still usable.
        QVERIFY(summary.latestPoll.is_object() && summary.latestPoll.empty());
        QVERIFY(summary.status.empty());
        QCOMPARE(summary.currentConditions["temp_c"].get<int>(), 27);

        // One segment whatever the ID holds.
        answer("GET", "/api/admin/stations/A%2FB%3FC/summary", 200, "{\"data\":{}}");
        // The slash becomes %2F and the question mark %3F. Unescaped, the first would split the
        // path and the second would start a query.
        runTask(service.fetchStationSummary(QStringLiteral("a/b?c")));
        QCOMPARE(lastRequest().path, QByteArray("/api/admin/stations/A%2FB%3FC/summary"));

        // A list where a section should be an object is an error, unlike a missing section. The
        // sentence differs from the one for data that is itself a list, tested next.
        answer("GET", "/api/admin/stations/IW123/summary", 200, "{\"data\":{\"latest_poll\":[]}}");
        QCOMPARE(failureOf(service.fetchStationSummary(QStringLiteral("IW123"))),
                 QStringLiteral("The station summary could not be interpreted."));
        answer("GET", "/api/admin/stations/IW123/summary", 200, "{\"data\":[]}");
        QCOMPARE(failureOf(service.fetchStationSummary(QStringLiteral("IW123"))),
                 QStringLiteral("The station summary response has an invalid format."));
    }

    void register_bodyAndReply() {
        answer("POST", "/api/admin/weather-stations/register", 201,
               "{\"data\":{\"id\":21,\"station_id\":\"IVALMO21\",\"is_active\":true}}");
        StationManagementApiService service;
        // A name of spaces alone counts as no name and is sent as null, not as empty text.
        const auto station = runTask(service.registerStation(4, QStringLiteral(" ivalmo21 "), QStringLiteral("   ")));
        QCOMPARE(station.id, std::optional<qint64>(21));
        // Compared as text, so the order of the keys matters as well as their values.
        QCOMPARE(parse(lastRequest().body).dump(),
                 std::string("{\"station_id\":\"IVALMO21\",\"barangay_id\":4,\"station_name\":null}"));
        runTask(service.registerStation(4, QStringLiteral("IVALMO21"), QStringLiteral("  Junction WS ")));
        QCOMPARE(parse(lastRequest().body)["station_name"].get<std::string>(), std::string("Junction WS"));

        // The text id breaks the strict row rule. The server has answered 201 by then, so the
        // sentence speaks of reading the reply and not of a refused registration.
        answer("POST", "/api/admin/weather-stations/register", 201, "{\"data\":{\"id\":\"21\"}}");
        QCOMPARE(failureOf(service.registerStation(4, QStringLiteral("X"), std::nullopt)),
                 QStringLiteral("The registered station information could not be interpreted."));
    }

    void update_bodyAndFailures() {
        answer("PUT", "/api/admin/weather-stations/9", 200, "{\"data\":{\"id\":9,\"is_active\":false}}");
        StationManagementApiService service;
        const auto station = runTask(service.updateStation(3, 9, false, QStringLiteral(" Hall ")));
        QVERIFY(!station.isActive);
        // The station's id travels in the path, so the body holds just the three editable values,
        // with the name trimmed.
        QCOMPARE(parse(lastRequest().body).dump(),
                 std::string("{\"barangay_id\":3,\"station_name\":\"Hall\",\"is_active\":false}"));
        // A success status is not enough: without data there is no updated record to return.
        answer("PUT", "/api/admin/weather-stations/9", 200, "{}");
        QCOMPARE(failureOf(service.updateStation(3, 9, true, std::nullopt)),
                 QStringLiteral("The updated station response has an invalid format."));
        // When the reply has both, the field's own error is shown in place of the general "Bad."
        answer("PUT", "/api/admin/weather-stations/9", 422,
               "{\"message\":\"Bad.\",\"errors\":{\"barangay_id\":[\"The selected barangay id is invalid.\"]}}");
        QCOMPARE(failureOf(service.updateStation(3, 9, true, std::nullopt)),
                 QStringLiteral("The selected barangay id is invalid."));
    }

    void verifyAndDelete_readNothing() {
        answer("POST", "/api/admin/weather-stations/verify", 200, "{\"status\":\"ok\"}");
        answer("DELETE", "/api/admin/weather-stations/5", 200, "");
        StationManagementApiService service;
        // The reply comes back whole, with no data wrapper expected around it. The ID is trimmed
        // and upper-cased as for a registration.
        const Json reply = runTask(service.verifyStation(QStringLiteral(" ivalmo22")));
        QCOMPARE(reply.dump(), std::string("{\"status\":\"ok\"}"));
        QCOMPARE(parse(lastRequest().body).dump(), std::string("{\"station_id\":\"IVALMO22\"}"));
        // The empty body must not be parsed as JSON, or a successful delete would end in an error.
        runTask(service.deleteStation(5));
        QCOMPARE(lastRequest().method, QByteArray("DELETE"));
    }
};

// The network calls need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TstStationManagementService)
#include "tst_station_management_service.moc"
