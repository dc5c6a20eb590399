#include "features/alerts/data/incident_report_api_service.h"

#include "core/config/api_config.h"
#include "core/config/api_routes.h"
#include "core/network/api_exception.h"

#include <stdexcept>

namespace tovran {

IncidentReportApiService::IncidentReportApiService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {}

IncidentReportApiService::~IncidentReportApiService() { dispose(); }

void IncidentReportApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

QCoro::Task<QList<BarangayOptionModel>> IncidentReportApiService::fetchBarangays() {
    const Json reply = co_await client_->getJson(ApiConfig::apiUri(QStringLiteral("/incident-reports/options")));
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) throw ApiException(QStringLiteral("The incident report options response is invalid."));
    const Json &barangays = jsonMember(data, "barangays");
    if (!barangays.is_array()) throw ApiException(QStringLiteral("The barangay options response is invalid."));
    QList<BarangayOptionModel> options;
    for (const Json &element : barangays) {
        if (!element.is_object()) throw std::runtime_error("Every barangay option must be an object.");
        options << BarangayOptionModel::fromJson(element);
    }
    co_return options;
}

Json IncidentReportApiService::statusChangeBody(const QString &remarks, AlertStatus status) {
    const QString trimmed = remarks.trimmed();
    Json body = Json::object();
    body["status"] = ss(wireValue(status));
    body["remarks"] = trimmed.isEmpty() ? Json(nullptr) : Json(ss(trimmed));
    return body;
}

QCoro::Task<void> IncidentReportApiService::updateIncidentStatus(qint64 databaseId, QString remarks,
                                                                 AlertStatus status) {
    const QUrl uri = ApiConfig::apiUri(ApiRoutes::incidentReportStatus(databaseId));
    co_await client_->patchJson(uri, statusChangeBody(remarks, status));
}

QCoro::Task<void> IncidentReportApiService::createIncidentReport(IncidentReportPayload payload) {
    co_await client_->postJson(ApiConfig::apiUri(QStringLiteral("/incident-reports")), payload.toJson());
}

} // namespace tovran
