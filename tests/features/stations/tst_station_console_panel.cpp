/*
 * Runs the station console panel against a scripted HTTP server and checks the texts it ends up
 * showing. initTestCase() installs the shared store, the auth token and the server address, and
 * scripts two summary answers; a panel test then sets a station, lets the event loop run until the
 * expected view appears, and reads titles, cards and footer. Number formatting, compass points and
 * the wind card are tested directly, without a panel. The request log is cleared before each test,
 * so counts start from zero.
 */
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "core/utils/decimal_format.h"
#include "features/stations/widgets/station_console_panel.h"
#include "features/stations/widgets/station_console_parts.h"
#include "shared/theme/app_theme.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace tovran;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {
// The numeric id is 1 for each record built here, so the panel can tell two of them apart only by
// their text fields.
StationManagementModel station(const char *stationId, const char *name = "Hall", const char *country = "") {
    StationManagementModel model;
    model.id = 1;
    model.stationId = QString::fromLatin1(stationId);
    model.stationName = QString::fromLatin1(name);
    model.countryCode = QString::fromLatin1(country);
    model.isActive = true;
    return model;
}
} // namespace

class TstStationConsolePanel : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    ScriptedServer server_;

    int summaryRequests() const {
        int count = 0;
        for (const auto &request : server_.requests()) count += request.path.endsWith("/summary");
        return count;
    }
    void waitForView(StationConsolePanel &panel, StationConsolePanel::View view) {
        QTRY_VERIFY(panel.view() == view);
    }

