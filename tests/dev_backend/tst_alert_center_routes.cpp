/*
 * Asks a backend pinned at one moment for its alert center, files incident reports and changes
 * their status, and checks the status codes and JSON bodies that come back. Each test and each
 * data row runs between its own start and stop of the backend. The read tests compare the alert
 * center with the dashboard and with the backend's state, while the filing tests begin with the
 * same complete report and change what they need. In the workflow test the order counts: file,
 * read, escalate, resolve, read again.
 */
#include "support/backend_routes.h"

#include <nlohmann/json.hpp>

#include <QBuffer>
#include <QTest>

using Json = nlohmann::ordered_json;
// Both sides become Json first, so a plain string or number can be compared with a parsed value,
// and a failure prints the two dumps. The arguments appear twice in the expansion: pass nothing
// that changes state, as it may run twice. A failure returns from the calling function, which
// therefore must return void.
#define JSON_EQ(a, b) QVERIFY2(Json(a) == Json(b), (Json(a).dump() + " != " + Json(b).dump()).c_str())
using devbackend::BackendState;
using tovran::test::WireReply;

namespace {

// The same downpour afternoon the dashboard's tests use.
const QDateTime kNow(QDate(2026, 3, 11), QTime(8, 42, 30), Qt::UTC);

// A report that the backend accepts from an administrator as it stands, observed 12.5 minutes
// before kNow. The spaces around the title matter: the workflow test looks for the trimmed form.
Json validReport() {
    return Json{{"incident_type", "flooding"},       {"severity", "warning"},
                {"title", " Street flooding "},      {"location_text", "Rizal Ave."},
                {"description", "Ankle-deep water."}, {"observed_at", "2026-03-11T08:30:00.000Z"},
                {"recommended_action", "Validate."},  {"barangay_id", 2}};
}

} // namespace

class TstAlertCenterRoutes : public QObject, tovran::test::BackendRoutes {
    Q_OBJECT

    const Json *incidentTitled(const WireReply &center, const std::string &title) {
        // The match is exact, and the pointer refers to an element of the reply, so a caller must
        // look the report up again once it assigns a new reply.
        for (const Json &report : center.data()["incident_reports"])
            if (report["title"] == title) return &report;
        return nullptr;
    }

private slots:
    void init() { QVERIFY(start(kNow)); }
    void cleanup() { stop(); }

