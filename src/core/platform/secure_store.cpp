/*
 * Creates the program's store on first use and shares it. Outside Windows it gets a vault for its
 * key; on Windows it needs none. Calling setShared() with null drops the current store, and the
 * next shared() builds the default again.
 */
#include "core/platform/secure_store.h"

#include "core/platform/encrypted_file_store.h"
#include "core/platform/keychain_key_vault.h"

#include <QMutex>

namespace tovran {

namespace {
// Starts empty, so installing a store beforehand avoids building the default.
std::shared_ptr<SecureStore> &sharedStore() {
    static std::shared_ptr<SecureStore> store;
    return store;
}
} // namespace

std::shared_ptr<SecureStore> SecureStore::shared() {
    auto &store = sharedStore();
    if (!store) {
#ifdef Q_OS_WIN
        store = std::make_shared<EncryptedFileStore>(EncryptedFileStore::defaultDirectory());
#else
        store = std::make_shared<EncryptedFileStore>(
            EncryptedFileStore::defaultDirectory(), std::chrono::seconds(5),
            std::make_shared<KeychainKeyVault>(QStringLiteral("TOVRAN AWS"), QStringLiteral("secure_store key")));
#endif
    }
    return store;
}

void SecureStore::setShared(std::shared_ptr<SecureStore> store) { sharedStore() = std::move(store); }

} // namespace tovran
