/*
 * Serves the report pages of the admin API: summary counts, builder options, the list of generated
 * reports, archiving, download and the making of new reports. A new run is checked by
 * readRunRequest(), which turns the JSON body into a job to compute and a record to store, and
 * takes a snapshot of the network along the way. A worker then computes the figures and writes the
 * file, and a closure it hands back appends the record to the shared store. Seeding sends a body
 * through the same checks, but computes the run in place and stores many copies of it.
 */
#include "report_routes.h"

#include "analytics_observations.h"
#include "backend_state.h"
#include "http_reply.h"
#include "idempotent_creates.h"
#include "reply_workers.h"
#include "report_generation.h"
#include "report_store.h"
#include "report_template_routes.h"
#include "request_validator.h"
#include "weather_model.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QHttpServerResponder>

#include <algorithm>
#include <set>

namespace devbackend {
namespace {

using Method = QHttpServerRequest::Method;

// Raw readings and hours of one month at most; days and months a year.
constexpr int kFineResolutionMaxDays = 31;
// 366 rather than 365, so that a period spanning a whole leap year still fits.
constexpr int kCoarseResolutionMaxDays = 366;

QHttpServerResponse reportNotFound() {
    return messageReply(QStringLiteral("The generated report was not found."), Status::NotFound);
}

// Gives no id for text that is not a number, overflows 64 bits, or is zero or negative: " 12 "
// gives 12, "0" and "abc" give nothing. The handlers answer a missing id with the same 404 as an
// unknown one.
std::optional<qint64> reportId(const QString &text) {
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok && id > 0 ? std::optional(id) : std::nullopt;
}

// An ISO date-time; one without an offset is city time.
QDateTime readMoment(const Json &body, const char *field, RequestValidator &validator) {
    // A missing field and an explicit null are treated alike. The invalid date-time returned on
    // failure is no signal by itself; the caller learns of it through the validator.
    const auto it = body.find(field);
    if (it == body.end() || it->is_null()) {
        validator.fail(field, QStringLiteral("The %1 field is required.").arg(RequestValidator::label(field)));
        return {};
    }
    // A value that is not a string becomes an invalid date-time, so it gets the same message as
    // text that cannot be parsed.
    QDateTime moment = it->is_string() ? QDateTime::fromString(fromStd(it->get<std::string>()).trimmed(), Qt::ISODate)
                                       : QDateTime();
    if (!moment.isValid()) {
        validator.fail(field, QStringLiteral("The %1 field must be a valid date.").arg(RequestValidator::label(field)));
        return {};
    }
    // Qt marks a text without an offset as local time of the machine. The same clock digits are
    // given the city offset here, not converted, so the result does not depend on the host's time
    // zone. With an offset of eight hours, 08:00 becomes 00:00 UTC.
    if (moment.timeSpec() == Qt::LocalTime)
        moment = QDateTime(moment.date(), moment.time(), Qt::OffsetFromUTC, kCityUtcOffsetSeconds);
    return moment.toUTC();
}

// A list of whole numbers; failures under "<field>.<index>".
std::optional<std::vector<qint64>> readIntegers(const Json &body, const char *field, RequestValidator &validator,
                                                const std::function<bool(qint64)> &known) {
    const auto it = body.find(field);
    // Absence is an empty list, not a failure, because whether the list may be empty depends on
    // the field and the scope; readRunRequest() decides that later. No value at all means a
    // failure was recorded.
    if (it == body.end() || it->is_null()) return std::vector<qint64>();
    if (!it->is_array()) {
        validator.fail(field, QStringLiteral("The %1 field must be an array.").arg(RequestValidator::label(field)));
        return std::nullopt;
    }
    std::vector<qint64> list;
    for (size_t i = 0; i < it->size(); ++i) {
        const Json &entry = (*it)[i];
        const std::string name = std::string(field) + "." + std::to_string(i);
        // The type test comes first, since get() throws on a string or an object. A number written
        // as 3.0 is a float to the JSON library and is refused too. The first bad entry ends the
        // reading, so one index at most is reported.
        if (!entry.is_number_integer() || !known(entry.get<qint64>())) {
            validator.fail(name.c_str(), QStringLiteral("The selected %1 is invalid.").arg(QString::fromStdString(name)));
            return std::nullopt;
        }
        // Repeats are dropped and the first occurrence keeps its place: [2, 1, 2] gives [2, 1].
        if (std::find(list.begin(), list.end(), entry.get<qint64>()) == list.end()) list.push_back(entry.get<qint64>());
    }
    return list;
}

// Looks the text up in a catalog of keys without regard to case, so "CSV" finds csv. Callers
// dereference the result once the validator passes, so a null from here has to go with a recorded
// failure.
const ReportKeyLabel *readKey(const char *field, std::span<const ReportKeyLabel> options, RequestValidator &validator) {
    const auto text = validator.requiredText(field);
    if (!text) return nullptr;
    const ReportKeyLabel *option = findKey(options, text->toLower());
    if (!option) validator.fail(field, QStringLiteral("The selected %1 is invalid.").arg(RequestValidator::label(field)));
    return option;
}

// The two halves of one run: the job is what the worker computes from, the record is what the
// store keeps and lists. readRunRequest() fills both from the same values, so that the file and
// its listing agree.
struct RunRequest {
    ReportJob job;
    GeneratedReport record;  // without its file
};

// Reads and checks a run request the way the builder writes it; the refusal, or the run with the
// stations it covers taken from the state at this moment.
std::variant<RunRequest, QHttpServerResponse> readRunRequest(ReportStore &store, BackendState &state,
                                                             const Account &caller, const Json &body) {
    // Checking goes in two rounds. The first reads the fields one by one and collects their
    // failures; the second, after the first passes() test, checks how the fields fit together.
    RequestValidator validator(body);
    const auto reportType = validator.requiredText("report_type");
    const ReportTemplate *report = reportType ? store.activeTemplate(*reportType, caller) : nullptr;
    // The test on reportType keeps a missing type from being reported as an invalid one as well.
    if (reportType && !report) validator.fail("report_type", QStringLiteral("The selected report type is invalid."));
    const ReportKeyLabel *scope = readKey("scope", reportScopes(), validator);
    const ReportKeyLabel *aggregation = readKey("aggregation", reportAggregations(), validator);
    const ReportKeyLabel *format = readKey("format", reportFormats(), validator);
    const QDateTime start = readMoment(body, "period_start_at", validator);
    const QDateTime end = readMoment(body, "period_end_at", validator);
    // A chosen station need only be found by its id here. The other two scopes draw on
    // activeStations() instead, which is not consulted for chosen stations.
    const auto stationIds = readIntegers(body, "weather_station_ids", validator,
                                         [&](qint64 id) { return state.stations.station(id) != nullptr; });
    const auto qcFilter = readIntegers(body, "qc_filter", validator,
                                       [](qint64 value) { return reportQcStatus(value) != nullptr; });
    // The code below dereferences report, scope, aggregation, format and both lists without
    // testing them. That holds only while a failed read above also records a failure, so a new
    // field must do the same.
    if (!validator.passes()) return validator.failureReply();

    RunRequest run;
    ReportJob &job = run.job;
    const QLatin1String scopeKey(scope->key);
    // An end equal to the start is refused too, since such a period has no length.
    if (end <= start)
        validator.fail("period_end_at", QStringLiteral("The period end at field must be a date after period start at."));
    const bool fine = QLatin1String(aggregation->key) == QLatin1String("raw") ||
                      QLatin1String(aggregation->key) == QLatin1String("hourly");
    const int maxDays = fine ? kFineResolutionMaxDays : kCoarseResolutionMaxDays;
    // The limit is compared in seconds and is inclusive: at a fine resolution 31 * 86400 = 2678400
    // seconds pass, and one second more is refused.
    if (end > start && start.secsTo(end) > qint64(maxDays) * 86400)
        validator.fail("period_end_at", QStringLiteral("The period must not be longer than %1 days at the %2 resolution.")
                                            .arg(maxDays)
                                            .arg(QString::fromUtf8(aggregation->label).toLower()));
    if (qcFilter->empty()) validator.fail("qc_filter", QStringLiteral("The qc filter field must have at least 1 item."));

    // Scope: the whole active network, one barangay's active stations, or the chosen stations.
    std::vector<const WeatherStation *> stations;
    // contains() has to come first: on a const JSON object, operator[] must not be asked for a key
    // that is absent. A null counts as not sent.
    const bool hasBarangay = body.contains("barangay_id") && !body["barangay_id"].is_null();
    if (scopeKey == QLatin1String("barangay")) {
        const auto id = validator.requiredInteger("barangay_id");
        const Barangay *barangay = id ? state.barangay(*id) : nullptr;
        // Testing id avoids a second message when the number itself was missing or malformed.
        if (id && !barangay) validator.fail("barangay_id", QStringLiteral("The selected barangay id is invalid."));
        if (barangay) {
            for (const WeatherStation *station : state.stations.activeStations())
                if (station->barangayId == barangay->id) stations.push_back(station);
            if (stations.empty())
                validator.fail("barangay_id", QStringLiteral("The selected barangay has no active weather station."));
            // May be filled for a run that was just refused; that does no harm, as the second
            // passes() test drops the run.
            run.record.barangay = std::make_pair(barangay->id, barangay->name);
            job.scopeLabel = QStringLiteral("Barangay %1").arg(barangay->name);
        }
    } else if (hasBarangay) {
        // A barangay sent with another scope contradicts the request, so it is refused rather than
        // silently ignored. The station ids are handled in the same way below.
        validator.fail("barangay_id", QStringLiteral("The barangay id field is prohibited unless scope is barangay."));
    }
    if (scopeKey == QLatin1String("stations")) {
        if (stationIds->empty())
            validator.fail("weather_station_ids",
                           QStringLiteral("The weather station ids field is required when scope is stations."));
        // Sorted so that the label and the station order do not depend on how the request listed
        // them: ids [7, 3] and [3, 7] describe the same run.
        std::vector<qint64> ascending = *stationIds;
        std::sort(ascending.begin(), ascending.end());
        QStringList codes;
        for (qint64 id : ascending) {
            // Not null, because readIntegers() already looked up each of these ids in the same
            // state.
            stations.push_back(state.stations.station(id));
            codes << stations.back()->stationId;
        }
        job.scopeLabel = QStringLiteral("Selected stations: %1").arg(codes.join(QStringLiteral(", ")));
        // The record names a station when exactly one was chosen; for several, the codes in the
        // scope label and the metadata have to do.
        if (stations.size() == 1)
            run.record.station = GeneratedReport::Station{stations[0]->id, stations[0]->stationId, stations[0]->stationName};
    } else if (!stationIds->empty()) {
        validator.fail("weather_station_ids",
                       QStringLiteral("The weather station ids field is prohibited unless scope is stations."));
    }
    if (scopeKey == QLatin1String("citywide")) {
        stations = state.stations.activeStations();
        job.scopeLabel = QStringLiteral("Citywide");
    }

    // Statistics: every variable of the template gets at least one it supports; raw runs need none.
    job.aggregation = QString::fromLatin1(aggregation->key);
    const auto statistics = body.find("statistics");
    // Only a value of the wrong type fails here. A missing or null object falls through, and at a
    // resolution other than raw each variable then reports its own missing statistics.
    if (statistics != body.end() && !statistics->is_null() && !statistics->is_object())
        validator.fail("statistics", QStringLiteral("The statistics field must be an object."));
    for (const QString &key : report->metrics) {
        ReportMetricChoice choice{reportMetric(key), {}};
        // A template key that the metric catalog does not know is left out of the run without
        // failing it.
        if (!choice.metric) continue;
        if (!job.raw()) {
            const std::string field = "statistics." + key.toStdString();
            // A variable absent from the object yields a JSON null, which the array test below
            // catches together with values of the wrong type.
            const Json chosen = statistics != body.end() && statistics->is_object() ? statistics->value(key.toStdString(), Json())
                                                                                  : Json();
            if (!chosen.is_array() || chosen.empty()) {
                validator.fail(field.c_str(), QStringLiteral("The %1 field must have at least 1 item.").arg(QString::fromStdString(field)));
                continue;
            }
            // Unlike readIntegers(), this goes on after a bad entry, so one reply names all the
            // wrong statistics by index.
            for (size_t i = 0; i < chosen.size(); ++i) {
                const QString statisticKey = chosen[i].is_string() ? fromStd(chosen[i].get<std::string>()).trimmed().toLower() : QString();
                const ReportStatistic *statistic = reportStatistic(statisticKey);
                // A statistic must exist and also be supported by this variable; both cases get
                // the same message.
                if (!statistic || !choice.metric->supports(statisticKey)) {
                    const std::string name = field + "." + std::to_string(i);
                    validator.fail(name.c_str(), QStringLiteral("The selected %1 is invalid.").arg(QString::fromStdString(name)));
                    continue;
                }
                // Compares catalog pointers, not text, so dropping repeats relies on
                // reportStatistic() giving the same pointer for the same key. Keys were trimmed
                // and lower-cased before, so "Max" and "max" are looked up as one key.
                if (std::find(choice.statistics.begin(), choice.statistics.end(), statistic) == choice.statistics.end())
                    choice.statistics.push_back(statistic);
            }
        }
        job.metrics.push_back(std::move(choice));
    }
    // The loop above walks the template's variables and would not notice extra keys in the
    // request, so those are looked for from the other side. Raw runs ignore the object's contents.
    if (!job.raw() && statistics != body.end() && statistics->is_object())
        for (const auto &[key, value] : statistics->items())
            if (!report->metrics.contains(fromStd(key))) {
                const std::string field = "statistics." + key;
                validator.fail(field.c_str(), QStringLiteral("The %1 field is not a variable of this template.").arg(fromStd(key)));
            }

    // Workbooks name their grouping; the groupings accepted are exactly those the catalog offers.
    job.format = QString::fromLatin1(format->key);
    // Other formats skip this block: a grouping sent with them is ignored, sheetGrouping stays
    // empty and the metadata shows null.
    if (job.format == QLatin1String("xlsx")) {
        const Json xlsx = body.value("xlsx", Json());
        const Json grouping = xlsx.is_object() ? xlsx.value("sheet_grouping", Json()) : Json();
        const ReportKeyLabel *option =
            grouping.is_string() ? findKey(reportSheetGroupings(), fromStd(grouping.get<std::string>()).trimmed().toLower()) : nullptr;
        if (!option) validator.fail("xlsx.sheet_grouping", QStringLiteral("The selected xlsx.sheet grouping is invalid."));
        else job.sheetGrouping = QString::fromLatin1(option->key);
    }
    // The last point of refusal. The steps below take a report number and an id from the store, so
    // a refused request must leave before them.
    if (!validator.passes()) return validator.failureReply();

    // Read once and used for the number, the generation time and the snapshot, so that these
    // cannot fall on different sides of midnight.
    const QDateTime now = state.now();
    // The number stays reserved until releaseReportNumber() is called. Whoever takes a run from
    // this function must release it, whether or not the report gets made.
    job.reportNumber = store.reserveReportNumber(now);
    job.title = report->title;
    job.templateId = report->id;
    job.scopeType = QString::fromLatin1(scope->key);
    // Adds the count, as in "Citywide (12 stations)" or "(1 station)". Chosen stations are already
    // listed by code, so they need none.
    if (scopeKey != QLatin1String("stations"))
        job.scopeLabel += QStringLiteral(" (%1 station%2)").arg(stations.size()).arg(stations.size() == 1 ? "" : "s");
    job.periodStart = start;
    job.periodEnd = end;
    for (qint64 value : *qcFilter) job.qcFilter.push_back(int(value));
    // Sorted so that the same filter sent in another order gives the same job and metadata.
    std::sort(job.qcFilter.begin(), job.qcFilter.end());
    job.generatedAt = now;
    job.generatedBy = caller.name;
    // computeReport() is handed the job and not the state, so the network it works from is the one
    // captured here, before the work moves to another thread.
    job.network = std::make_shared<const NetworkSnapshot>(NetworkSnapshot::take(state, stations, now));

    GeneratedReport &record = run.record;
    // Taken before the report exists: a run that fails later leaves a gap in the ids, and the ids
    // follow the order of acceptance, not of completion.
    record.id = store.nextReportId++;
    record.reportNumber = job.reportNumber;
    record.title = job.title;
    record.reportType = job.templateId;
    record.scopeType = job.scopeType;
    record.format = job.format;
    record.generatedById = caller.id;
    record.generatedByName = caller.name;
    record.generatedAt = now;
    record.periodStart = start;
    record.periodEnd = end;
    // The file name depends on the report number, so the job must have its number by now.
    record.fileName = job.fileName();
    Json statisticsJson = Json::object();
    for (const ReportMetricChoice &choice : job.metrics) {
        Json keys = Json::array();
        for (const ReportStatistic *statistic : choice.statistics) keys.push_back(statistic->key);
        // For a raw run the object stays empty, as its variables carry no statistics.
        if (!job.raw()) statisticsJson[choice.metric->key] = keys;
    }
    Json ids = Json::array();
    for (const WeatherStation *station : stations) ids.push_back(toStd(station->stationId));
    // Not yet complete: row_count is added once the table has been computed.
    record.metadata = Json{{"aggregation", toStd(job.aggregation)},
                           {"statistics", statisticsJson},
                           {"qc_filter", job.qcFilter},
                           {"xlsx_sheet_grouping", job.sheetGrouping.isEmpty() ? Json(nullptr) : Json(toStd(job.sheetGrouping))},
                           {"timezone", "Asia/Manila"},
                           {"station_ids", ids}};
    return run;
}

// One finished run recorded `count` times, each with its own id and number, generated a second apart
// back from now: the reports of a busy office. The runs share one file, as identical runs would
// have identical files.
void recordRepeatedRun(ReportStore &store, BackendState &state, const Account &caller, int count) {
    const QDateTime now = state.now();
    const QString type = QStringLiteral("daily_weather_monitoring");
    const ReportTemplate *report = store.activeTemplate(type, caller);
    // Without this template for the caller, nothing is seeded.
    if (!report) return;
    // Each variable with the statistics the catalog gives it by default, as the builder sends them.
    Json statistics = Json::object();
    for (const QString &key : report->metrics) {
        if (const ReportMetric *metric = reportMetric(key)) {
            Json chosen = Json::array();
            for (const char *statistic : metric->defaults) chosen.push_back(statistic);
            statistics[toStd(key)] = chosen;
        }
    }
    Json qc = Json::array();
    for (const ReportQcStatus &status : reportQcStatuses()) qc.push_back(status.value);
    const Json body{{"report_type", toStd(type)},
                    {"scope", "citywide"},
                    {"aggregation", "daily"},
                    {"statistics", statistics},
                    {"format", "csv"},
                    {"period_start_at", toStd(cityOffsetText(now.addDays(-7)))},
                    {"period_end_at", toStd(cityOffsetText(now))},
                    {"qc_filter", qc}};
    // The body goes through the same reading as a request over HTTP, so seeded reports obey the
    // same rules and carry the same metadata.
    auto run = readRunRequest(store, state, caller, body);
    auto *prepared = std::get_if<RunRequest>(&run);
    if (!prepared) {
        qWarning("The stand-in backend could not make its seeded run: %s",
                 std::get<QHttpServerResponse>(run).data().constData());
        return;
    }
    // The copies below get their own numbers, so the one reserved for the shared run is given back
    // unused.
    store.releaseReportNumber(prepared->job.reportNumber);
    // Computed once, on the calling thread, however many copies are asked for.
    const ReportTable table = computeReport(prepared->job);
    const ReportArtifact artifact = writeReportFile(prepared->job, table);
    GeneratedReport record = std::move(prepared->record);
    record.file = artifact.bytes;
    record.mimeType = artifact.mimeType;
    record.fileSha256 = QCryptographicHash::hash(record.file, QCryptographicHash::Sha256);
    record.snapshotSha256 = reportSnapshotDigest(prepared->job, table);
    record.metadata["row_count"] = qint64(table.rows.size());
    // Oldest first, so that each day's numbers run up with the time.
    ReportJob named = prepared->job;
    QString day;
    int sequence = 0;
    // Counts down so that the last copy falls on now: for a count of 3 the times are now - 2 s,
    // now - 1 s and now.
    for (int i = count - 1; i >= 0; --i) {
        GeneratedReport copy = record;
        // Replaces the id given by readRunRequest(), which no stored copy keeps.
        copy.id = store.nextReportId++;
        copy.generatedAt = now.addSecs(-i);
        const QString prefix = QStringLiteral("RPT-%1-").arg(cityTime(copy.generatedAt).toString(QStringLiteral("yyyyMMdd")));
        // True for the first copy and again when the run of seconds crosses midnight in city time.
        // The sequence then starts from the next number of that day.
        if (prefix != day) {
            day = prefix;
            // Cuts the prefix off to get the bare counter: RPT-yyyyMMdd-0007 gives 7. Later copies
            // of the same day count on from it without asking the store.
            sequence = store.nextReportNumber(copy.generatedAt).mid(prefix.size()).toInt();
        }
        // Padded to at least four digits: 7 becomes 0007, while 10000 keeps its five.
        copy.reportNumber = prefix + QStringLiteral("%1").arg(sequence++, 4, 10, QLatin1Char('0'));
        // Each file is named after its own report, as each run's is.
        named.reportNumber = copy.reportNumber;
        copy.fileName = named.fileName();
        store.reports.push_back(std::move(copy));
    }
}

// Holds the handlers behind the routes. All of them start with begin(), and look reports up in the
// store only after it. Lookups and changes to the store happen on the server's thread; work sent
// to a worker gets its own values or a shared job.
class ReportRoutes {
public:
    ReportRoutes(std::shared_ptr<ReportStore> store, BackendState &state, ReplyWorkers &workers)
        : store_(std::move(store)), state_(state), workers_(workers) {}

