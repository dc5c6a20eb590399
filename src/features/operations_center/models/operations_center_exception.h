#pragma once

#include <QString>

#include <exception>
#include <string>

namespace tovran {

// The operations center's own checks fail in three kinds that callers treat
// differently: the workspace shows a state failure's message unchanged and
// maps the other two kinds to its own sentences.
enum class OperationsCenterFailureKind { format, argument, state };

class OperationsCenterException : public std::exception {
public:
    OperationsCenterFailureKind kind() const { return kind_; }
    const QString &message() const { return message_; }
    // The argument an argument failure names; blank when it names none.
    const QString &argumentName() const { return argumentName_; }

    // The failure's description as controllers keep it: the message behind
    // the prefix of its kind ("Bad state: ...").
    QString toString() const;
    const char *what() const noexcept override { return utf8_.c_str(); }

protected:
    OperationsCenterException(OperationsCenterFailureKind kind, QString message, QString argumentName = {});

private:
    OperationsCenterFailureKind kind_;
    QString message_;
    QString argumentName_;
    std::string utf8_;
};

// Data that breaks a reading or registry rule.
class OperationsCenterFormatException : public OperationsCenterException {
public:
    explicit OperationsCenterFormatException(QString message)
        : OperationsCenterException(OperationsCenterFailureKind::format, std::move(message)) {}
};

// A call whose arguments break a rule.
class OperationsCenterArgumentException : public OperationsCenterException {
public:
    explicit OperationsCenterArgumentException(QString message, QString argumentName = {})
        : OperationsCenterException(OperationsCenterFailureKind::argument, std::move(message),
                                    std::move(argumentName)) {}
};

// A grid result that breaks a grid rule.
class OperationsCenterStateException : public OperationsCenterException {
public:
    explicit OperationsCenterStateException(QString message)
        : OperationsCenterException(OperationsCenterFailureKind::state, std::move(message)) {}
};

} // namespace tovran
