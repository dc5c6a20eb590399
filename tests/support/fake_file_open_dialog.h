#pragma once

#include "shared/platform/file_open_dialog.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace tovran::test {

// A chosen file held in memory that counts how it is read. `reportedSize`
// is what the file system would say (absent: it cannot say).
class FakeChosenFile : public ChosenFile {
public:
    FakeChosenFile(QString name, QByteArray bytes);

    QString name() const override { return name_; }
    std::optional<qint64> size() const override { return reportedSize; }
    QByteArray read(qint64 maxBytes) override;

    std::optional<qint64> reportedSize;
    bool failRead = false;
    int reads = 0;
    qint64 lastReadLimit = -1;

private:
    QString name_;
    QByteArray bytes_;
};

// Answers each pick with the next queued answer: a file, nothing (cancelled),
// or a failure to open. Records the filter groups it was shown with.
class FakeFileOpenDialog : public FileOpenDialog {
public:
    using Answer = std::function<std::unique_ptr<ChosenFile>()>;

    QCoro::Task<std::unique_ptr<ChosenFile>> pickFile(QWidget *parent, FileTypeGroup group) override;

    void chooseFile(const QString &path);
    void chooseFile(std::function<std::unique_ptr<ChosenFile>()> make) { answers << std::move(make); }
    void cancel();
    void failToOpen();

    QList<Answer> answers;
    QList<FileTypeGroup> shownGroups;
};

} // namespace tovran::test
