#pragma once

#include "features/citizen/models/citizen_map_summary_model.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

namespace tovran {

class ApiClient;

// The citizen map's barangay figures. The caller hands in the session's token,
// so the map reads with exactly the session it shows and never the store's.
class CitizenMapApiService : public QObject {
    Q_OBJECT
public:
    explicit CitizenMapApiService(QObject *parent = nullptr);
    ~CitizenMapApiService() override;

    QCoro::Task<CitizenMapSummaryModel> fetchMapLayers(QString token);
    // The summary under the reply's "data"; throws ApiException when it is no object.
    static CitizenMapSummaryModel parseReply(const Json &reply);

    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    ApiClient *client_;
    bool disposed_ = false;
};

} // namespace tovran
