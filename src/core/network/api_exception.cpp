/*
 * Builds the client's failures and answers questions about a caught one. The three readers each
 * rethrow the exception_ptr and catch it by type, so callers can ask without a try block of their
 * own. A null pointer is not rethrown and ends in the same default as an unknown type.
 */
#include "core/network/api_exception.h"

namespace tovran {

// utf8_ is filled from the member, since the parameter has been moved from by then; this relies on
// message_ being declared before utf8_.
ApiException::ApiException(QString message, std::optional<int> statusCode, QString cause)
    : message_(std::move(message)), statusCode_(statusCode), cause_(std::move(cause)), utf8_(message_.toStdString()) {}

ApiException ApiException::lostAnswer(QString message, QString cause) {
    ApiException error(std::move(message), std::nullopt, std::move(cause));
    error.answerLost_ = true;
    return error;
}

bool isAnswerLost(const std::exception_ptr &failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.isAnswerLost();
    } catch (...) {
    }
    return false;
}

QString lostAnswerSentence(const QString &mayHaveHappened) {
    return QStringLiteral("The connection dropped before the server answered. %1; the list has been refreshed.")
        .arg(mayHaveHappened);
}

QString failureSentence(const std::exception_ptr &failure, const QString &fallback) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.message();
    } catch (...) {
    }
    return fallback;
}

// ApiException derives from std::exception, so its handler must stand first to be reached.
QString failureDescription(const std::exception_ptr &failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("An unexpected error occurred.");
}

} // namespace tovran
