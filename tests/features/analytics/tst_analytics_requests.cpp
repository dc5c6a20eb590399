/*
 * Checks how analytics queries are built, how replies and station rows are read, and how an
 * AnalyticsSelection loads its station choices. The query, document and row tests work on values
 * alone, while the loading tests send real requests to a scripted server. That works because
 * initTestCase first puts a token in the shared store and points AppConfig at the server. Each
 * loading test then sets its own route, runs the returned task to its end and compares the choices
 * and the signal count.
 */
#include "core/config/app_config.h"
#include "core/json/strict_json_reader.h"
#include "core/network/api_exception.h"
#include "core/platform/encrypted_file_store.h"
#include "features/analytics/controllers/analytics_selection.h"
#include "features/analytics/data/analytics_request.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {
using Query = QList<QPair<QString, QString>>;

// Copies the pairs in iteration order, so comparing the result also pins the order in which
// parameters are sent, not just their values.
Query asList(const QueryParameters &query) {
    Query out;
    for (const auto &[key, value] : query) out << qMakePair(key, value);
    return out;
}

// The numeric id is 1 in each row, so the tests can tell stations apart by station_id and name
// alone.
Json row(const char *stationId, const char *stationName) {
    return Json{{"id", 1}, {"station_id", stationId}, {"station_name", stationName}, {"is_active", true}};
}

// Keeps the order of the rows, which lets one comparison check both filtering and sorting.
QStringList idsOf(const QList<StationManagementModel> &rows) {
    QStringList ids;
    for (const auto &row : rows) ids << row.stationId;
    return ids;
}
} // namespace

class TstAnalyticsRequests : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    // One server for the whole class. A route set by one test may still stand in the next, so each
    // loading test sets the station route before it loads.
    ScriptedServer server_;

