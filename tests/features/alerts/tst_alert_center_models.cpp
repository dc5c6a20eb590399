/*
 * Checks how alert JSON becomes models, how times are worded, and how an incident report is
 * checked and written back to JSON. A slot whose name ends in _data fills a table, and Qt Test
 * runs the slot of the same name once per row, with QFETCH taking the cells by column name and
 * type. The reading tests pass small JSON texts to fromJson(), most of them where a default
 * matters together with kParsedAt, the time used when a record has no usable timestamp. The UTC
 * text expected of the payload depends on the process running in Manila time.
 */
#include "features/alerts/models/alert_center_models.h"
#include "features/alerts/models/alert_time_formatter.h"
#include "features/alerts/models/incident_report_payload.h"
#include "shared/theme/readable_color.h"

#include <QTest>

// Wrapping both sides in Json lets a plain literal be compared with a parsed value. The macro
// expands a and b twice, once to compare and once for the message, so pass expressions without
// side effects.
#define JSON_EQ(a, b) QVERIFY2(Json(a) == Json(b), (Json(a).dump() + " != " + Json(b).dump()).c_str())

using namespace tovran;

namespace {
const QDateTime kParsedAt(QDate(2026, 3, 11), QTime(16, 0), Qt::LocalTime);

Json parse(const char *text) { return Json::parse(text); }
} // namespace

class TstAlertCenterModels : public QObject {
    Q_OBJECT

private slots:
    // The severity chips carry their own fill, the same in both themes.
    void severityChip_textReadsOnItsSurface_data() {
        // Rows are named by label, so a failure tells which chip is hard to read. A severity added
        // to the enum has to be added to this list by hand to be covered.
        QTest::addColumn<AlertSeverity>("severity");
        for (AlertSeverity severity :
             {AlertSeverity::critical, AlertSeverity::warning, AlertSeverity::watch, AlertSeverity::normal})
            QTest::newRow(qPrintable(label(severity))) << severity;
    }
    void severityChip_textReadsOnItsSurface() {
        QFETCH(AlertSeverity, severity);
        QVERIFY(contrastRatio(severityText(severity), severitySurface(severity)) >= 4.5);
    }

    void enumParser_data() {
        QTest::addColumn<QString>("kind");
        // The cell holds JSON text, so a row can also send null or a number. That is why string
        // values carry a second pair of quotes.
        QTest::addColumn<QString>("wire");  // JSON
        QTest::addColumn<QString>("expectedLabel");
        QTest::newRow("severity missing is watch") << "severity" << "null" << "Watch";
        // Case and outer blanks must not matter, or this value would end as Watch like the unknown
        // one below.
        QTest::newRow("severity in capitals with blanks") << "severity" << "\" CRITICAL \"" << "Critical";
        QTest::newRow("severity unknown") << "severity" << "\"severe\"" << "Watch";
        QTest::newRow("status new") << "status" << "\"new\"" << "New";
        QTest::newRow("status new_alert") << "status" << "\"new_alert\"" << "New";
        QTest::newRow("status unknown") << "status" << "\"pending\"" << "New";
        // An unknown status also ends as New, so this is the row that proves a status is
        // recognised and not merely defaulted.
        QTest::newRow("status under review") << "status" << "\"Under_Review\"" << "Under Review";
        QTest::newRow("source tovran") << "source" << "\"tovran\"" << "TOVRAN Manual Entry";
        QTest::newRow("source unknown") << "source" << "\"citizen\"" << "System Generated";
        QTest::newRow("source number") << "source" << "3" << "System Generated";
        QTest::newRow("type heat index") << "operational" << "\"heat_index\"" << "Heat Index";
        QTest::newRow("type unknown") << "operational" << "\"flood\"" << "System";
        QTest::newRow("incident river") << "incident" << "\"river_overflow\"" << "River / Creek Overflow";
        QTest::newRow("incident unknown") << "incident" << "\"alien\"" << "Other Incident";
        QTest::newRow("incident empty") << "incident" << "\"\"" << "Other Incident";
    }
    void enumParser() {
        QFETCH(QString, kind);
        QFETCH(QString, wire);
        QFETCH(QString, expectedLabel);
        const Json value = Json::parse(wire.toStdString());
        QString got;
        // The parsers return different enum types, so each result is turned into its label to fit
        // one QString. The last branch takes whatever kind is left, so a mistyped kind would be
        // read as an incident type.
        if (kind == QLatin1String("severity")) got = label(AlertCenterEnumParser::severity(value));
        else if (kind == QLatin1String("status")) got = label(AlertCenterEnumParser::status(value));
        else if (kind == QLatin1String("source")) got = label(AlertCenterEnumParser::source(value));
        else if (kind == QLatin1String("operational")) got = label(AlertCenterEnumParser::operationalType(value));
        else got = label(AlertCenterEnumParser::incidentType(value));
        QCOMPARE(got, expectedLabel);
    }

