#pragma once

#include "core/services/public_barangay_api_service.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace tovran {

// The public barangay list as the sign-up screens show it: loading, failed
// with the failure's sentence, or loaded. It starts out loading, since each
// screen asks for the list as soon as it opens.
class BarangayListLoader : public QObject {
    Q_OBJECT
public:
    explicit BarangayListLoader(QObject *parent = nullptr);
    ~BarangayListLoader() override;

    // Closes the client: a load in flight ends at once and changes nothing.
    void dispose();
    bool isDisposed() const { return disposed_; }

    bool isLoading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    const QList<CitizenBarangayOption> &barangays() const { return barangays_; }

    // Notifies when it starts and when it ends; true when the list arrived.
    QCoro::Task<bool> load();

signals:
    void changed();

private:
    PublicBarangayApiService *service_;
    QList<CitizenBarangayOption> barangays_;
    bool loading_ = true;
    std::optional<QString> error_;
    bool disposed_ = false;
};

} // namespace tovran
