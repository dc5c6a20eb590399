/*
 * Turns what is known of a load into what a page shows. loadFacts joins a page's own flags with
 * the process-wide session refusal, and presentLoad picks one of the four kinds from the result.
 * The sign-in handler lives in one slot shared by the whole process, so a later setHandler
 * replaces the earlier one.
 */
#include "shared/widgets/load_state.h"

#include "core/auth/session_refusal.h"
#include "core/network/api_client.h"
#include "core/network/backend_status.h"
#include "core/utils/app_time_formatter.h"

namespace tovran {

namespace {
SignInAgain::Handler &signInAgainHandler() {
    static SignInAgain::Handler handler;
    return handler;
}
} // namespace

LoadPresentation presentLoad(const LoadFacts &facts, const std::optional<QDateTime> &updatedAt) {
    LoadPresentation view;
    // A load under way without data is shown as loading, also when retrying after a failure.
    if (!facts.hasData && (facts.loading || !facts.failure)) return view;
    // Without a failure, data must be held here, so a reload under way keeps showing it as
    // content.
    if (!facts.failure) {
        view.kind = LoadPresentation::Kind::content;
        return view;
    }
    view.signInAgain = facts.sessionRefused;
    view.actionText = facts.sessionRefused ? QStringLiteral("Sign in again") : QStringLiteral("Try again");
    if (facts.hasData) {
        view.kind = LoadPresentation::Kind::notCurrent;
        // Both values go in through one arg call, so a "%1" inside the failure sentence is not
        // taken for a placeholder.
        view.message = updatedAt ? QStringLiteral("Not current (last updated %1): %2")
                                       .arg(lastUpdatedText(*updatedAt), *facts.failure)
                                       : QStringLiteral("Not current: %1").arg(*facts.failure);
    } else {
        view.kind = LoadPresentation::Kind::failed;
        view.message = *facts.failure;
    }
    return view;
}

LoadFacts loadFacts(bool loading, bool hasData, const std::optional<QString> &failure) {
    // A refusal counts only beside a failure of this load.
    return {loading, hasData, failure, failure.has_value() && SessionRefusal::isRefused()};
}

std::optional<QString> backendStatusFailure() {
    switch (BackendStatus::reach()) {
    case BackendStatus::Reach::unreachable: return ApiClient::unreachableSentence;
    case BackendStatus::Reach::failing: return ApiClient::statusMessage(500);
    case BackendStatus::Reach::unreadable: return ApiClient::invalidResponseSentence;
    case BackendStatus::Reach::unknown:
    case BackendStatus::Reach::answered:
    case BackendStatus::Reach::checking: break;
    }
    // Reached from unknown and checking too, so a refused session is reported even then; a backend
    // failure above takes precedence.
    if (SessionRefusal::isRefused()) return ApiClient::statusMessage(401);
    return std::nullopt;
}

QString lastUpdatedText(const QDateTime &updatedAt, const QDateTime &now) {
    // Both moments are converted before their dates are compared: 11:50 PM seen at 12:10 AM city
    // time gets its date.
    const bool today = AppTimeFormatter::inCity(updatedAt).date() == AppTimeFormatter::inCity(now).date();
    return AppTimeFormatter::format(updatedAt, today ? QStringLiteral("h:mm AP") : QStringLiteral("MMM d, h:mm AP"));
}

QString countText(std::optional<qint64> count) {
    return count ? QString::number(*count) : QStringLiteral("\u2014");
}

void SignInAgain::setHandler(Handler handler) { signInAgainHandler() = std::move(handler); }

void SignInAgain::run(QWidget *from) {
    // Calling an empty std::function throws, so nothing happens until a handler is set.
    if (const Handler &handler = signInAgainHandler()) handler(from);
}

} // namespace tovran
