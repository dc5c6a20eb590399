#pragma once

#include "core/network/api_client.h"

#include <QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroTask>

#include <cstddef>
#include <exception>
#include <optional>
#include <utility>

namespace tovran {

// How many entries of one list a page keeps from a reply. More than anyone
// reads through on one screen; a reply with a million entries then costs no
// more than these.
constexpr std::size_t maxListEntriesKept = 5000;

// Runs `work` on a worker thread and hands back what it returned, or throws
// here what it threw there, so the window keeps drawing while a large reply
// is read.
template <typename Work>
auto runOnWorker(Work work) -> QCoro::Task<std::invoke_result_t<Work>> {
    using Value = std::invoke_result_t<Work>;
    struct Outcome {
        std::optional<Value> value;
        std::exception_ptr failure;
    };
    auto running = QtConcurrent::run([work = std::move(work)] {
        Outcome outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await std::move(running);
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.value);
}

// Decodes a successful reply (joined first, when it came in the pieces it
// arrived in) and reads it into values, on the calling thread: what
// readReplyOnWorker runs there, on its own for the fuzz target and the tests.
// Decoding failures are the ApiException the request would have thrown.
template <typename Read>
auto readReplyBody(const ApiReplyBody &reply, const Read &read,
                   std::size_t maxArrayElements = ApiClient::keepEveryElement)
    -> std::invoke_result_t<Read, const Json &> {
    const Json document = ApiClient::decodeReply(reply.whole(), reply.contentType, maxArrayElements);
    return read(document);
}

// The same on a worker: the document lives and dies there, and only what
// `read` made of it comes back.
template <typename Read>
auto readReplyOnWorker(ApiReplyBody reply, Read read, std::size_t maxArrayElements = ApiClient::keepEveryElement)
    -> QCoro::Task<std::invoke_result_t<Read, const Json &>> {
    return runOnWorker([reply = std::move(reply), read = std::move(read), maxArrayElements] {
        return readReplyBody(reply, read, maxArrayElements);
    });
}

} // namespace tovran
