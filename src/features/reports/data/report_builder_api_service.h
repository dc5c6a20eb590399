#pragma once

#include "core/json/json.h"
#include "features/reports/models/report_builder_options_model.h"

#include <QObject>

#include <QCoroTask>

namespace tovran {

class AuthenticatedApiClient;

// Fetches the report builder's option catalog over a client of its own.
class ReportBuilderApiService : public QObject {
    Q_OBJECT
public:
    explicit ReportBuilderApiService(QObject *parent = nullptr);
    ~ReportBuilderApiService() override;

    // The whole catalog or an ApiException; never part of one.
    QCoro::Task<ReportBuilderOptionsModel> fetchOptions();

    // Reads a decoded reply; throws the ApiException fetchOptions would.
    static ReportBuilderOptionsModel readOptionsReply(const Json &reply);

    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    AuthenticatedApiClient *client_;
    bool disposed_ = false;
};

} // namespace tovran
