/*
 * Simulates the reports backend in memory for tests. A request goes from the server's handler to
 * `answer()`, which lets `route()` read or change the lists and then sets the delay on whatever
 * came back. The lists are the shared state: a change made by one request shows in the answers to
 * later ones, and tests edit the same lists directly to stage a situation. The JSON builders turn
 * a stored entry into the shape sent to the client, so a test can compare what the client holds
 * with what the lists say.
 */
#pragma once

#include "core/json/json.h"
#include "support/scripted_server.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QMap>

#include <algorithm>
#include <functional>
#include <utility>

namespace tovran::test {

// A small report area behind a scripted server: templates and generated
// reports that archive, restore, move to Trash and come back as a backend's
// would, with switches for the failures a real one may have.
struct ReportsWorld {
    struct Template {
        QString id;
        QString uuid;  // empty: a system template
        QString title;
        bool isOwner = true;
        QString ownerName;
        bool archived = false;
        bool trashed = false;
        // Goes up by one with each change `route()` makes to the template. A request naming
        // another number in `expected_version` gets a 409.
        int version = 1;
        QStringList metrics{QStringLiteral("rainfall_total")};
    };
    struct Report {
        qint64 id;
        QString number;
        bool archived = false;
        QString fileName = QStringLiteral("report.pdf");
        QByteArray content = QByteArrayLiteral("%PDF-1.4 report");
    };

    // One system template, one custom template owned by the signed-in account, and one archived
    // custom template owned by someone else. Tests reach Heat Watch as `templates[1]`, so a new
    // seed belongs at the end.
    QList<Template> templates{
        {QStringLiteral("aws_monthly_observation"), QString(), QStringLiteral("AWS Monthly Observation"), true,
         QString()},
        {QStringLiteral("custom_heat"), QStringLiteral("u-heat"), QStringLiteral("Heat Watch"), true, QString()},
        {QStringLiteral("custom_rain"), QStringLiteral("u-rain"), QStringLiteral("Rain Log"), false,
         QStringLiteral("Jose Rizal"), true},
    };
    // One active and one archived report, so both lists have something to show after a load. Tests
    // use `reports[0]` for the active one.
    QList<Report> reports{{7, QStringLiteral("RPT-2026-0007"), false, QStringLiteral("report.pdf")},
                          {8, QStringLiteral("RPT-2026-0008"), true, QStringLiteral("report.pdf")}};

    // Answers wait this long.
    int delayMs = 0;
    // A create or clone of this name is refused as a duplicate.
    QString refuseName;
    // The next change is made, and its answer lost on the way back.
    bool loseNextAnswer = false;
    // What each Idempotency-Key made, sent again when the key comes back.
    QMap<QByteArray, Json> madeUnderKey;
    // The status of every GET of these paths (0: answer normally).
    std::function<int(const RecordedRequest &)> failWith;
    // The account the session's token belongs to.
    qint64 signedInAccount = 1;

