/*
 * Runs the report routes against a backend started afresh for each test and checks templates,
 * generated runs and exported files. Tests build a JSON body with runBody(), send it as staff or
 * administrator, and read the answer through the route helpers. For file contents, generateFile()
 * generates a run, exports it and writes it to folder_, where Python or Poppler tools read it
 * back. The figures found there are held against the analytics routes, so both must come from the
 * same readings. Times, report numbers and purge dates are exact because the clock is fixed.
 */
#include "support/backend_routes.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Json = nlohmann::ordered_json;
using tovran::test::WireReply;

// QCOMPARE cannot print JSON values; this says what differed.
#define COMPARE_JSON(actual, expected)                                                                   \
    QVERIFY2(Json(actual) == Json(expected), (Json(actual).dump() + " is not " + Json(expected).dump()).c_str())

namespace {

// A Wednesday afternoon in Manila (16:42); the stand-in holds readings for the week before it.
const QDateTime kNow(QDate(2026, 3, 11), QTime(8, 42, 30), Qt::UTC);
// A whole city day inside that week.
const char *const kDayStart = "2026-03-10T00:00:00+08:00";
// Exactly 24 hours after the start, which makes 24 * 12 = 288 five-minute readings for a station
// without gaps.
const char *const kDayEnd = "2026-03-11T00:00:00+08:00";

// Anything but a string gives an empty text instead of an exception, so a null or wrongly typed
// field fails the comparison that uses it.
std::string text(const Json &value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The body as the report builder writes it, in its key order.
Json runBody(const char *type, const char *scope, Json stationIds, const char *aggregation, Json statistics,
             const char *format, const char *start = kDayStart, const char *end = kDayEnd) {
    // ordered_json keeps the keys in the order written here; the plain json type would sort them
    // by name.
    Json body{{"report_type", type},
              {"scope", scope},
              {"weather_station_ids", std::move(stationIds)},
              {"aggregation", aggregation},
              {"statistics", std::move(statistics)},
              {"qc_filter", Json::array({0, 1, 2, 3})},
              {"format", format},
              {"period_start_at", start},
              {"period_end_at", end}};
    // The grouping belongs to workbooks, so other formats go without the key. "month" is a default
    // that a test may overwrite.
    if (std::string(format) == "xlsx") body["xlsx"] = Json{{"sheet_grouping", "month"}};
    return body;
}

// update() replaces top-level keys whole and does not merge nested objects: a change of
// {"statistics": {"rainfall": ["sum"]}} also drops rain_rate. The base is taken by value, so the
// caller's body stays as it was.
Json merged(Json base, const Json &change) {
    base.update(change);
    return base;
}

// The inner braces become one-element arrays: {"rainfall": ["sum"], "rain_rate": ["max"]}. Both
// variables of the rainfall summary are needed, since a run that leaves out rain_rate is refused.
Json rainfallStatistics() { return Json{{"rainfall", {"sum"}}, {"rain_rate", {"max"}}}; }

// Debian's interpreter, which sees Debian's openpyxl whatever else is first on the path.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Runs an outside tool; a missing tool fails the test (setup installs them).
QByteArray runTool(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) {
        // qFail() records the failure but does not leave the function, so an empty result is
        // returned and the caller carries on with it.
        QTest::qFail(qPrintable(program + QStringLiteral(" is not installed (scripts/setup installs it)")), __FILE__, __LINE__);
        return {};
    }
    process.waitForFinished(30000);
    // A failing tool is only logged here. Its output is returned as it is, and the caller's checks
    // on that output have to fail the test.
    if (process.exitCode() != 0) qWarning("%s", process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

} // namespace

// The helpers below are ordinary private methods; Qt Test runs just the private slots.
// BackendRoutes is a private base, so its requests and state are reached from inside this class
// alone.
class TstReportRoutes : public QObject, tovran::test::BackendRoutes {
    Q_OBJECT

    QString staff_;
    // Both tokens are fetched anew in init(), because the backend that issued the earlier ones has
    // been stopped.
    QString admin_;
    // Lives as long as the test object and removes its files at the end. Report numbers start
    // again at 0001 in each test, so a later file may replace an earlier one of the same name.
    QTemporaryDir folder_;

    WireReply send(const QByteArray &method, const QString &path, const QString &token, const Json &body,
                   const tovran::test::RawHeaders &headers = {}) {
        // The base must be named: inside this class an unqualified send() finds the method above
        // and not the inherited one. The base takes the body by pointer, which stays valid during
        // the call.
        return BackendRoutes::send(method, path, token, &body, headers);
    }

    // Looks a template up as the given user sees it. A null result means that this user's list
    // does not contain the title, which the tests use to check both visibility and removal; of
    // several equal titles the first wins.
    Json templateTitled(const QString &token, const std::string &title, const QString &query = {}) {
        const auto list = get(QStringLiteral("/admin/reports/templates") + query, token);
        for (const Json &entry : list.data())
            if (entry["title"] == title) return entry;
        return Json();
    }

    // Works for stored templates. A system template has a null uuid, which text() turns into an
    // empty part of the path.
    QString path(const Json &report, const char *tail) {
        return QStringLiteral("/admin/reports/templates/%1%2").arg(QString::fromStdString(text(report["uuid"])),
                                                                  QLatin1String(tail));
    }

    // Generates a run and writes its exported file into the test folder.
    QString generateFile(const Json &body, const QString &suffix, Json *report = nullptr) {
        // Two requests are needed, since generating returns the record of the run and the export
        // route returns the bytes. An empty path reports any failure on the way, and callers have
        // to check for it or for what the reader makes of it.
        const auto generated = send("POST", QStringLiteral("/admin/reports/generate"), staff_, body);
        if (generated.status != 201) {
            qWarning("%s", generated.body.dump().c_str());
            return {};
        }
        // Set as soon as the run exists, so the caller has its record even when the export fails
        // afterwards.
        if (report) *report = generated.data();
        const auto exported =
            get(QStringLiteral("/admin/reports/%1/export-data").arg(generated.data()["id"].get<qint64>()), staff_);
        // The status is tested first, because an error answer need not carry the export fields.
        if (exported.status != 200 || exported.data()["content_encoding"] != "base64") return {};
        const QString file = folder_.filePath(QString::fromStdString(text(exported.data()["filename"])));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) return {};
        // The file object is destroyed on return, which flushes and closes it before a tool opens
        // the path.
        out.write(QByteArray::fromBase64(QByteArray::fromStdString(text(exported.data()["content_base64"]))));
        // The name comes from the backend, so this also checks that the exported extension fits
        // the requested format.
        return file.endsWith(suffix) ? file : QString();
    }

    // The CSV as Python's csv module reads it: its first rows, how many there are, their widths and
    // the stations of the first column.
    static Json readCsv(const QString &file) {
        // Python does the reading so that quoting is judged by an independent parser, and
        // strict=True makes it raise on malformed input. In that case nothing is printed, and
        // parse() with exceptions off gives a discarded value instead of throwing. "head" holds at
        // most three rows, so checks on later rows rely on the counts.
        return Json::parse(runTool(kPython,
                                   {QStringLiteral("-c"),
                                    QStringLiteral("import csv, json, sys\n"
                                                   "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                                   "    rows = list(csv.reader(f, strict=True))\n"
                                                   "print(json.dumps({'head': rows[:3], 'count': len(rows),\n"
                                                   "    'widths': sorted({len(r) for r in rows}),\n"
                                                   "    'stations': sorted({r[0] for r in rows[1:]})}))"),
                                    file})
                               .toStdString(),
                           nullptr, false);
    }

    // The station with the most rain on the test day, by the rainfall analytics' ranking.
    Json wettestStation() {
        // The ranking is ordered by rain, largest first, so its first entry is the wettest
        // station. The entry is returned as a copy, since the reply ends with this function.
        const auto rain = get(QStringLiteral("/admin/rainfall-analytics?range=24h&ranking_date=2026-03-10"), staff_);
        return rain.data()["station_rankings"][0];
    }
    qint64 numericId(const std::string &stationId) {
        // Report bodies name stations by number while the analytics use text ids such as IVALMO04;
        // the options route lists both. The result is 0 when the id is not offered.
        const auto options = get(QStringLiteral("/admin/reports/options"), staff_);
        for (const Json &station : options.data()["weather_stations"])
            if (station["station_id"] == stationId) return station["id"].get<qint64>();
        return 0;
    }

private slots:
    void initTestCase() { QVERIFY(folder_.isValid()); }
    void init() {
        // A new start also resets what the backend has stored, which is why tests can expect the
        // first report number and version 1.
        QVERIFY(start(kNow));
        staff_ = tokenFor("staff@tovran.demo");
        admin_ = tokenFor("admin@tovran.demo");
    }
    void cleanup() { stop(); }

    void refusals_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        // Four rows for each path: no token gives 401, a responder and a citizen get 403, and
        // staff are let in. The path is part of the row name to keep the names distinct.
        for (const char *path : {"/admin/reports/summary", "/admin/reports/templates", "/admin/reports/options",
                                 "/admin/reports/recent", "/admin/reports/templates/trash"}) {
            QTest::addRow("%s without token", path) << path << "" << 401;
            QTest::addRow("%s responder", path) << path << "bdrrm@tovran.demo" << 403;
            QTest::addRow("%s citizen", path) << path << "citizen@tovran.demo" << 403;
            QTest::addRow("%s staff", path) << path << "staff@tovran.demo" << 200;
        }
        // With a permitted user, an id that does not exist must give 404 and not a refusal of
        // access.
        QTest::addRow("unknown export") << "/admin/reports/999/export-data" << "staff@tovran.demo" << 404;
    }
    void refusals() {
        QFETCH(QString, path);
        QFETCH(QString, who);
        QFETCH(int, status);
        QCOMPARE(get(path, who.isEmpty() ? QString() : tokenFor(qPrintable(who))).status, status);
    }

