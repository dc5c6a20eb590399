#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

namespace tovran {

// The one group of file types a file-open dialog offers, e.g. "Application
// logo" with png, jpg, jpeg and webp (extensions without dots).
struct FileTypeGroup {
    QString label;
    QStringList extensions;
};

// A file or its size could not be read.
class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file the user chose. Nothing is read until asked, so a caller can refuse
// a file by its size before any byte of it is loaded.
class ChosenFile {
public:
    virtual ~ChosenFile() = default;

    virtual QString name() const = 0;
    // The size the file system reports; absent when it cannot say.
    virtual std::optional<qint64> size() const = 0;
    // At most `maxBytes` bytes from the start; throws FileReadError.
    virtual QByteArray read(qint64 maxBytes) = 0;
};

// A file on a local disk.
class LocalChosenFile : public ChosenFile {
public:
    explicit LocalChosenFile(QString path);

    QString name() const override;
    std::optional<qint64> size() const override;
    QByteArray read(qint64 maxBytes) override;
    const QString &path() const { return path_; }

private:
    QString path_;
};

// The platform's file-open dialog: one chosen file, or none when cancelled.
// A dialog that cannot be shown throws.
class FileOpenDialog {
public:
    virtual ~FileOpenDialog() = default;

    virtual QCoro::Task<std::unique_ptr<ChosenFile>> pickFile(QWidget *parent, FileTypeGroup group) = 0;

    // The dialog the program uses; tests install a fake.
    static std::shared_ptr<FileOpenDialog> shared();
    static void setShared(std::shared_ptr<FileOpenDialog> dialog);
};

// The Qt file dialog, filtered to the group's extensions.
class QtFileOpenDialog : public FileOpenDialog {
public:
    QCoro::Task<std::unique_ptr<ChosenFile>> pickFile(QWidget *parent, FileTypeGroup group) override;

    // "Application logo (*.png *.jpg *.jpeg *.webp)"
    static QString nameFilter(const FileTypeGroup &group);
};

} // namespace tovran
