/*
 * Exercises the administrators' workspace layouts and the station trend route. Layouts are
 * created, saved with the version they were loaded at, listed and refused, with the expected
 * messages spelled out so that their wording is fixed as well. The trend tests count the points in
 * a window that ends at kNow and compare the newest one with what the station map reports. init()
 * starts the backend before a test or row, and the first layout created there gets id 1, which the
 * update paths rely on.
 */
#include "station_trend_routes.h"
#include "support/backend_routes.h"

#include <nlohmann/json.hpp>

#include <QTest>

using Json = nlohmann::ordered_json;
using tovran::test::WireReply;

namespace {

// Reads JSON written with single quotes, which keeps the literals below readable. The quotes are
// swapped blindly, so no text in them may hold an apostrophe.
Json doc(const QString &text) {
    return Json::parse(QString(text).replace(QLatin1Char('\''), QLatin1Char('"')).toStdString());
}

// Turns a value into text so that QCOMPARE can print both sides. Strings lose their quotes, so the
// number 1 and the text "1" look alike here; objects compare by their dump, in which the order of
// keys counts.
QString str(const Json &value) {
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

const QDateTime kNow(QDate(2026, 3, 11), QTime(8, 42, 30), Qt::UTC);

// Gives "field: message" for the first refused field and its first message, or an empty string
// when the reply holds no errors. Rows that expect no error text rely on that empty string.
QString firstError(const WireReply &reply) {
    // A const document's operator[] on a missing key is undefined: look first.
    if (!reply.body.is_object() || !reply.body.contains("errors")) return {};
    const Json &errors = reply.body.at("errors");
    if (!errors.is_object() || errors.empty()) return {};
    return QString::fromStdString(errors.begin().key()) + QStringLiteral(": ") + str(errors.begin().value()[0]);
}

Json layoutBody(const char *name, const Json &items) { return Json{{"name", name}, {"items", items}}; }

} // namespace

class TstOperationsCenterRoutes : public QObject, tovran::test::BackendRoutes {
    Q_OBJECT

    QString adminToken_;

private slots:
    void init() {
        QVERIFY(start(kNow));
        adminToken_ = tokenFor("admin@tovran.demo");
    }
    void cleanup() { stop(); }