    void seededLibrary_showsSystemAndOwnTemplates() {
        const auto staffList = get(QStringLiteral("/admin/reports/templates"), staff_);
        const auto adminList = get(QStringLiteral("/admin/reports/templates"), admin_);
        COMPARE_JSON(staffList.data()[0]["id"], Json("aws_monthly_observation"));
        QVERIFY(staffList.data()[0]["is_system"].get<bool>());
        QVERIFY(staffList.data()[0]["uuid"].is_null());
        // A null result would mean that sharing does not reach the staff member.
        QVERIFY(!templateTitled(staff_, "Heat Watch Review").is_null());  // the administrator's, shared
        QVERIFY(templateTitled(staff_, "Wind and Gust Log")["is_owner"].get<bool>());
        // The staff member's private template is seen by administrators, not owned by them.
        const Json windForAdmin = templateTitled(admin_, "Wind and Gust Log");
        // Seeing, editing and archiving are separate rights: the administrator may archive this
        // template but may not change its contents.
        QVERIFY(!windForAdmin["is_owner"].get<bool>());
        QVERIFY(!windForAdmin["can_edit"].get<bool>());
        QVERIFY(windForAdmin["can_archive"].get<bool>());
        // The lists are equally long because the administrator also sees the staff member's
        // private template, and the staff member sees the administrator's shared one.
        QCOMPARE(adminList.data().size(), staffList.data().size());
        const auto summary = get(QStringLiteral("/admin/reports/summary"), staff_);
        QCOMPARE(summary.data()["templates_count"].get<size_t>(), staffList.data().size());
        COMPARE_JSON(summary.data()["generated_today"], Json(0));
    }

