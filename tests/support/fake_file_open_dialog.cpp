/*
 * Plays a file dialog from a queue of prepared answers, so code that picks files can be tested
 * without a real one. Answers are taken in the order they were queued.
 */
#include "support/fake_file_open_dialog.h"

#include <stdexcept>

namespace tovran::test {

// reportedSize is declared before bytes_, so it is set while the bytes have not yet been moved
// away.
FakeChosenFile::FakeChosenFile(QString name, QByteArray bytes)
    : reportedSize(bytes.size()), name_(std::move(name)), bytes_(std::move(bytes)) {}

QByteArray FakeChosenFile::read(qint64 maxBytes) {
    ++reads;
    lastReadLimit = maxBytes;
    if (failRead) throw FileReadError("Permission denied");
    return bytes_.left(maxBytes);
}

QCoro::Task<std::unique_ptr<ChosenFile>> FakeFileOpenDialog::pickFile(QWidget *, FileTypeGroup group) {
    shownGroups << group;
    // An empty queue acts like a cancelled dialog.
    if (answers.isEmpty()) co_return std::unique_ptr<ChosenFile>();
    const Answer answer = answers.takeFirst();
    // An empty function is the mark failToOpen() queues.
    if (!answer) throw std::runtime_error("The file dialog is not available.");
    co_return answer();
}

void FakeFileOpenDialog::chooseFile(const QString &path) {
    answers << [path] { return std::unique_ptr<ChosenFile>(std::make_unique<LocalChosenFile>(path)); };
}

void FakeFileOpenDialog::cancel() {
    answers << [] { return std::unique_ptr<ChosenFile>(); };
}

void FakeFileOpenDialog::failToOpen() { answers << Answer(); }

} // namespace tovran::test