    QHttpServerResponse summary(const QHttpServerRequest &request) {
        Caller caller;
        // A refusal is moved out because a QHttpServerResponse cannot be copied.
        if (auto refusal = begin(request, caller)) return std::move(*refusal);
        qint64 templates = 0, today = 0, csv = 0;
        for (const ReportTemplate &report : store_->templates)
            if (report.active() && store_->visible(report, *caller.account)) ++templates;
        // The day is the city's, not the UTC one: with an offset of eight hours, a report made at
        // 17:00 UTC already belongs to the next day.
        const QDate day = cityTime(state_.now()).date();
        const GeneratedReport *latest = nullptr;
        for (const GeneratedReport &report : store_->reports) {
            // Archived reports still count towards today, but not towards the CSV files below. The
            // latest report is the one with the highest id, archived or not.
            if (cityTime(report.generatedAt).date() == day) ++today;
            if (!report.archived && report.format == QLatin1String("csv")) ++csv;
            if (!latest || report.id > latest->id) latest = &report;
        }
        return dataReply(Json{{"templates_count", templates},
                              {"generated_today", today},
                              {"pending_review", 0},
                              {"csv_ready", csv},
                              {"latest_report_number", latest ? Json(toStd(latest->reportNumber)) : Json(nullptr)}});
    }

