/*
 * Keeps text pairs in one sealed file and answers reads from memory while that file stays the
 * same. A change settles the key first, then, holding mutex_ and the lock file, runs load(), edits
 * the map, calls save() if something changed and ends with keep(), which remembers the map with
 * the file's stamp. load() passes through unseal() and JSON parsing, and save() goes the other way
 * through seal(). Key lookup comes before the locks because it suspends and takes mutex_ itself.
 * Windows seals with CryptProtectData; elsewhere it is AES-256-GCM with a key from the vault or
 * the key file.
 */
#include "core/platform/encrypted_file_store.h"

#include "core/json/json.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutexLocker>
#include <QPromise>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#include <dpapi.h>
#else
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <cerrno>
#endif

namespace tovran {

namespace {
const QString dataFileName = QStringLiteral("secure_store.dat");
const QString keyFileName = QStringLiteral("secure_store.key");
const QString lockFileName = QStringLiteral("secure_store.lock");
// First bytes of a file sealed with AES. unseal() rejects any other start and load() then deletes
// the file, so changing this value discards existing stores.
const QByteArray magic = QByteArrayLiteral("TVS1");
// These sizes fix the layout: 4 bytes of magic, 12 of nonce and 16 of tag, so the cipher text
// starts at byte 32.
constexpr int nonceSize = 12;
constexpr int tagSize = 16;
constexpr int keySize = 32;

// QSaveFile writes to a temporary file and commit() renames it over the target, so until then the
// old content stays in place.
bool writeAtomically(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Narrowed before the write, so that key bytes do not land in a file with wider permissions
    // first.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
} // namespace

EncryptedFileStore::EncryptedFileStore(QString directory, std::chrono::milliseconds lockTimeout,
                                       std::shared_ptr<SecretKeyVault> vault)
    : directory_(std::move(directory)), lockTimeout_(lockTimeout), vault_(std::move(vault)) {}

QString EncryptedFileStore::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString EncryptedFileStore::dataFilePath() const { return QDir(directory_).filePath(dataFileName); }
QString EncryptedFileStore::keyFilePath() const { return QDir(directory_).filePath(keyFileName); }
QString EncryptedFileStore::lockFilePath() const { return QDir(directory_).filePath(lockFileName); }

std::unique_ptr<QLockFile> EncryptedFileStore::lockStore() {
    // The lock file lives in this folder, so the folder has to exist before tryLock().
    if (!QDir().mkpath(directory_)) throw std::runtime_error("The secure store folder could not be created.");
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // A lock left by a crashed instance is taken over once it is this old.
    lock->setStaleLockTime(std::chrono::seconds(30));
    if (!lock->tryLock(lockTimeout_)) throw std::runtime_error("The secure store is busy and cannot be read right now.");
    return lock;
}

// A stamp of a missing file counts too: if there was no file at the last keep() and there is none
// now, the empty map is current and no lock is taken. An unreadable stamp matches no kept one and
// sends the read to disk.
bool EncryptedFileStore::keptIsCurrent() {
    QMutexLocker lock(&mutex_);
    return keptStamp_ && stampOf(dataFilePath()) == keptStamp_;
}

QCoro::Task<std::optional<QString>> EncryptedFileStore::read(QString key) {
    // The file is only ever replaced whole, never changed in place: while it
    // is the one the kept values came from, they are what it holds.
    if (!keptIsCurrent()) {
        // No file, no key needed: a first start asks the secret service nothing.
        if (QFileInfo::exists(dataFilePath())) {
            // Awaited before mutex_ is taken: resolveKey() locks that mutex itself, and a lock
            // held across the suspension would block other callers.
            auto resolving = resolveKey(false);
            co_await std::move(resolving);
        }
        // Both locks end with this block, since mutex_ is not recursive and is taken again below.
        QMutexLocker lock(&mutex_);
        const auto fileLock = lockStore();
        keep(load());
    }
    QMutexLocker lock(&mutex_);
    const auto it = kept_.constFind(key);
    if (it == kept_.cend()) co_return std::nullopt;
    co_return *it;
}

// Loads the file again even when the kept values are current, because another instance may have
// added keys that a save from memory would drop.
QCoro::Task<void> EncryptedFileStore::write(QString key, QString value) {
    auto resolving = resolveKey(true);
    co_await std::move(resolving);
    QMutexLocker lock(&mutex_);
    const auto fileLock = lockStore();
    auto values = load();
    values.insert(key, value);
    save(values);
    // Runs after save() and still under the file lock, so the stamp belongs to the file just
    // written.
    keep(values);
    co_return;
}

QCoro::Task<void> EncryptedFileStore::remove(QString key) {
    if (QFileInfo::exists(dataFilePath())) {
        auto resolving = resolveKey(false);
        co_await std::move(resolving);
    }
    QMutexLocker lock(&mutex_);
    const auto fileLock = lockStore();
    auto values = load();
    // A key that was not there leaves the file untouched, and its stamp stays valid for other
    // instances.
    if (values.remove(key) > 0) save(values);
    keep(values);
    co_return;
}

// Called with the store's lock held, so that no other write comes between
// the values and the stamp of the file they are in.
void EncryptedFileStore::keep(const QMap<QString, QString> &values) {
    kept_ = values;
    // If the stamp cannot be taken this is nullopt, and the next read loads the file again.
    keptStamp_ = stampOf(dataFilePath());
}

// Needs mutex_ and the file lock held: it may delete the data file, and unseal() may set key_.
QMap<QString, QString> EncryptedFileStore::load() {
    QMap<QString, QString> values;
    QFile file(dataFilePath());
    // A missing file is an empty store, while one that exists but does not open throws below.
    if (!file.exists()) return values;
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("The secure store could not be read.");
    }
    const QByteArray sealed = file.readAll();
    // Closed before the possible removal below, because Windows refuses to delete a file that is
    // still open this way.
    file.close();
    const auto plain = unseal(sealed);
    Json parsed;
    if (plain) {
        try {
            parsed = parseJson(plain->toStdString());
        } catch (const std::exception &) {
            parsed = nullptr;
        }
    }
    // Also false when unsealing failed, as parsed is then still null.
    bool valid = parsed.is_object();
    if (valid) {
        for (const auto &[key, value] : parsed.items()) {
            // One value that is not a string spoils the whole store: {"a":"x","b":1} ends as an
            // empty map, not as a map with only "a".
            if (!value.is_string()) {
                valid = false;
                break;
            }
            values.insert(qs(key), qs(value.get<std::string>()));
        }
    }
    if (!valid) {
        // An unreadable store cannot be repaired: forget it and start empty.
        QFile::remove(dataFilePath());
        // The loop may have inserted pairs before it met the bad one.
        values.clear();
    }
    return values;
}

void EncryptedFileStore::save(const QMap<QString, QString> &values) {
    Json object = Json::object();
    for (auto it = values.cbegin(); it != values.cend(); ++it) object[ss(it.key())] = ss(it.value());
    if (!QDir().mkpath(directory_)) throw std::runtime_error("The secure store folder could not be created.");
    if (!writeAtomically(dataFilePath(), seal(QByteArray::fromStdString(object.dump())))) {
        throw std::runtime_error("The secure store could not be written.");
    }
}

#ifdef Q_OS_WIN

// A default FileStamp means the file is surely absent; nullopt means its state is unknown, for
// instance when access is denied.
std::optional<EncryptedFileStore::FileStamp> EncryptedFileStore::stampOf(const QString &path) const {
    // Asks for attributes only and shares everything, so a look at the file does not stop another
    // instance from replacing it.
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return FileStamp{};
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known) return std::nullopt;
    // Joins two 32-bit halves: high 1 and low 2 give 4294967298.
    const auto wide = [](DWORD high, DWORD low) { return (quint64(high) << 32) | low; };
    return FileStamp{true,
                     info.dwVolumeSerialNumber,
                     wide(info.nFileIndexHigh, info.nFileIndexLow),
                     qint64(wide(info.nFileSizeHigh, info.nFileSizeLow)),
                     qint64(wide(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)),
                     qint64(wide(info.ftCreationTime.dwHighDateTime, info.ftCreationTime.dwLowDateTime))};
}

