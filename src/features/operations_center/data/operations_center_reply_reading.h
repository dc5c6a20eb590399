#pragma once

#include "core/network/api_exception.h"
#include "core/network/reply_on_worker.h"

#include <QCoroTask>

#include <functional>

namespace tovran::operations_center_reply {

// Runs a reading on a worker and hands its value, or rethrows its failure, on
// the caller's thread: a reply of hundreds of observations takes longer to
// read than a frame lasts. The reading must not touch its caller.
template <typename T>
QCoro::Task<T> readOnWorker(std::function<T()> read) {
    return runOnWorker(std::move(read));
}

// The reading's value; any failure of it becomes the sentence, with what went
// wrong kept as the cause and no status.
template <typename Read>
auto interpreted(const QString &sentence, Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const std::exception &failure) {
        throw ApiException(sentence, std::nullopt, QString::fromUtf8(failure.what()));
    }
}

} // namespace tovran::operations_center_reply
