/*
 * Checks how barangay station JSON becomes models and then display texts, with no window and no
 * network. Single rows go through fromJson and whole replies through parseReply, and the two
 * differ in strictness: an unreadable field falls back to a default or a placeholder, while a
 * reply of the wrong shape throws an ApiException. The cases sit largely in data tables, whose
 * expected columns are compared with what the model's own formatting functions return.
 */
#include "core/network/api_exception.h"
#include "features/bdrrm/data/bdrrm_monitoring_api_service.h"
#include "features/bdrrm/models/bdrrm_station_model.h"

#include <QTest>

using namespace tovran;

namespace {

// The text has to be valid JSON: the tolerance under test begins in fromJson, after the parse.
BdrrmStationModel read(const char *text) { return BdrrmStationModel::fromJson(Json::parse(text)); }

// The unit is joined to the number as it stands, so "°C" has no space while the pressure check
// passes " hPa" with one. An absent value gives "--" and no unit.
QString temperatureShown(const BdrrmStationModel &m) {
    return BdrrmStationModel::formatValue(m.temperature, QStringLiteral("°C"));
}

} // namespace

class TstBdrrmStationModel : public QObject {
    Q_OBJECT

private slots:
    // One row per tolerance: what arrives, and what the sheet then shows.
    void fromJson_readsRowsTolerantly_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("temperature");
        QTest::addColumn<QString>("pressure");
        // The expected answer of hasCoordinates().
        QTest::addColumn<bool>("placed");