QByteArray EncryptedFileStore::key() { return {}; }

// The data-protection API needs no key of ours.
QCoro::Task<void> EncryptedFileStore::resolveKey(bool) { co_return; }

QByteArray EncryptedFileStore::seal(const QByteArray &plain) {
    DATA_BLOB input{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE *>(const_cast<char *>(plain.data()))};
    DATA_BLOB output{};
    // With UI forbidden the call fails instead of showing a prompt.
    if (!CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)) {
        throw std::runtime_error("The secure store could not be protected.");
    }
    QByteArray sealed(reinterpret_cast<const char *>(output.pbData), static_cast<qsizetype>(output.cbData));
    // The API allocated this buffer, so it is released with LocalFree once its bytes are copied.
    LocalFree(output.pbData);
    return sealed;
}

std::optional<QByteArray> EncryptedFileStore::unseal(const QByteArray &sealed) {
    DATA_BLOB input{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE *>(const_cast<char *>(sealed.data()))};
    DATA_BLOB output{};
    if (!CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)) {
        return std::nullopt;
    }
    QByteArray plain(reinterpret_cast<const char *>(output.pbData), static_cast<qsizetype>(output.cbData));
    LocalFree(output.pbData);
    return plain;
}

#else

// Replacing the file by rename brings in another inode, so the stamp changes even if size and
// modification time happen to match.
std::optional<EncryptedFileStore::FileStamp> EncryptedFileStore::stampOf(const QString &path) const {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        // Only these two errors prove that there is no file; others leave the question open and
        // give nullopt.
        if (errno == ENOENT || errno == ENOTDIR) return FileStamp{};
        return std::nullopt;
    }
    // Whole nanoseconds, so two writes within one second can differ: 5 s and 7 ns give 5000000007.
    const auto nanoseconds = [](const timespec &time) { return qint64(time.tv_sec) * 1000000000 + time.tv_nsec; };
    return FileStamp{true,
                     quint64(info.st_dev),
                     quint64(info.st_ino),
                     qint64(info.st_size),
                     nanoseconds(info.st_mtim),
                     nanoseconds(info.st_ctim)};
}

