#pragma once

#include "core/json/json.h"
#include "core/network/api_client.h"

#include <QList>
#include <QObject>

namespace tovran {

// One barangay choice of the public list.
struct CitizenBarangayOption {
    qint64 id = 0;
    QString code;
    QString name;

    static CitizenBarangayOption fromJson(const Json &object);
    bool operator==(const CitizenBarangayOption &) const = default;
};

// The city's barangays, read without a token.
class PublicBarangayApiService : public QObject {
    Q_OBJECT
public:
    explicit PublicBarangayApiService(QObject *parent = nullptr);
    ~PublicBarangayApiService() override;

    QCoro::Task<QList<CitizenBarangayOption>> fetchBarangays();

    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    ApiClient *client_;
    bool disposed_ = false;
};

} // namespace tovran
