#pragma once

#include "core/json/json.h"

#include <QList>
#include <QString>

namespace tovran {

// A wire value a tile's options may hold, with the label the pickers show.
struct OperationsCenterValueOption {
    QString value;
    QString label;

    bool operator==(const OperationsCenterValueOption &) const = default;
};

struct OperationsCenterBarangayOption {
    qint64 id = 0;
    QString code;
    QString name;

    // "<name> (<code>)", or the name alone without a code.
    QString displayLabel() const;

    bool operator==(const OperationsCenterBarangayOption &) const = default;
};

struct OperationsCenterStationOption {
    QString stationId;
    QString stationName;
    QString neighborhood;
    bool isActive = false;

    // "<station id> — <name>", or the station ID alone without a name.
    QString displayLabel() const;
    // The neighbourhood (marked when inactive), or what kind of station it is.
    QString detailLabel() const;

    bool operator==(const OperationsCenterStationOption &) const = default;
};

// What a tile may be configured with, as the backend approves it today.
// Read strictly: all five lists must be there, and one bad entry refuses the
// whole catalog with a format failure.
class OperationsCenterConfigurationCatalog {
public:
    // The trend window new tiles start with; the station tile dialog cannot
    // work with a catalog that lacks it.
    static inline const QString defaultTrendWindowValue = QStringLiteral("6h");

    static OperationsCenterConfigurationCatalog fromJson(const Json &object);

    const QList<OperationsCenterStationOption> &stations() const { return stations_; }
    const QList<OperationsCenterBarangayOption> &barangays() const { return barangays_; }
    const QList<OperationsCenterValueOption> &mapLayers() const { return mapLayers_; }
    const QList<OperationsCenterValueOption> &alertTypes() const { return alertTypes_; }
    const QList<OperationsCenterValueOption> &trendWindows() const { return trendWindows_; }

    // Whether a trend window of exactly this value is offered.
    bool offersTrendWindow(const QString &value) const;

private:
    QList<OperationsCenterStationOption> stations_;
    QList<OperationsCenterBarangayOption> barangays_;
    QList<OperationsCenterValueOption> mapLayers_;
    QList<OperationsCenterValueOption> alertTypes_;
    QList<OperationsCenterValueOption> trendWindows_;
};

} // namespace tovran
