#pragma once

#include "core/platform/secret_key_vault.h"
#include "core/platform/secure_store.h"

#include <QByteArray>
#include <QFuture>
#include <QMap>
#include <QMutex>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QLockFile;

namespace tovran {

// The store as one file: the UTF-8 JSON object of all text pairs, sealed as a
// whole. On Windows the seal is the data-protection API of the current user;
// elsewhere AES-256-GCM under a random key kept in the desktop's secret
// service (the vault), so that whoever can read the folder still cannot open
// the file.
//
// Without a vault, or where no secret service runs (a bare or headless
// machine), the key is kept in a separate 0600 file beside the data, which
// then only the folder's permissions protect. A key file found where a secret
// service does run (a store written by an earlier version, or on a session
// without one) is moved into the service and deleted. When the service runs
// but cannot say whether it holds the key (locked, refused, no answer), the
// store fails rather than starting over under a new key.
//
// Each operation reads, changes and atomically replaces the whole file while
// holding the store's lock (a lock file beside it, so that two instances of
// the application never interleave either), and a crash mid-write leaves the
// previous file intact. A file that cannot be read right now (locked, not
// permitted) is an error, never an empty store: a save after such a read
// would drop every other key. A file that is read but cannot be decrypted or
// parsed is deleted and the store starts empty.
//
// Reads answer from the values last read or written for as long as the file
// on disk is still the one they came from (same file, size and times): every
// request reads the sign-in token, and locking, reading and unsealing the
// file each time held the window for milliseconds. Any write, here or in
// another instance, replaces the file and so makes the next read go to disk.
class EncryptedFileStore : public SecureStore {
public:
    explicit EncryptedFileStore(QString directory, std::chrono::milliseconds lockTimeout = std::chrono::seconds(5),
                                std::shared_ptr<SecretKeyVault> vault = nullptr);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    QString dataFilePath() const;
    QString keyFilePath() const;
    QString lockFilePath() const;

    static QString defaultDirectory();

    // Sealing of the whole file; public so the format can be checked directly.
    QByteArray seal(const QByteArray &plain);
    std::optional<QByteArray> unseal(const QByteArray &sealed);

private:
    // Finds the key in the vault, the key file or neither, and moves a key
    // file into the vault; with `create`, makes a key when there is none.
    // Before the store's lock: it waits for the secret service. One at a time.
    QCoro::Task<void> resolveKey(bool create);
    bool keptIsCurrent();
    // Takes the lock between processes; throws when it stays taken.
    std::unique_ptr<QLockFile> lockStore();
    QMap<QString, QString> load();
    void save(const QMap<QString, QString> &values);
    QByteArray key();
    // What tells one version of the data file from another; nullopt when the
    // file could not be looked at.
    struct FileStamp {
        bool exists = false;
        quint64 device = 0;
        quint64 id = 0;
        qint64 size = 0;
        qint64 modified = 0;
        qint64 changed = 0;
        bool operator==(const FileStamp &) const = default;
    };
    std::optional<FileStamp> stampOf(const QString &path) const;
    void keep(const QMap<QString, QString> &values);

    QString directory_;
    std::chrono::milliseconds lockTimeout_;
    QByteArray key_;
    std::shared_ptr<SecretKeyVault> vault_;
    bool keyResolved_ = false;           // the key's place is known for good
    std::optional<QFuture<void>> resolving_;
    QMutex mutex_;
    std::optional<FileStamp> keptStamp_;
    QMap<QString, QString> kept_;
};

} // namespace tovran
