#pragma once

#include "features/analytics/data/rainfall_analytics_api_service.h"

#include <QObject>

#include <optional>

namespace tovran {

// Holds the rainfall document for its page. Loads are numbered: only the
// newest one writes its document or error and ends the loading state, so an
// answer for a selection the user already left never reaches the screen.
class RainfallAnalyticsController : public QObject {
    Q_OBJECT
public:
    // Takes ownership of the service.
    explicit RainfallAnalyticsController(RainfallAnalyticsApiService *service, QObject *parent = nullptr);
    ~RainfallAnalyticsController() override;

    bool isLoading() const { return isLoading_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    const std::optional<RainfallAnalyticsModel> &analytics() const { return analytics_; }
    // Counts the documents taken, so a page rebuilds its view only for a new one.
    quint64 documentNumber() const { return documentNumber_; }

    // A failure keeps the held document and sets the error text.
    QCoro::Task<void> loadAnalytics(QString range, QString rankingDate, std::optional<QString> stationId,
                                    QString viewBy);

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    void notify();

    RainfallAnalyticsApiService *service_;
    bool disposed_ = false;
    quint64 generation_ = 0;
    quint64 documentNumber_ = 0;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    std::optional<RainfallAnalyticsModel> analytics_;
};

} // namespace tovran
