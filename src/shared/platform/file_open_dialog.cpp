/*
 * Lets the user pick one file and hands it back as an object that opens the file only when asked
 * for its bytes. One process-wide dialog object, made on first use, serves the picks, and a null
 * replacement brings the Qt dialog back, so shared() never returns null. Cancelling gives a null
 * result, while a failed read throws.
 */
#include "shared/platform/file_open_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace tovran {

namespace {
std::shared_ptr<FileOpenDialog> &sharedDialog() {
    static std::shared_ptr<FileOpenDialog> dialog = std::make_shared<QtFileOpenDialog>();
    return dialog;
}
} // namespace

LocalChosenFile::LocalChosenFile(QString path) : path_(std::move(path)) {}

QString LocalChosenFile::name() const { return QFileInfo(path_).fileName(); }

std::optional<qint64> LocalChosenFile::size() const {
    const QFileInfo info(path_);
    if (!info.exists() || !info.isFile()) return std::nullopt;
    return info.size();
}

QByteArray LocalChosenFile::read(qint64 maxBytes) {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) throw FileReadError(file.errorString().toStdString());
    QByteArray bytes = file.read(maxBytes);
    // An empty array can mean an empty file or a failed read, so the error state tells them apart.
    if (file.error() != QFileDevice::NoError) throw FileReadError(file.errorString().toStdString());
    return bytes;
}

std::shared_ptr<FileOpenDialog> FileOpenDialog::shared() { return sharedDialog(); }

void FileOpenDialog::setShared(std::shared_ptr<FileOpenDialog> dialog) {
    sharedDialog() = dialog ? std::move(dialog) : std::make_shared<QtFileOpenDialog>();
}

QString QtFileOpenDialog::nameFilter(const FileTypeGroup &group) {
    QStringList patterns;
    for (const QString &extension : group.extensions) patterns << QStringLiteral("*.") + extension;
    // Both values go in with one arg call, so a label that itself holds "%2" stays as written.
    return QStringLiteral("%1 (%2)").arg(group.label, patterns.join(QLatin1Char(' ')));
}

QCoro::Task<std::unique_ptr<ChosenFile>> QtFileOpenDialog::pickFile(QWidget *parent, FileTypeGroup group) {
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    // The dialog must outlive exec(), since its selected files are read afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter(group));
    const int answer = dialog->exec();
    // The parent (and the dialog with it) may have gone while the dialog was open.
    if (!dialog) co_return std::unique_ptr<ChosenFile>();
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (answer != QDialog::Accepted || files.isEmpty()) co_return std::unique_ptr<ChosenFile>();
    co_return std::make_unique<LocalChosenFile>(files.first());
}

} // namespace tovran
