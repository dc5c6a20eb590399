#pragma once

#include "core/network/api_exception.h"

#include <QtConcurrent>

#include <QCoroFuture>
#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace tovran::operations_center_reply {

// Runs a reading on a worker and hands its value, or rethrows its failure, on
// the caller's thread: a reply of hundreds of observations takes longer to
// read than a frame lasts. The reading must not touch its caller.
template <typename T>
QCoro::Task<T> readOnWorker(std::function<T()> read) {
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr failure;
    };
    auto reading = QtConcurrent::run([read = std::move(read)] {
        Outcome outcome;
        try {
            outcome.value = read();
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await std::move(reading);
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.value);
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
