#include "core/platform/secure_store.h"

#include "core/platform/encrypted_file_store.h"

#include <QMutex>

namespace tovran {

namespace {
std::shared_ptr<SecureStore> &sharedStore() {
    static std::shared_ptr<SecureStore> store;
    return store;
}
} // namespace

std::shared_ptr<SecureStore> SecureStore::shared() {
    auto &store = sharedStore();
    if (!store) store = std::make_shared<EncryptedFileStore>(EncryptedFileStore::defaultDirectory());
    return store;
}

void SecureStore::setShared(std::shared_ptr<SecureStore> store) { sharedStore() = std::move(store); }

} // namespace tovran