    void templateLifecycle_roundTrip() {
        // The spaces around the name must be trimmed, and a null category must come back as
        // "Custom".
        const Json create{{"name", "  Coastal Rain Watch "},
                          {"description", nullptr},
                          {"category", nullptr},
                          {"definition", {{"schema_version", 1}, {"metrics", {"rainfall", "wind_gust"}}}},
                          {"is_public", false}};
        const tovran::test::RawHeaders key{{"Idempotency-Key", "create-coastal-1"}};
        const auto created = send("POST", QStringLiteral("/admin/reports/templates"), staff_, create, key);
        QCOMPARE(created.status, 201);
        Json report = created.data();
        COMPARE_JSON(report["title"], Json("Coastal Rain Watch"));
        COMPARE_JSON(report["category"], Json("Custom"));
        COMPARE_JSON(report["version"], Json(1));
        COMPARE_JSON(report["definition"]["metrics"], Json({"rainfall", "wind_gust"}));
        QVERIFY(report["is_owner"].get<bool>() && report["can_edit"].get<bool>());
        // A lost answer sent again under its key creates nothing new.
        const auto repeated = send("POST", QStringLiteral("/admin/reports/templates"), staff_, create, key);
        COMPARE_JSON(repeated.data()["uuid"], report["uuid"]);
        // The list shows seven: six seeded templates and the new one. A repeat that ignored the
        // key would make it eight.
        QCOMPARE(get(QStringLiteral("/admin/reports/templates"), admin_).data().size(), size_t(7));

        // Each accepted change raises the version by one, and the next request must name the
        // version it builds on. Through this test that gives create 1, edit 2, share 3, archive 4,
        // delete 5 and restore 6, so a step added in between shifts the numbers after it.
        Json update{{"name", "Coastal Rain Watch"},
                    {"description", "Rain and gusts for the shore."},
                    {"category", "Rainfall"},
                    {"definition", {{"schema_version", 1}, {"metrics", {"rainfall"}}}},
                    {"expected_version", 1}};
        auto edited = send("PUT", path(report, ""), staff_, update);
        QCOMPARE(edited.status, 200);
        COMPARE_JSON(edited.data()["version"], Json(2));
        COMPARE_JSON(edited.data()["description"], Json("Rain and gusts for the shore."));
        // The same edit again carries a version that is no longer current.
        auto stale = send("PUT", path(report, ""), staff_, update);
        // The edit still expects version 1 while the template is at 2. It is refused with a
        // conflict, so it cannot overwrite the newer state, and the message tells the client which
        // version is current.
        QCOMPARE(stale.status, 409);
        QVERIFY(text(stale.body["message"]).find("version 2") != std::string::npos);

        auto shared = send("PATCH", path(report, "/visibility"), staff_, Json{{"is_public", true}, {"expected_version", 2}});
        QCOMPARE(shared.status, 200);
        QVERIFY(shared.data()["is_public"].get<bool>());

        auto archived = send("PATCH", path(report, "/archive"), staff_,
                             Json{{"is_archived", true}, {"expected_version", 3}, {"administrative_override", false}});
        QCOMPARE(archived.status, 200);
        QVERIFY(archived.data()["is_archived"].get<bool>());
        // Stamps are in UTC and equal the fixed clock, which is 16:42:30 in Manila.
        COMPARE_JSON(archived.data()["archived_at"], Json("2026-03-11T08:42:30Z"));
        QVERIFY(templateTitled(staff_, "Coastal Rain Watch").is_null());
        QVERIFY(!templateTitled(staff_, "Coastal Rain Watch", QStringLiteral("?include_archived=1")).is_null());
        // The version sent is the right one, so the 422 comes from the archived state and not from
        // a conflict.
        QCOMPARE(send("PUT", path(report, ""), staff_, merged(update, {{"expected_version", 4}})).status, 422);

        auto trashed = send("DELETE", path(report, ""), staff_, Json{{"expected_version", 4}, {"administrative_override", false}});
        QCOMPARE(trashed.status, 200);
        const auto trash = get(QStringLiteral("/admin/reports/templates/trash"), staff_);
        QCOMPARE(trash.data().size(), size_t(1));
        COMPARE_JSON(trash.data()[0]["deleted_at"], Json("2026-03-11T08:42:30Z"));
        // The trash keeps a template for 30 days: 20 days remain after 11 March, and ten more lead
        // to 10 April.
        COMPARE_JSON(trash.data()[0]["purge_at"], Json("2026-04-10T08:42:30Z"));
        // Deleting is stronger than archiving: even a list that includes archived templates no
        // longer shows it.
        QVERIFY(templateTitled(staff_, "Coastal Rain Watch", QStringLiteral("?include_archived=1")).is_null());

        auto restored = send("POST", path(report, "/restore"), staff_, Json{{"expected_version", 5}, {"administrative_override", false}});
        QCOMPARE(restored.status, 200);
        // The template was archived before it was deleted, yet it returns active, and both trash
        // dates are cleared.
        QVERIFY(!restored.data()["is_archived"].get<bool>());
        QVERIFY(restored.data()["deleted_at"].is_null() && restored.data()["purge_at"].is_null());
        COMPARE_JSON(restored.data()["version"], Json(6));
        QVERIFY(get(QStringLiteral("/admin/reports/templates/trash"), staff_).data().empty());

        // A clone is a new private template of whoever cloned it; the source is untouched.
        auto cloned = send("POST", path(report, "/clone"), admin_, Json::object());
        QCOMPARE(cloned.status, 201);
        COMPARE_JSON(cloned.data()["title"], Json("Copy of Coastal Rain Watch"));
        COMPARE_JSON(cloned.data()["owner"]["name"], Json("Amelia Santos"));
        QVERIFY(!cloned.data()["is_public"].get<bool>());
        COMPARE_JSON(cloned.data()["version"], Json(1));
        QVERIFY(cloned.data()["uuid"] != report["uuid"]);
        // The clone belongs to the administrator and starts private, although its source was
        // shared, so the staff member must not see it.
        QVERIFY(templateTitled(staff_, "Copy of Coastal Rain Watch").is_null());
        COMPARE_JSON(templateTitled(staff_, "Coastal Rain Watch")["version"], Json(6));
    }

