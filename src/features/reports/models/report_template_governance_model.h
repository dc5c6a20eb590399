#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovran {

// Who owns a report template, where it stands in its lifecycle and what the
// signed-in user may do with it. The permission flags are the backend's
// answer; they only decide which actions are offered.
struct ReportTemplateGovernanceModel {
    QString source = QStringLiteral("system");
    bool system = true;
    std::optional<QString> uuid;
    QString datasetKind = QStringLiteral("weather_observation");
    qint64 schemaVersion = 1;
    QStringList definitionMetrics;
    QStringList defaultMetrics;
    QStringList supportedAggregations;
    std::optional<qint64> ownerId;
    std::optional<QString> ownerName;
    bool isOwner = false;
    bool isPublic = true;
    bool isArchived = false;
    std::optional<QDateTime> archivedAt;
    // Set means the template is in Trash.
    std::optional<QDateTime> deletedAt;
    // When the backend removes a trashed template for good.
    std::optional<QDateTime> purgeAt;
    // The optimistic-concurrency version every change sends back.
    qint64 version = 1;
    bool canEdit = false;
    bool canTogglePublic = false;
    bool canArchive = false;
    bool canDelete = false;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    bool isCustom() const { return !system; }
    bool isInTrash() const { return deletedAt.has_value(); }

    // Read from the template object itself; never fails.
    static ReportTemplateGovernanceModel fromJson(const Json &object);
};

} // namespace tovran
