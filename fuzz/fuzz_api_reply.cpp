// Replies of the backend: the content type on the first line, the body after
// it (the form of the found inputs). Decoded as the client decodes them, then
// read by every reader of reply data, and what the charts and the citizen
// app build from a read reply is built too. The readers that take the
// reply's bytes get them in the pieces a reply arrives in, and those that
// stand in for a document reader must agree with it. The suite replays the
// found inputs through this same function.
#include "core/auth/auth_session.h"
#include "core/network/api_client.h"
#include "core/network/reply_list_reader.h"
#include "core/network/reply_on_worker.h"
#include "core/platform/windows/windows_display_info.h"
#include "core/services/map_station_model.h"
#include "core/services/public_barangay_api_service.h"
#include "core/services/station_map_reply_reader.h"
#include "core/services/barangay_option_model.h"
#include "features/alerts/data/alert_center_api_service.h"
#include "features/alerts/models/alert_center_models.h"
#include "features/analytics/data/analytics_request.h"
#include "features/analytics/models/heat_temperature_analytics_model.h"
#include "features/analytics/models/rainfall_analytics_model.h"
#include "features/analytics/models/wind_analytics_model.h"
#include "features/analytics/widgets/rainfall_chart_model.h"
#include "features/analytics/widgets/wind_chart_model.h"
#include "features/app_update/models/app_release_model.h"
#include "features/application_branding/data/application_branding_api_service.h"
#include "features/application_branding/models/application_branding_model.h"
#include "features/bdrrm/data/bdrrm_monitoring_api_service.h"
#include "features/bdrrm/models/bdrrm_station_model.h"
#include "features/citizen/data/citizen_map_api_service.h"
#include "features/citizen/data/citizen_weather_api_service.h"
#include "features/citizen/models/citizen_advisory_model.h"
#include "features/citizen/models/citizen_map_choropleth.h"
#include "features/citizen/models/citizen_map_layer_type.h"
#include "features/citizen/models/citizen_weather_texts.h"
#include "features/dashboard/models/admin_dashboard_models.h"
#include "features/integrations/models/integration_credential_test_result.h"
#include "features/integrations/models/third_party_integration_status.h"
#include "features/operations_center/data/operations_center_configuration_catalog_api_service.h"
#include "features/operations_center/data/operations_center_layout_api_service.h"
#include "features/operations_center/data/operations_center_live_data_api_service.h"
#include "features/operations_center/data/operations_center_trend_data_api_service.h"
#include "features/operations_center/models/operations_center_detached_widget_request.h"
#include "features/operations_center/models/operations_center_layout.h"
#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/models/operations_center_widget_config.h"
#include "features/operations_center/widgets/operations_center_trend_chart_model.h"
#include "features/operations_center/widgets/operations_center_trend_tile_rules.h"
#include "features/reports/data/report_builder_api_service.h"
#include "features/reports/data/reports_api_service.h"
#include "features/reports/models/generated_report_model.h"
#include "features/reports/models/report_export_model.h"
#include "features/reports/models/report_run_request_model.h"
#include "features/reports/models/report_summary_model.h"
#include "features/reports/models/report_template_governance_model.h"
#include "features/reports/models/report_template_model.h"
#include "features/reports/widgets/reports_view_rules.h"
#include "shared/widgets/chart/chart_axis.h"
#include "features/stations/controllers/station_registration_state.h"
#include "features/stations/models/station_management_model.h"
#include "features/stations/models/station_summary_model.h"
#include "features/users/models/admin_user_model.h"
#include "features/users/models/admin_users_response_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace tovran;

