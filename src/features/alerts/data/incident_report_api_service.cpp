/*
 * Loads the barangay choices for a report, files new reports and changes the status of existing
 * ones. Each operation awaits one request on the shared client, and a failure leaves the coroutine
 * as an exception. Only filing keeps state between calls: its idempotency key outlives a failed
 * attempt and is dropped after a success.
 */
#include "features/alerts/data/incident_report_api_service.h"

#include "core/config/api_config.h"
#include "core/config/api_routes.h"
#include "core/network/api_exception.h"

#include <QPointer>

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
    // The reply is held by value for the whole function because data and barangays below are
    // references into it.
    const Json reply = co_await client_->getJson(ApiConfig::apiUri(QStringLiteral("/incident-reports/options")));
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) throw ApiException(QStringLiteral("The incident report options response is invalid."));
    const Json &barangays = jsonMember(data, "barangays");
    if (!barangays.is_array()) throw ApiException(QStringLiteral("The barangay options response is invalid."));
    QList<BarangayOptionModel> options;
    for (const Json &element : barangays) {
        // One bad element fails the whole read, so no partial list is returned. An empty array is
        // valid and gives an empty list.
        if (!element.is_object()) throw std::runtime_error("Every barangay option must be an object.");
        options << BarangayOptionModel::fromJson(element);
    }
    co_return options;
}

// Builds the body without sending it. Remarks of "  checked  " are sent as "checked", and remarks
// of only blanks as null.
Json IncidentReportApiService::statusChangeBody(const QString &remarks, AlertStatus status) {
    const QString trimmed = remarks.trimmed();
    Json body = Json::object();
    body["status"] = ss(wireValue(status));
    body["remarks"] = trimmed.isEmpty() ? Json(nullptr) : Json(ss(trimmed));
    return body;
}

QCoro::Task<void> IncidentReportApiService::updateIncidentStatus(qint64 databaseId, QString remarks,
                                                                 AlertStatus status) {
    // The path takes the report's numeric database id, not the text id shown in the lists.
    const QUrl uri = ApiConfig::apiUri(ApiRoutes::incidentReportStatus(databaseId));
    co_await client_->patchJson(uri, statusChangeBody(remarks, status));
}

// Filing the same report again after a lost answer reuses the key, so the server answers with
// the report it already filed; a filed report ends the action.
QCoro::Task<void> IncidentReportApiService::createIncidentReport(IncidentReportPayload payload) {
    // Guards the key reset after the wait, when the service may already be gone.
    QPointer<IncidentReportApiService> self(this);
    Json body = payload.toJson();
    // The key is taken from the body before the body is moved into the request; in the other order
    // it would be derived from a moved-from value.
    HttpHeaders headers = idempotencyHeader(createKey_.forRequest(body));
    auto request = client_->postJson(ApiConfig::apiUri(QStringLiteral("/incident-reports")), std::move(body),
                                     std::move(headers));
    co_await std::move(request);
    // A failed request throws at the await above and skips this line, so the key survives for a
    // retry. After a success the next report, even one with the same contents, starts without the
    // old key.
    if (self) createKey_.reset();
}

} // namespace tovran
