/*
 * Gives the reports' failures their text form, and reduces any caught failure to one text for
 * display.
 */
#include "features/reports/models/reports_exception.h"

#include "core/network/api_exception.h"

namespace tovran {

// utf8_ is made from the member, as the parameter has been moved from by then; message_ must stay
// declared before it.
ReportsException::ReportsException(ReportsFailureKind kind, QString message, QString argumentName)
    : kind_(kind), message_(std::move(message)), argumentName_(std::move(argumentName)),
      utf8_(message_.toStdString()) {}

QString ReportsException::toString() const {
    switch (kind_) {
    case ReportsFailureKind::format: return QStringLiteral("FormatException: ") + message_;
    case ReportsFailureKind::argument:
        if (argumentName_.isEmpty()) return QStringLiteral("Invalid argument(s): ") + message_;
        // Both values go in at once, so a "%2" inside the argument name is not replaced in turn.
        return QStringLiteral("Invalid argument(s) (%1): %2").arg(argumentName_, message_);
    case ReportsFailureKind::state: return QStringLiteral("Bad state: ") + message_;
    }
    return message_;
}

QString reportsFailureText(const std::exception_ptr &failure) {
    if (!failure) return QString();
    try {
        std::rethrow_exception(failure);
    } catch (const ReportsException &reportsFailure) {
        return reportsFailure.toString();
    } catch (...) {
        return failureDescription(failure);
    }
}

} // namespace tovran
