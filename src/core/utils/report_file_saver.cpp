#include "core/utils/report_file_saver.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtConcurrent>

#include <QCoroFuture>

#include <stdexcept>

namespace tovran {

namespace {

// The file system's error, or a null text once the bytes are on the disk.
QString writeFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    // Commit flushes the data to the disk before it replaces the old file.
    if (!file.commit()) return file.errorString();
    return QString();
}

} // namespace

QString ReportFileSaver::sanitizeFilename(const QString &fileName) {
    static const QRegularExpression reserved(QStringLiteral(R"([<>:"/\\|?*])"));
    static const QRegularExpression whitespace(QStringLiteral(R"(\s+)"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression control(QStringLiteral(R"([\x{0}-\x{1F}\x{7F}])"));
    static const QRegularExpression dotRun(QStringLiteral(R"(\.{2,})"));

    QString name = fileName;
    name.replace(reserved, QStringLiteral("_"));
    name.replace(whitespace, QStringLiteral("_"));
    name.replace(control, QStringLiteral("_"));

    // "." and ".." name folders, not files.
    QString cleaned;
    cleaned.reserve(name.size());
    qsizetype from = 0;
    auto runs = dotRun.globalMatch(name);
    while (runs.hasNext()) {
        const auto run = runs.next();
        cleaned += name.mid(from, run.capturedStart() - from);
        cleaned += QString(run.capturedLength() - 1, QLatin1Char('_')) + QLatin1Char('.');
        from = run.capturedEnd();
    }
    cleaned += name.mid(from);
    if (cleaned == QLatin1String(".")) cleaned = QStringLiteral("_");
    return cleaned;
}

QString ReportFileSaver::targetDirectory() {
    const char *variable = qEnvironmentVariableIsSet("USERPROFILE") ? "USERPROFILE" : "HOME";
    const QString home = qEnvironmentVariable(variable);
    if (!home.trimmed().isEmpty()) {
        const QString downloads = QDir(QDir::fromNativeSeparators(home)).filePath(QStringLiteral("Downloads"));
        if (QFileInfo(downloads).isDir()) return downloads;
    }
    return QDir::tempPath();
}

QCoro::Task<QString> ReportFileSaver::saveFile(QByteArray bytes, QString fileName) {
    const QString directory = targetDirectory();
    // Qt gives an empty temporary path when TMPDIR names a missing folder; the
    // file must not land at the file system's root instead.
    if (directory.isEmpty()) throw std::runtime_error("No temporary folder is available for the file.");
    const QString path = QDir::toNativeSeparators(directory + QLatin1Char('/') + sanitizeFilename(fileName));

    // Off the UI thread: exports can be large and the commit waits for the disk.
    // The future is a named local: GCC 12 destroys temporaries of a co_await
    // expression twice.
    QFuture<QString> writing = QtConcurrent::run(&writeFile, path, bytes);
    const QString failure = co_await writing;
    if (!failure.isNull()) {
        throw std::runtime_error(
            QStringLiteral("Cannot write the file %1: %2").arg(path, failure).toStdString());
    }
    co_return path;
}

} // namespace tovran