    void emptyPayload_givesDefaults() {
        const AlertCenterDataModel data = AlertCenterDataModel::fromJson(Json::object(), kParsedAt);
        QCOMPARE(data.summary.criticalAlerts, 0);
        QCOMPARE(data.summary.incidentReports, 0);
        QCOMPARE(data.summary.lastUpdatedAt, kParsedAt);
        QVERIFY(data.operationalAlerts.isEmpty());
        QVERIFY(data.incidentReports.isEmpty());
        // Lists of the wrong kind count as empty; summaries of the wrong kind too.
        const AlertCenterDataModel wrong =
            AlertCenterDataModel::fromJson(parse("{\"summary\":[1],\"operational_alerts\":{},\"incident_reports\":5}"));
        QVERIFY(wrong.operationalAlerts.isEmpty());
        QVERIFY(wrong.incidentReports.isEmpty());
    }

    // Marks the limit of the tolerance tested above: a list of the wrong kind is read as empty,
    // but a list holding a non-object throws. In the first text {} is acceptable and the 5 after
    // it still fails the call, so no partly filled model comes back.
    void elementThatIsNoObject_failsTheWholeReading() {
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 AlertCenterDataModel::fromJson(parse("{\"operational_alerts\":[{},5]}")));
        QVERIFY_THROWS_EXCEPTION(std::exception, AlertCenterDataModel::fromJson(parse("{\"incident_reports\":[null]}")));
    }

    void operationalAlert_defaults() {
        const OperationalAlertModel alert = OperationalAlertModel::fromJson(Json::object(), kParsedAt);
        QCOMPARE(alert.title, QStringLiteral("Operational Alert"));
        QCOMPARE(alert.severity, AlertSeverity::watch);
        QCOMPARE(alert.status, AlertStatus::newAlert);
        QCOMPARE(alert.type, OperationalAlertType::system);
        QCOMPARE(alert.barangay, QStringLiteral("Unassigned"));
        // A missing barangay gives a display name but no id, so callers must test the id before
        // using it.
        QVERIFY(!alert.barangayId);
        QCOMPARE(alert.valueLabel, QStringLiteral("--"));
        QCOMPARE(alert.sourceStationName, QStringLiteral("Unknown Station"));
        QCOMPARE(alert.createdAt, kParsedAt);
        QCOMPARE(alert.recommendedAction, QStringLiteral("Continue monitoring and validate with field reports."));
        QCOMPARE(alert.assignedTo, QStringLiteral("Monitoring Desk"));
        QVERIFY(alert.evidence.isEmpty());
    }

    // One record exercises several fallbacks: trigger copies the description, the station name
    // falls back to station_id, and a barangay with an id but no name keeps the id while showing
    // Unassigned. Blank and null evidence entries are dropped.
    void operationalAlert_fields() {
        const OperationalAlertModel alert = OperationalAlertModel::fromJson(
            parse("{\"id\":42,\"description\":\"Rain at 31 mm/hr\",\"title\":\"\",\"barangay\":{\"id\":\"12\"},"
                  "\"source_station\":{\"station_id\":\"IVALMO04\"},\"evidence\":[\" \",\"One line\",null],"
                  "\"created_at\":\"2026-03-11T06:30:00Z\"}"),
            kParsedAt);
        QCOMPARE(alert.id, QStringLiteral("42"));
        QCOMPARE(alert.title, QString());  // a blank text stays blank
        QCOMPARE(alert.trigger, alert.description);
        QCOMPARE(alert.barangayId, 12);
        QCOMPARE(alert.barangay, QStringLiteral("Unassigned"));
        QCOMPARE(alert.sourceStationName, QStringLiteral("IVALMO04"));
        QCOMPARE(alert.evidence, QStringList{QStringLiteral("One line")});
        QCOMPARE(alert.createdAt, QDateTime(QDate(2026, 3, 11), QTime(6, 30), Qt::UTC).toLocalTime());
    }

    void barangayId_data() {
        QTest::addColumn<QString>("id");
        // The optional id is flattened to an int for the table, so a parsed id of -1 would look
        // the same as none.
        QTest::addColumn<int>("expected");  // -1: none
        QTest::newRow("integer") << "7" << 7;
        QTest::newRow("text") << "\"12\"" << 12;
        QTest::newRow("real cut toward zero") << "3.7" << 3;
        QTest::newRow("letters") << "\"abc\"" << -1;
        QTest::newRow("blank") << "\"  \"" << -1;
        QTest::newRow("null") << "null" << -1;
    }
    void barangayId() {
        QFETCH(QString, id);
        QFETCH(int, expected);
        // The cell is spliced in unquoted, so the row decides between number, string and null. The
        // temporary QByteArray behind constData() lives until the end of the full expression, long
        // enough for parse() to read it.
        const Json object = parse(("{\"barangay\":{\"id\":" + id + "}}").toUtf8().constData());
        const auto got = OperationalAlertModel::fromJson(object).barangayId;
        QCOMPARE(got ? int(*got) : -1, expected);
    }

    // Stricter than the barangay id: there 3.7 is cut to 3, while here a real number gives no id,
    // even 17.0 whose value is whole. Text passes when it spells an integer, so "17" is taken and
    // "5.0" is not.
    void databaseId_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("expected");
        QTest::newRow("integer") << "17" << 17;
        QTest::newRow("text") << "\"17\"" << 17;
        QTest::newRow("real") << "17.0" << -1;
        QTest::newRow("real text") << "\"5.0\"" << -1;
        QTest::newRow("missing") << "null" << -1;
    }
    void databaseId() {
        QFETCH(QString, id);
        QFETCH(int, expected);
        const Json object = parse(("{\"database_id\":" + id + "}").toUtf8().constData());
        const auto got = IncidentReportModel::fromJson(object).databaseId;
        QCOMPARE(got ? int(*got) : -1, expected);
    }

    // A time without a zone is read as local time, observedAt takes createdAt when the record has
    // none of its own, and valueLabel falls back to the label of the type.
    void incident_defaultsAndDates() {
        const IncidentReportModel report = IncidentReportModel::fromJson(
            parse("{\"type\":\"flooding\",\"created_at\":\"2026-03-11 09:15:00\",\"coordinates\":{\"latitude\":14.5}}"),
            kParsedAt);
        QCOMPARE(report.title, QStringLiteral("Incident Report"));
        QCOMPARE(report.valueLabel, QStringLiteral("Flooding"));
        QCOMPARE(report.reporterName, QStringLiteral("Unknown Reporter"));
        QCOMPARE(report.reporterContactNumber, QString());
        QCOMPARE(report.createdAt, QDateTime(QDate(2026, 3, 11), QTime(9, 15), Qt::LocalTime));
        QCOMPARE(report.observedAt, report.createdAt);
        // Latitude alone is no position, so the placeholder stays until both halves are present.
        QCOMPARE(report.coordinateLabel, QStringLiteral("Map pin pending"));
        QCOMPARE(report.recommendedAction, QStringLiteral("Review and validate the reported incident."));
        const IncidentReportModel pinned = IncidentReportModel::fromJson(
            parse("{\"coordinates\":{\"latitude\":14.5,\"longitude\":121.75},\"created_at\":\"someday\"}"), kParsedAt);
        QCOMPARE(pinned.coordinateLabel, QStringLiteral("14.5, 121.75"));
        QCOMPARE(pinned.createdAt, kParsedAt);
    }

    // An unusable counter becomes 0 rather than an empty optional. The real 3.0 counts as
    // unusable, as it does for database ids.
    void summaryCounters_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("integer") << "4" << 4;
        QTest::newRow("text") << "\"4\"" << 4;
        QTest::newRow("letters") << "\"four\"" << 0;
        QTest::newRow("real") << "3.0" << 0;
        QTest::newRow("null") << "null" << 0;
    }
    void summaryCounters() {
        QFETCH(QString, value);
        QFETCH(int, expected);
        const Json object = parse(("{\"warnings\":" + value + "}").toUtf8().constData());
        QCOMPARE(int(AlertCenterSummaryModel::fromJson(object).warnings), expected);
    }

    // Units are cut, not rounded: 90 s is 1.5 min and reads as 1, 3599 s is still 59 min, and 49 h
    // is just over 2 days. A time ahead of the reference must not show a negative count.
    void timeAgo_data() {
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("future") << -60 << "Just now";
        QTest::newRow("59 s") << 59 << "Just now";
        QTest::newRow("90 s") << 90 << "1 min ago";
        QTest::newRow("59:59") << 3599 << "59 min ago";
        QTest::newRow("25 h") << 25 * 3600 << "1 day ago";
        QTest::newRow("49 h") << 49 * 3600 << "2 days ago";
    }
    void timeAgo() {
        QFETCH(int, secondsAgo);
        QFETCH(QString, expected);
        QCOMPARE(AlertTimeFormatter::timeAgo(kParsedAt.addSecs(-secondsAgo), kParsedAt), expected);
    }

    // Hours 0 and 12 are the awkward cases, since both are written as 12 and differ in AM or PM
    // alone.
    void dateTime_usesTwelveHourClock() {
        QCOMPARE(AlertTimeFormatter::dateTime(QDateTime(QDate(2025, 6, 3), QTime(14, 5))),
                 QStringLiteral("Jun 3, 2025 \u2022 2:05 PM"));
        QCOMPARE(AlertTimeFormatter::dateTime(QDateTime(QDate(2025, 1, 9), QTime(0, 0))),
                 QStringLiteral("Jan 9, 2025 \u2022 12:00 AM"));
        QCOMPARE(AlertTimeFormatter::dateTime(QDateTime(QDate(2025, 1, 9), QTime(12, 0))),
                 QStringLiteral("Jan 9, 2025 \u2022 12:00 PM"));
    }

    // Compares the dumped text, so the order of the keys is checked along with the values. Outer
    // blanks are trimmed on the way out, and the barangay and coordinates are left out while
    // unset, not sent as null.
    void payload_keysInOrderWithUtcMilliseconds() {
        IncidentReportPayload payload;
        payload.incidentType = IncidentType::riverOverflow;
        payload.severity = AlertSeverity::critical;
        payload.title = QStringLiteral("  Creek over the bank ");
        payload.locationText = QStringLiteral("Bridge");
        payload.description = QStringLiteral("Water over the road.");
        payload.recommendedAction = QStringLiteral(" Close the bridge. ");
        // 14:30 in Manila (TZ is pinned) is 06:30 UTC.
        payload.observedAt = QDateTime(QDate(2026, 3, 11), QTime(14, 30), Qt::LocalTime);
        QCOMPARE(QString::fromStdString(payload.toJson().dump()),
                 QStringLiteral("{\"incident_type\":\"river_overflow\",\"severity\":\"critical\",\"title\":\"Creek over "
                                "the bank\",\"location_text\":\"Bridge\",\"description\":\"Water over the road.\","
                                "\"observed_at\":\"2026-03-11T06:30:00.000Z\",\"recommended_action\":\"Close the "
                                "bridge.\"}"));
        // Once set, the optional values follow recommended_action in a fixed order. The longitude
        // is held as a real number, so 121 is written as 121.0.
        payload.barangayId = 4;
        payload.latitude = 14.5;
        payload.longitude = 121;
        // The first check ended in .000; adding 250 ms proves that the fraction is carried through
        // and not just padded.
        payload.observedAt = payload.observedAt.addMSecs(250);
        const Json body = payload.toJson();
        JSON_EQ(body["observed_at"], "2026-03-11T06:30:00.250Z");
        QCOMPARE(QString::fromStdString(body.dump()).section(QStringLiteral("\"recommended_action\""), 1),
                 QStringLiteral(":\"Close the bridge.\",\"barangay_id\":4,\"latitude\":14.5,\"longitude\":121.0}"));
    }

    void formRules_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("value");
        // An empty message means the rule accepted the value, because the empty optional it
        // returns is compared as an empty string.
        QTest::addColumn<QString>("message");
        QTest::newRow("title of blanks") << "title" << "   " << "Title is required.";
        QTest::newRow("title") << "title" << "Flood" << "";
        QTest::newRow("latitude blank") << "latitude" << "  " << "";
        QTest::newRow("latitude spaced") << "latitude" << " 14.5 " << "";
        // The ends of the range belong to it: 90 and -180 pass, while 90.5 and 180.01 fail.
        QTest::newRow("latitude bound") << "latitude" << "90" << "";
        QTest::newRow("latitude past bound") << "latitude" << "90.5"
                                             << "Latitude must be between -90.0 and 90.0.";
        QTest::newRow("longitude letters") << "longitude" << "east" << "Longitude must be a valid number.";
        QTest::newRow("longitude bound") << "longitude" << "-180" << "";
        QTest::newRow("longitude past bound") << "longitude" << "180.01"
                                              << "Longitude must be between -180.0 and 180.0.";
    }
    void formRules() {
        QFETCH(QString, rule);
        QFETCH(QString, value);
        QFETCH(QString, message);
        namespace Rules = IncidentReportFormRules;
        const auto got = rule == QLatin1String("title") ? Rules::requiredText(value, QStringLiteral("Title"))
                         : rule == QLatin1String("latitude") ? Rules::latitude(value)
                                                              : Rules::longitude(value);
        QCOMPARE(got.value_or(QString()), message);
    }

    void formRules_barangayAndPair() {
        namespace Rules = IncidentReportFormRules;
        // The first argument says whether a choice is needed, so a missing id is an error with
        // true and accepted with false.
        QCOMPARE(Rules::barangay(true, std::nullopt).value_or(QString()), QStringLiteral("Select the affected barangay."));
        QVERIFY(!Rules::barangay(false, std::nullopt));
        QVERIFY(!Rules::barangay(true, 3));
        // The pair rule is about presence: one value without the other is refused, two missing
        // values pass.
        QCOMPARE(Rules::coordinatePair(14.5, std::nullopt).value_or(QString()),
                 QStringLiteral("Enter both latitude and longitude, or leave both blank."));
        QVERIFY(!Rules::coordinatePair(std::nullopt, std::nullopt));
        QCOMPARE(*Rules::parseOptionalDouble(QStringLiteral(" 121 ")), 121.0);
        QCOMPARE(Rules::formatObservedAt(QDateTime(QDate(2023, 7, 21), QTime(9, 5))),
                 QStringLiteral("Fri, Jul 21 \u2022 9:05 AM"));
    }
};

// No widgets are created, so an application object without a GUI is enough. The Q_OBJECT class
// lives in a .cpp file, so its moc output has to be included below it.
QTEST_GUILESS_MAIN(TstAlertCenterModels)
#include "tst_alert_center_models.moc"
