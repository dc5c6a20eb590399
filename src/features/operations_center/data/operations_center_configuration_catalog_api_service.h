#pragma once

#include "core/json/json.h"
#include "features/operations_center/data/operations_center_api_service.h"
#include "features/operations_center/models/operations_center_configuration_catalog.h"

#include <QCoroTask>

namespace tovran {

// The choices a tile may be configured with, fetched afresh each time a
// configuration dialog opens.
class OperationsCenterConfigurationCatalogApiService : public OperationsCenterApiService {
    Q_OBJECT
public:
    explicit OperationsCenterConfigurationCatalogApiService(QObject *parent = nullptr);

    QCoro::Task<OperationsCenterConfigurationCatalog> fetchCatalog();

    static OperationsCenterConfigurationCatalog readReply(const Json &reply);
};

} // namespace tovran
