#pragma once

#include "core/platform/secret_key_vault.h"

#include <chrono>
#include <optional>

namespace tovran {

// The secret service of a Linux desktop (GNOME Keyring, KWallet, KeePassXC)
// through QtKeychain. Every request ends within the timeout, answered or not:
// a service that waits for a prompt nobody can see never holds a caller.
class KeychainKeyVault : public SecretKeyVault {
public:
    KeychainKeyVault(QString service, QString account,
                     std::chrono::milliseconds timeout = std::chrono::seconds(30));

    bool available() override;
    QCoro::Task<Result> read() override;
    QCoro::Task<Result> write(QByteArray secret) override;

private:
    QString service_;
    QString account_;
    std::chrono::milliseconds timeout_;
    std::optional<bool> available_;
};

} // namespace tovran
