/*
 * Builds the bodies for creating and changing a custom template. Both start from the same common
 * members, then creating adds the visibility and changing adds the version the edit was based on.
 */
#include "features/reports/models/report_template_upsert_payload.h"

namespace tovran {

namespace {

Json trimmedOrNull(const QString &text) {
    const QString trimmed = text.trimmed();
    // A blank text is sent as an explicit null, so "  " does not reach the backend as spaces.
    return trimmed.isEmpty() ? Json(nullptr) : Json(ss(trimmed));
}

Json commonMembers(const ReportTemplateUpsertPayload &payload) {
    Json body = Json::object();
    body["name"] = ss(payload.name.trimmed());
    body["description"] = trimmedOrNull(payload.description);
    body["category"] = trimmedOrNull(payload.category);
    body["definition"] = payload.definition();
    return body;
}

} // namespace

Json ReportTemplateUpsertPayload::definition() const {
    Json keys = Json::array();
    // Blank keys are kept: the backend names them in its refusal.
    for (const QString &metric : metrics) keys.push_back(ss(metric.trimmed()));
    Json definition = Json::object();
    definition["schema_version"] = 1;
    definition["metrics"] = std::move(keys);
    return definition;
}

Json ReportTemplateUpsertPayload::toCreateJson() const {
    Json body = commonMembers(*this);
    body["is_public"] = isPublic;
    return body;
}

Json ReportTemplateUpsertPayload::toUpdateJson(qint64 expectedVersion) const {
    // isPublic is left out here, so an edit does not carry a visibility change.
    Json body = commonMembers(*this);
    body["expected_version"] = expectedVersion;
    return body;
}

} // namespace tovran
