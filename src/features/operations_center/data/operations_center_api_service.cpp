/*
 * Ties an API client's life to a service object: the client is a Qt child, freed with its parent,
 * and dispose() closes it at most once.
 */
#include "features/operations_center/data/operations_center_api_service.h"

#include "core/auth/authenticated_api_client.h"

namespace tovran {

OperationsCenterApiService::OperationsCenterApiService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {}

OperationsCenterApiService::OperationsCenterApiService(WithoutBackend, QObject *parent) : QObject(parent) {}

OperationsCenterApiService::~OperationsCenterApiService() { dispose(); }

void OperationsCenterApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // Null in a service built with WithoutBackend.
    if (client_) client_->close();
}

} // namespace tovran
