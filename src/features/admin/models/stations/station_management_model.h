#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace tovran {

// One registered weather station, a row of the station registry. Read
// strictly: a value of the wrong kind fails the whole read, except the three
// reals, which also take numeric text.
class StationManagementModel {
public:
    struct Fields {
        std::optional<qint64> id;
        QString stationId;
        QString stationName;
        QString neighborhood;
        std::optional<qint64> barangayId;
        QString countryCode;
        std::optional<double> latitude;
        std::optional<double> longitude;
        QString softwareType;
        std::optional<double> realtimeFrequencyMinutes;
        std::optional<QString> lastObsTimeUtc;
        std::optional<qint64> lastEpoch;
        std::optional<QString> lastApiPullAt;
        std::optional<QString> lastSuccessPullAt;
        bool isActive = false;
    };

    explicit StationManagementModel(Fields fields) : f_(std::move(fields)) {}

    // Throws JsonFormatError for a value of the wrong kind.
    static StationManagementModel fromJson(const Json &json);
    Json toJson() const;

    const std::optional<qint64> &id() const { return f_.id; }
    const QString &stationId() const { return f_.stationId; }
    const QString &stationName() const { return f_.stationName; }
    const QString &neighborhood() const { return f_.neighborhood; }
    const std::optional<qint64> &barangayId() const { return f_.barangayId; }
    const QString &countryCode() const { return f_.countryCode; }
    const std::optional<double> &latitude() const { return f_.latitude; }
    const std::optional<double> &longitude() const { return f_.longitude; }
    const QString &softwareType() const { return f_.softwareType; }
    const std::optional<double> &realtimeFrequencyMinutes() const { return f_.realtimeFrequencyMinutes; }
    const std::optional<QString> &lastObsTimeUtc() const { return f_.lastObsTimeUtc; }
    const std::optional<qint64> &lastEpoch() const { return f_.lastEpoch; }
    const std::optional<QString> &lastApiPullAt() const { return f_.lastApiPullAt; }
    const std::optional<QString> &lastSuccessPullAt() const { return f_.lastSuccessPullAt; }
    bool isActive() const { return f_.isActive; }

private:
    Fields f_;
};

} // namespace tovran
