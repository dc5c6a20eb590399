#pragma once

#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tovran {

// Reads a downloaded file's SHA-256 as hexadecimal text. The caller trims,
// upper-cases and checks the text, so a reader may return it as its tool does.
class InstallerSha256Reader {
public:
    virtual ~InstallerSha256Reader() = default;
    virtual QCoro::Task<QString> readSha256(QString path) = 0;
};

// Hashes the file with QCryptographicHash, reading it piece by piece off the
// UI thread.
class FileSha256Reader : public InstallerSha256Reader {
public:
    QCoro::Task<QString> readSha256(QString path) override;
};

#ifdef Q_OS_WIN
// Asks Windows' own certutil.exe, started directly from the system folder.
class CertUtilSha256Reader : public InstallerSha256Reader {
public:
    QCoro::Task<QString> readSha256(QString path) override;
};
#endif

// The digest in certutil's output: the first line, trimmed, of exactly 64
// hexadecimal digits. `exitCode` is absent when the tool did not run to its
// end. Throws WindowsUpdateInstallException.
QString certUtilSha256FromOutput(std::optional<int> exitCode, const QString &output);

// certutil.exe on Windows, the file hash elsewhere.
std::shared_ptr<InstallerSha256Reader> createPlatformSha256Reader();

} // namespace tovran