namespace {
// Each reader gets a call of its own, so that one refusal does not keep the next reader from the
// input. Only std::exception is caught: anything else thrown escapes and ends the run. std::abort
// throws nothing, so a failed check inside a read still stops the process.
template <typename Read> void tryRead(Read &&read) {
    try {
        read();
    } catch (const std::exception &) {
        // Refusing an input is the reader's right; only crashes and undefined behaviour count.
    }
}

// Gives the same value to every single-record reader, whichever record it was written for, so each
// also meets objects of a foreign shape, members of the wrong type and values that are no object
// at all. The results are mostly dropped, since reaching the end is the test; the display record
// is also checked for its content.
void readObject(const Json &value) {
    tryRead([&] { ApplicationBrandingModel::fromJson(value); });
    tryRead([&] { MapStationModel::fromJson(value); });
    tryRead([&] { AdminUserModel::fromJson(value); });
    tryRead([&] { AdminUsersPaginationMeta::fromJson(value); });
    tryRead([&] { DashboardSummaryModel::fromJson(value); });
    tryRead([&] { StationHealthItemModel::fromJson(value); });
    tryRead([&] { RainfallOverviewModel::fromJson(value); });
    tryRead([&] { RainfallPeakModel::fromJson(value); });
    tryRead([&] { ForecastDayModel::fromJson(value); });
    tryRead([&] { CurrentWeatherModel::fromJson(value); });
    tryRead([&] { AppReleaseModel::fromJson(value); });
    tryRead([&] { CitizenBarangayOption::fromJson(value); });
    tryRead([&] { AuthSession::fromUserJson(QStringLiteral("token"), value); });
    tryRead([&] { SessionBarangay::tryParse(value); });
    tryRead([&] { AuthSession::parsePermissions(value); });
    tryRead([&] { AuthSession::parseNotificationPreferences(value); });
    tryRead([&] { StationManagementModel::fromJson(value); });
    tryRead([&] { StationSummaryModel::fromJson(value); });
    tryRead([&] { AlertCenterDataModel::fromJson(value); });
    tryRead([&] { OperationalAlertModel::fromJson(value); });
    tryRead([&] { IncidentReportModel::fromJson(value); });
    tryRead([&] { BarangayOptionModel::fromJson(value); });
    tryRead([&] { BdrrmStationModel::fromJson(value); });
    tryRead([&] { RainfallAnalyticsModel::fromJson(value); });
    tryRead([&] { HeatTemperatureAnalyticsModel::fromJson(value); });
    tryRead([&] { WindAnalyticsModel::fromJson(value); });
    tryRead([&] { IntegrationCredentialTestResult::fromJson(value); });
    tryRead([&] { ThirdPartyIntegrationStatus::fromJson(value); });
    tryRead([&] { ThirdPartyIntegrationTestStatus::fromJson(value); });
    tryRead([&] { OperationsCenterLiveStation::fromJson(value); });
    tryRead([&] { OperationsCenterLayout::fromJson(value); });
    tryRead([&] { OperationsCenterLayoutItem::fromJson(value); });
    tryRead([&] { OperationsCenterWidgetConfig::fromJson(value); });
    tryRead([&] { OperationsCenterDetachedWidgetRequest::fromJson(value); });
    tryRead([&] {
        // A display record gives only numbers a window can be placed by, and
        // travels on to a further window as it was written.
        const auto display = WindowsDisplayInfo::fromJson(value);
        // A record without a scale factor is tested as 1.0, so its absence does not fail the
        // check.
        for (const double number : {display.width(), display.height(), display.workAreaX(), display.workAreaY(),
                                    display.workAreaWidth(), display.workAreaHeight(),
                                    display.scaleFactor().value_or(1.0)}) {
            // Written as a negated "at most" because a comparison with NaN is false: NaN fails
            // this test, while "greater than" would let it through.
            if (!(std::abs(number) <= WindowsDisplayInfo::largestExtent)) std::abort();
        }
        // Writing the record out and reading it back must give an equal one.
        if (WindowsDisplayInfo::fromJson(display.toJson()) != display) std::abort();
    });
    tryRead([&] { ReportSummaryModel::fromJson(value); });
    tryRead([&] { ReportTemplateModel::fromJson(value); });
    tryRead([&] { ReportTemplateGovernanceModel::fromJson(value); });
    // Report and export are read from the same value because the file name is worked out from
    // both. The calls after fromJson are made for the work they do on what was kept. A throw skips
    // the rest of this block only.
    tryRead([&] {
        const auto report = GeneratedReportModel::fromJson(value);
        report.scope();
        const auto exported = ReportExportModel::fromJson(value);
        exported.fileNameFor(report);
        exported.bytes();
    });
}

// Charts and lists are built from what a reply held; their loops run over the
// reply's numbers, so only a bounded few read-outs are asked for per input.
constexpr int readOutsPerChart = 8;

// Runs the whole path of a trend tile for one station: history, series, model, labels, scales and
// tooltips, once for each of the five listed widget types. crossCheckTrend() calls it with trends
// that were read from bytes.
void buildTrendCharts(const OperationsCenterStationTrend &trend) {
    using Type = OperationsCenterWidgetType;
    for (const Type type : {Type::temperature, Type::humidity, Type::wind, Type::pressure, Type::rainfall}) {
        operationsCenterTrendHistory(type, &trend, false, false, std::nullopt);
        const auto series = operationsCenterTrendSeriesFor(type, trend);
        const auto model = OperationsCenterTrendChartModel::build(trend.windowStart, trend.windowEnd, series,
                                                                  operationsCenterTrendValueDecimals(type));
        model.legendLabels();
        // Blends the model with itself halfway, so both sides have the same sets and spots.
        OperationsCenterTrendChartModel::interpolate(model, model, 0.5);
        const ChartScale x(model.minX(), model.maxX(), 40, 400);
        // The range runs from 200 to 10 because screen coordinates grow downwards: the lowest
        // value belongs at the bottom.
        const ChartScale y(model.minY(), model.maxY(), 200, 10);
        for (const auto &tick : model.valueTicks()) y.map(tick.position);
        for (const auto &tick : model.timeTicks()) x.map(tick.position);
        // The limit holds for each set, so three sets of 100 spots give 24 tooltips. std::min is
        // given its type because readOutsPerChart is an int and size() is not.
        for (int set = 0; set < model.sets().size(); ++set)
            for (int spot = 0; spot < std::min<int>(readOutsPerChart, model.sets()[set].spots.size()); ++spot)
                model.tooltipText(set, spot);
    }
}

// Throws when the data is refused, so callers wrap it in tryRead. The geometry has a fixed size,
// which makes the result depend on the input alone.
void buildRainfallChart(const Json &data) {
    const auto rainfall = RainfallAnalyticsModel::fromJson(data);
    const auto points = RainfallChartPoint::fromTimeline(rainfall.timeline);
    const RainfallChartGeometry geometry(QSizeF(632, 330), points);
    for (const char *range : {"1h", "24h", "1y"})
        RainfallChartGeometry::visibleLabelIndices(int(points.size()), QLatin1String(range));
    RainfallChartGeometry::segments(points);
    // The measuring function stands in for font metrics with 6 units per character, so "12.5"
    // measures 24 and no font is needed.
    geometry.valueLabels(points, RainfallChartText::unit(QStringLiteral("24h")),
                         [](const QString &text) { return 6.0 * text.size(); }, 14);
    // Looks up the left edge, a point inside and a point one unit short of the right edge of the
    // 632 wide chart.
    for (const qreal at : {0.0, 100.0, 631.0}) geometry.indexAt(at);
    // An empty timeline makes the bound 0, so points[i] is never reached.
    for (int i = 0; i < std::min<int>(readOutsPerChart, points.size()); ++i) {
        geometry.tooltipRect(i, points);
        RainfallChartText::tooltip(points[i], QStringLiteral("mm"), rainfall.timeline.secondaryMetric,
                                   rainfall.timeline.secondaryUnit);
    }
}

// Same approach as the rainfall chart: a fixed size, a few pointer positions and a bounded number
// of tooltips. A refusal is left to the caller.
void buildWindChart(const Json &data) {
    const auto wind = WindAnalyticsModel::fromJson(data);
    const WindChartGeometry geometry(QSizeF(600, 260), wind.history);
    geometry.axisLabels();
    // Holds one entry per history point, empty where the average is missing, so an index means the
    // same point in both lists and runs() sees the gaps.
    QList<std::optional<double>> speeds;
    for (const auto &point : wind.history) speeds << point.averageWindSpeedKph;
    WindChartGeometry::runs(speeds);
    // Covers all points, not just the first few, and places a missing speed at 0.
    for (int i = 0; i < wind.history.size(); ++i) geometry.yOf(speeds[i].value_or(0));
    for (const qreal at : {0.0, 100.0, 590.0}) geometry.hoverIndexAt(at, 100);
    for (int i = 0; i < std::min<int>(readOutsPerChart, wind.history.size()); ++i) {
        geometry.tooltipLeft(i);
        WindText::hoverTime(wind.history[i]);
        WindText::axisTime(wind.history[i]);
        WindText::number(wind.history[i].maximumWindGustKph);
    }
}

// A run as the builder would send it from this catalog: its first choice of
// everything, every station, metric and quality flag.
void buildRunRequest(const Json &reply) {
    // A refusal here leaves the function at once, so no request is built from a catalog that could
    // not be read.
    const auto options = ReportBuilderApiService::readOptionsReply(reply);
    ReportRunRequestModel request;
    request.templateId = QStringLiteral("template");
    // The period is fixed at one day instead of being taken from the clock, so an input builds the
    // same request whenever it is replayed.
    request.periodStartAt = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    request.periodEndAt = QDateTime(QDate(2026, 3, 2), QTime(0, 0));
    // first() must not be called on an empty list, hence the test before each use; an empty list
    // leaves the request's own default in place.
    if (!options.scopes.isEmpty()) request.scope = options.scopes.first().key;
    if (!options.barangays.isEmpty()) request.barangayId = options.barangays.first().id;
    for (const auto &station : options.weatherStations) request.weatherStationIds << station.id;
    if (!options.aggregations.isEmpty()) request.aggregation = options.aggregations.first().key;
    for (const auto &metric : options.metrics) request.statistics.append({metric.key, metric.defaultStatistics});
    for (const auto &status : options.qcStatuses) request.qcValues << status.value;
    if (!options.formats.isEmpty()) request.format = options.formats.first().key;
    if (!options.xlsxSheetGroupings.isEmpty()) request.xlsxSheetGrouping = options.xlsxSheetGroupings.first().key;
    // Builds the review rows and the JSON from the same request, each of which goes through the
    // choices made above.
    reviewRows(request, std::nullopt);
    request.toJson();
}

// Offers the same reply to the weather and the map readers. Each has its own tryRead, since a body
// that one accepts will often be refused by the other.
void buildCitizenViews(const ApiReplyBody &arrived) {
    tryRead([&] {
        const auto forecast = readReplyBody(arrived, &CitizenWeatherApiService::parseReply);
        citizenAdvisoriesFor(forecast);
        // The greeting is asked for at hours spread over the day, midnight included.
        for (const int hour : {0, 6, 12, 19}) citizenWeatherGreeting(forecast, hour);
        for (int i = 0; i < forecast.daily.size(); ++i) {
            const auto &day = forecast.daily[i];
            // The first day is flagged separately from those after it.
            citizenDayLabel(day, i == 0);
            citizenDayDate(day);
            citizenDayTemperatures(day);
            citizenDayRain(day);
            citizenWeatherLabel(day.weatherCode);
            citizenWeatherIcon(day.weatherCode);
        }
    });
    tryRead([&] {
        CitizenMapChoropleth::Scene scene;
        scene.rows = readReplyBody(arrived, &CitizenMapApiService::parseReply).layers;
        // A small square boundary for each of the first rows, so that labels are placed.
        for (int i = 0; i < std::min<int>(32, scene.rows.size()); ++i) {
            // Squares lie side by side from west to east: row 3 spans longitude 121.03 to 121.04,
            // between latitude 14.0 and 14.01. The first corner is repeated at the end to close
            // the ring.
            const double left = 121.0 + 0.01 * i;
            MapPolygon square;
            square.points = {{14.0, left}, {14.0, left + 0.01}, {14.01, left + 0.01}, {14.01, left}, {14.0, left}};
            // The boundary carries the name of its own row, the one thing here that links the two.
            // Rows past the first 32 get no boundary.
            scene.boundaries << BarangayMapPolygon{scene.rows[i].barangay.name, {square}};
        }
        // Each layer is built over the same scene, then asked about each row, so every combination
        // of layer and row is tried. A row without a reading for the layer has no label priority
        // to work out.
        for (const auto layer : CitizenMapLayerTypeX::all()) {
            scene.layer = layer;
            CitizenMapChoropleth::buildLayerPolygons(scene);
            CitizenMapChoropleth::buildCompactReadingLabels(scene);
            for (const auto &row : scene.rows) {
                CitizenMapLayerTypeX::colorFor(layer, row);
                CitizenMapLayerTypeX::compactValue(layer, row);
                CitizenMapLayerTypeX::compactUnitFor(layer, row);
                if (const auto reading = CitizenMapLayerTypeX::reading(layer, row))
                    CitizenMapChoropleth::labelPriority(layer, *reading);
            }
        }
    });
}

// Readers that take the whole reply and find their data in it themselves.
void readReply(const Json &reply) {
    // Each reader gets the complete reply and must cope with a missing or misshapen data member by
    // itself. The results are dropped.
    tryRead([&] { AlertCenterApiService::parseReply(reply); });
    tryRead([&] { BdrrmMonitoringApiService::parseReply(reply); });
    tryRead([&] { analyticsDocumentData(reply, QStringLiteral("invalid")); });
    tryRead([&] { OperationsCenterLiveDataApiService::readReply(reply); });
    tryRead([&] { OperationsCenterTrendDataApiService::readReply(reply); });
    tryRead([&] { ReportsApiService::readTemplatesReply(reply); });
    tryRead([&] { ReportsApiService::readRecentReportsReply(reply); });
    tryRead([&] { buildRunRequest(reply); });
    // The charts take only the data part, so a reply refused by analyticsDocumentData() never
    // reaches them.
    tryRead([&] { buildRainfallChart(analyticsDocumentData(reply, QStringLiteral("invalid"))); });
    tryRead([&] { buildWindChart(analyticsDocumentData(reply, QStringLiteral("invalid"))); });
    tryRead([&] {
        // Station verification: what is kept is shown field by field and then registered.
        StationRegistrationState state;
        // The calls follow the order of a registration: a check is started, its reply is taken in,
        // the values are looked up and a save is begun. If finishVerify() throws, the later steps
        // are skipped.
        state.beginVerify(QStringLiteral("STATION"));
        state.finishVerify(reply);
        for (const char *key : {"station_id", "station_name", "neighborhood", "latitude", "longitude", "elevation"})
            state.verifiedValue(key);
        state.beginSave(BarangayOptionModel{}, QStringLiteral("name"));
    });
}

// What an export gives, whichever reader read it.
struct ExportRead {
    // Two exports count as the same when these four members are equal. The content is compared as
    // the bytes that bytes() returns.
    QString fileName;
    QString mimeType;
    QString contentEncoding;
    QByteArray content;
    bool operator==(const ExportRead &) const = default;
};

// The result always holds a value. If bytes() throws, the exception reaches the caller's try, so
// content that cannot be turned into bytes counts as a refusal.
std::optional<ExportRead> exportRead(const ReportExportModel &model) {
    return ExportRead{model.fileName, model.mimeType, model.contentEncoding, model.bytes()};
}

// The export read straight from the bytes has the outcome of the document
// reader: both refuse, or both give the same file.
void crossCheckExport(const ApiReplyBody &arrived, const QByteArray &body) {
    std::optional<ExportRead> direct;
    try {
        // The reader gets its own copy, so whatever it does to the pieces leaves arrived whole for
        // the readers that follow.
        ApiReplyBody reply = arrived;
        direct = exportRead(ReportsApiService::readExportBody(reply));
    } catch (const std::exception &) {
    }
    std::optional<ExportRead> document;
    try {
        const Json reply = ApiClient::decodeReply(body, arrived.contentType);
        const Json &data = jsonMember(reply, "data");
        // Data that is no object leaves this side empty, the same outcome as a refusal.
        if (data.is_object()) document = exportRead(ReportExportModel::fromJson(data));
    } catch (const std::exception &) {
    }
    // Two empty results are equal, so refusing on both sides passes. One side empty, or any
    // differing member, stops the run.
    if (direct != document) std::abort();
}

// The entries of a list read straight from the bytes are the document's: as
// many listed, the first ones kept, each member as the document has it.
// (Entries past those kept are not looked at, as the document keeps no more.)
template <typename Model>
void crossCheckListEntries(const QByteArray &body, const QByteArray &contentType) {
    // Small, so that even a list of three goes past it: listed is then 3 while two entries are
    // returned.
    constexpr std::size_t kept = 2;
    std::size_t listed = 0;
    // Not inside a try, so an exception from this reader ends the run. It reports a reply it will
    // not read by returning nothing.
    const auto entries = readReplyListEntries(body, contentType, Model::jsonMembers, kept, &listed);
    // Without entries there is nothing to compare, and the document reader may still accept the
    // reply.
    if (!entries) return;
    Json document;
    try {
        document = ApiClient::decodeResponse(body, contentType);
    } catch (const std::exception &) {
        // The direct reader accepted these bytes, so a refusal by the document reader is a
        // disagreement.
        std::abort();
    }
    const Json &data = jsonMember(document, "data");
    // For a list of five, data.size() and listed must both be 5 and two entries must be kept; for
    // a list of one, a single entry. The array test comes first because size() also answers for
    // other kinds of value.
    if (!data.is_array() || data.size() != listed || entries->size() != std::min(kept, listed)) std::abort();
    for (std::size_t i = 0; i < entries->size(); ++i) {
        if (!data[i].is_object()) std::abort();
        for (const std::string_view member : Model::jsonMembers) {
            // A string_view need not end in a null character, which c_str() below has to supply.
            const std::string name(member);
            // As written: 0 and -0.0 or 5 and 5.0 are equal numbers but read differently.
            if (jsonMember((*entries)[i], name.c_str()).dump() != jsonMember(data[i], name.c_str()).dump())
                std::abort();
        }
    }
    // The entries are also passed to the model as the direct reader built them. One tryRead covers
    // the loop, so the first refusal ends it.
    tryRead([&] {
        for (const Json &entry : *entries) Model::fromJson(entry);
    });
}

// The trend read from the bytes, where a number no double holds is one value
// left out, is the document reader's whenever that one reads it.
void crossCheckTrend(const QByteArray &body, const QByteArray &contentType) {
    // Both results start empty and are set only when their reader finishes, so empty means
    // refused.
    std::optional<OperationsCenterStationTrend> document;
    try {
        document = OperationsCenterTrendDataApiService::readReply(ApiClient::decodeReply(body, contentType));
    } catch (const std::exception &) {
    }
    std::optional<OperationsCenterStationTrend> direct;
    try {
        direct = OperationsCenterTrendDataApiService::readReplyBody(body, contentType);
    } catch (const std::exception &) {
    }
    // The check runs one way. If the document reader gives a trend, the direct one must give an
    // equal one, and an empty result fails too. If the document reader refuses, the direct one may
    // still read the reply.
    if (document && direct != document) std::abort();
    // Charts are built from the direct result, including trends that the document reader refused.
    if (direct) tryRead([&] { buildTrendCharts(*direct); });
}

// The readers that take the reply's bytes, as the services hand them over.
void readReplyBytes(const ApiReplyBody &arrived, const QByteArray &body) {
    // The two report list readers get the body in one piece here, while those given arrived get it
    // cut in three. The cross checks stand outside tryRead because they catch the refusals they
    // allow themselves.
    tryRead([&] { ReportsApiService::readTemplatesBody({body, arrived.contentType}); });
    tryRead([&] { ReportsApiService::readRecentReportsBody({body, arrived.contentType}); });
    crossCheckListEntries<ReportTemplateModel>(body, arrived.contentType);
    crossCheckListEntries<GeneratedReportModel>(body, arrived.contentType);
    crossCheckExport(arrived, body);
    tryRead([&] { readReplyBody(arrived, &OperationsCenterLayoutApiService::readLayoutList); });
    tryRead([&] { readReplyBody(arrived, &OperationsCenterConfigurationCatalogApiService::readReply); });
    crossCheckTrend(body, arrived.contentType);
    buildCitizenViews(arrived);
}

// The body in the pieces a reply can arrive in: three, cut where its length says.
ApiReplyBody asArrived(const QByteArray &body, const QByteArray &contentType) {
    // The leading body stays empty, so all bytes are in the pieces and a reader that ignored those
    // would see nothing.
    ApiReplyBody reply{QByteArray(), contentType};
    // The last piece takes the remainder: 10 bytes are cut into 3, 3 and 4, and 2 bytes into two
    // empty pieces and one of 2. A cut can fall anywhere, also inside a number, a string or a
    // multi-byte character.
    const qsizetype third = body.size() / 3;
    reply.pieces << body.left(third) << body.mid(third, third) << body.mid(2 * third);
    return reply;
}

} // namespace