    QHttpServerResponse options(const QHttpServerRequest &request) {
        Caller caller;
        if (auto refusal = begin(request, caller)) return std::move(*refusal);
        return dataReply(reportOptionsJson(state_));
    }

    QHttpServerResponse recent(const QHttpServerRequest &request) {
        Caller caller;
        if (auto refusal = begin(request, caller)) return std::move(*refusal);
        const bool archived = includeArchived(request);
        std::vector<const GeneratedReport *> list;
        for (const GeneratedReport &report : store_->reports)
            if (archived || !report.archived) list.push_back(&report);
        // Newest first. The id settles equal times, which gives a fixed order however the reports
        // were appended.
        std::sort(list.begin(), list.end(), [](const GeneratedReport *a, const GeneratedReport *b) {
            return a->generatedAt != b->generatedAt ? a->generatedAt > b->generatedAt : a->id > b->id;
        });
        Json rows = Json::array();
        for (const GeneratedReport *report : list) rows.push_back(generatedReportJson(*report, *caller.account));
        return dataReply(rows);
    }

    // Archives or restores a report, depending on the boolean sent. An unknown report is answered
    // before the body is looked at, and a malformed body before the caller's right to change the
    // report.
    QHttpServerResponse archive(const QString &id, const QHttpServerRequest &request) {
        Caller caller;
        if (auto refusal = begin(request, caller)) return std::move(*refusal);
        const auto key = reportId(id);
        GeneratedReport *report = key ? store_->report(*key) : nullptr;
        if (!report) return reportNotFound();
        const auto body = requestBody(request);
        if (!body) return invalidBodyReply();
        const auto archived = body->find("is_archived");
        // Takes a real JSON boolean; 1 or "true" is refused as invalid.
        if (archived == body->end() || !archived->is_boolean()) {
            RequestValidator validator(*body);
            validator.fail("is_archived", QStringLiteral("The is archived field must be true or false."));
            return validator.failureReply();
        }
        // Compared as JSON values, so an override of another type, such as "true" or 1, counts as
        // not given instead of throwing.
        const bool overridden = body->value("administrative_override", Json(false)) == Json(true);
        // Owners may change their own reports. An administrator must also send the override for
        // someone else's; the role alone is not enough.
        if (report->generatedById != caller.account->id && !(isAdministrator(*caller.account) && overridden))
            return messageReply(QStringLiteral("Only administrators may archive or restore another user's report."),
                                Status::Forbidden);
        report->archived = archived->get<bool>();
        // Restoring clears the time, so archivedAt is set just while the report is archived.
        report->archivedAt = report->archived ? state_.now() : QDateTime();
        return dataReply(generatedReportJson(*report, *caller.account));
    }

