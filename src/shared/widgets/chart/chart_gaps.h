#pragma once

#include <QList>

#include <optional>

namespace tovran {

// Runs of neighbouring entries that hold a value: a chart draws each run as
// one line and leaves gaps where values are missing.
template <typename T> QList<QList<int>> chartValueRuns(const QList<std::optional<T>> &values) {
    QList<QList<int>> runs;
    QList<int> current;
    for (int i = 0; i < values.size(); ++i) {
        if (values[i]) {
            current << i;
        } else if (!current.isEmpty()) {
            runs << current;
            current.clear();
        }
    }
    if (!current.isEmpty()) runs << current;
    return runs;
}

} // namespace tovran
