/*
 * Maps HTTP failures and station status words to tile states, and picks the sentence that goes
 * with a status. The sentence is chosen from the mapped state, so both follow the same reading of
 * the word.
 */
#include "features/operations_center/models/operations_center_widget_state.h"

namespace tovran {

OperationsCenterWidgetState operationsCenterWidgetStateForFailure(std::optional<int> statusCode) {
    // An empty optional equals no number, so a failure without a status falls through to the
    // server error, as 500 does.
    if (statusCode == 401 || statusCode == 403) return OperationsCenterWidgetState::unauthorized;
    if (statusCode == 429) return OperationsCenterWidgetState::rateLimited;
    return OperationsCenterWidgetState::serverError;
}

OperationsCenterWidgetState operationsCenterWidgetStateForStationStatus(const QString &status) {
    const QString word = status.trimmed().toLower();
    if (word == QLatin1String("online")) return OperationsCenterWidgetState::ready;
    if (word == QLatin1String("warning") || word == QLatin1String("delayed"))
        return OperationsCenterWidgetState::delayed;
    if (word == QLatin1String("offline")) return OperationsCenterWidgetState::offline;
    // "stale" and unknown words such as "paused" both end here.
    return OperationsCenterWidgetState::stale;
}

std::optional<QString> operationsCenterStationStatusMessage(const QString &status, const QString &staleMessage,
                                                            const QString &unknownMessage) {
    switch (operationsCenterWidgetStateForStationStatus(status)) {
    case OperationsCenterWidgetState::ready: return std::nullopt;
    case OperationsCenterWidgetState::delayed:
        return QStringLiteral("The server currently classifies this station as Delayed.");
    case OperationsCenterWidgetState::offline:
        return QStringLiteral("The server currently classifies this station as Offline.");
    default: break;
    }
    // The stale state covers two cases, so the word itself is read again to tell them apart: "
    // Stale " gets staleMessage, "paused" or blank text gets unknownMessage.
    return status.trimmed().toLower() == QLatin1String("stale") ? staleMessage : unknownMessage;
}

} // namespace tovran