    void lifecycle_overrideOnlyForAdministrators() {
        const Json heat = templateTitled(staff_, "Heat Watch Review");  // the administrator's, shared
        const Json wind = templateTitled(admin_, "Wind and Gust Log");  // the staff member's, private
        // Asks for the override and names the right version, so a refusal can only come from the
        // user's rights.
        const Json archive{{"is_archived", true}, {"expected_version", 1}, {"administrative_override", true}};
        // Setting the override flag does not grant it: staff are refused on a template that they
        // can see but do not own.
        QCOMPARE(send("PATCH", path(heat, "/archive"), staff_, archive).status, 403);
        QCOMPARE(send("DELETE", path(heat, ""), staff_, Json{{"expected_version", 1}, {"administrative_override", true}}).status, 403);
        QCOMPARE(send("PATCH", path(heat, "/visibility"), staff_, Json{{"is_public", false}, {"expected_version", 1}}).status, 403);
        // Administrators must ask for the override on purpose, and may not edit someone else's definition.
        QCOMPARE(send("PATCH", path(wind, "/archive"), admin_, merged(archive, {{"administrative_override", false}})).status, 403);
        const Json edit{{"name", "Mine now"}, {"definition", {{"metrics", {"wind_speed"}}}}, {"expected_version", 1}};
        QCOMPARE(send("PUT", path(wind, ""), admin_, edit).status, 403);
        // The same request that failed without the flag now succeeds, and ownership stays with the
        // staff member.
        const auto overridden = send("PATCH", path(wind, "/archive"), admin_, archive);
        QCOMPARE(overridden.status, 200);
        QVERIFY(overridden.data()["is_archived"].get<bool>());
        QVERIFY(!overridden.data()["is_owner"].get<bool>());
    }

