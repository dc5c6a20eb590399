/*
 * Turns the outcome of the latest requests and the session's refusal into the sentence, pill, icon
 * and tone of the system status. systemStatusView depends on its two arguments alone;
 * currentSystemStatusView feeds it the process-wide state.
 */
#include "features/console/models/system_status_view.h"

#include "core/auth/session_refusal.h"
#include "core/network/api_client.h"

namespace tovran {

SystemStatusView systemStatusView(BackendStatus::Reach reach, bool sessionRefused) {
    using Tone = SystemStatusView::Tone;
    switch (reach) {
    case BackendStatus::Reach::unreachable:
        return {ApiClient::unreachableSentence, QStringLiteral("Backend unreachable"), QStringLiteral("cloud_off"),
                Tone::failure};
    case BackendStatus::Reach::failing:
        return {ApiClient::statusMessage(500), QStringLiteral("Backend error"), QStringLiteral("error"), Tone::failure};
    case BackendStatus::Reach::unreadable:
        return {ApiClient::invalidResponseSentence, QStringLiteral("Backend error"), QStringLiteral("error"),
                Tone::failure};
    case BackendStatus::Reach::checking:
        return {QStringLiteral("Checking that the server still answers."), QStringLiteral("Checking"),
                QStringLiteral("schedule"), Tone::pending};
    // Only these two outcomes reach the session check below, so a failing or unreachable backend
    // is reported as such even when the session is refused too.
    case BackendStatus::Reach::answered:
    case BackendStatus::Reach::unknown:
        break;
    }
    if (sessionRefused) {
        return {ApiClient::statusMessage(401), QStringLiteral("Session refused"), QStringLiteral("lock"),
                Tone::failure};
    }
    // The refusal was tested first, so a refused session with no known outcome reads "Session
    // refused" and not "Checking". What remains after this is `answered` without a refusal, the
    // one case that gets the good tone.
    if (reach == BackendStatus::Reach::unknown)
        return {QStringLiteral("Waiting for the first answer from the server."), QStringLiteral("Checking"),
                QStringLiteral("schedule"), Tone::pending};
    return {QStringLiteral("Ingestion, alerting, and dashboard services are operational."),
            QStringLiteral("Monitoring Active"), QStringLiteral("check_circle"), Tone::good};
}

SystemStatusView currentSystemStatusView() {
    return systemStatusView(BackendStatus::reach(), SessionRefusal::isRefused());
}

} // namespace tovran
