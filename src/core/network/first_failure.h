#pragma once

#include "core/network/api_exception.h"

#include <QString>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace tovran {

// The first failure among requests running together, in the order they failed.
struct FirstFailure {
    std::optional<QString> text;
};

// Awaits `task` without throwing: its value, or none with its failure noted
// (as `describe` words it) when no earlier one was.
template <typename T>
QCoro::Task<std::optional<T>> settled(QCoro::Task<T> task, std::shared_ptr<FirstFailure> first,
                                      QString (*describe)(const std::exception_ptr &) = &failureDescription) {
    try {
        T value = co_await std::move(task);
        co_return value;
    } catch (...) {
        if (!first->text) first->text = describe(std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace tovran
