#include "core/network/api_exception.h"

namespace tovran {

ApiException::ApiException(QString message, std::optional<int> statusCode, QString cause)
    : message_(std::move(message)), statusCode_(statusCode), cause_(std::move(cause)), utf8_(message_.toStdString()) {}

QString failureSentence(const std::exception_ptr &failure, const QString &fallback) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.message();
    } catch (...) {
    }
    return fallback;
}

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