// Entry point that libFuzzer calls once per input. The readers that work on bytes run first, since
// they must also cope with bodies that do not decode; the document readers follow only if decoding
// succeeds. Disagreement between two readers ends in std::abort, which the fuzzer records as a
// crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    // Without a line break the whole input is taken as a JSON body. Trimming removes a carriage
    // return before the break, and an input that starts with the break has an empty content type.
    const QByteArray contentType = newline < 0 ? QByteArray("application/json") : input.left(newline).trimmed();
    const QByteArray body = newline < 0 ? input : input.mid(newline + 1);
    // The direct station map read takes no reply that the document rules
    // refuse or read otherwise.
    if (const auto direct = StationMapReplyReader::readDirect(body, contentType)) {
        // Once the direct read has given a map, the document reader must accept the same bytes and
        // give an equal one. Its refusal is also a disagreement, so the catch aborts as well.
        try {
            if (StationMapReplyReader::readDocument(body, contentType) != *direct) std::abort();
        } catch (const std::exception &) {
            std::abort();
        }
    }
    readReplyBytes(asArrived(body, contentType), body);
    Json reply;
    try {
        reply = ApiClient::decodeResponse(body, contentType);
    } catch (const std::exception &) {
        // A body that does not decode leaves the document readers nothing to read, and counts as
        // handled.
        return 0;
    }
    // Called outside tryRead, so it has to give a message for any decoded reply without throwing.
    ApiClient::extractErrorMessage(reply, QStringLiteral("fallback"));
    tryRead([&] { AuthSession::fromAuthResponse(reply); });
    tryRead([&] { ApplicationBrandingAdminApiService::parseBrandingResponse(reply); });
    const Json &payload = jsonMember(reply, "data");
    tryRead([&] { AdminUsersResponseModel::fromData(payload); });
    readReply(reply);
    // The data goes to the single-record readers as a whole first and then, if it is a list,
    // element by element: a list of three makes four calls. Lists nested inside an element are not
    // opened further.
    readObject(payload);
    if (payload.is_array()) {
        for (const auto &element : payload) readObject(element);
    }
    return 0;
}
