/*
 * Builds a template from one listed object. Plain texts fall back to the defaults already held by
 * the fresh model, the icon is chosen here from the id, and the governance reader then takes its
 * own members from the same object.
 */
#include "features/reports/models/report_template_model.h"

#include "features/reports/models/report_json_rules.h"

#include <QHash>

namespace tovran {

QString ReportTemplateModel::iconFor(const QString &templateId) {
    static const QHash<QString, QString> icons{
        {QStringLiteral("daily_weather_monitoring"), QStringLiteral("today")},
        {QStringLiteral("rainfall_summary"), QStringLiteral("water_drop")},
        {QStringLiteral("station_health"), QStringLiteral("sensors")},
        {QStringLiteral("incident_alert"), QStringLiteral("warning")},
        {QStringLiteral("barangay_situation"), QStringLiteral("location_city")},
        {QStringLiteral("historical_weather_data"), QStringLiteral("query_stats")},
        {QStringLiteral("aws_monthly_observation"), QStringLiteral("stacked_line_chart")},
        {QStringLiteral("data_quality"), QStringLiteral("fact_check")},
    };
    // The match is exact: "station_health" gives "sensors", while "Station_Health" gives the
    // general "article" icon.
    return icons.value(templateId, QStringLiteral("article"));
}

ReportTemplateModel ReportTemplateModel::fromJson(const Json &object) {
    ReportTemplateModel model;
    model.id = report_json::text(object, "id", QString());
    model.title = report_json::text(object, "title", model.title);
    model.subtitle = report_json::text(object, "subtitle", QString());
    model.description = report_json::text(object, "description", QString());
    model.category = report_json::text(object, "category", model.category);
    model.frequency = report_json::text(object, "frequency", model.frequency);
    // Needs the id read above; no icon is taken from the reply.
    model.icon = iconFor(model.id);
    const Json &formats = jsonMember(object, "output_formats");
    if (formats.is_array()) {
        for (const Json &element : formats) {
            // Blankness is judged on a trimmed copy but the text is stored as sent: " pdf " keeps
            // its spaces, "  " is dropped.
            const QString format = jsonToText(element);
            if (!format.trimmed().isEmpty()) model.outputFormats << format;
        }
    }
    model.governance = ReportTemplateGovernanceModel::fromJson(object);
    return model;
}

} // namespace tovran
