#pragma once

#include "core/json/json.h"
#include "features/reports/models/report_template_governance_model.h"

#include <QString>
#include <QStringList>

#include <array>
#include <string_view>

namespace tovran {

// One report template as the backend lists it. The id is the template's key
// ("aws_monthly_observation"): the builder chooses templates and names the
// report type by it.
struct ReportTemplateModel {
    QString id;
    QString title = QStringLiteral("Untitled Report");
    QString subtitle;
    QString description;
    QString category = QStringLiteral("Reports");
    QString frequency = QStringLiteral("On demand");
    // A Material icon name.
    QString icon = QStringLiteral("article");
    // As sent, untrimmed; blank entries dropped.
    QStringList outputFormats;
    ReportTemplateGovernanceModel governance;

    // The incident template's icon is drawn in amber.
    bool iconIsWarning() const { return icon == QLatin1String("warning"); }

    // Never fails: a missing or mistyped value gives its default.
    static ReportTemplateModel fromJson(const Json &object);
    // Every member fromJson and the governance reader look at: a list is
    // read from its reply keeping only these.
    static constexpr std::array<std::string_view, 28> jsonMembers{
        "id", "title", "subtitle", "description", "category", "frequency", "output_formats", "source",
        "is_system", "uuid", "dataset_kind", "definition", "default_metrics", "supported_aggregations", "owner",
        "is_owner", "is_public", "is_archived", "archived_at", "deleted_at", "purge_at", "version", "can_edit",
        "can_toggle_public", "can_archive", "can_delete", "created_at", "updated_at"};
    static QString iconFor(const QString &templateId);
};

} // namespace tovran
