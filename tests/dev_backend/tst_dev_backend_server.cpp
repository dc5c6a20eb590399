/*
 * Checks two behaviours of the backend. A create repeated under the same idempotency key must
 * answer with the first result and add nothing, which the tests see by counting records before and
 * after. A reply still being built on a worker when its client leaves must be counted as
 * abandoned, while a client that stays is served. The create tests share the backend and token
 * from init(); the worker test builds its own small server and holds replies back with a
 * semaphore.
 */
#include "reply_workers.h"
#include "support/backend_routes.h"

#include <nlohmann/json.hpp>

#include <QHttpServer>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpSocket>
#include <QTest>

using Json = nlohmann::ordered_json;
using tovran::test::RawHeaders;
using tovran::test::WireReply;

namespace {

const QDateTime kNow(QDate(2026, 3, 11), QTime(8, 42, 30), Qt::UTC);

RawHeaders keyed(const QByteArray &key) { return {{"Idempotency-Key", key}}; }

// A complete report that the route accepts. Two titles give two bodies that differ in nothing
// else, enough to make a reused key stand for a different request.
Json incidentReport(const char *title) {
    return Json{{"incident_type", "flooding"},        {"severity", "warning"},
                {"title", title},                     {"location_text", "Rizal Ave."},
                {"description", "Ankle-deep water."}, {"observed_at", "2026-03-11T08:30:00.000Z"},
                {"recommended_action", "Validate."},  {"barangay_id", 2}};
}

Json newUser(const char *email) {
    return Json{{"name", "Ramon Bautista"}, {"email", email},           {"role", "tovran_staff"},
                {"is_active", true},        {"password", "Staffer2026"}, {"password_confirmation", "Staffer2026"}};
}

Json citizen(const char *email) {
    return Json{{"name", "Maria Clara Reyes"}, {"email", email},
                {"barangay_id", 3},            {"password", "NewCitizen1"},
                {"password_confirmation", "NewCitizen1"}, {"device_name", "android-citizen-app"}};
}

} // namespace

// What the stand-in backend does across its routes: creates that a client sends
// again after losing the answer, and replies built off the event loop for a
// client who leaves early.
class TstDevBackendServer : public QObject, tovran::test::BackendRoutes {
    Q_OBJECT

    QString admin_;

    // Everything a create can add: accounts, stations and incident reports.
    size_t records() {
        // Accounts and stations are read from the backend's state, but the reports are counted
        // through the route, so this needs the token from init().
        const WireReply center = send("GET", QStringLiteral("/alert-center"), admin_);
        return state().accounts.size() + state().stations.stations.size() +
               center.data()["incident_reports"].size();
    }

    // Returns the id of the first barangay that no station holds, or 0 when each one is taken. The
    // answer changes as soon as a station is registered there.
    qint64 freeBarangay() {
        for (const auto &barangay : state().barangays) {
            bool held = false;
            for (const auto &station : state().stations.stations) held = held || station.barangayId == barangay.id;
            if (!held) return barangay.id;
        }
        return 0;
    }

private slots:
    void init() {
        QVERIFY(start(kNow));
        admin_ = tokenFor("admin@tovran.demo");
    }
    void cleanup() { stop(); }