    // The rights follow from the uuid alone: a custom template may be edited, shared, archived and
    // deleted, even when `is_owner` is false, and a system template none of these.
    static Json templateJson(const Template &t) {
        const bool custom = !t.uuid.isEmpty();
        Json json{{"id", t.id.toStdString()},
                  {"title", t.title.toStdString()},
                  {"category", "Weather"},
                  {"frequency", "Monthly"},
                  {"output_formats", Json::array({"pdf", "excel"})},
                  {"source", custom ? "custom" : "system"},
                  {"is_system", !custom},
                  {"default_metrics", Json::array()},
                  {"definition", Json{{"schema_version", 1}, {"metrics", Json::array()}}},
                  {"is_owner", t.isOwner},
                  {"is_public", false},
                  {"is_archived", t.archived},
                  {"version", t.version},
                  {"can_edit", custom},
                  {"can_toggle_public", custom},
                  {"can_archive", custom},
                  {"can_delete", custom}};
        for (const QString &metric : t.metrics) json["definition"]["metrics"].push_back(metric.toStdString());
        // A system template has no `uuid` key at all, rather than an empty one.
        if (custom) json["uuid"] = t.uuid.toStdString();
        if (!t.ownerName.isEmpty()) json["owner"] = Json{{"id", 2}, {"name", t.ownerName.toStdString()}};
        // The two dates are fixed and appear only while the template is in Trash, so restoring it
        // removes them from the next answer.
        if (t.trashed) {
            json["deleted_at"] = "2026-06-01T08:00:00Z";
            json["purge_at"] = "2026-06-30T16:00:00Z";
        }
        return json;
    }
    // Only the id, number and archived flag vary; the rest is the same for every report, including
    // those made by `generate`.
    static Json reportJson(const Report &r) {
        return Json{{"id", r.id},
                    {"report_number", r.number.toStdString()},
                    {"title", "Monthly Observation"},
                    {"scope_type", "citywide"},
                    {"format", "pdf"},
                    {"status", "generated"},
                    {"is_archived", r.archived},
                    {"download_ready", true},
                    {"can_archive", true}};
    }
    // Wraps the answer to a change already made. `std::exchange` reads the flag and clears it in
    // one step, so one answer is lost and a retry gets through.
    ScriptedResponse changed(ScriptedResponse response) {
        response.dropConnection = std::exchange(loseNextAnswer, false);
        return response;
    }
    static ScriptedResponse data(const Json &payload) {
        return ScriptedResponse::json(200, QByteArray::fromStdString(Json{{"data", payload}}.dump()));
    }

    // The change is made when the request arrives and only its answer waits, so during the delay
    // the lists already hold the new state. Failures and 404s are delayed too.
    ScriptedResponse answer(const RecordedRequest &request) {
        ScriptedResponse response = route(request);
        response.delayMs = delayMs;
        return response;
    }

    static Json keyLabel(const char *key, const char *label) { return Json{{"key", key}, {"label", label}}; }
    // One metric with two statistics, one of them the default, and two stations of which the
    // second is inactive and has no `barangay_name`, so a reader has to cope with that key being
    // absent.
    static Json optionsJson() {
        return Json{
            {"timezone", "Asia/Manila"},
            {"units_system", "metric"},
            {"scopes", Json::array({keyLabel("citywide", "Citywide"), keyLabel("barangay", "Barangay"),
                                    keyLabel("stations", "Selected Stations")})},
            {"aggregations", Json::array({keyLabel("raw", "Raw"), keyLabel("hourly", "Hourly"),
                                          keyLabel("daily", "Daily")})},
            {"formats", Json::array({keyLabel("pdf", "PDF"), keyLabel("xlsx", "Excel Workbook"),
                                     keyLabel("csv", "CSV")})},
            {"sections", Json::array({keyLabel("summary", "Summary")})},
            {"xlsx_sheet_groupings", Json::array({keyLabel("single", "Single sheet"), keyLabel("month", "By month")})},
            {"qc_statuses", Json::array({Json{{"value", 1}, {"key", "passed"}, {"label", "Passed"}},
                                         Json{{"value", 0}, {"key", "questionable"}, {"label", "Questionable"}}})},
            {"metrics",
             Json::array({Json{{"key", "rainfall_total"},
                               {"label", "Rainfall Total"},
                               {"unit", "mm"},
                               {"data_type", "decimal"},
                               {"supported_statistics", Json::array({"sum", "max"})},
                               {"default_statistics", Json::array({"sum"})},
                               {"statistics", Json::array({Json{{"key", "sum"}, {"label", "Sum"}, {"is_default", true}},
                                                           Json{{"key", "max"}, {"label", "Maximum"},
                                                                {"is_default", false}}})}}})},
            {"barangays", Json::array({Json{{"id", 3}, {"name", "San Isidro"}, {"is_active", true}}})},
            {"weather_stations",
             Json::array({Json{{"id", 1}, {"station_id", "IVALMO01"}, {"station_name", "Poblacion AWS"},
                               {"barangay_name", "Poblacion"}, {"is_active", true}},
                          Json{{"id", 2}, {"station_id", "IVALMO02"}, {"station_name", "San Isidro AWS"},
                               {"is_active", false}}})}};
    }
    // The bodies of the runs the builder sent.
    QList<Json> generated;

