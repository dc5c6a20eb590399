#pragma once

#include "core/platform/secure_store.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>

namespace tovran {

// The store as one file: the UTF-8 JSON object of all text pairs, sealed as a
// whole. On Windows the seal is the data-protection API of the current user;
// elsewhere AES-256-GCM under a random key kept in a separate 0600 file.
//
// Each operation reads, changes and atomically replaces the whole file while
// holding the store's lock, so operations never interleave and a crash
// mid-write leaves the previous file intact. A file that cannot be opened or
// parsed is deleted and the store starts empty.
class EncryptedFileStore : public SecureStore {
public:
    explicit EncryptedFileStore(QString directory);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    QString dataFilePath() const;
    QString keyFilePath() const;

    static QString defaultDirectory();

    // Sealing of the whole file; public so the format can be checked directly.
    QByteArray seal(const QByteArray &plain);
    std::optional<QByteArray> unseal(const QByteArray &sealed);

private:
    QMap<QString, QString> load();
    void save(const QMap<QString, QString> &values);
    QByteArray key();

    QString directory_;
    QByteArray key_;
    QMutex mutex_;
};

} // namespace tovran
