/*
 * Fills the governance part of a template from the same object that holds its title and id. The
 * source is settled early because the system mark and the default visibility both follow from it.
 */
#include "features/reports/models/report_template_governance_model.h"

#include "core/json/lenient_json_reader.h"
#include "features/reports/models/report_json_rules.h"

namespace tovran {

ReportTemplateGovernanceModel ReportTemplateGovernanceModel::fromJson(const Json &object) {
    ReportTemplateGovernanceModel model;
    const bool systemFlag = lenient::flag(object, "is_system");
    model.uuid = report_json::optionalText(object, "uuid");
    // A source the backend sent wins; only without one do the system flag and the uuid decide.
    const auto source = report_json::optionalText(object, "source");
    // A template the backend cannot address by uuid can only be a built-in one.
    model.source = source.value_or(systemFlag || !model.uuid ? QStringLiteral("system") : QStringLiteral("custom"));
    // Either sign is enough: is_system true with source "custom" still gives a system template,
    // while source keeps the text "custom".
    model.system = systemFlag || model.source == QLatin1String("system");
    model.datasetKind = report_json::optionalText(object, "dataset_kind").value_or(QStringLiteral("weather_observation"));

    const Json definition = lenient::object(object, "definition");
    model.schemaVersion = report_json::counter(definition, "schema_version", 1);
    model.definitionMetrics = report_json::trimmedTextList(definition, "metrics");
    model.defaultMetrics = report_json::trimmedTextList(object, "default_metrics");
    model.supportedAggregations = report_json::trimmedTextList(object, "supported_aggregations");

    const Json owner = lenient::object(object, "owner");
    // Read without a fallback number, so an owner with no usable id stays empty.
    model.ownerId = jsonToInteger(jsonMember(owner, "id"));
    model.ownerName = report_json::optionalText(owner, "name");
    model.isOwner = lenient::flag(object, "is_owner");

    const Json &isPublic = jsonMember(object, "is_public");
    // Only a JSON boolean is taken. Otherwise a system template counts as public and a custom one
    // as private, so system must be set before this.
    model.isPublic = isPublic.is_boolean() ? isPublic.get<bool>() : model.system;
    model.isArchived = lenient::flag(object, "is_archived");
    model.archivedAt = report_json::dateTime(object, "archived_at");
    model.deletedAt = report_json::dateTime(object, "deleted_at");
    model.purgeAt = report_json::dateTime(object, "purge_at");
    model.version = report_json::counter(object, "version", 1);
    model.canEdit = lenient::flag(object, "can_edit");
    model.canTogglePublic = lenient::flag(object, "can_toggle_public");
    model.canArchive = lenient::flag(object, "can_archive");
    model.canDelete = lenient::flag(object, "can_delete");
    model.createdAt = report_json::dateTime(object, "created_at");
    model.updatedAt = report_json::dateTime(object, "updated_at");
    return model;
}

} // namespace tovran