private slots:
    // The order matters: the store must be shared before the token is written through it, and the
    // server must listen before its base URL is known. The token "t" is what
    // loadStationOptions_replacesChoices later finds as "Bearer t".
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
    }

    void query_data() {
        QTest::addColumn<QString>("viewBy");
        QTest::addColumn<QString>("range");
        QTest::addColumn<std::optional<QString>>("stationId");
        QTest::addColumn<Query>("expected");
        // The two parameters every row expects, with view_by ahead of range.
        const auto two = [](const char *view, const char *range) {
            return Query{{"view_by", view}, {"range", range}};
        };
        QTest::newRow("citywide") << "citywide" << "24h" << std::optional<QString>() << two("citywide", "24h");
        // A station left over from the station view must not narrow a citywide request, so
        // IVALMO01 is dropped.
        QTest::newRow("citywide keeps no station")
            << "citywide" << "7d" << std::optional<QString>("IVALMO01") << two("citywide", "7d");
        // The blanks around "  IVALMO03 " are cut before sending. An ID of blanks alone, as in the
        // next row, trims to nothing and leaves the parameter out.
        QTest::newRow("station trimmed") << "station" << "1h" << std::optional<QString>("  IVALMO03 ")
                                         << (two("station", "1h") << qMakePair(QString("station_id"), QString("IVALMO03")));
        QTest::newRow("station of blanks") << "station" << "30d" << std::optional<QString>("   ") << two("station", "30d");
        QTest::newRow("station without one") << "station" << "1y" << std::optional<QString>() << two("station", "1y");
        // The view is compared with its case: "Station" is not "station", so the ID "X" is not
        // sent, though both words still go out as given.
        QTest::newRow("words sent unchanged") << "Station" << "2w" << std::optional<QString>("X") << two("Station", "2w");
    }
    void query() {
        QFETCH(QString, viewBy);
        QFETCH(QString, range);
        QFETCH(std::optional<QString>, stationId);
        QFETCH(Query, expected);
        QCOMPARE(asList(analyticsQuery(viewBy, range, stationId)), expected);
    }

    void documentData_mustBeAnObject_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("valid");
        QTest::newRow("object") << QByteArray("{\"data\":{}}") << true;
        QTest::newRow("list") << QByteArray("{\"data\":[]}") << false;
        QTest::newRow("null") << QByteArray("{\"data\":null}") << false;
        QTest::newRow("absent") << QByteArray("{}") << false;
        QTest::newRow("text") << QByteArray("{\"data\":\"x\"}") << false;
    }
    void documentData_mustBeAnObject() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, valid);
        const Json body = Json::parse(reply.toStdString());
        // A refused reply must throw and an accepted one must not, so each branch checks the flag:
        // an object that throws fails in the catch, a list that passes fails here.
        try {
            analyticsDocumentData(body, QStringLiteral("Fixed sentence."));
            QVERIFY(valid);
        } catch (const ApiException &error) {
            QVERIFY(!valid);
            QCOMPARE(error.message(), QStringLiteral("Fixed sentence."));
            // The reply did arrive, so the error carries no HTTP status and no cause, just the
            // sentence the caller passed in.
            QVERIFY(!error.statusCode());
            QVERIFY(error.cause().isEmpty());
        }
    }

    void stationChoices_keepIdsAndSortByCodeUnits() {
        QList<StationManagementModel> rows;
        for (const Json &json : {row("IV1", "bravo"), row("   ", "Alpha"), row("IV3", "Zulu"), row(" IV4", ""),
                                 row("IV5", "Alpha")})
            rows << StationManagementModel::fromJson(json);
        // The input order is IV1, blank, IV3, IV4, IV5, so neither arrival order nor ID order
        // would give the expected list.
        const auto choices = analyticsStationChoices(rows);
        // A blank ID is not offered; an empty name sorts first; capitals before small letters.
        QCOMPARE(idsOf(choices), (QStringList{" IV4", "IV5", "IV3", "IV1"}));
        // With the flag set, an empty name is replaced by the ID; without it the name part stays
        // empty. The ID keeps its leading blank in both.
        QCOMPARE(analyticsStationChoiceLabel(choices[0], true), QStringLiteral(" IV4 ( IV4)"));
        QCOMPARE(analyticsStationChoiceLabel(choices[0], false), QStringLiteral(" ( IV4)"));
        QCOMPARE(analyticsStationChoiceLabel(choices[2], true), QStringLiteral("Zulu (IV3)"));
    }

    // A number for text, 1 for a boolean and text for an integer each throw, while a coordinate
    // may come as text: "14.25" becomes 14.25 and "n/a" becomes no value.
    void stationRow_readsStrictlyButRealsLeniently() {
        const auto read = [](Json json) { return StationManagementModel::fromJson(json); };
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, read(Json{{"station_id", 12}}));
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, read(Json{{"is_active", 1}}));
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, read(Json{{"barangay_id", "12"}}));
        const auto station = read(Json{{"latitude", "14.25"}, {"longitude", "n/a"}, {"barangay_id", 12}});
        QCOMPARE(station.latitude, std::optional<double>(14.25));
        QVERIFY(!station.longitude);
        QVERIFY(!station.isActive);
        // Three fields went in, yet all 15 keys are written out; a field that was not given, such
        // as id, is written as null.
        QCOMPARE(station.toJson().size(), size_t(15));
        QCOMPARE(station.toJson()["barangay_id"].get<qint64>(), qint64(12));
        QVERIFY(station.toJson()["id"].is_null());
    }

    // The server sends B before A, so the result shows that the loaded list is sorted by name,
    // announced once, and that the first station comes from the sorted list.
    void loadStationOptions_replacesChoices() {
        server_.route("GET", "/api/admin/weather-stations",
                      ScriptedResponse::json(200, QByteArray::fromStdString(
                                                      Json{{"data", {row("B", "beta"), row("A", "Alpha")}}}.dump())));
        AnalyticsSelection selection;
        QCOMPARE(selection.viewBy, QStringLiteral("citywide"));
        QCOMPARE(selection.range, QStringLiteral("24h"));
        QSignalSpy spy(&selection, &AnalyticsSelection::stationOptionsChanged);
        runTask(selection.loadStationOptions(QStringLiteral("Failed: ")));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(idsOf(selection.stationOptions()), (QStringList{"A", "B"}));
        QCOMPARE(selection.firstStationId(), std::optional<QString>("A"));
        QCOMPARE(server_.requests().last().headers.value("authorization"), QByteArray("Bearer t"));
    }

    void loadStationOptions_failureOnlyPrints_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        QTest::newRow("not a list") << QByteArray("{\"data\":{}}") << 200
                                    << "Failed to load station options: The station list response has an invalid format.";
        QTest::newRow("bad row") << QByteArray("{\"data\":[{\"station_id\":5}]}") << 200
                                 << "Failed to load station options: Some station information could not be interpreted.";
        QTest::newRow("server error") << QByteArray("{}") << 500
                                      << "Failed to load station options: The server encountered an internal error.";
    }
    void loadStationOptions_failureOnlyPrints() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, line);
        AnalyticsSelection selection;
        // A good load first leaves station A in place; without it, a failed load that cleared the
        // list could not be told from one that kept it.
        server_.route("GET", "/api/admin/weather-stations",
                      ScriptedResponse::json(200, QByteArray::fromStdString(Json{{"data", {row("A", "Alpha")}}}.dump())));
        runTask(selection.loadStationOptions(QStringLiteral("Failed to load station options: ")));
        server_.route("GET", "/api/admin/weather-stations", ScriptedResponse::json(status, body));
        // Created after the good load, so its signal is not counted.
        QSignalSpy spy(&selection, &AnalyticsSelection::stationOptionsChanged);
        // Must be set before the load that prints. Qt Test also fails the test if the line never
        // appears, so this checks the text as well as silencing it.
        QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
        runTask(selection.loadStationOptions(QStringLiteral("Failed to load station options: ")));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(idsOf(selection.stationOptions()), QStringList{"A"});
    }

    void loadStationOptions_answerAfterDisposeIsDropped() {
        ScriptedResponse slow = ScriptedResponse::json(200, "{\"data\":[]}");
        // The delay keeps the request open while the selection is deleted.
        slow.delayMs = 200;
        server_.route("GET", "/api/admin/weather-stations", slow);
        auto *selection = new AnalyticsSelection;
        QSignalSpy spy(selection, &AnalyticsSelection::stationOptionsChanged);
        auto task = selection->loadStationOptions(QStringLiteral("Failed: "));
        delete selection;  // disposes: the aborted request ends without a word
        // The task outlives its selection and is still run to its end, which covers the path that
        // resumes after the owner is gone.
        runTask(std::move(task));
        QCOMPARE(spy.count(), 0);
    }
};

// Nothing here needs widgets, so a QCoreApplication without a GUI is enough.
QTEST_GUILESS_MAIN(TstAnalyticsRequests)
#include "tst_analytics_requests.moc"
