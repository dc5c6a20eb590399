#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

namespace tovran {

// The desktop's secret service as the keeper of one secret: the secure
// store's key. Tests replace it with a fake or start a service of their own.
class SecretKeyVault {
public:
    enum class Outcome { found, notFound, failed };
    struct Result {
        Outcome outcome = Outcome::failed;
        QByteArray secret;  // when found
        QString error;      // when failed
    };

    virtual ~SecretKeyVault() = default;

    // Whether a secret service runs for this session at all (or can be
    // started on demand). Without one, nothing below can succeed.
    virtual bool available() = 0;
    virtual QCoro::Task<Result> read() = 0;
    // `found` once the service holds the secret.
    virtual QCoro::Task<Result> write(QByteArray secret) = 0;
};

} // namespace tovran
