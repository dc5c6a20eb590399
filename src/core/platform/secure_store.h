#pragma once

#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tovran {

// The per-user encrypted key-value store of texts. Every value of the program
// lives in one protected file that is rewritten whole on each change.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Deleting a missing key is no error.
    virtual QCoro::Task<void> remove(QString key) = 0;

    // The store of the signed-in desktop user. Tests replace it with one in a
    // temporary folder (or a fake) before creating anything that reads it.
    static std::shared_ptr<SecureStore> shared();
    static void setShared(std::shared_ptr<SecureStore> store);
};

} // namespace tovran
