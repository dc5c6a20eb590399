#pragma once

#include <QList>

#include <optional>

namespace tovran {

// A geographic position in degrees.
struct LatLng {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const LatLng &) const = default;
};

// A latitude-longitude box; south-west and north-east corners.
struct LatLngBounds {
    LatLng southWest;
    LatLng northEast;

    static std::optional<LatLngBounds> fromPoints(const QList<LatLng> &points);

    LatLng center() const;
    bool contains(const LatLng &point) const;
    void extend(const LatLng &point);
    void extend(const LatLngBounds &other);

    bool operator==(const LatLngBounds &) const = default;
};

} // namespace tovran