        // 27 gains a decimal, and 1008.25 becomes 1008.3: the tie goes up, where rounding half to
        // even would give 1008.2.
        QTest::newRow("full row") << QByteArray("{\"station_id\":\" ST-1 \",\"station_name\":\"Santa Cruz Hall\","
                                                "\"latitude\":14.17,\"longitude\":121.15,\"status\":\"online\","
                                                "\"latest_reading\":{\"temp\":27,\"pressure\":1008.25,\"qc_status\":1}}")
                                  << "Santa Cruz Hall" << "Online" << "QC Passed" << "27.0°C" << "1008.3 hPa" << true;
        // Numbers may come as JSON strings: "31.46" is read and shown as 31.5. The status is
        // trimmed and matched in any case, and with no name given the station id stands in for it.
        QTest::newRow("numbers as texts") << QByteArray("{\"station_id\":\"ST-2\",\"latitude\":\"14.1\",\"longitude\":"
                                                        "\"121.1\",\"status\":\"  ONLINE \",\"latest_reading\":"
                                                        "{\"temp\":\"31.46\",\"pressure\":\"1010\",\"qc_status\":\"1\"}}")
                                          << "ST-2" << "Online" << "QC Passed" << "31.5°C" << "1010.0 hPa" << true;
        // The reading has to be an object; a list is dropped whole, so the 30 inside it is not
        // shown. A latitude of 0 leaves the row unplaced even though the longitude is good.
        QTest::newRow("reading as a list") << QByteArray("{\"station_id\":\"ST-3\",\"station_name\":\"Creek\","
                                                         "\"latitude\":0,\"longitude\":121.1,\"status\":\"delayed\","
                                                         "\"latest_reading\":[{\"temp\":30}]}")
                                           << "Creek" << "Delayed" << "QC Not Checked" << "--" << "--" << false;
        // A status that is present but not known reads Unknown, whereas a missing one reads
        // Offline, as in the rows below.
        QTest::newRow("reading as text, qc -1") << QByteArray("{\"station_name\":\"X\",\"status\":\"broken\","
                                                              "\"latest_reading\":\"n/a\"}")
                                                << "X" << "Unknown" << "QC Not Checked" << "--" << "--" << false;
        // A negative qc_status counts as not checked, just like a missing one. "warm" is no number
        // and gives the dashes rather than a zero that could pass for a measurement.
        QTest::newRow("qc negative, real qc truncated")
            << QByteArray("{\"station_id\":\"ST-4\",\"latest_reading\":{\"qc_status\":-1,\"temp\":\"warm\"}}") << "ST-4"
            << "Offline" << "QC Not Checked" << "--" << "--" << false;
        // 0.7 is cut to 0 and not rounded to 1; rounding would turn this row into QC Passed.
        QTest::newRow("qc zero as real") << QByteArray("{\"station_id\":\"ST-5\",\"latest_reading\":{\"qc_status\":0.7}}")
                                         << "ST-5" << "Offline" << "QC Questionable" << "--" << "--" << false;
        // With every field missing nothing throws. The name stays empty because there is no id to
        // stand in for it.
        QTest::newRow("empty object") << QByteArray("{}") << "" << "Offline" << "QC Not Checked" << "--" << "--"
                                      << false;
    }
    void fromJson_readsRowsTolerantly() {
        QFETCH(QByteArray, row);
        const auto model = read(row.constData());
        QTEST(model.stationName, "name");
        QTEST(model.statusLabel(), "status");
        QTEST(BdrrmStationModel::qualityLabel(model.qcStatus), "quality");
        QTEST(temperatureShown(model), "temperature");
        QTEST(BdrrmStationModel::formatValue(model.pressure, QStringLiteral(" hPa")), "pressure");
        QTEST(model.hasCoordinates(), "placed");
    }

    void fromJson_minutesLiveOnTheRowNotTheReading() {
        // Both places hold a number, so taking the reading's 99 would fail the test. The row's 12
        // is a string and is still read as a number.
        const auto model = read("{\"minutes_since_last_reading\":\"12\",\"latest_reading\":"
                                "{\"minutes_since_last_reading\":99}}");
        QCOMPARE(model.minutesSinceLastReading, std::optional<double>(12));
    }

    // The age the server gave, fraction and all, plus the time since the list
    // came, rounded once: 3.9 minutes 18 seconds later is 4.2, shown as 4.
    void latestReadingText_roundsTheAgeNow_data() {
        QTest::addColumn<QByteArray>("minutes");
        QTest::addColumn<int>("secondsSince");
        QTest::addColumn<QString>("shown");
        QTest::newRow("4.2 min") << QByteArray("3.9") << 18 << "Latest reading: 4 minute(s) ago";
        // A tie goes up: 4.5 gives 5, where rounding half to even would give 4.
        QTest::newRow("4.5 min") << QByteArray("4.5") << 0 << "Latest reading: 5 minute(s) ago";
        // Twenty seconds are a third of a minute and round to 0, which is still shown. An absent
        // age gives an empty text instead.
        QTest::newRow("just in") << QByteArray("0") << 20 << "Latest reading: 0 minute(s) ago";
        QTest::newRow("as text") << QByteArray("\"7.6\"") << 0 << "Latest reading: 8 minute(s) ago";
        QTest::newRow("absent") << QByteArray("null") << 0 << "";
    }
    void latestReadingText_roundsTheAgeNow() {
        QFETCH(QByteArray, minutes);
        QFETCH(int, secondsSince);
        // The column is pasted in as raw JSON, which is why the text case brings its own quotes
        // and the absent one is null.
        const auto model = read(("{\"minutes_since_last_reading\":" + minutes + "}").constData());
        // With fixed times the result rests on the difference between the two arguments and not on
        // the clock of the machine.
        const QDateTime received(QDate(2026, 3, 11), QTime(6, 41), Qt::UTC);
        QTEST(model.latestReadingText(received, received.addSecs(secondsSince)), "shown");
    }

    void parseReply_refusesMalformedLists_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        // data must be a list: one station given as a bare object is refused with the same message
        // as no data at all.
        QTest::newRow("object instead of list")
            << QByteArray("{\"data\":{\"station_id\":\"ST-1\"}}") << "The barangay station response has an invalid format.";
        QTest::newRow("no data") << QByteArray("{}") << "The barangay station response has an invalid format.";
        // One bad entry refuses the whole reply; the valid ST-1 before the 7 is not handed back
        // alone.
        QTest::newRow("entry not an object")
            << QByteArray("{\"data\":[{\"station_id\":\"ST-1\"},7]}")
            << "Some barangay weather station information could not be interpreted.";
    }
    void parseReply_refusesMalformedLists() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        // Without an exception QFAIL ends the slot. An exception of another type is not caught
        // here, so it cannot pass for a proper refusal.
        try {
            BdrrmMonitoringApiService::parseReply(Json::parse(reply.toStdString()));
            QFAIL("a malformed reply was accepted");
        } catch (const ApiException &error) {
            QCOMPARE(error.message(), message);
        }
    }

    void parseReply_keepsTheServersOrder() {
        // B comes before A in the reply, so sorting by id would swap them and fail.
        const auto stations = BdrrmMonitoringApiService::parseReply(
            Json::parse("{\"data\":[{\"station_id\":\"B\"},{\"station_id\":\"A\"}]}"));
        QCOMPARE(stations.size(), 2);
        QCOMPARE(stations[0].stationId, QStringLiteral("B"));
        QCOMPARE(stations[1].stationId, QStringLiteral("A"));
    }
};

// Nothing here needs a display, so the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TstBdrrmStationModel)
#include "tst_bdrrm_station_model.moc"
