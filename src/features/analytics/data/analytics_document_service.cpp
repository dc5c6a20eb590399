#include "features/analytics/data/analytics_document_service.h"

#include "features/analytics/data/analytics_request.h"

namespace tovran {

AnalyticsDocumentService::AnalyticsDocumentService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {}

AnalyticsDocumentService::~AnalyticsDocumentService() { dispose(); }

void AnalyticsDocumentService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

QCoro::Task<Json> AnalyticsDocumentService::fetchDocument(QString path, QueryParameters query,
                                                          QString invalidMessage) {
    const Json reply = co_await client_->getJson(ApiConfig::apiUri(path, query));
    co_return analyticsDocumentData(reply, invalidMessage);
}

} // namespace tovran
