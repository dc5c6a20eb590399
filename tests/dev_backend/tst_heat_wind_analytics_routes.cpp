/*
 * Requests the heat and wind analytics at a fixed moment and checks who is refused, how many
 * history entries a range gives and whether the figures agree with the rainfall analytics. init()
 * starts the backend and signs in the staff account before a test asks for anything; the refusal
 * rows sign in as their own account.
 */
#include "support/backend_routes.h"

#include <nlohmann/json.hpp>

#include <QTest>

using Json = nlohmann::ordered_json;
using devbackend::BackendState;
using tovran::test::WireReply;

namespace {

// A Wednesday afternoon in Manila (16:42).
const QDateTime kNow(QDate(2026, 3, 11), QTime(8, 42, 30), Qt::UTC);
} // namespace

class TstHeatWindAnalyticsRoutes : public QObject, tovran::test::BackendRoutes {
    Q_OBJECT

    QString staffToken_;

private slots:
    void init() {
        QVERIFY(start(kNow));
        staffToken_ = tokenFor("staff@tovran.demo");
    }
    void cleanup() { stop(); }

    void refusals_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        for (const char *path : {"/admin/heat-temperature-analytics", "/admin/wind-analytics"}) {
            QTest::addRow("%s no token", path) << path << "" << "range=24h" << 401;
            QTest::addRow("%s responder", path) << path << "bdrrm@tovran.demo" << "range=24h" << 403;
            QTest::addRow("%s range", path) << path << "staff@tovran.demo" << "range=2w" << 422;
            QTest::addRow("%s station", path) << path << "staff@tovran.demo" << "view_by=station&station_id=NOPE" << 422;
        }
    }
    void refusals() {
        QFETCH(QString, path);
        QFETCH(QString, who);
        QFETCH(QString, query);
        QFETCH(int, status);
        // A row without an account sends an empty token and expects 401, while the responder is
        // signed in and still gets 403.
        const QString token = who.isEmpty() ? QString() : tokenFor(qPrintable(who));
        QCOMPARE(get(path + QLatin1Char('?') + query, token).status, status);
    }

    // Heat and wind count the same stations as the rainfall analytics.
    void documents_agreeWithEachOther() {
        const auto rain = get(QStringLiteral("/admin/rainfall-analytics?range=24h"), staffToken_);
        const auto heat = get(QStringLiteral("/admin/heat-temperature-analytics?range=24h"), staffToken_);
        const auto wind = get(QStringLiteral("/admin/wind-analytics?range=24h"), staffToken_);
        QCOMPARE(heat.status, 200);
        QCOMPARE(wind.status, 200);
        // The rainfall summary is the yardstick. Its trusted count goes under another name in each
        // of the other two documents.
        const int active = rain.data()["summary"]["active_station_count"].get<int>();
        const int trusted = rain.data()["summary"]["fresh_trusted_station_count"].get<int>();
        QCOMPARE(heat.data()["summary"]["active_station_count"].get<int>(), active);
        QCOMPARE(heat.data()["summary"]["trusted_heat_station_count"].get<int>(), trusted);
        QCOMPARE(wind.data()["summary"]["trusted_station_count"].get<int>(), trusted);
        QVERIFY(heat.data()["summary"]["current_data_available"].get<bool>());
        // The ranking's length follows the active count, not the trusted one, and a trusted
        // station leads it.
        QCOMPARE(heat.data()["station_rankings"].size(), size_t(active));
        QVERIFY(heat.data()["station_rankings"][0]["trusted_for_operations"].get<bool>());
        QCOMPARE(wind.data()["history"].size(), size_t(24));
        // The shares are doubles, so their sum is held to within 0.5 of 100 and not to equality.
        double share = 0;
        for (const Json &sector : wind.data()["direction_distribution"]) share += sector["percentage"].get<double>();
        QVERIFY(qAbs(share - 100) < 0.5);
        const Json &first = wind.data()["station_rankings"][0];
        QVERIFY(first["trusted"].get<bool>());
        // The first station must be at least as fast as the second, unless the second is
        // untrusted: trust ranks before speed, so a faster untrusted station may follow.
        QVERIFY(first["wind_speed_kph"].get<double>() >=
                wind.data()["station_rankings"][1]["wind_speed_kph"].get<double>() ||
                !wind.data()["station_rankings"][1]["trusted"].get<bool>());
    }

    // A range of a year gives 12 history entries but no current data, and the decision support
    // then falls to needs_verification.
    void yearlyHeat_hasNoCurrentAssessment() {
        const auto heat = get(QStringLiteral("/admin/heat-temperature-analytics?range=1y"), staffToken_);
        QCOMPARE(heat.status, 200);
        QVERIFY(!heat.data()["summary"]["current_data_available"].get<bool>());
        QCOMPARE(heat.data()["decision_support"]["level"].get<std::string>(), std::string("needs_verification"));
        QCOMPARE(heat.data()["heat_index_history"].size(), size_t(12));
    }

    // One hour gives 12 entries, which comes to five minutes apiece, where the 24-hour range above
    // gives 24. The ranking shrinks to the station asked for.
    void stationView_coversOneStation() {
        const auto wind = get(QStringLiteral("/admin/wind-analytics?view_by=station&range=1h&station_id=IVALMO03"),
                              staffToken_);
        QCOMPARE(wind.status, 200);
        QCOMPARE(wind.data()["station_rankings"].size(), size_t(1));
        QCOMPARE(wind.data()["history"].size(), size_t(12));
    }
};

QTEST_MAIN(TstHeatWindAnalyticsRoutes)
#include "tst_heat_wind_analytics_routes.moc"
