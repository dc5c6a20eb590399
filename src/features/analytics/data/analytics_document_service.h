#pragma once

#include "core/config/api_config.h"
#include "core/json/json.h"
#include "core/auth/authenticated_api_client.h"

#include <QObject>

namespace tovran {

// What every analytics service shares: a client of its own, closed once on
// dispose, and a read of one document's "data" object.
class AnalyticsDocumentService : public QObject {
    Q_OBJECT
public:
    ~AnalyticsDocumentService() override;

    void dispose();
    bool isDisposed() const { return disposed_; }

protected:
    explicit AnalyticsDocumentService(QObject *parent = nullptr);

    // The object under the reply's "data" for `path` with `query`; a reply
    // without one fails with an ApiException carrying only `invalidMessage`.
    QCoro::Task<Json> fetchDocument(QString path, QueryParameters query, QString invalidMessage);

private:
    AuthenticatedApiClient *client_;
    bool disposed_ = false;
};

} // namespace tovran
