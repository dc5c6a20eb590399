/*
 * Builds the shared base of the three failure kinds and turns a failure into its prefixed
 * description.
 */
#include "features/operations_center/models/operations_center_exception.h"

namespace tovran {

// The UTF-8 copy is kept as a member so that the pointer what() returns lives as long as the
// exception. It reads message_, which must stay declared before it.
OperationsCenterException::OperationsCenterException(OperationsCenterFailureKind kind, QString message,
                                                     QString argumentName)
    : kind_(kind), message_(std::move(message)), argumentName_(std::move(argumentName)),
      utf8_(message_.toStdString()) {}

QString OperationsCenterException::toString() const {
    switch (kind_) {
    case OperationsCenterFailureKind::format: return QStringLiteral("FormatException: ") + message_;
    case OperationsCenterFailureKind::argument:
        if (argumentName_.isEmpty()) return QStringLiteral("Invalid argument(s): ") + message_;
        return QStringLiteral("Invalid argument(s) (%1): %2").arg(argumentName_, message_);
    case OperationsCenterFailureKind::state: return QStringLiteral("Bad state: ") + message_;
    }
    return message_;
}

} // namespace tovran
