/*
 * Owns the client behind the analytics services and fetches the raw reply that fetchDocument()
 * then parses on a worker.
 */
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

QCoro::Task<ApiReplyBody> AnalyticsDocumentService::fetchReply(QString path, QueryParameters query) {
    auto request = client_->getBody(ApiConfig::apiUri(path, query));
    co_return co_await std::move(request);
}

const Json &AnalyticsDocumentService::documentData(const Json &reply, const QString &invalidMessage) {
    // The result refers into the reply, which must outlive it; fetchDocument() reads the model
    // from it within the same worker call.
    return analyticsDocumentData(reply, invalidMessage);
}

} // namespace tovran