namespace {
QByteArray randomKey() {
    QByteArray fresh(keySize, '\0');
    // RAND_bytes reports success only with 1; otherwise the buffer could still be zeros, which
    // must not become a key.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(fresh.data()), keySize) != 1) {
        throw std::runtime_error("No random key could be made for the secure store.");
    }
    return fresh;
}
} // namespace

// Tries the key file first, then the vault, then a new key if allowed. The caller must not hold
// mutex_.
QCoro::Task<void> EncryptedFileStore::resolveKey(bool create) {
    // Checked in a loop, since another waiter may wake first and start a run of its own.
    while (resolving_) {
        const QFuture<void> pending = *resolving_;
        co_await qCoro(pending).waitForFinished();
    }
    // Without a vault, key() and unseal() use the key file themselves.
    if (!vault_ || keyResolved_) co_return;
    QPromise<void> promise;
    resolving_ = promise.future();
    promise.start();
    // Runs on every exit, exceptions included, so waiters are not left hanging; after a failed run
    // the next one tries for itself.
    const auto settle = qScopeGuard([&] {
        // Cleared before finish(), so that a waiter woken by it does not find the old future and
        // wait again.
        resolving_.reset();
        promise.finish();
    });
    const auto use = [this](const QByteArray &secret) {
        QMutexLocker lock(&mutex_);
        key_ = secret;
        keyResolved_ = true;
    };

    if (!vault_->available()) {
        // No secret service on this machine: the key file it is.
        keyResolved_ = true;
        // key_ stays empty here, which makes key() and unseal() turn to the key file.
        co_return;
    }
    QFile keyFile(keyFilePath());
    if (keyFile.exists()) {
        // Replacing a key that is only unreadable for now would lose the store.
        if (!keyFile.open(QIODevice::ReadOnly)) throw std::runtime_error("The secure store key could not be read.");
        const QByteArray stored = keyFile.readAll();
        keyFile.close();
        if (stored.size() == keySize) {
            // The key of an earlier version, or of a session without the service:
            // it seals the data file, so it moves into the service as it is.
            auto moving = vault_->write(stored);
            const SecretKeyVault::Result moved = co_await std::move(moving);
            // The file goes only after the service confirms it holds the key; before that it may
            // be the sole copy.
            if (moved.outcome == SecretKeyVault::Outcome::found && !QFile::remove(keyFilePath())) {
                qWarning("The secure store key is kept by the secret service, but its old file could not be deleted.");
            }
            // Used even if the move failed. The file then remains, and a later run of the program
            // can try again.
            use(stored);
            co_return;
        }
        // A broken key opens nothing: whatever it sealed is lost anyway.
        QFile::remove(keyFilePath());
    }
    auto reading = vault_->read();
    const SecretKeyVault::Result found = co_await std::move(reading);
    // A secret of another length, say 16 bytes, counts as no key and falls through to the creation
    // below.
    if (found.outcome == SecretKeyVault::Outcome::found && found.secret.size() == keySize) {
        use(found.secret);
        co_return;
    }
    // Locked, refused or silent: the key may well be there, and a new one would
    // lose the store.
    if (found.outcome == SecretKeyVault::Outcome::failed) {
        throw std::runtime_error("The secure store key could not be read.");
    }
    // No key yet (whatever was sealed without one is lost anyway).
    if (!create) co_return;
    // Reached only from write(). Reads and removals return above with keyResolved_ still false, so
    // a later write looks again.
    const QByteArray fresh = randomKey();
    auto writing = vault_->write(fresh);
    const SecretKeyVault::Result kept = co_await std::move(writing);
    if (kept.outcome != SecretKeyVault::Outcome::found) {
        // The service runs but cannot keep it (no keyring to put it in, say):
        // the file, as on a machine without one.
        qWarning("The secret service could not keep the secure store key (%s); it is kept in a file instead.",
                 qPrintable(kept.error));
        if (!QDir().mkpath(directory_) || !writeAtomically(keyFilePath(), fresh)) {
            throw std::runtime_error("The secure store key could not be written.");
        }
    }
    // Set only once the key is stored in the service or the file; otherwise data could be sealed
    // under a key that is gone after exit.
    use(fresh);
}

