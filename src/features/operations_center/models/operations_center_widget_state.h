#pragma once

#include <QString>

#include <optional>

namespace tovran {

// What one tile is showing. The order is part of the vocabulary: the tile
// frame gives each state its own presentation.
enum class OperationsCenterWidgetState {
    loading,
    ready,
    empty,
    delayed,
    offline,
    stale,
    unauthorized,
    rateLimited,
    serverError,
};

// The state of a failed request by its HTTP status: 401 and 403 are refusals
// of the account, 429 a rate limit, anything else (or no status) a server error.
OperationsCenterWidgetState operationsCenterWidgetStateForFailure(std::optional<int> statusCode);

// The state of a station by the backend's status word (trimmed, any case).
// Only "online" is current data; an unknown word is never taken for it.
OperationsCenterWidgetState operationsCenterWidgetStateForStationStatus(const QString &status);

// What a tile says beside a station's status: nothing while it is online, the
// backend's delayed or offline classification, else the caller's own sentence
// for a stale station or an unknown word.
std::optional<QString> operationsCenterStationStatusMessage(const QString &status, const QString &staleMessage,
                                                            const QString &unknownMessage);

} // namespace tovran