private slots:
    // The order matters: the store must be shared before the token is written through shared(),
    // and the server must listen before its base URL is handed to AppConfig. Test mode and the
    // temporary directory keep the run away from the user's own files.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
        // Mixes kinds of input in one answer: a number sent as text, a plain number, text that is
        // no number, a negative direction, a blank time and an empty status object.
        server_.route("GET", "/api/admin/stations/IVALMO01/summary",
                      ScriptedResponse::json(
                          200, "{\"data\":{\"station\":{\"last_obs_time_utc\":\"2026-03-07T05:00:00Z\","
                               "\"last_api_pull_at\":\"2026-03-07T05:05:00Z\",\"software_type\":\"\"},"
                               "\"current_conditions\":{\"temp_c\":\"27.04\",\"humidity_percent\":85.5,"
                               "\"uv\":\"n/a\",\"wind_direction_deg\":-30,\"obs_time_utc\":\"  \"},"
                               "\"status\":{}}}"));
        // A list where an object belongs makes the summary unusable although the status is 200;
        // the reload test uses it to reach the error view.
        server_.route("GET", "/api/admin/stations/IVALMO02/summary",
                      ScriptedResponse::json(200, "{\"data\":{\"station\":{},\"latest_poll\":[]}}"));
    }
    void init() { server_.clearRequests(); }

    // Ties go away from zero: 85.5 gives 86 and 86.5 gives 87, where rounding to even would give
    // 86 for both. The decision uses the stored binary value, so 0.15 and 0.35 fall just short of
    // a tie while 0.25 is an exact one. A result that rounds to zero loses its minus sign, so
    // -0.04 reads 0.0.
    void values_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("half away from zero") << 85.5 << 0 << "86";
        QTest::newRow("another half") << 86.5 << 0 << "87";
        QTest::newRow("negative half") << -0.5 << 0 << "-1";
        QTest::newRow("binary below half") << 0.15 << 1 << "0.1";  // 0.1499999...
        QTest::newRow("binary above half") << 0.35 << 1 << "0.3";  // 0.34999...
        QTest::newRow("exact quarter") << 0.25 << 1 << "0.3";
        QTest::newRow("carry") << 9.96 << 1 << "10.0";
        QTest::newRow("tiny negative") << -0.04 << 1 << "0.0";
    }
    void values() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(formatFixed(value, decimals), text);
    }

    // Eight points, each 45 degrees wide and centred on its direction; a boundary belongs to the
    // next point clockwise, so 22.5 is NE and 337.5 is N. Other angles wrap first: -30 becomes
    // 330, which is NW, and 405 becomes 45. 1e300 fits no integer type, so the wrap has to happen
    // in floating point.
    void compass_data() {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QString>("point");
        QTest::newRow("0") << 0.0 << "N";
        QTest::newRow("22.5") << 22.5 << "NE";
        QTest::newRow("337.5") << 337.5 << "N";
        QTest::newRow("359") << 359.0 << "N";
        QTest::newRow("-30") << -30.0 << "NW";
        QTest::newRow("405") << 405.0 << "NE";
        QTest::newRow("beyond any integer") << 1e300 << "N";
        QTest::newRow("not a number") << std::nan("") << "--";
    }
    void compass() {
        QFETCH(double, degrees);
        QFETCH(QString, point);
        QCOMPARE(station_console::compassPoint(degrees), point);
    }

    void noStation_sendsNothing() {
        StationConsolePanel panel;
        panel.setStation(std::nullopt);
        QCOMPARE(panel.view(), StationConsolePanel::View::empty);
        // A count of zero proves nothing until the server has had time to receive a stray request.
        QVERIFY(server_.settle());
        QCOMPARE(summaryRequests(), 0);
    }

    void showsSummary_andReloadsOnlyForANewStation() {
        StationConsolePanel panel;
        // A blank name makes the title fall back to the ID, and an empty country code shows as PH.
        panel.setStation(station("ivalmo01", "  ", ""));
        waitForView(panel, StationConsolePanel::View::console);
        QCOMPARE(panel.titleText(), QStringLiteral("ivalmo01"));
        QCOMPARE(panel.subtitleText(), QStringLiteral("ivalmo01 • PH"));
        QCOMPARE(panel.card(QStringLiteral("Outdoor Temp"))->value(), QStringLiteral("27.0"));
        QCOMPARE(panel.card(QStringLiteral("Humidity"))->value(), QStringLiteral("86"));
        QCOMPARE(panel.card(QStringLiteral("UV Index"))->value(), QStringLiteral("--"));
        // A missing UV value drops its unit, while the Last Update card keeps "min ago" beside the
        // dashes.
        QCOMPARE(panel.card(QStringLiteral("UV Index"))->unit(), QString());
        QCOMPARE(panel.card(QStringLiteral("Last Update"))->value(), QStringLiteral("--"));
        QCOMPARE(panel.card(QStringLiteral("Last Update"))->unit(), QStringLiteral("min ago"));
        QCOMPARE(panel.windCard()->pointText(), QStringLiteral("NW"));
        QCOMPARE(panel.windCard()->degreesText(), QStringLiteral("-30°"));
        // A blank observation time falls back to the station's; times show in Manila.
        QCOMPARE(panel.footerValue(QStringLiteral("Last Observation")), QStringLiteral("Mar 7, 2026 • 1:00 PM"));
        QCOMPARE(panel.footerValue(QStringLiteral("Last API Poll")), QStringLiteral("Mar 7, 2026 • 1:05 PM"));
        QCOMPARE(panel.footerValue(QStringLiteral("Software")), QString());
        QCOMPARE(summaryRequests(), 1);

        // A fresh record of the same station only renames the header.
        auto renamed = station("ivalmo01", "City Hall", "US");
        panel.setStation(renamed);
        QVERIFY(server_.settle());
        QCOMPARE(summaryRequests(), 1);
        QCOMPARE(panel.titleText(), QStringLiteral("City Hall"));
        QCOMPARE(panel.subtitleText(), QStringLiteral("ivalmo01 • US"));

        panel.setStation(station("IVALMO02"));
        waitForView(panel, StationConsolePanel::View::error);
        QCOMPARE(panel.errorText(), QStringLiteral("The station summary could not be interpreted."));
        QCOMPARE(summaryRequests(), 2);
        panel.reload();
        waitForView(panel, StationConsolePanel::View::error);
        QCOMPARE(summaryRequests(), 3);
    }

    // The console's "Last Update" and the responder's sheet round an age alike.
    void lastUpdate_roundsTheAgeToTheNearestMinute_data() {
        // Halves round up, so 4.5 shows 5, and numeric text is read like a number. An age of -0.6
        // would round to -1, but shows 0 because a negative age is held at zero.
        QTest::addColumn<QByteArray>("minutes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("4.2") << QByteArray("4.2") << "4";
        QTest::newRow("4.5") << QByteArray("4.5") << "5";
        QTest::newRow("59 s as text") << QByteArray("\"0.98\"") << "1";
        QTest::newRow("from the future") << QByteArray("-0.6") << "0";
    }
    void lastUpdate_roundsTheAgeToTheNearestMinute() {
        QFETCH(QByteArray, minutes);
        // Hashing the row's value gives it its own station ID and route, so an answer scripted for
        // one row is not served to another.
        const QByteArray id = "AGE" + QByteArray::number(qHash(minutes));
        server_.route("GET", "/api/admin/stations/" + id + "/summary",
                      ScriptedResponse::json(200, "{\"data\":{\"status\":{\"minutes_since_last_update\":" + minutes +
                                                      "}}}"));
        StationConsolePanel panel;
        panel.setStation(station(id.constData()));
        waitForView(panel, StationConsolePanel::View::console);
        QTEST(panel.card(QStringLiteral("Last Update"))->value(), "shown");
    }

    void absentDirection_showsDashes() {
        StationWindDirectionCard card;
        QCOMPARE(card.pointText(), QStringLiteral("--"));
        QCOMPARE(card.degreesText(), QStringLiteral("--"));
        // Zero is a real direction, north, and must not be mistaken for a missing one.
        card.setDirection(0);
        QCOMPARE(card.pointText(), QStringLiteral("N"));
        QCOMPARE(card.degreesText(), QStringLiteral("0°"));
    }

    // The wind tile follows the theme like the readings beside it: a dark tile
    // in the dark theme, each text on it readable.
    void windTile_readsInBothThemes_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void windTile_readsInBothThemes() {
        QFETCH(bool, dark);
        const AppUiTheme ui = AppTheme::theme(dark).ui;
        const auto colors = StationWindDirectionCard::colorsFor(ui);
        // lightness() runs from 0 to 255, so 128 splits dark from light. The 4.5 below is the WCAG
        // minimum contrast for normal text.
        QCOMPARE(colors.fill.lightness() < 128, dark);
        QVERIFY2(contrastRatio(colors.caption, colors.fill) >= 4.5, qPrintable(colors.caption.name()));
        QVERIFY2(contrastRatio(colors.accent, colors.fill) >= 4.5, qPrintable(colors.accent.name()));
    }

    void olderLoad_neverShows() {
        ScriptedResponse slow = ScriptedResponse::json(200, "{\"data\":{\"current_conditions\":{\"temp_c\":1}}}");
        slow.delayMs = 300;
        server_.route("GET", "/api/admin/stations/SLOW/summary", slow);
        StationConsolePanel panel;
        // The second station is set while the first load is still pending. The first answer is
        // held for 300 ms and carries a temperature of 1, so if it got through late it would
        // replace the 27.0 checked at the end.
        panel.setStation(station("SLOW"));
        panel.setStation(station("IVALMO01"));
        waitForView(panel, StationConsolePanel::View::console);
        QVERIFY(server_.settle());  // the older answer arrives, and is dropped
        QCOMPARE(panel.card(QStringLiteral("Outdoor Temp"))->value(), QStringLiteral("27.0"));
    }
};

QTEST_MAIN(TstStationConsolePanel)
#include "tst_station_console_panel.moc"