    void createTemplate_refusesBadDefinitions_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("field");
        // Builds a definition that is valid but for the part under test. Bodies travel through the
        // data table as text and are parsed again in the test.
        const auto body = [](Json name, Json metrics) {
            Json out{{"name", std::move(name)}, {"definition", {{"schema_version", 1}, {"metrics", std::move(metrics)}}}};
            return QByteArray::fromStdString(out.dump());
        };
        QTest::newRow("blank name") << body("  ", Json::array({"rainfall"})) << "name";
        QTest::newRow("no variables") << body("A", Json::array()) << "definition.metrics";
        // Errors name the offending element by its index from 0: "rainfall" is accepted at 0, so
        // "snow_depth" is reported at 1.
        QTest::newRow("unknown variable") << body("A", Json::array({"rainfall", "snow_depth"})) << "definition.metrics.1";
        // The first of two equal entries stands; the second is the one reported.
        QTest::newRow("repeated variable") << body("A", Json::array({"rainfall", "rainfall"})) << "definition.metrics.1";
        QTest::newRow("public as text")
            << QByteArray::fromStdString(Json{{"name", "A"}, {"definition", {{"metrics", {"rainfall"}}}}, {"is_public", "yes"}}.dump())
            << "is_public";
    }
    void createTemplate_refusesBadDefinitions() {
        QFETCH(QByteArray, body);
        QFETCH(QString, field);
        const auto reply = send("POST", QStringLiteral("/admin/reports/templates"), staff_, Json::parse(body.toStdString()));
        QCOMPARE(reply.status, 422);
        QVERIFY2(reply.body["errors"].contains(field.toStdString()), reply.body.dump().c_str());
    }

    void generate_refusesInvalidRuns_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("field");
        // A run that would be accepted. Each row changes as little as it needs, so the field
        // reported can be traced to that change.
        const Json good = runBody("rainfall_summary", "citywide", Json::array(), "daily", rainfallStatistics(), "csv");
        const auto with = [&](const Json &change) { return QByteArray::fromStdString(merged(good, change).dump()); };
        QTest::newRow("unknown template") << with({{"report_type", "nope"}}) << "report_type";
        QTest::newRow("end before start") << with({{"period_end_at", "2026-03-09T00:00:00+08:00"}}) << "period_end_at";
        // From 1 January to 11 March is 69 days, too long for single readings. The statistics are
        // emptied as well, as in the raw runs further down, so that the period is what gets
        // refused.
        QTest::newRow("raw beyond a month")
            << with({{"aggregation", "raw"}, {"statistics", Json::object()}, {"period_start_at", "2026-01-01T00:00:00+08:00"}})
            << "period_end_at";
        QTest::newRow("stations without one") << with({{"scope", "stations"}}) << "weather_station_ids";
        // Station 3 exists, so the error points at index 1.
        QTest::newRow("unknown station") << with({{"scope", "stations"}, {"weather_station_ids", {3, 999}}}) << "weather_station_ids.1";
        QTest::newRow("barangay without one") << with({{"scope", "barangay"}}) << "barangay_id";
        // The base run is citywide, and a barangay given there is refused instead of being
        // silently ignored.
        QTest::newRow("barangay outside its scope") << with({{"barangay_id", 3}}) << "barangay_id";
        // merged() swaps the whole statistics object, so rain_rate is left without an entry.
        QTest::newRow("variable without statistic") << with({{"statistics", {{"rainfall", {"sum"}}}}}) << "statistics.rain_rate";
        QTest::newRow("unsupported statistic") << with({{"statistics", {{"rainfall", {"min"}}, {"rain_rate", {"max"}}}}})
                                              << "statistics.rainfall.0";
        QTest::newRow("empty quality filter") << with({{"qc_filter", Json::array()}}) << "qc_filter";
        QTest::newRow("unknown format") << with({{"format", "docx"}}) << "format";
        QTest::newRow("grouping not offered") << with({{"format", "xlsx"}, {"xlsx", {{"sheet_grouping", "weekly"}}}})
                                             << "xlsx.sheet_grouping";
        QTest::newRow("period without offset text") << with({{"period_start_at", "yesterday"}}) << "period_start_at";
        // Quality statuses that a 32-bit cast would read as "passed" (1).
        QTest::newRow("status 2^32 + 1") << with({{"qc_filter", {1, 4294967297LL}}}) << "qc_filter.1";
        // The negative case: -4294967295 + 2^32 = 1, so the low 32 bits again look like a valid
        // status.
        QTest::newRow("status 1 - 2^32") << with({{"qc_filter", {-4294967295LL}}}) << "qc_filter.0";
        // This value does not fit a signed 64-bit integer; forced into one it becomes -4294967295,
        // the number of the row above. The range has to be checked before any conversion.
        QTest::newRow("status 2^64 - 2^32 + 1") << with({{"qc_filter", {18446744069414584321ULL}}}) << "qc_filter.0";
    }
    void generate_refusesInvalidRuns() {
        QFETCH(QByteArray, body);
        QFETCH(QString, field);
        const auto reply = send("POST", QStringLiteral("/admin/reports/generate"), staff_, Json::parse(body.toStdString()));
        QCOMPARE(reply.status, 422);
        QVERIFY2(reply.body["errors"].contains(field.toStdString()), reply.body.dump().c_str());
        // A refused run must leave no report behind.
        QVERIFY(get(QStringLiteral("/admin/reports/recent"), staff_).data().empty());
    }

    // A report's figures are the analytics' figures for the same station and day.
    void generatedFigures_equalAnalytics() {
        const Json wettest = wettestStation();
        const std::string stationId = text(wettest["station_id"]);
        // Without rain both sides could be zero, and the comparison of the totals would prove
        // nothing.
        QVERIFY(wettest["rain_accumulation_mm"].get<double>() > 0);
        // The variables fix the columns checked below. Six columns come first (station id,
        // station, barangay, period start, period end, readings), so temperature is column 6, heat
        // index 7 and rainfall 8.
        const Json body = runBody("historical_weather_data", "stations", Json::array({numericId(stationId)}), "daily",
                                  Json{{"temperature", {"max"}}, {"heat_index", {"max"}}, {"rainfall", {"sum"}}}, "csv");
        Json report;
        const Json csv = readCsv(generateFile(body, QStringLiteral(".csv"), &report));
        const Json &rows = csv["head"];
        COMPARE_JSON(report["weather_station"]["station_id"], Json(stationId));
        COMPARE_JSON(csv["count"], 2);  // the header and the one day
        COMPARE_JSON(rows[0][6], Json("Air Temperature Maximum (°C)"));
        COMPARE_JSON(rows[1][0], Json(stationId));
        COMPARE_JSON(rows[1][3], Json("2026-03-10T00:00:00+08:00"));
        // A CSV cell is text, so the count is compared as a string: 24 hours of 12 readings.
        COMPARE_JSON(rows[1][5], Json("288"));
        QCOMPARE(std::stod(text(rows[1][8])), wettest["rain_accumulation_mm"].get<double>());

        const auto heat = get(QStringLiteral("/admin/heat-temperature-analytics?view_by=station&range=7d&station_id=%1")
                                  .arg(QString::fromStdString(stationId)),
                              staff_);
        // Stays null when no bucket carries the label, and reading the maximum from it then fails.
        Json day;
        for (const Json &bucket : heat.data()["heat_index_history"])
            if (bucket["label"] == "Mar 10") day = bucket;
        // Written with one decimal because the file holds formatted text: a maximum of 38 has to
        // appear as 38.0.
        QCOMPARE(text(rows[1][7]), QString::number(day["max_heat_index_c"].get<double>(), 'f', 1).toStdString());
    }

    void pdf_readsBackWithPoppler() {
        const Json wettest = wettestStation();
        Json report;
        const QString file = generateFile(runBody("rainfall_summary", "stations", Json::array({numericId(text(wettest["station_id"]))}),
                                                  "raw", Json::object(), "pdf"),
                                          QStringLiteral(".pdf"), &report);
        QVERIFY(!file.isEmpty());
        COMPARE_JSON(report["format"], Json("pdf"));
        // pdfinfo prints one "Pages:" line; the pattern allows for the varying run of spaces
        // before the number.
        const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {file}));
        const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        QVERIFY2(pages.hasMatch(), qPrintable(info));
        // 288 five-minute lines of one station fill several pages after the overview.
        QVERIFY2(pages.captured(1).toInt() >= 6, qPrintable(info));
        QVERIFY(info.contains(QStringLiteral("Rainfall Summary")));
        // -layout keeps the columns of a table row on one line, which the line patterns below
        // depend on. The final "-" sends the text to standard output.
        const QString content = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}));
        QVERIFY(content.contains(QStringLiteral("Rainfall Summary")));
        QVERIFY(content.contains(QString::fromStdString(text(report["report_number"]))));
        QVERIFY(content.contains(QStringLiteral("2026-03-10 00:00 to 2026-03-11 00:00 (Asia/Manila)")));
        QVERIFY(content.contains(QString::fromStdString(text(wettest["station_name"]))));
        // The readings of the day under its heading, the last one at midnight under the next day's.
        const auto line = [&](const char *pattern) {
            // The multiline option lets ^ and $ match at each line of the text and not just at its
            // two ends.
            return content.contains(QRegularExpression(QLatin1String(pattern), QRegularExpression::MultilineOption));
        };
        QVERIFY(line("^ *2026-03-10 *$"));
        // A reading's line is the time, a figure with two decimals and one with a single decimal,
        // such as "23:55 0.25 3.0". The final " *$" rules out further columns.
        QVERIFY(line("^ *23:55 +[0-9]+\\.[0-9]{2} +[0-9]+\\.[0-9] *$"));
        QVERIFY(line("^ *2026-03-11 *$"));
        // The station's day total, as the rainfall analytics rank it.
        QVERIFY(content.contains(QString::number(wettest["rain_accumulation_mm"].get<double>(), 'f', 2)));
    }

    // Every grouping the catalog offers is accepted; "month" gives each calendar month its sheet.
    void xlsx_readsBackWithOpenpyxl() {
        const auto options = get(QStringLiteral("/admin/reports/options"), staff_);
        const Json groupings = options.data()["xlsx_sheet_groupings"];
        COMPARE_JSON(groupings, Json({{{"key", "single"}, {"label", "Single sheet"}},
                                      {{"key", "month"}, {"label", "One sheet per month"}}}));
        QStringList files;
        for (const Json &grouping : groupings) {
            // The period covers 14 days in two months: 25 to 28 February are four, 1 to 10 March
            // are ten. kDayEnd is midnight at the start of 11 March, so that day gets no row.
            Json body = runBody("rainfall_summary", "stations", Json::array({1, 3}), "daily", rainfallStatistics(), "xlsx",
                                "2026-02-25T00:00:00+08:00", kDayEnd);
            // Overwrites the default "month" from runBody() with the grouping under test.
            body["xlsx"]["sheet_grouping"] = grouping["key"];
            files << generateFile(body, QStringLiteral(".xlsx"));
            QVERIFY(!files.back().isEmpty());
        }
        // One call reads both workbooks, and its list follows the order of the arguments, so
        // books[0] is the single sheet and books[1] the monthly one. Cells that are neither
        // numbers nor empty are turned into text, because JSON cannot hold a date.
        const QByteArray out = runTool(
            kPython, QStringList{QStringLiteral("-c"),
                                 QStringLiteral("import json, sys, openpyxl\n"
                                                "def sheets(path):\n"
                                                "    book = openpyxl.load_workbook(path, read_only=True)\n"
                                                "    return {s.title: [[c if c is None or isinstance(c, (int, float)) else str(c)"
                                                " for c in r] for r in s.iter_rows(values_only=True)] for s in book.worksheets}\n"
                                                "print(json.dumps([sheets(path) for path in sys.argv[1:]]))")} +
                         files);
        const Json books = Json::parse(out.toStdString(), nullptr, false);
        QVERIFY2(books.is_array() && books.size() == 2, out.constData());
        for (const Json &sheets : books) {
            COMPARE_JSON(sheets["Report"][0][0], "Rainfall Summary");
            COMPARE_JSON(sheets["Report"][4][1], "Selected stations: IVALMO01, IVALMO03");
        }
        const Json &single = books[0];
        // The summary sheet "Report" and one sheet of rows; the monthly workbook has a sheet per
        // month instead, which makes three.
        QCOMPARE(single.size(), size_t(2));
        // A header, then one row per station and day: 1 + 2 * 14 = 29. Split by month the same
        // rows give 9 and 21, each sheet with its own header.
        QCOMPARE(single["Observations"].size(), size_t(1 + 2 * 14));
        const Json &byMonth = books[1];
        QCOMPARE(byMonth.size(), size_t(3));
        const Json &february = byMonth["Feb 2026"];
        const Json &march = byMonth["Mar 2026"];
        QCOMPARE(february.size(), size_t(1 + 2 * 4));
        QCOMPARE(march.size(), size_t(1 + 2 * 10));
        COMPARE_JSON(february[0][6], "Rainfall Total (mm)");
        // Before the stand-in's week there are no readings: the days are gaps, not zeros.
        COMPARE_JSON(february[1][5], 0);
        QVERIFY(february[1][6].is_null());
        // Row 0 is the header and the first station's ten March days fill rows 1 to 10, so row 10
        // is its 10 March.
        COMPARE_JSON(march[10][3], "2026-03-10 00:00:00");
        COMPARE_JSON(march[10][5], 288);
        QVERIFY(march[10][6].is_number());
    }

    // A month of five-minute readings: the rows are the records the stand-in holds (whole days from a
    // week before now), and a station that went silent stops short of them.
    void csv_readsBackQuotedAndShowsGapsOverAMonth() {
        // Changes the running backend's own station, the one with numeric id 1. The comma and the
        // quotes force the CSV writer to quote the field and to double the inner quotes.
        devbackend::WeatherStation &hall = state().stations.stations[0];
        hall.stationName = QStringLiteral("City Hall, \"Roof\" Mast");
        // The period is exactly 28 days, short enough for single readings, and starts long before
        // the first one held. The end at 16:40 is the last five-minute mark before the fixed clock
        // of 16:42:30.
        const QString file = generateFile(runBody("rainfall_summary", "stations", Json::array({1, 19}), "raw", Json::object(),
                                                  "csv", "2026-02-11T16:40:00+08:00", "2026-03-11T16:40:00+08:00"),
                                          QStringLiteral(".csv"));
        // The row count expected at the end is 7 * 288 = 2016 readings for the whole days plus 16
        // h 40 min * 12 = 200 for today, so 2216. The silent station lacks 53 * 12 = 636 and has
        // 1580, and with the header that makes 3797 rows.
        const Json csv = readCsv(file);
        const Json &rows = csv["head"];
        QVERIFY2(rows.is_array(), csv.dump().c_str());
        COMPARE_JSON(rows[0], Json({"Station ID", "Station", "Barangay", "Observed At", "Rainfall (mm)", "Rain Rate (mm/h)"}));
        COMPARE_JSON(rows[1][1], "City Hall, \"Roof\" Mast");
        COMPARE_JSON(rows[1][3], "2026-03-04T00:05:00+08:00");  // the first reading the stand-in holds
        // A single width means that each row has six fields; an unquoted comma in the station name
        // would add a seventh.
        COMPARE_JSON(csv["widths"], Json({6}));
        COMPARE_JSON(csv["stations"], Json({"IVALMO01", "IVALMO19"}));
        // Seven whole days and today's 16 h 40 min of five-minute readings for the punctual station;
        // the silent one's last 53 hours are missing.
        COMPARE_JSON(csv["count"], 1 + 2216 + (2216 - 53 * 12));
    }

    void generatedReports_archiveRestoreExportAndRepeat() {
        const Json body = runBody("rainfall_summary", "barangay", Json::array(), "hourly", rainfallStatistics(), "csv");
        const Json barangayRun = merged(body, {{"barangay_id", 3}});
        const tovran::test::RawHeaders key{{"Idempotency-Key", "run-1"}};
        const auto first = send("POST", QStringLiteral("/admin/reports/generate"), staff_, barangayRun, key);
        QCOMPARE(first.status, 201);
        const auto again = send("POST", QStringLiteral("/admin/reports/generate"), staff_, barangayRun, key);
        // The same key returns the first run, and the list of one recent report below confirms
        // that no second was stored.
        COMPARE_JSON(again.data()["id"], first.data()["id"]);
        const Json &report = first.data();
        // The number holds the city's date and a count that starts at 0001.
        COMPARE_JSON(report["report_number"], Json("RPT-20260311-0001"));
        COMPARE_JSON(report["scope_type"], Json("barangay"));
        QVERIFY(report["barangay"]["name"].is_string());
        COMPARE_JSON(report["period_start_at"], Json(kDayStart));
        QVERIFY(report["download_ready"].get<bool>() && report["can_archive"].get<bool>());
        QCOMPARE(get(QStringLiteral("/admin/reports/recent"), staff_).data().size(), size_t(1));
        COMPARE_JSON(get(QStringLiteral("/admin/reports/summary"), staff_).data()["generated_today"], Json(1));

        const QString archivePath = QStringLiteral("/admin/reports/generated/%1/archive").arg(report["id"].get<qint64>());
        // The administrator's own report is not the staff member's to archive.
        const auto adminRun = send("POST", QStringLiteral("/admin/reports/generate"), admin_, barangayRun);
        QCOMPARE(adminRun.status, 201);
        // Staff may not archive another user's report, even with the override flag set; on their
        // own report the same flag does no harm, as the next request shows.
        QCOMPARE(send("PATCH", QStringLiteral("/admin/reports/generated/%1/archive").arg(adminRun.data()["id"].get<qint64>()),
                      staff_, Json{{"is_archived", true}, {"administrative_override", true}})
                     .status,
                 403);

        const auto archived = send("PATCH", archivePath, staff_, Json{{"is_archived", true}, {"administrative_override", true}});
        QCOMPARE(archived.status, 200);
        // An archived report is kept for a year, unlike a deleted template, which has 30 days.
        COMPARE_JSON(archived.data()["purge_at"], Json("2027-03-11T08:42:30Z"));
        // Two runs exist by now. The archived one is hidden and the administrator's stays, so one
        // is listed, and two when archived reports are included.
        QCOMPARE(get(QStringLiteral("/admin/reports/recent"), staff_).data().size(), size_t(1));
        QCOMPARE(get(QStringLiteral("/admin/reports/recent?include_archived=1"), staff_).data().size(), size_t(2));
        // The administrator restores a report of the staff member, which is the case the override
        // is meant for.
        const auto restored = send("PATCH", archivePath, admin_, Json{{"is_archived", false}, {"administrative_override", true}});
        QCOMPARE(restored.status, 200);
        QVERIFY(restored.data()["purge_at"].is_null());

        const auto exported = get(QStringLiteral("/admin/reports/%1/export-data").arg(report["id"].get<qint64>()), admin_);
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(text(exported.data()["content_base64"])));
        COMPARE_JSON(exported.data()["filename"], Json("RPT-20260311-0001-rainfall_summary.csv"));
        QCOMPARE(exported.data()["size_bytes"].get<qsizetype>(), bytes.size());
        QCOMPARE(text(exported.data()["sha256"]), text(report["file_sha256"]));
        // The hash is computed again from the decoded bytes, so it proves the stored checksum and
        // the transfer together and not just that two fields agree.
        QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(), text(report["file_sha256"]));
        QVERIFY(bytes.startsWith("Station ID,Station,Barangay,Period Start,Period End,Readings,"));
    }

    // An office with thousands of reports: each with a number of its own,
    // all listed newest first, counted as made today, each exportable, and
    // the next run numbered after them.
    void seededReports_areListedCountedAndNumberedInTurn() {
        backend().seedGeneratedReports(5116);
        const auto recent = get(QStringLiteral("/admin/reports/recent"), staff_);
        QCOMPARE(recent.data().size(), size_t(5116));
        // Newest first means that index 0 has the highest number and index 5115 the lowest.
        COMPARE_JSON(recent.data()[0]["report_number"], Json("RPT-20260311-5116"));
        COMPARE_JSON(recent.data()[5115]["report_number"], Json("RPT-20260311-0001"));
        COMPARE_JSON(get(QStringLiteral("/admin/reports/summary"), staff_).data()["generated_today"], Json(5116));
        const qint64 oldest = recent.data()[5115]["id"].get<qint64>();
        // The oldest seeded report is the one picked, to show that a listed report can be exported
        // however far down it stands.
        const auto exported = get(QStringLiteral("/admin/reports/%1/export-data").arg(oldest), admin_);
        QCOMPARE(exported.status, 200);
        COMPARE_JSON(exported.data()["filename"], Json("RPT-20260311-0001-daily_weather_monitoring.csv"));
        QVERIFY(QByteArray::fromBase64(QByteArray::fromStdString(text(exported.data()["content_base64"])))
                    .startsWith("Station ID,Station,Barangay,"));
        const Json body = runBody("rainfall_summary", "citywide", Json::array(), "daily", rainfallStatistics(), "csv");
        const auto next = send("POST", QStringLiteral("/admin/reports/generate"), staff_, body);
        // Numbering continues from the seeded reports: 5116 + 1.
        COMPARE_JSON(next.data()["report_number"], Json("RPT-20260311-5117"));
    }

    // Both runs are accepted before either is made: each keeps a number (and a
    // file name) of its own.
    void overlappingRuns_getNumbersOfTheirOwn() {
        const Json body = merged(runBody("rainfall_summary", "barangay", Json::array(), "hourly", rainfallStatistics(), "csv"),
                                 {{"barangay_id", 3}});
        // The route helpers return only when an answer is there, so two requests under way
        // together need a network manager of their own, with the headers and the full /api path
        // written out.
        QNetworkAccessManager network;
        QList<QNetworkReply *> replies;
        for (int i = 0; i < 2; ++i) {
            QNetworkRequest request(QUrl(backend().baseUrl() + QStringLiteral("/api/admin/reports/generate")));
            request.setRawHeader("Accept", "application/json");
            request.setRawHeader("Content-Type", "application/json");
            request.setRawHeader("Authorization", "Bearer " + staff_.toUtf8());
            // post() returns at once. Neither request has been answered when the second is queued,
            // because the event loop has not run in between.
            replies << network.post(request, QByteArray::fromStdString(body.dump()));
        }
        // Waiting for the first reply can also finish the second. Its signal would then have been
        // emitted already and a wait for it would time out, hence the check before waiting.
        for (QNetworkReply *reply : replies)
            if (!reply->isFinished()) QVERIFY(QSignalSpy(reply, &QNetworkReply::finished).wait(10000));
        // A set, because it is not fixed which request gets which number; two equal numbers would
        // leave one entry and fail the comparison.
        QSet<std::string> numbers;
        for (QNetworkReply *reply : replies) {
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
            numbers << text(Json::parse(reply->readAll().toStdString())["data"]["report_number"]);
            // Replies are children of the network manager, so any left over when a check above
            // returns early are deleted with it.
            delete reply;
        }
        QCOMPARE(numbers, (QSet<std::string>{"RPT-20260311-0001", "RPT-20260311-0002"}));
        // A failed or finished run gives its reservation back: the next is the third.
        const auto next = send("POST", QStringLiteral("/admin/reports/generate"), staff_, body);
        COMPARE_JSON(next.data()["report_number"], Json("RPT-20260311-0003"));
    }
};

// With Qt's GUI modules linked this creates a GUI application object, where QTEST_GUILESS_MAIN
// would create a core application.
QTEST_MAIN(TstReportRoutes)
#include "tst_report_routes.moc"
