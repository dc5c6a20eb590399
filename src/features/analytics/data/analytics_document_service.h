#pragma once

#include "core/config/api_config.h"
#include "core/json/json.h"
#include "core/auth/authenticated_api_client.h"
#include "core/network/reply_on_worker.h"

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

    // The object under the reply's "data" for `path` with `query`, read into a
    // Model by Model::fromJson on a worker (a month of rankings and series
    // takes longer to read than a frame lasts); a reply without one fails with
    // an ApiException carrying only `invalidMessage`.
    template <typename Model>
    QCoro::Task<Model> fetchDocument(QString path, QueryParameters query, QString invalidMessage) {
        auto request = fetchReply(std::move(path), std::move(query));
        ApiReplyBody reply = co_await std::move(request);
        auto reading = readReplyOnWorker(std::move(reply), [invalidMessage](const Json &document) {
            return Model::fromJson(documentData(document, invalidMessage));
        });
        co_return co_await std::move(reading);
    }

private:
    QCoro::Task<ApiReplyBody> fetchReply(QString path, QueryParameters query);
    static const Json &documentData(const Json &reply, const QString &invalidMessage);

    AuthenticatedApiClient *client_;
    bool disposed_ = false;
};

} // namespace tovran
