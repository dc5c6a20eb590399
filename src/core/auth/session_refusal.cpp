/*
 * Turns the outcomes of calls made with the session's token into one flag, announced only when it
 * flips.
 */
#include "core/auth/session_refusal.h"

#include "core/network/api_client.h"

namespace tovran {

SessionRefusal &SessionRefusal::instance() {
    static SessionRefusal refusal;
    return refusal;
}

void SessionRefusal::set(bool refused) {
    if (refused_ == refused) return;
    refused_ = refused;
    emit changed();
}

void SessionRefusal::rethrowNoted(const ApiException &error) {
    if (error.statusCode() == 401) {
        noteRefused();
        throw ApiException(ApiClient::statusMessage(401), 401, error.message());
    }
    // An error without a status code says nothing of the session, so the flag stays.
    if (error.statusCode()) clear();
    // Rethrows the exception being handled; outside a catch block this would terminate the
    // program.
    throw;
}

bool SessionRefusal::isRefusal(const std::exception_ptr &failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.statusCode() == 401;
    } catch (...) {
    }
    return false;
}

} // namespace tovran