    // Exact paths are matched first, then the ones with an id or uuid inside them. Whatever
    // matches nothing falls through to the 404 at the end.
    ScriptedResponse route(const RecordedRequest &request) {
        // Runs before anything else, for every method and not just GET, so a request failed here
        // changes nothing and leaves `loseNextAnswer` set for a later one.
        if (failWith) {
            if (const int status = failWith(request))
                return ScriptedResponse::json(status, QByteArrayLiteral("{\"message\":\"Server Error\"}"));
        }
        const QString path = QString::fromLatin1(request.path);
        // Matched before the path is cut below, because this one does not lie under
        // `/admin/reports/`.
        if (request.method == "GET" && path.endsWith(QLatin1String("/auth/me")))
            return data(Json{{"user", Json{{"id", signedInAccount},
                                           {"name", "Report Admin"},
                                           {"email", "reports@tovran.demo"},
                                           {"role", "tovran_admin"},
                                           {"is_active", true}}}});
        const bool archivedToo = request.query.contains("include_archived=1");
        const QByteArray &method = request.method;
        // 15 is the length of `/admin/reports/`, so a path ending in
        // `/admin/reports/templates/u-heat/archive` leaves `templates/u-heat/archive`.
        QString rest = path.mid(path.indexOf(QStringLiteral("/admin/reports/")) + 15);
        if (method == "GET" && rest == QLatin1String("options")) return data(optionsJson());
        if (method == "POST" && rest == QLatin1String("generate")) {
            // The body is stored first, so the size already counts this run: the first one gets id
            // 101 and number RPT-2026-0101, clear of the seeded 7 and 8.
            generated << Json::parse(request.body.toStdString());
            Report report{qint64(100 + generated.size()), QStringLiteral("RPT-2026-01%1").arg(generated.size(), 2, 10, QLatin1Char('0'))};
            // Put in front, so the newest run comes first in the `recent` list.
            reports.prepend(report);
            return data(reportJson(report));
        }
        if (method == "GET" && rest == QLatin1String("summary")) {
            // The templates of the active library, as its list has them.
            const auto active = std::count_if(templates.begin(), templates.end(),
                                              [](const Template &t) { return !t.trashed && !t.archived; });
            return data(Json{{"templates_count", active}, {"generated_today", 1}});
        }
        if (method == "GET" && rest == QLatin1String("templates")) {
            Json list = Json::array();
            // `include_archived=1` adds the archived templates to the active ones; it does not
            // return them alone. The client has to pick them out itself. Trashed templates stay
            // out either way.
            for (const auto &t : templates)
                if (!t.trashed && (archivedToo || !t.archived)) list.push_back(templateJson(t));
            return data(list);
        }
        if (method == "GET" && rest == QLatin1String("templates/trash")) {
            Json list = Json::array();
            for (const auto &t : templates)
                if (t.trashed) list.push_back(templateJson(t));
            return data(list);
        }
        if (method == "GET" && rest == QLatin1String("recent")) {
            Json list = Json::array();
            // As with templates, the flag widens the list: the seeds give report 7 without it, and
            // 7 and 8 with it.
            for (const auto &r : reports)
                if (archivedToo || !r.archived) list.push_back(reportJson(r));
            return data(list);
        }
        // `value()` gives an empty string for an index past the end, so the checks below can ask
        // for a third part even when the path is shorter.
        const QStringList parts = rest.split(QLatin1Char('/'));
        // A clone is handled as a plain create: the template named in the path is not looked up,
        // and the new one takes only its name from the body.
        const bool creates = method == "POST" && (rest == QLatin1String("templates") || parts.value(2) == QLatin1String("clone"));
        if (creates) {
            const QByteArray key = request.headers.value("idempotency-key");
            // Comes before the name check, so a retry of a create that succeeded gets the first
            // answer back instead of a refusal, and no second template is added.
            if (!key.isEmpty() && madeUnderKey.contains(key)) return data(madeUnderKey[key]);
            const Json body = Json::parse(request.body.toStdString());
            const QString name = QString::fromStdString(body.value("name", std::string("Copy")));
            if (!refuseName.isEmpty() && name == refuseName)
                return ScriptedResponse::json(
                    422, QByteArrayLiteral("{\"message\":\"The given data was invalid.\",\"errors\":{\"name\":[\"The name has "
                                           "already been taken.\"]}}"));
            // With the three seeds in place the first one made is `custom_4` with uuid `u-4`,
            // owned by the signed-in account and at version 1.
            Template made;
            made.id = QStringLiteral("custom_%1").arg(templates.size() + 1);
            made.uuid = QStringLiteral("u-%1").arg(templates.size() + 1);
            made.title = name;
            templates << made;
            const Json json = templateJson(made);
            // Stored before `changed()` may drop the answer; otherwise a retry after the loss
            // would create the template twice.
            if (!key.isEmpty()) madeUnderKey[key] = json;
            return changed(data(json));
        }
        if (parts.value(0) == QLatin1String("templates") && parts.size() >= 2) {
            for (auto &t : templates) {
                if (t.uuid != parts[1]) continue;
                // A request may come without a body, and parsing an empty string would throw, so
                // it is read as an empty object.
                const Json body = Json::parse(request.body.isEmpty() ? std::string("{}") : request.body.toStdString());
                // Checked before any field is touched, so a refused request leaves the template as
                // it was. A body without `expected_version` skips the check.
                if (body.contains("expected_version") && body["expected_version"].get<int>() != t.version)
                    return ScriptedResponse::json(
                        409, QByteArrayLiteral("{\"message\":\"The template was changed by someone else.\"}"));
                const QString action = parts.value(2);
                if (method == "PATCH" && action == QLatin1String("archive")) t.archived = body["is_archived"].get<bool>();
                if (method == "DELETE" && action.isEmpty()) t.trashed = true;
                // Restoring also clears the archived flag: a template archived before it was
                // trashed comes back to the active list.
                if (method == "POST" && action == QLatin1String("restore")) t.trashed = t.archived = false;
                if (method == "PUT" && action.isEmpty()) t.title = QString::fromStdString(body.value("name", std::string()));
                // A copy loaded earlier is stale from here on: loaded at version 1, it is refused
                // once this makes it 2. The answer carries the new number for the next change.
                ++t.version;
                return changed(data(templateJson(t)));
            }
        }
        // Answers without `changed()`, so `loseNextAnswer` has no effect on archiving a report.
        if (parts.value(0) == QLatin1String("generated") && parts.value(2) == QLatin1String("archive")) {
            for (auto &r : reports) {
                if (QString::number(r.id) != parts[1]) continue;
                r.archived = Json::parse(request.body.toStdString())["is_archived"].get<bool>();
                return data(reportJson(r));
            }
        }
        // Here the id comes first, as in `7/export-data`. The file travels as base64 inside the
        // JSON, under the name stored with the report.
        if (method == "GET" && parts.value(1) == QLatin1String("export-data")) {
            for (const auto &r : reports) {
                if (QString::number(r.id) != parts[0]) continue;
                return data(Json{{"filename", r.fileName.toStdString()},
                                 {"content_encoding", "base64"},
                                 {"content_base64", r.content.toBase64().toStdString()}});
            }
        }
        // Also reached when a loop above finds no entry with the given id or uuid.
        return ScriptedResponse::json(404, QByteArrayLiteral("{\"message\":\"Not Found\"}"));
    }

    void serve(ScriptedServer &server) {
        // The handler keeps a pointer to this object, so it must stay alive and at the same
        // address for as long as the server may call it.
        server.handler = [this](const RecordedRequest &request) { return answer(request); };
    }
};

// The requests of one method and path ending, in order.
inline int countRequests(const ScriptedServer &server, const QByteArray &method, const QByteArray &pathEnd) {
    int count = 0;
    // `path` is held apart from the query, so `/recent` counts the requests with and without
    // `include_archived=1` alike.
    for (const auto &request : server.requests())
        if (request.method == method && request.path.endsWith(pathEnd)) ++count;
    return count;
}

} // namespace tovran::test
