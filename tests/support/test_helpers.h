/*
 * Lets a synchronous test wait for a coroutine: the task runs while a local event loop spins, and
 * its value or exception comes back to the caller.
 */
#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <exception>
#include <optional>
#include <type_traits>

namespace tovran::test {

// Runs a task to completion inside a local event loop (tests are synchronous).
template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 10000) {
    QEventLoop loop;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr failure;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    // A task that never suspends is done by now, and its quit() came before the loop ran and had
    // no effect, so exec() would sit there until the timeout.
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.quit(); });
        loop.exec();
    }
    if (!done) throw std::runtime_error("The task did not finish in time.");
    if (failure) std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

} // namespace tovran::test
