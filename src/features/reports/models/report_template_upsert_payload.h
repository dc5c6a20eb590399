#pragma once

#include "core/json/json.h"

#include <QString>
#include <QStringList>

namespace tovran {

// What the template editor sends to create or change a custom template.
struct ReportTemplateUpsertPayload {
    QString name;
    QString description;
    QString category;
    // Metric keys in the order chosen.
    QStringList metrics;
    // Used only when creating: visibility has a request of its own.
    bool isPublic = false;

    Json definition() const;
    Json toCreateJson() const;
    Json toUpdateJson(qint64 expectedVersion) const;
};

} // namespace tovran
