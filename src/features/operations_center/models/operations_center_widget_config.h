#pragma once

#include "core/json/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tovran {

// A tile's station and its further configuration keys. The station is kept
// apart from the options and is never blank. Keys of the stored
// configuration beside "station_id" and "options" are not this client's to
// read; they are kept as they came and written back with the next save.
class OperationsCenterWidgetConfig {
public:
    OperationsCenterWidgetConfig() = default;
    // Blank stations are stored as none; options that are no object count as none.
    explicit OperationsCenterWidgetConfig(std::optional<QString> stationId, Json options = Json::object(),
                                          Json furtherKeys = Json::object());

    static OperationsCenterWidgetConfig empty() { return {}; }

    // No object gives the empty configuration.
    static OperationsCenterWidgetConfig fromJson(const Json &value);
    Json toJson() const;

    const std::optional<QString> &stationId() const { return stationId_; }
    // Option keys and values in insertion order.
    const Json &options() const { return options_; }
    QStringList optionKeys() const;
    // The stored keys beside "station_id" and "options", in their order.
    const Json &furtherKeys() const { return furtherKeys_; }

    bool operator==(const OperationsCenterWidgetConfig &) const = default;

private:
    std::optional<QString> stationId_;
    Json options_ = Json::object();
    Json furtherKeys_ = Json::object();
};

} // namespace tovran
