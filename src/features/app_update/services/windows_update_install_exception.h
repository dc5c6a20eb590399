#pragma once

#include <QString>

#include <exception>
#include <string>

namespace tovran {

// An installation refused for a reason users may read: the sentence is shown
// as it is. Every other failure is reported with one general sentence.
class WindowsUpdateInstallException : public std::exception {
public:
    explicit WindowsUpdateInstallException(QString message)
        : message_(std::move(message)), utf8_(message_.toStdString()) {}

    const QString &message() const { return message_; }
    const char *what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

} // namespace tovran
