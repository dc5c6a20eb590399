#pragma once

#include "core/platform/secure_store.h"

#include <map>

namespace tovran::test {

// A secure store that keeps its values in memory, for tests that only need a
// token to be there.
class MemoryStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        const auto it = values.find(key);
        co_return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        values[key] = value;
        co_return;
    }
    QCoro::Task<void> remove(QString key) override {
        values.erase(key);
        co_return;
    }
    std::map<QString, QString> values;
};

} // namespace tovran::test