    // 401 means that nobody is signed in, 403 that the account is known but may not read.
    // Responders may read here, though only for their own barangay, as a later test checks.
    void access_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("status");
        QTest::newRow("no token") << QString() << 401;
        QTest::newRow("citizen") << "citizen@tovran.demo" << 403;
        QTest::newRow("staff") << "staff@tovran.demo" << 200;
        QTest::newRow("responder") << "bdrrm@tovran.demo" << 200;
    }
    void access() {
        QFETCH(QString, email);
        QFETCH(int, status);
        const QString token = email.isEmpty() ? QString() : tokenFor(email.toLatin1().constData());
        QCOMPARE(send("GET", QStringLiteral("/alert-center"), token).status, status);
        QCOMPARE(send("GET", QStringLiteral("/incident-reports/options"), token).status, status);
    }

    void operationalAlerts_agreeWithTheDashboard() {
        const QString token = tokenFor("staff@tovran.demo");
        const WireReply center = send("GET", QStringLiteral("/alert-center"), token);
        const WireReply dashboard = send("GET", QStringLiteral("/admin/dashboard/summary"), token);
        QCOMPARE(center.status, 200);
        const Json &alerts = center.data()["operational_alerts"];
        // An empty list would let the loop below pass without checking one alert.
        QVERIFY(!alerts.empty());
        QCOMPARE(qint64(alerts.size()), dashboard.data()["alerts"]["active"].get<qint64>());
        JSON_EQ(center.data()["summary"]["critical_alerts"], dashboard.data()["alerts"]["critical"]);
        JSON_EQ(center.data()["summary"]["warnings"], dashboard.data()["alerts"]["warning"]);
        for (const Json &alert : alerts) {
            QVERIFY(alert["barangay"].is_object());
            QVERIFY(alert["source_station"]["station_id"].is_string());
            JSON_EQ(alert["source"], "system");
        }
        // The same moment gives the same alerts.
        JSON_EQ(send("GET", QStringLiteral("/alert-center"), token).data()["operational_alerts"], alerts);
    }

    void responder_seesOnlyTheOwnBarangay() {
        const WireReply center = send("GET", QStringLiteral("/alert-center"), tokenFor("bdrrm@tovran.demo"));
        const std::string own = state().barangay(*state().accountByEmail(QStringLiteral("bdrrm@tovran.demo"))->barangayId)
                                    ->name.toStdString();
        for (const Json &alert : center.data()["operational_alerts"]) JSON_EQ(alert["barangay"]["name"], own);
        QVERIFY(!center.data()["incident_reports"].empty());
        for (const Json &report : center.data()["incident_reports"]) JSON_EQ(report["barangay"]["name"], own);
        const WireReply options = send("GET", QStringLiteral("/incident-reports/options"), tokenFor("bdrrm@tovran.demo"));
        QCOMPARE(options.data()["barangays"].size(), size_t(1));
    }

    void filing_validates_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");  // JSON; empty removes the key
        QTest::addColumn<QString>("field");
        QTest::newRow("blank title") << "title" << "\"  \"" << "title";
        QTest::newRow("unknown type") << "incident_type" << "\"tsunami\"" << "incident_type";
        QTest::newRow("no observed time") << "observed_at" << "" << "observed_at";
        QTest::newRow("unreadable time") << "observed_at" << "\"yesterday\"" << "observed_at";
        QTest::newRow("admin without barangay") << "barangay_id" << "" << "barangay_id";
        QTest::newRow("unknown barangay") << "barangay_id" << "999" << "barangay_id";
        // The pair belongs together: with only a latitude, the error falls on the absent
        // longitude.
        QTest::newRow("latitude alone") << "latitude" << "14.2" << "longitude";
        QTest::newRow("latitude out of range") << "latitude" << "91" << "latitude";
    }
    void filing_validates() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, field);
        Json body = validReport();
        // The column holds JSON text, so 999 is sent as a number and "tsunami" as a string, which
        // plain strings could not tell apart.
        if (value.isEmpty()) body.erase(key.toStdString());
        else body[key.toStdString()] = Json::parse(value.toStdString());
        const WireReply reply = send("POST", QStringLiteral("/incident-reports"), tokenFor("admin@tovran.demo"), &body);
        QCOMPARE(reply.status, 422);
        // Other fields may have errors too, as latitude 91 is sent without a longitude, so only
        // the presence of the expected key is checked.
        QVERIFY2(reply.body["errors"].contains(field.toStdString()), reply.body.dump().c_str());
    }

    void fileThenWorkflow_showsInTheNextRead() {
        const QString admin = tokenFor("admin@tovran.demo");
        Json body = validReport();
        const WireReply created = send("POST", QStringLiteral("/incident-reports"), admin, &body);
        QCOMPARE(created.status, 201);
        const qint64 id = created.data()["database_id"].get<qint64>();
        WireReply center = send("GET", QStringLiteral("/alert-center"), admin);
        const Json *report = incidentTitled(center, "Street flooding");
        QVERIFY(report);
        JSON_EQ((*report)["status"], "new");
        JSON_EQ((*report)["source"], "tovran");
        JSON_EQ((*report)["reported_by"]["name"], "Amelia Santos");
        QVERIFY((*report)["coordinates"].is_null());
        // The count taken here includes the new report. Escalating and then resolving it must
        // lower the count by exactly one.
        const qint64 openBefore = center.data()["summary"]["incident_reports"].get<qint64>();

        const QString path = QStringLiteral("/incident-reports/%1/status").arg(id);
        Json escalate{{"status", "escalated"}, {"remarks", "Rising fast."}};
        QCOMPARE(send("PATCH", path, admin, &escalate).status, 200);
        Json resolve{{"status", "resolved"}, {"remarks", nullptr}};
        QCOMPARE(send("PATCH", path, admin, &resolve).status, 200);
        center = send("GET", QStringLiteral("/alert-center"), admin);
        report = incidentTitled(center, "Street flooding");
        JSON_EQ((*report)["status"], "resolved");
        QVERIFY((*report)["evidence"].dump().find("Rising fast.") != std::string::npos);
        QCOMPARE(center.data()["summary"]["incident_reports"].get<qint64>(), openBefore - 1);

        // A closed report stays closed; a report cannot go back to new.
        Json reopen{{"status", "verified"}, {"remarks", nullptr}};
        QCOMPARE(send("PATCH", path, admin, &reopen).status, 422);
        Json back{{"status", "new"}, {"remarks", nullptr}};
        QCOMPARE(send("PATCH", QStringLiteral("/incident-reports/1/status"), admin, &back).status, 422);
        QCOMPARE(send("PATCH", QStringLiteral("/incident-reports/999/status"), admin, &reopen).status, 404);
        // Report 1 exists, since the administrator got 422 for it and not 404, so the refusal here
        // is about the account.
        QCOMPARE(send("PATCH", QStringLiteral("/incident-reports/1/status"), tokenFor("bdrrm@tovran.demo"), &reopen)
                     .status,
                 403);
    }

    // The account's own barangay wins over the one in the body. An administrator's report starts
    // as "new" from "tovran"; a responder's starts as "submitted" from "bdrrm".
    void responderFiling_takesTheAccountsBarangay() {
        Json body = validReport();
        body["barangay_id"] = 2;  // not the responder's own
        const WireReply created =
            send("POST", QStringLiteral("/incident-reports"), tokenFor("bdrrm@tovran.demo"), &body);
        QCOMPARE(created.status, 201);
        QCOMPARE(created.data()["barangay"]["id"].get<qint64>(),
                 *state().accountByEmail(QStringLiteral("bdrrm@tovran.demo"))->barangayId);
        JSON_EQ(created.data()["source"], "bdrrm");
        JSON_EQ(created.data()["status"], "submitted");
    }
};

// A QCoreApplication is enough here. The moc output is included below because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstAlertCenterRoutes)
#include "tst_alert_center_routes.moc"