    // The bodies travel as JSON text. This function runs before init(), so it cannot ask the
    // backend's state for anything.
    void repeatedKey_answersTheFirstResult_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("otherBody");
        QTest::newRow("incident report") << "/incident-reports" << true
                                         << QString::fromStdString(incidentReport("Street flooding").dump())
                                         << QString::fromStdString(incidentReport("Another flood").dump());
        // Barangay 0 is a placeholder that the test replaces with a free one.
        QTest::newRow("station registration")
            << "/admin/weather-stations/register" << true
            << QString::fromStdString(Json{{"station_id", "IVALMO21"}, {"barangay_id", 0}}.dump())
            << QString::fromStdString(Json{{"station_id", "IVALMO22"}, {"barangay_id", 0}}.dump());
        QTest::newRow("user") << "/admin/users" << true << QString::fromStdString(newUser("ramon@tovran.demo").dump())
                              << QString::fromStdString(newUser("other@tovran.demo").dump());
        QTest::newRow("citizen registration") << "/auth/register/citizen" << false
                                              << QString::fromStdString(citizen("maria@example.com").dump())
                                              << QString::fromStdString(citizen("juan@example.com").dump());
    }
    void repeatedKey_answersTheFirstResult() {
        QFETCH(QString, path);
        QFETCH(bool, signedIn);
        QFETCH(QString, body);
        QFETCH(QString, otherBody);
        const auto parse = [this](const QString &text) {
            Json json = Json::parse(text.toStdString());
            // Stations go where none stands yet.
            if (json.contains("barangay_id") && json["barangay_id"] == 0) json["barangay_id"] = freeBarangay();
            return json;
        };
        // Both bodies are parsed before the first send, so freeBarangay() gives them the same id
        // and they differ in the station id alone. Parsed after the create, the second would get
        // another barangay.
        const Json first = parse(body), other = parse(otherBody);
        const QString token = signedIn ? admin_ : QString();
        const size_t before = records();

        const WireReply created = send("POST", path, token, &first, keyed("5d0c3f5e-0d5b-4a43-9d53-2f4f0b6f1a01"));
        QCOMPARE(created.status, 201);
        QCOMPARE(records(), before + 1);
        // The answer was lost and the client sends the same request again.
        const WireReply again = send("POST", path, token, &first, keyed("5d0c3f5e-0d5b-4a43-9d53-2f4f0b6f1a01"));
        QCOMPARE(again.status, 201);
        QVERIFY2(again.body == created.body, again.body.dump().c_str());
        QCOMPARE(records(), before + 1);

        const WireReply reused = send("POST", path, token, &other, keyed("5d0c3f5e-0d5b-4a43-9d53-2f4f0b6f1a01"));
        QCOMPARE(reused.status, 422);
        QVERIFY(reused.body["errors"].contains("idempotency_key"));
        QCOMPARE(QString::fromStdString(reused.body["message"].get<std::string>()),
                 QStringLiteral("The idempotency key has already been used for a different request."));
        QCOMPARE(records(), before + 1);
    }

    void keys_arePerAccount_andKeptOnlyForWhatWasCreated() {
        const QString staff = tokenFor("staff@tovran.demo");
        const size_t before = records();
        Json report = incidentReport("Street flooding");
        report.erase("title");
        QCOMPARE(send("POST", QStringLiteral("/incident-reports"), admin_, &report, keyed("key-1")).status, 422);
        // Corrected and sent again under the same key: the refusal was not kept.
        report = incidentReport("Street flooding");
        QCOMPARE(send("POST", QStringLiteral("/incident-reports"), admin_, &report, keyed("key-1")).status, 201);
        // Another account's key of the same text is its own.
        QCOMPARE(send("POST", QStringLiteral("/incident-reports"), staff, &report, keyed("key-1")).status, 201);
        // Without a key every request is a create of its own.
        QCOMPARE(send("POST", QStringLiteral("/incident-reports"), admin_, &report).status, 201);
        // Three requests were answered with 201: the corrected report, the staff account's and the
        // one without a key. The refused one added nothing.
        QCOMPARE(records(), before + 3);

        const QByteArray tooLong(256, 'k');
        const WireReply refused = send("POST", QStringLiteral("/incident-reports"), admin_, &report, keyed(tooLong));
        QCOMPARE(refused.status, 422);
        QVERIFY(refused.body["errors"].contains("idempotency_key"));
        QCOMPARE(records(), before + 3);
    }

    // Qt HttpServer 6.4 frees the socket of a client that left; a reply built
    // off the event loop must then be dropped, not written into it.
    void offLoopReply_whoseClientLeft_isDropped() {
        QHttpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // Starts with no permits, so work that calls acquire() stays in flight until the test
        // releases it.
        QSemaphore gate;
        // Declared after the gate and the server, so it is destroyed before them, while its work
        // may still use the gate.
        devbackend::ReplyWorkers workers(&server);
        // Whatever fails below, the work in flight ends before the workers wait for it.
        const auto openGate = qScopeGuard([&gate] { gate.release(2); });
        // Turns null when the socket is deleted, which lets the test see the departure from the
        // server's side.
        QPointer<QTcpSocket> serverSide;
        // The socket is noted before the responder is moved away. The work blocks on the gate,
        // which must not happen on this thread: the test drives the client and the server from one
        // event loop.
        server.route("/slow", [&](const QHttpServerRequest &, QHttpServerResponder &&responder) {
            serverSide = responder.socket();
            workers.answer(std::move(responder), devbackend::ReplyWork([&gate] {
                gate.acquire();
                return QHttpServerResponse(QByteArrayLiteral("built"));
            }));
        });
        const auto ask = [&] {
            auto client = std::make_unique<QTcpSocket>();
            client->connectToHost(QHostAddress::LocalHost, server.serverPorts().first());
            client->write("GET /slow HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            return client;
        };

        auto leaving = ask();
        // Waits until the handler has run, so that the client leaves with its reply under way and
        // not before its request was read.
        QTRY_VERIFY(serverSide);
        leaving->disconnectFromHost();
        QTRY_VERIFY(!serverSide);  // the server has let go of the socket
        // Released only after the socket is gone; earlier, the reply could still reach the client
        // and nothing would be abandoned.
        gate.release();
        QTRY_COMPARE(workers.abandonedReplies(), 1);

        // A client that stays gets its reply.
        auto staying = ask();
        // This permit may come before the request reaches the handler; the semaphore keeps it
        // until the work asks.
        gate.release();
        QByteArray received;
        // readAll() empties the socket, so the pieces are gathered over the tries until the body's
        // text ends them.
        QTRY_VERIFY((received += staying->readAll()).endsWith("built"));
        QCOMPARE(workers.abandonedReplies(), 1);
    }
};

QTEST_GUILESS_MAIN(TstDevBackendServer)
#include "tst_dev_backend_server.moc"