// Gives seal() its key: the cached one, else the key file's, else a new one written to that file
// before it is used.
QByteArray EncryptedFileStore::key() {
    if (key_.size() == keySize) return key_;
    QFile file(keyFilePath());
    if (file.exists() && !file.open(QIODevice::ReadOnly)) {
        // Replacing a key that is only unreadable for now would lose the store.
        throw std::runtime_error("The secure store key could not be read.");
    }
    if (file.isOpen()) {
        const QByteArray stored = file.readAll();
        if (stored.size() == keySize) return key_ = stored;
    }
    // No usable key: whatever was sealed with the old one is lost anyway.
    QFile::remove(dataFilePath());
    const QByteArray fresh = randomKey();
    if (!QDir().mkpath(directory_) || !writeAtomically(keyFilePath(), fresh)) {
        throw std::runtime_error("The secure store key could not be written.");
    }
    return key_ = fresh;
}

QByteArray EncryptedFileStore::seal(const QByteArray &plain) {
    const QByteArray secret = key();
    // Fresh for each seal, because GCM loses its protection when a nonce repeats under the same
    // key.
    QByteArray nonce(nonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), nonceSize) != 1) {
        throw std::runtime_error("No nonce could be made for the secure store.");
    }
    // GCM output is as long as its input; the spare block is cut off again below.
    QByteArray cipher(plain.size() + 16, '\0');
    QByteArray tag(tagSize, '\0');
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    int total = 0;
    // The order matters: the nonce length is set before the nonce is passed in, and the tag can be
    // fetched only after the final step.
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(secret.constData()),
                           reinterpret_cast<const unsigned char *>(nonce.constData())) == 1 &&
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(cipher.data()), &length,
                          reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size())) == 1 &&
        (total = length, EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(cipher.data()) + total,
                                             &length) == 1) &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag.data()) == 1;
    if (!ok) throw std::runtime_error("The secure store could not be encrypted.");
    // For 100 bytes of text the update yields 100 and the final step 0, so 100 remain and the
    // sealed file has 132.
    cipher.truncate(total + length);
    return magic + nonce + tag + cipher;
}

// Returns nullopt for content that cannot be opened, which makes load() delete the file, and
// throws when the key itself cannot be read now.
std::optional<QByteArray> EncryptedFileStore::unseal(const QByteArray &sealed) {
    // Shorter than 32 bytes cannot hold the header; exactly 32 is an empty text.
    if (sealed.size() < magic.size() + nonceSize + tagSize || !sealed.startsWith(magic)) return std::nullopt;
    QFile keyFile(keyFilePath());
    if (key_.size() != keySize) {
        if (!keyFile.exists()) return std::nullopt;
        // A key that is there but cannot be read now may be readable later.
        if (!keyFile.open(QIODevice::ReadOnly)) throw std::runtime_error("The secure store key could not be read.");
        const QByteArray stored = keyFile.readAll();
        if (stored.size() != keySize) return std::nullopt;
        key_ = stored;
    }
    const QByteArray nonce = sealed.mid(magic.size(), nonceSize);
    QByteArray tag = sealed.mid(magic.size() + nonceSize, tagSize);
    const QByteArray cipher = sealed.mid(magic.size() + nonceSize + tagSize);
    QByteArray plain(cipher.size() + 16, '\0');
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    int total = 0;
    // The final step compares the tag, so it must be set before. A wrong key or a changed byte
    // fails there, and the decrypted bytes are not returned.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(key_.constData()),
                           reinterpret_cast<const unsigned char *>(nonce.constData())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &length,
                          reinterpret_cast<const unsigned char *>(cipher.constData()), int(cipher.size())) == 1 &&
        (total = length, EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) == 1) &&
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + total, &length) == 1;
    if (!ok) return std::nullopt;
    plain.truncate(total + length);
    return plain;
}

#endif

} // namespace tovran