    PreparedReply exportData(const QString &id, const QHttpServerRequest &request) {
        Caller caller;
        if (auto refusal = begin(request, caller)) return std::move(*refusal);
        const auto key = reportId(id);
        // This pointer leads into the store, whose contents may change before the worker runs. The
        // work therefore captures the fields and not the pointer; Qt shares their data, so the
        // file's bytes are not duplicated by that.
        const GeneratedReport *report = key ? store_->report(*key) : nullptr;
        if (!report) return reportNotFound();
        // Encoded on a worker: a month of readings as a PDF is megabytes.
        return ReplyWork([file = report->file, name = report->fileName, mime = report->mimeType, sha = report->fileSha256] {
            return dataReply(Json{{"filename", toStd(name)},
                                  {"mime_type", toStd(mime)},
                                  {"content_encoding", "base64"},
                                  {"content_base64", file.toBase64().toStdString()},
                                  {"size_bytes", qint64(file.size())},
                                  {"sha256", toStd(QString::fromLatin1(sha.toHex()))},
                                  {"immutable", true}});
        });
    }

    // The responder must be written to once on each path: directly for a refusal or an earlier
    // answer, and otherwise through the workers.
    void generate(const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        Caller caller;
        if (auto refusal = begin(request, caller)) {
            refusal->write(std::move(responder));
            return;
        }
        // Yields either a reply to send as it stands, in which case no run is started, or a claim.
        // Once there is a claim, each path below passes its reply to keepCreated().
        auto claimed = claimCreate(state_, request);
        if (auto *answered = std::get_if<QHttpServerResponse>(&claimed)) {
            answered->write(std::move(responder));
            return;
        }
        const CreateClaim claim = std::get<CreateClaim>(claimed);
        // Refusals are kept under the claim too, not just successes. The responder is moved from,
        // so a call to this must be the last thing done.
        const auto refuse = [&](QHttpServerResponse reply) {
            keepCreated(state_, claim, reply);
            reply.write(std::move(responder));
        };
        const auto body = requestBody(request);
        if (!body) return refuse(invalidBodyReply());
        auto run = readRunRequest(*store_, state_, *caller.account, *body);
        if (auto *refused = std::get_if<QHttpServerResponse>(&run)) return refuse(std::move(*refused));
        // Shared because the worker's closure and the closure it returns both use the run: the
        // first adds the row count, the second moves the record out.
        auto prepared = std::make_shared<RunRequest>(std::get<RunRequest>(std::move(run)));
        // The id is carried instead of the account pointer, as the account may be gone by the time
        // the worker is done; it is looked up again when recording.
        const qint64 callerId = caller.account->id;
        // The figures and the file are made on a worker; the report is recorded on the server's thread.
        workers_.answerRecorded(std::move(responder), [prepared, claim, callerId, store = store_, &state = state_] {
            std::shared_ptr<ReportArtifact> artifact;
            QByteArray snapshot;
            // Failures are turned into an empty artifact here, so that the recording step still
            // runs, releases the number and answers the request.
            try {
                const ReportTable table = computeReport(prepared->job);
                artifact = std::make_shared<ReportArtifact>(writeReportFile(prepared->job, table));
                snapshot = reportSnapshotDigest(prepared->job, table);
                prepared->record.metadata["row_count"] = qint64(table.rows.size());
            } catch (const std::exception &) {
                // The file may already have been written when the digest throws; dropping it keeps
                // a half-finished run from being recorded.
                artifact.reset();
            }
            // This part touches the store and the state, which the computing part above leaves
            // alone.
            return std::function<QHttpServerResponse()>([prepared, artifact, snapshot, claim, callerId, store, &state] {
                QHttpServerResponse reply = messageReply(QStringLiteral("The report could not be generated."),
                                                         Status::InternalServerError);
                Account *caller = state.account(callerId);
                // Done for success and failure alike. On success the stored record carries the
                // number from here on.
                store->releaseReportNumber(prepared->job.reportNumber);
                // A caller whose account has disappeared in the meantime gets the failure reply,
                // and the finished file is discarded.
                if (artifact && caller) {
                    GeneratedReport record = std::move(prepared->record);
                    record.file = artifact->bytes;
                    record.mimeType = artifact->mimeType;
                    record.fileSha256 = QCryptographicHash::hash(record.file, QCryptographicHash::Sha256);
                    record.snapshotSha256 = snapshot;
                    store->reports.push_back(std::move(record));
                    // Read back from the store, since the local record has just been moved into
                    // it.
                    reply = dataReply(generatedReportJson(store->reports.back(), *caller), Status::Created);
                }
                keepCreated(state, claim, reply);
                return reply;
            });
        });
    }

private:
    // Lets office users through and fills in the caller, whose account the handlers then
    // dereference. The purge comes after the access check and before any handler looks up a
    // report, because it may alter the list that such pointers lead into.
    std::optional<QHttpServerResponse> begin(const QHttpServerRequest &request, Caller &caller) {
        if (auto refusal = refuseNonOfficeUser(request, state_, caller)) return refusal;
        store_->purge(state_.now());
        return std::nullopt;
    }

