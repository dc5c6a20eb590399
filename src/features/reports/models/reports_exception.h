#pragma once

#include <QString>

#include <exception>
#include <string>

namespace tovran {

// The reports' own checks fail in three kinds: data that breaks a reading
// rule, a call whose arguments break a rule, and a request that cannot be
// made in the current state. Controllers keep the text form, which names the
// kind ("Bad state: ...") so a user can tell a refused choice from bad data.
enum class ReportsFailureKind { format, argument, state };

class ReportsException : public std::exception {
public:
    ReportsFailureKind kind() const { return kind_; }
    const QString &message() const { return message_; }
    // The argument an argument failure names; blank when it names none.
    const QString &argumentName() const { return argumentName_; }

    QString toString() const;
    const char *what() const noexcept override { return utf8_.c_str(); }

protected:
    ReportsException(ReportsFailureKind kind, QString message, QString argumentName = {});

private:
    ReportsFailureKind kind_;
    QString message_;
    QString argumentName_;
    std::string utf8_;
};

class ReportsFormatException : public ReportsException {
public:
    explicit ReportsFormatException(QString message)
        : ReportsException(ReportsFailureKind::format, std::move(message)) {}
};

class ReportsArgumentException : public ReportsException {
public:
    explicit ReportsArgumentException(QString message, QString argumentName = {})
        : ReportsException(ReportsFailureKind::argument, std::move(message), std::move(argumentName)) {}
};

class ReportsStateException : public ReportsException {
public:
    explicit ReportsStateException(QString message)
        : ReportsException(ReportsFailureKind::state, std::move(message)) {}
};

// The text a controller keeps for any caught failure: an ApiException's
// sentence, a reports failure's text form, else what the failure says.
QString reportsFailureText(const std::exception_ptr &failure);

} // namespace tovran
