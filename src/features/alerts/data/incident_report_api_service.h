#pragma once

#include "core/auth/authenticated_api_client.h"
#include "core/network/idempotency_key.h"
#include "core/services/barangay_option_model.h"
#include "features/alerts/models/alert_center_vocabulary.h"
#include "features/alerts/models/incident_report_payload.h"

#include <QList>
#include <QObject>

namespace tovran {

// Filing incident reports and moving them through their workflow, over a
// bearer-token client of its own. Request failures pass through unchanged.
class IncidentReportApiService : public QObject {
    Q_OBJECT
public:
    explicit IncidentReportApiService(QObject *parent = nullptr);
    ~IncidentReportApiService() override;

    // The barangays a report can be filed for, in the server's order.
    QCoro::Task<QList<BarangayOptionModel>> fetchBarangays();
    QCoro::Task<void> updateIncidentStatus(qint64 databaseId, QString remarks, AlertStatus status);
    QCoro::Task<void> createIncidentReport(IncidentReportPayload payload);

    // {"status", "remarks"}: blank remarks are sent as null, the key stays.
    static Json statusChangeBody(const QString &remarks, AlertStatus status);

    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    AuthenticatedApiClient *client_;
    IdempotencyKey createKey_;
    bool disposed_ = false;
};

} // namespace tovran
