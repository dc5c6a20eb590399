/*
 * Runs StationMapApiService against a scripted local server and checks the request it sends, the
 * stations it returns and the sentence a failure carries. The server is shared: initTestCase
 * prepares it together with a signed-in session, and each test then routes the same path to its
 * own reply before fetching. Because the server's request log carries over between tests, checks
 * look at the last request. Failures are caught as ApiException so that their text can be
 * compared.
 */
#include "core/services/station_map_api_service.h"

#include "core/network/api_client.h"
#include "core/network/api_exception.h"

#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimeZone>

#include <map>

using namespace tovran;
using namespace tovran::test;

class TestStationMapApiService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Must succeed before any fetch: the bearer token checked in the first test comes from
        // this session.
        QVERIFY(serveSignedIn(server_));
    }

    void fetchStations_readsListAndSendsAsOf() {
        server_.route("GET", "/api/stations/map",
                      ScriptedResponse::json(200, R"({"data":[{"id":1,"station_id":"A","latitude":14.2,"longitude":121.1},
                                                            {"id":2,"station_id":"B","latitude":14.3,"longitude":121.2}]})"));
        StationMapApiService service;
        const auto stations = runTask(service.fetchStations());
        QCOMPARE(stations.size(), 2);
        QCOMPARE(stations[1].stationId, QStringLiteral("B"));
        // Without a moment the parameter is left out altogether, not sent empty.
        QCOMPARE(server_.requests().last().query, QByteArray());
        QCOMPARE(server_.requests().last().headers.value("authorization"), QByteArray("Bearer token-1"));

        // 08:30:00.005 at eight hours east of UTC is 00:30:00.005Z. The query must carry that UTC
        // form with its milliseconds, and with the colons percent-encoded.
        const QDateTime moment(QDate(2024, 5, 1), QTime(8, 30, 0, 5), QTimeZone(8 * 3600));
        runTask(service.fetchStations(moment));
        QCOMPARE(server_.requests().last().query, QByteArray("as_of=2024-05-01T00%3A30%3A00.005Z"));
    }

    void fetchStations_failures_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Three kinds of failure have three sentences: data that is missing or not a list, a list
        // entry that cannot be read, and a body that is not complete JSON. The last sentence
        // belongs to ApiClient, not to this service.
        QTest::newRow("data object") << QByteArray(R"({"data":{}})")
                                     << "The station map response has an invalid data format.";
        QTest::newRow("data absent") << QByteArray("{}") << "The station map response has an invalid data format.";
        QTest::newRow("text element") << QByteArray(R"({"data":["x"]})")
                                      << "Some station information could not be interpreted.";
        // One unreadable station fails the whole fetch; the list is not returned without it.
        QTest::newRow("bad latitude") << QByteArray(R"({"data":[{"latitude":"14","longitude":121}]})")
                                      << "Some station information could not be interpreted.";
        QTest::newRow("malformed") << QByteArray(R"({"data":[)") << ApiClient::invalidResponseSentence;
    }
    void fetchStations_failures() {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, body));
        StationMapApiService service;
        try {
            runTask(service.fetchStations());
            // Reached only if the fetch returned normally. Without it a reply wrongly accepted
            // would pass the test.
            QFAIL("expected a failure");
        } catch (const ApiException &error) {
            QCOMPARE(error.message(), message);
        }
    }

    void fetchStations_refusedRequest_keepsTheServersSentence() {
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(403, R"({"message":"Not for you."})"));
        StationMapApiService service;
        try {
            runTask(service.fetchStations());
            QFAIL("expected a failure");
        } catch (const ApiException &error) {
            // When the server refuses with a message of its own, that text reaches the caller
            // unchanged, along with the status code.
            QCOMPARE(error.message(), QStringLiteral("Not for you."));
            QCOMPARE(error.statusCode(), std::optional<int>(403));
        }
    }

    // A network of thousands of stations runs to megabytes: it is read whole
    // well past the limit small replies have, and a reply past the map's own
    // limit is refused as soon as its length is announced, in a sentence that
    // says why, not after its body or a deadline.
    void fetchStations_largeNetwork() {
        QByteArray body = "{\"data\":[";
        const QByteArray name(700, 'n');
        const int count = 14000;
        // Each entry is close to 790 bytes, mostly name, so 14,000 of them make about 11 million
        // bytes.
        for (int i = 0; i < count; ++i)
            body += (i ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(i + 1) + ",\"station_id\":\"S" +
                    QByteArray::number(i) + "\",\"station_name\":\"" + name + "\",\"latitude\":14.2,\"longitude\":121.1}";
        body += "]}";
        // Guards the test itself: if the general reply limit ever grew past this body, the fetch
        // would no longer prove that the map has a higher one.
        QVERIFY(body.size() > ApiClient(nullptr).maxReplyBytes());
        server_.route("GET", "/api/stations/map", ScriptedResponse::json(200, body));
        StationMapApiService service;
        const auto stations = runTask(service.fetchStations());
        QCOMPARE(stations.size(), count);
        // The last id, S13999, shows that the list was read to its end.
        QCOMPARE(stations.last().stationId, QStringLiteral("S%1").arg(count - 1));

        // The content is irrelevant, since the reply must be refused by its announced length. The
        // server sends the headers and then stalls for a minute, so a client waiting for the body
        // would hang.
        ScriptedResponse vast = ScriptedResponse::json(200, QByteArray(65 * 1024 * 1024, ' '));
        vast.headersThenStallMs = 60000;
        server_.route("GET", "/api/stations/map", vast);
        QElapsedTimer clock;
        clock.start();
        try {
            // The wait allowed here matches the stall, so a slow refusal shows up in the elapsed
            // time checked below instead of being cut short.
            runTask(service.fetchStations(), 60000);
            QFAIL("expected a failure");
        } catch (const ApiException &error) {
            QCOMPARE(error.message(), StationMapApiService::tooLargeSentence);
        }
        QCOMPARE_LT(clock.elapsed(), 5000);
    }

private:
    ScriptedServer server_;
};

QTEST_GUILESS_MAIN(TestStationMapApiService)
#include "tst_station_map_api_service.moc"
