/*
 * Composes backend paths from ids and keys, without the "/api" prefix, which ApiConfig::apiUri
 * puts before them. Text parts pass through encodeComponent, so a key can neither add a segment
 * nor start a query. Paths of actions on a user or a report template extend the path of that
 * resource.
 */
#include "core/config/api_routes.h"

namespace tovran {

namespace {
// Trimmed before encoding, since a blank would afterwards be "%20" and stay: " rain 1 " gives
// "rain%201".
QString encodedKey(const QString &key) { return ApiRoutes::encodeComponent(key.trimmed()); }
} // namespace

QString ApiRoutes::encodeComponent(const QString &text) {
    // A blank becomes "%20" here, not "+" as in ApiConfig::formEncode, because "+" in a path is a
    // plain plus sign.
    static const QByteArray keep = QByteArrayLiteral("-_.!~*'()");
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(keep));
}

// `%1` ignores the locale, so id 1200 is written "1200" with no group separator.
QString ApiRoutes::adminUser(qint64 id) { return QStringLiteral("/admin/users/%1").arg(id); }
QString ApiRoutes::approveAdminUser(qint64 id) { return adminUser(id) + QStringLiteral("/approve"); }
QString ApiRoutes::rejectAdminUser(qint64 id) { return adminUser(id) + QStringLiteral("/reject"); }
QString ApiRoutes::adminWeatherStation(qint64 id) { return QStringLiteral("/admin/weather-stations/%1").arg(id); }

// The caller trims and upper-cases the station ID; it is still encoded so that
// "/", "?" or "#" inside an ID cannot change which resource is asked for.
QString ApiRoutes::adminStationSummary(const QString &stationId) {
    // Calls encodeComponent rather than encodedKey, so blanks left around the ID would be kept as
    // "%20".
    return QStringLiteral("/admin/stations/") + encodeComponent(stationId) + QStringLiteral("/summary");
}

QString ApiRoutes::adminIntegrationTest(const QString &providerKey) {
    return QStringLiteral("/admin/integrations/") + encodedKey(providerKey) + QStringLiteral("/test");
}
QString ApiRoutes::adminIntegrationActivate(const QString &providerKey) {
    return QStringLiteral("/admin/integrations/") + encodedKey(providerKey) + QStringLiteral("/activate");
}
QString ApiRoutes::stationTrend(const QString &stationCode) {
    return QStringLiteral("/stations/") + encodedKey(stationCode) + QStringLiteral("/readings/trend");
}
QString ApiRoutes::incidentReportStatus(qint64 id) { return QStringLiteral("/incident-reports/%1/status").arg(id); }
QString ApiRoutes::adminOperationsCenterLayout(const QString &layoutKey) {
    return QStringLiteral("/admin/operations-center/layouts/") + encodedKey(layoutKey);
}
QString ApiRoutes::adminReportTemplate(const QString &templateKey) {
    return QStringLiteral("/admin/reports/templates/") + encodedKey(templateKey);
}
QString ApiRoutes::adminReportTemplateRestore(const QString &templateKey) {
    // The key is already encoded in the template's path; encoding the result again would turn its
    // "%" into "%25".
    return adminReportTemplate(templateKey) + QStringLiteral("/restore");
}
QString ApiRoutes::adminReportTemplateArchive(const QString &templateKey) {
    return adminReportTemplate(templateKey) + QStringLiteral("/archive");
}
QString ApiRoutes::adminReportTemplateVisibility(const QString &templateKey) {
    return adminReportTemplate(templateKey) + QStringLiteral("/visibility");
}
QString ApiRoutes::adminReportTemplateClone(const QString &templateKey) {
    return adminReportTemplate(templateKey) + QStringLiteral("/clone");
}
QString ApiRoutes::adminGeneratedReportArchive(qint64 id) {
    return QStringLiteral("/admin/reports/generated/%1/archive").arg(id);
}
QString ApiRoutes::adminReportExportData(qint64 id) { return QStringLiteral("/admin/reports/%1/export-data").arg(id); }
QString ApiRoutes::publicAppRelease(const QString &platform) {
    // Lower-cased before encoding, so that the hex digits of an escape keep their upper case.
    return QStringLiteral("/public/app-release/") + encodeComponent(platform.trimmed().toLower());
}

} // namespace tovran
