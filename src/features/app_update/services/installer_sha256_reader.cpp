/*
 * Computes the SHA-256 of a file as hexadecimal text, behind one interface with two
 * implementations. One runs certutil as a child process and searches its printed output for the
 * digest; the other hashes the file with Qt on a worker thread. Both are coroutines that suspend
 * while the work runs, and both report failure by throwing. createPlatformSha256Reader() settles
 * the choice at compile time.
 */
#include "features/app_update/services/installer_sha256_reader.h"

#include "features/app_update/models/app_release_model.h"
#include "features/app_update/services/windows_update_install_exception.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <stdexcept>

#ifdef Q_OS_WIN
#include <QDir>
#include <QProcess>
#include <QStringDecoder>

#include <QCoroProcess>

#include <windows.h>
#endif

namespace tovran {

namespace {

// An empty error means success, which is how readSha256() tells a digest from a failure; on
// failure hex stays empty.
struct HashResult {
    QString hex;
    QString error;
};

HashResult hashFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {{}, file.errorString()};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    constexpr qint64 pieceBytes = 1024 * 1024;
    while (!file.atEnd()) {
        // Fixed pieces keep memory use flat whatever the file size: a file of 2.5 MiB is read as
        // 1, 1 and 0.5 MiB.
        const QByteArray piece = file.read(pieceBytes);
        // An empty piece counts as a failure only when the file also reports an error.
        if (piece.isEmpty() && file.error() != QFileDevice::NoError) return {{}, file.errorString()};
        hash.addData(piece);
    }
    return {QString::fromLatin1(hash.result().toHex()), {}};
}

} // namespace

QCoro::Task<QString> FileSha256Reader::readSha256(QString path) {
    // Awaited from named objects: GCC 12 mishandles temporaries inside a co_await expression.
    QFuture<HashResult> hashing = QtConcurrent::run(hashFile, path);
    const HashResult result = co_await hashing;
    if (!result.error.isEmpty()) {
        throw std::runtime_error("The installer could not be read for its checksum: " + result.error.toStdString());
    }
    co_return result.hex;
}

QString certUtilSha256FromOutput(std::optional<int> exitCode, const QString &output) {
    // An absent exit code also differs from 0, so a tool that never started or crashed is refused
    // before its output is looked at.
    if (exitCode != 0) {
        throw WindowsUpdateInstallException(
            QStringLiteral("Windows could not calculate the installer SHA-256 checksum."));
    }
    QString normalized = output;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString &line : normalized.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Lines that are not a bare digest, such as a heading, are passed over; the digest keeps
        // the letter case it was printed in.
        if (!trimmed.isEmpty() && isSha256Hex(trimmed)) return trimmed;
    }
    throw WindowsUpdateInstallException(QStringLiteral("Windows returned an invalid installer SHA-256 checksum."));
}

#ifdef Q_OS_WIN
namespace {
// The tool is taken from the system folder, never found through the search
// path, so a certutil.exe planted next to the download cannot answer for it.
QString systemCertUtilPath() {
    wchar_t buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return QStringLiteral("certutil.exe");
    return QDir(QString::fromWCharArray(buffer, int(length))).filePath(QStringLiteral("certutil.exe"));
}
} // namespace

QCoro::Task<QString> CertUtilSha256Reader::readSha256(QString path) {
    QProcess process;
    process.setProgram(QDir::toNativeSeparators(systemCertUtilPath()));
    process.setArguments({QStringLiteral("-hashfile"), QDir::toNativeSeparators(path), QStringLiteral("SHA256")});
    // Error text stays out of the standard output, which is all that is searched for the digest.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    auto coProcess = qCoro(process);
    auto starting = coProcess.start(QIODevice::ReadOnly);
    const bool started = co_await std::move(starting);
    bool finished = false;
    if (started) {
        // A timeout of -1 waits without limit, so a large file is not cut off.
        auto running = coProcess.waitForFinished(std::chrono::milliseconds(-1));
        finished = co_await std::move(running);
    }
    std::optional<int> exitCode;
    if (finished && process.exitStatus() == QProcess::NormalExit) exitCode = process.exitCode();
    QStringDecoder decoder(QStringConverter::System);
    const QString output = decoder.decode(process.readAllStandardOutput());
    co_return certUtilSha256FromOutput(exitCode, output);
}

std::shared_ptr<InstallerSha256Reader> createPlatformSha256Reader() {
    return std::make_shared<CertUtilSha256Reader>();
}
#else
std::shared_ptr<InstallerSha256Reader> createPlatformSha256Reader() { return std::make_shared<FileSha256Reader>(); }
#endif

} // namespace tovran
