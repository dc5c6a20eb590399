#pragma once

#include <QString>

namespace tovran {

// Backend paths that carry an identifier or a key. Numeric ids are written in
// decimal; keys are trimmed and percent-encoded as one path segment.
class ApiRoutes {
public:
    static QString adminUser(qint64 id);
    static QString approveAdminUser(qint64 id);
    static QString rejectAdminUser(qint64 id);
    static QString adminWeatherStation(qint64 id);
    static QString adminStationSummary(const QString &stationId);
    static QString adminIntegrationTest(const QString &providerKey);
    static QString adminIntegrationActivate(const QString &providerKey);
    static QString stationTrend(const QString &stationCode);
    static QString incidentReportStatus(qint64 id);
    static QString adminOperationsCenterLayout(const QString &layoutKey);
    static QString adminReportTemplate(const QString &templateKey);
    static QString adminReportTemplateRestore(const QString &templateKey);
    static QString adminReportTemplateArchive(const QString &templateKey);
    static QString adminReportTemplateVisibility(const QString &templateKey);
    static QString adminReportTemplateClone(const QString &templateKey);
    static QString adminGeneratedReportArchive(qint64 id);
    static QString adminReportExportData(qint64 id);
    static QString publicAppRelease(const QString &platform);

    // Percent-encodes one URI component: letters, digits and - _ . ! ~ * ' ( ) stay.
    static QString encodeComponent(const QString &text);
};

} // namespace tovran