    std::shared_ptr<ReportStore> store_;
    // The state and the workers are held by reference and must outlive the server's routes. The
    // store is shared, as the template routes and pending work use it as well.
    BackendState &state_;
    ReplyWorkers &workers_;
};

} // namespace

// Does nothing when the seeding account does not exist or the count is zero or negative.
void seedGeneratedReports(ReportStore &store, BackendState &state, int count) {
    const Account *office = state.accountByEmail(QStringLiteral("staff@tovran.demo"));
    if (office && count > 0) recordRepeatedRun(store, state, *office, count);
}

std::shared_ptr<ReportStore> registerReportRoutes(QHttpServer &server, BackendState &state, ReplyWorkers &workers) {
    auto store = std::make_shared<ReportStore>(ReportStore::seeded(state));
    // Given the same store, so that changes to templates show in the report routes at once.
    registerReportTemplateRoutes(server, state, store);
    // Each route's closure holds a share of this object, which keeps it alive after this function
    // returns.
    auto routes = std::make_shared<ReportRoutes>(store, state, workers);
    const QString base = QStringLiteral("/api/admin/reports");
    server.route(base + QStringLiteral("/summary"), Method::Get,
                 [routes](const QHttpServerRequest &request) { return routes->summary(request); });
    server.route(base + QStringLiteral("/options"), Method::Get,
                 [routes](const QHttpServerRequest &request) { return routes->options(request); });
    server.route(base + QStringLiteral("/recent"), Method::Get,
                 [routes](const QHttpServerRequest &request) { return routes->recent(request); });
    server.route(base + QStringLiteral("/generated/<arg>/archive"), Method::Patch,
                 [routes](const QString &id, const QHttpServerRequest &request) { return routes->archive(id, request); });
    server.route(base + QStringLiteral("/generate"), Method::Post,
                 [routes](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                     routes->generate(request, std::move(responder));
                 });
    // exportData() runs at once on the server's thread, where it may read the store; what goes to
    // the workers is a finished refusal or the encoding still to be done.
    server.route(base + QStringLiteral("/<arg>/export-data"), Method::Get,
                 [routes, &workers](const QString &id, const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                     workers.answer(std::move(responder), routes->exportData(id, request));
                 });
    // Returned so that the caller can work on the same store the routes use, for instance to seed
    // it with reports.
    return store;
}

} // namespace devbackend
