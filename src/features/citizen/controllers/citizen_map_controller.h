#pragma once

#include "features/citizen/models/citizen_map_summary_model.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tovran {

class CitizenMapApiService;

// The citizen map's rows, read only when the page asks (first display, Retry,
// the refresh button). A failed read keeps the rows already shown.
class CitizenMapController : public QObject {
    Q_OBJECT
public:
    explicit CitizenMapController(QObject *parent = nullptr);
    ~CitizenMapController() override;

    bool isLoading() const { return loading_; }
    bool isRefreshing() const { return refreshing_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    const std::optional<CitizenMapSummaryModel> &summary() const { return summary_; }
    // When the summary held last arrived.
    const std::optional<QDateTime> &updatedAt() const { return updatedAt_; }
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // Ignored while a first read runs.
    QCoro::Task<void> loadLayers(QString token);
    // Ignored while any read runs.
    QCoro::Task<void> refreshLayers(QString token);
    // For a page without a session token: says so without sending anything.
    void setAuthRequired();

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    QCoro::Task<void> read(QString token, bool CitizenMapController::*flag);
    void notify();

    CitizenMapApiService *service_;
    bool disposed_ = false;
    bool loading_ = false;
    bool refreshing_ = false;
    std::optional<QString> errorMessage_;
    std::optional<CitizenMapSummaryModel> summary_;
    std::optional<QDateTime> updatedAt_;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
};

} // namespace tovran