    // The update row names layout 1, which does not exist in a fresh backend: the caller is judged
    // before the layout is looked up.
    void operationsCenter_isForAdministratorsOnly_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("list") << QByteArray("GET") << "/admin/operations-center/layouts";
        QTest::newRow("create") << QByteArray("POST") << "/admin/operations-center/layouts";
        QTest::newRow("update") << QByteArray("PUT") << "/admin/operations-center/layouts/1";
        QTest::newRow("options") << QByteArray("GET") << "/admin/operations-center/options";
    }
    void operationsCenter_isForAdministratorsOnly() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        const Json body = layoutBody("Wall", Json::array());
        QCOMPARE(send(method, path, QString(), &body).status, 401);
        const auto staff = send(method, path, tokenFor("staff@tovran.demo"), &body);
        QCOMPARE(staff.status, 403);
        QCOMPARE(str(staff.body["message"]), QStringLiteral("This action is unauthorized."));
    }

    void layouts_areVersionedAndRefusedWhenStale() {
        // The padded name and the blank description are there to be cleaned: they come back as
        // "Wall" and null. The second tile leaves out its config and brings its own id.
        const Json body =
            doc("{'name': ' Wall ', 'description': '  ', 'items': ["
                "{'widget_type': 'temperature', 'x': 0, 'y': 0, 'width': 3, 'height': 3,"
                " 'is_pinned': false, 'is_locked': true,"
                " 'config': {'station_id': 'IVALMO01', 'options': {'trend_window': '6h'}}},"
                "{'widget_type': 'active_alerts', 'x': 3, 'y': 0, 'width': 4, 'height': 4, 'id': 'alerts-1'}]}");
        const auto reply = send("POST", "/admin/operations-center/layouts", adminToken_, &body);
        QCOMPARE(reply.status, 201);
        const Json created = reply.data();
        QCOMPARE(str(created["id"]), str(Json(1)));
        QCOMPARE(str(created["name"]), QStringLiteral("Wall"));
        QVERIFY(created["description"].is_null());
        QCOMPARE(str(created["version"]), str(Json(1)));
        QCOMPARE(str(created["updated_by"]["name"]), QStringLiteral("Amelia Santos"));
        // A tile without an id gets one; one with an id keeps it.
        QCOMPARE(str(created["items"][0]["id"]).size(), 36);
        QCOMPARE(str(created["items"][0]["is_locked"]), str(Json(true)));
        QCOMPARE(str(created["items"][1]["id"]), str(Json("alerts-1")));
        // A tile sent without a config gets this default; the text comparison also holds the two
        // keys to this order.
        QCOMPARE(str(created["items"][1]["config"]), str(doc("{'station_id': null, 'options': {}}")));

        // Starting from the created document carries its id, its tiles and version 1 along, and
        // the version is what the update is checked against.
        Json update = created;
        update["name"] = "Wall v2";
        const auto updated = send("PUT", "/admin/operations-center/layouts/1", adminToken_, &update);
        QCOMPARE(updated.status, 200);
        QCOMPARE(str(updated.data()["version"]), str(Json(2)));
        QCOMPARE(str(updated.data()["items"]), str(created["items"]));

        // Saved from version 1 again: someone saved version 2 meanwhile.
        const auto stale = send("PUT", "/admin/operations-center/layouts/1", adminToken_, &update);
        // update still says version 1 while the save above made it 2, so accepting it would
        // overwrite work the client has not seen.
        QCOMPARE(stale.status, 409);
        QCOMPARE(str(stale.body["message"]),
                 QStringLiteral("This workspace layout was saved by someone else since you loaded it (now version 2). "
                                "Reload the layouts before saving your changes."));
        QCOMPARE(send("PUT", "/admin/operations-center/layouts/9", adminToken_, &update).status, 404);

        const Json second = layoutBody("Night", Json::array());
        QCOMPARE(send("POST", "/admin/operations-center/layouts", adminToken_, &second).status, 201);
        const auto list = get("/admin/operations-center/layouts", adminToken_);
        QCOMPARE(list.data().size(), size_t(2));
        // The later layout, Night, comes first, so Wall v2 has moved to index 1.
        QCOMPARE(str(list.data()[1]["name"]), QStringLiteral("Wall v2"));
    }

    void layouts_refuseBadBodies_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("error");
        // A tile without x and width, so that a row can supply these two and go wrong in one
        // place.
        const QString tile = QStringLiteral("'widget_type': 'temperature', 'y': 0, 'height': 3");
        // An empty list of items is allowed, so the missing name is the fault here.
        QTest::newRow("no name") << "{'items': []}"
                                 << "name: The name field is required.";
        QTest::newRow("items missing") << "{'name': 'W'}"
                                       << "items: The items field must be an array.";
        QTest::newRow("tile a text") << "{'name': 'W', 'items': ['t']}"
                                     << "items.0: The items.0 field must be an object.";
        QTest::newRow("unknown type")
            << "{'name': 'W', 'items': [{'widget_type': 'radar', 'x': 0, 'y': 0, 'width': 3, 'height': 3}]}"
            << "items.0.widget_type: The selected items.0.widget_type is invalid.";
        QTest::newRow("x a text") << "{'name': 'W', 'items': [{" + tile + ", 'x': '1', 'width': 3}]}"
                                  << "items.0.x: The items.0.x field must be an integer.";
        // 10 + 3 = 13 runs past the 12 columns.
        QTest::newRow("past column 12") << "{'name': 'W', 'items': [{" + tile + ", 'x': 10, 'width': 3}]}"
                                        << "items.0.x: The items.0 tile does not fit the 12-column grid.";
        // Seven columns from 0 fit the grid, so what refuses this tile is the limit for its type.
        QTest::newRow("too wide for its type") << "{'name': 'W', 'items': [{" + tile + ", 'x': 0, 'width': 7}]}"
                                               << "items.0.width: The items.0 size is not allowed for temperature.";
        // The tiles lie side by side, columns 0 to 2 and 3 to 5, so nothing but the shared id is
        // wrong. The error names the second of them.
        QTest::newRow("two tiles one id")
            << "{'name': 'W', 'items': [{" + tile + ", 'x': 0, 'width': 3, 'id': 'a'}, {" + tile +
                   ", 'x': 3, 'width': 3, 'id': 'a'}]}"
            << "items.1.id: The items.1.id field has a duplicate value.";
        // options has to be an object; an empty list is refused although it holds as little.
        QTest::newRow("options a list") << "{'name': 'W', 'items': [{" + tile +
                                               ", 'x': 0, 'width': 3, 'config': {'options': []}}]}"
                                        << "items.0.config: The items.0.config field is invalid.";
    }
    void layouts_refuseBadBodies() {
        QFETCH(QString, body);
        QFETCH(QString, error);
        const Json json = doc(body);
        const auto reply = send("POST", "/admin/operations-center/layouts", adminToken_, &json);
        QCOMPARE(reply.status, 422);
        QCOMPARE(firstError(reply), error);
        QVERIFY(get("/admin/operations-center/layouts", adminToken_).data().empty());
    }

    void update_needsTheVersionItRestsOn() {
        // The body that created the layout is sent again as an update. It lacks nothing but the
        // version, and without one the backend could not tell a stale save.
        const Json body = layoutBody("Wall", Json::array());
        send("POST", "/admin/operations-center/layouts", adminToken_, &body);
        const auto reply = send("PUT", "/admin/operations-center/layouts/1", adminToken_, &body);
        QCOMPARE(reply.status, 422);
        QCOMPARE(firstError(reply), QStringLiteral("version: The version field is required."));
    }

    void options_comeFromTheSameStationsAndBarangays() {
        const auto reply = get("/admin/operations-center/options", adminToken_);
        QCOMPARE(reply.status, 200);
        const Json &data = reply.data();
        // Every registered station, the inactive one too, as the registry names it.
        QCOMPARE(data["stations"].size(), state().stations.stations.size());
        QCOMPARE(str(data["stations"][0]), str(doc("{'station_id': 'IVALMO01', 'station_name': 'Valmorant City Hall',"
                                                   " 'neighborhood': 'Poblacion Norte', 'is_active': true}")));
        QCOMPARE(str(data["stations"].back()["is_active"]), str(Json(false)));
        QCOMPARE(data["barangays"].size(), state().barangays.size());
        QCOMPARE(str(data["barangays"][0]), str(doc("{'id': 1, 'code': 'VLM-001', 'name': 'Poblacion Norte'}")));
        QStringList windows;
        for (const auto &window : data["trend_windows"]) windows << str(window["value"]);
        // Comparing whole lists fixes the order of the windows as well as their values.
        QCOMPARE(windows, (QStringList{"1h", "3h", "6h", "12h", "24h"}));
        QCOMPARE(data["map_layers"].size(), size_t(5));
        QCOMPARE(str(data["alert_types"][3]), str(doc("{'value': 'station_offline', 'label': 'Station Offline'}")));
    }

    // The trend is cut from the map's own series: its newest point is the
    // reading the map shows at the same moment.
    void trend_endsAtTheReadingOfTheMap_data() {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("status");
        // One reading in five minutes is 12 an hour: 6 hours give 72 and 24 hours 288.
        QTest::newRow("online, 6 hours") << "IVALMO01"
                                         << "6h" << 72 << "online";
        // The id is in lower case on purpose; the reply must name the station in upper case.
        QTest::newRow("online, a day") << "ivalmo01"
                                       << "24h" << 288 << "online";
        // The window runs from 07:42:30 to 08:42:30. With the newest reading at 08:15, the
        // five-minute marks from 07:45 on make 7 points and not 12.
        QTest::newRow("late by 25 minutes, 1 hour") << "IVALMO07"
                                                    << "1h" << 7 << "delayed";
        // A station without readings in the window is still answered with 200, with no points and
        // the status offline.
        QTest::newRow("silent for days") << "IVALMO19"
                                         << "12h" << 0 << "offline";
    }
    void trend_endsAtTheReadingOfTheMap() {
        QFETCH(QString, station);
        QFETCH(QString, window);
        QFETCH(int, points);
        QFETCH(QString, status);
        const auto reply =
            get(QStringLiteral("/stations/%1/readings/trend?window=%2").arg(station, window), adminToken_);
        QCOMPARE(reply.status, 200);
        const Json &trend = reply.data();
        QCOMPARE(str(trend["station"]["station_id"]), station.toUpper());
        QCOMPARE(str(trend["station"]["status"]), status);
        QVERIFY(trend["station"]["minutes_since_last_update"].is_number_integer());
        QCOMPARE(str(trend["window"]["value"]), window);
        // The window ends at kNow to the second, not at the newest reading.
        QCOMPARE(str(trend["window"]["end_utc"]), QStringLiteral("2026-03-11T08:42:30Z"));
        QCOMPARE(str(trend["point_count"]), str(Json(points)));
        QCOMPARE(trend["observations"].size(), size_t(points));
        QCOMPARE(str(trend["truncated"]), str(Json(false)));
        QCOMPARE(trend["units"].size(), size_t(12));
        QCOMPARE(str(trend["semantics"]),
                 str(doc("{'precip_rate': 'instantaneous_rate', 'precip_total': 'station_accumulation_counter'}")));

        // The data is kept in a local of its own because row points into it.
        const Json map = get(QStringLiteral("/stations/map"), adminToken_).data();
        const Json *row = nullptr;
        for (const auto &entry : map)
            if (str(entry["station_id"]) == station.toUpper()) row = &entry;
        QVERIFY(row);
        // Compared before the return below, so the silent station's last time is checked too.
        QCOMPARE(str(trend["station"]["last_obs_time_utc"]), str((*row)["last_obs_time_utc"]));
        // back() on an empty array is undefined, so the comparison of readings stops here.
        if (points == 0) return;
        const Json &newest = trend["observations"].back();
        const Json &reading = (*row)["latest_reading"];
        QCOMPARE(str(newest["obs_time_utc"]), str(reading["obs_time_utc"]));
        for (const char *key :
             {"temp", "humidity", "heat_index", "pressure", "precip_rate", "precip_total", "wind_speed"})
            QCOMPARE(str(newest[key]), str(reading[key]));
        QCOMPARE(str(newest["wind_dir"]), str(reading["wind_direction"]));
        // Both times are UTC text in one format, so comparing them as text orders them by time:
        // the oldest point comes first.
        QVERIFY(trend["observations"].front()["obs_time_utc"] < newest["obs_time_utc"]);
    }

    void trend_keepsTheNewestPointsUpToTheLimit() {
        // The 24-hour window holds 288 readings, far more than this limit. The ten newest end at
        // 08:40 and begin nine steps of five minutes earlier, at 07:55.
        backend().trendConfig().pointLimit = 10;
        const Json trend = get(QStringLiteral("/stations/IVALMO01/readings/trend?window=24h"), adminToken_).data();
        QCOMPARE(str(trend["point_limit"]), str(Json(10)));
        QCOMPARE(str(trend["point_count"]), str(Json(10)));
        QCOMPARE(str(trend["truncated"]), str(Json(true)));
        QCOMPARE(str(trend["observations"].front()["obs_time_utc"]), QStringLiteral("2026-03-11T07:55:00Z"));
        QCOMPARE(str(trend["observations"].back()["obs_time_utc"]), QStringLiteral("2026-03-11T08:40:00Z"));
    }

    void trend_refusesWhatItCannotAnswer_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("email"); // empty for no token
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("window 48h") << "/stations/IVALMO01/readings/trend?window=48h" << QByteArray("admin@tovran.demo")
                                    << 422 << "window: The selected window is invalid.";
        QTest::newRow("no window") << "/stations/IVALMO01/readings/trend" << QByteArray("admin@tovran.demo") << 422
                                   << "window: The window field is required.";
        QTest::newRow("unknown station") << "/stations/NOPE/readings/trend?window=1h" << QByteArray("admin@tovran.demo")
                                         << 404 << "";
        // The empty email stands for no token and gives 401; the next two rows are signed in and
        // get 403.
        QTest::newRow("no token") << "/stations/IVALMO01/readings/trend?window=1h" << QByteArray() << 401 << "";
        QTest::newRow("citizen") << "/stations/IVALMO01/readings/trend?window=1h" << QByteArray("citizen@tovran.demo")
                                 << 403 << "";
        QTest::newRow("responder, another barangay")
            << "/stations/IVALMO01/readings/trend?window=1h" << QByteArray("bdrrm@tovran.demo") << 403 << "";
        // The one accepted case: it shows that the 403 rows are refused for their account and not
        // for the path.
        QTest::newRow("staff") << "/stations/IVALMO01/readings/trend?window=1h" << QByteArray("staff@tovran.demo")
                               << 200 << "";
    }
    void trend_refusesWhatItCannotAnswer() {
        QFETCH(QString, path);
        QFETCH(QByteArray, email);
        QFETCH(int, status);
        QFETCH(QString, error);
        const auto reply = get(path, email.isEmpty() ? QString() : tokenFor(email.constData()));
        QCOMPARE(reply.status, status);
        QCOMPARE(firstError(reply), error);
    }
};

QTEST_GUILESS_MAIN(TstOperationsCenterRoutes)
#include "tst_operations_center_routes.moc"
