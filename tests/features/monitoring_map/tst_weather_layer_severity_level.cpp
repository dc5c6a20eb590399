/*
 * Pins the bounds and colours by which readings are sorted into severity levels. Data tables feed
 * values at the edges to the classifiers and compare the key that comes back. Six numeric scales
 * share one signature and so one table, while station quality, heat index and rainfall have tables
 * of their own. The remaining tests cover missing readings, the order of the legend levels and the
 * turning of wind degrees into compass points. Colours are compared with their alpha, since some
 * scales differ from their solid colour in nothing else.
 */
#include "features/monitoring_map/models/weather_layer_severity_level.h"

#include <QTest>

#include <functional>
#include <limits>

using namespace tovran;

namespace {
using NumericScale = std::function<const WeatherLayerSeverityLevel &(std::optional<double>)>;

// A name without a line of its own here gets the wind scale, so a new scale must be added before
// the last return. The level comes back by reference and is read after the call, so classify has
// to refer to a level that outlives it.
NumericScale scaleNamed(const QString &name) {
    if (name == QLatin1String("temperature")) return &TemperatureSeverityHelper::classify;
    if (name == QLatin1String("humidity")) return &HumiditySeverityHelper::classify;
    if (name == QLatin1String("dew_point")) return &DewPointSeverityHelper::classify;
    if (name == QLatin1String("pressure")) return &PressureSeverityHelper::classify;
    if (name == QLatin1String("uv")) return &UvIndexSeverityHelper::classify;
    return &WindSpeedSeverityHelper::classify;
}

// The QC value stays optional so that a row can tell an absent value from a stored one.
MapStationModel stationWith(const QString &status, std::optional<qint64> qc) {
    MapStationModel station;
    station.status = status;
    station.qcStatus = qc;
    return station;
}
} // namespace

class TestWeatherLayerSeverityLevel : public QObject {
    Q_OBJECT

private slots:
    // Each scale's edges, both sides of every bound: some are strict, some inclusive.
    void numericScales_edges_data() {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("key");
        // The row's name is made from the scale and the value, such as "humidity 60.1", so a
        // failure names the edge it happened at.
        const auto row = [](const char *scale, double value, const char *key) {
            QTest::addRow("%s %g", scale, value) << QString::fromLatin1(scale) << value << QString::fromLatin1(key);
        };
        row("temperature", 23.99, "mild");
        row("temperature", 24.0, "warm");
        // 31.95 would show as 32.0 with one decimal, yet it stays "warm": the value is classified
        // unrounded. On this scale a bound opens the higher level, so 32.0 itself is "hot".
        row("temperature", 31.95, "warm");
        row("temperature", 32.0, "hot");
        row("temperature", 37.0, "very_hot");
        // Mixed bounds: 40 opens "moderate", but 60 and 75 still belong to the level below them,
        // so 60.0 is "moderate" and 60.1 is "high".
        row("humidity", 39.9, "low");
        row("humidity", 40.0, "moderate");
        row("humidity", 60.0, "moderate");
        row("humidity", 60.1, "high");
        row("humidity", 75.0, "high");
        row("humidity", 75.1, "very_high");
        row("dew_point", 17.9, "less_humid");
        row("dew_point", 18.0, "humid");
        row("dew_point", 21.0, "very_humid");
        row("dew_point", 24.0, "oppressive");
        // A bound belongs to the higher level here: 999.9 is "very_low" and 1000.0 is already
        // "low".
        row("pressure", 999.9, "very_low");
        row("pressure", 1000.0, "low");
        row("pressure", 1010.0, "near_normal");
        row("pressure", 1020.0, "high");
        row("pressure", 1030.0, "very_high");
        // The bounds close their levels, so a fraction above one moves up: 2.0 is "low", 2.5 is
        // "moderate", and 10.2 is past the last bound.
        row("uv", 0.0, "low");
        row("uv", 2.0, "low");
        row("uv", 2.5, "moderate");
        row("uv", 5.0, "moderate");
        row("uv", 7.0, "high");
        row("uv", 10.0, "very_high");
        row("uv", 10.2, "extreme");
        // Mixed again: 20 opens "moderate", while 38, 61 and 88 are the last values of their
        // levels.
        row("wind", 19.9, "light");
        row("wind", 20.0, "moderate");
        row("wind", 38.0, "moderate");
        row("wind", 38.5, "strong");
        row("wind", 61.0, "strong");
        row("wind", 88.0, "gale");
        row("wind", 88.1, "storm");
    }
    void numericScales_edges() {
        QFETCH(QString, scale);
        QFETCH(double, value);
        QFETCH(QString, key);
        QCOMPARE(scaleNamed(scale)(value).keyText(), key);
    }

    // A missing reading is kept apart from zero: a UV index of 0.0 is "low" in the table above, an
    // absent one is "no_data".
    void numericScales_absentValueIsNoData() {
        for (const char *name : {"temperature", "humidity", "dew_point", "pressure", "uv", "wind"})
            QCOMPARE(scaleNamed(QString::fromLatin1(name))(std::nullopt).keyText(), QStringLiteral("no_data"));
        // The same grey serves both, with alpha setting them apart: 115 of 255 is about 45 percent
        // for the border, 26 about 10 percent for the fill.
        QCOMPARE(UvIndexSeverityHelper::mapBorderColor(std::nullopt).rgba(), qRgba(0x94, 0xA3, 0xB8, 115));
        QCOMPARE(UvIndexSeverityHelper::mapFillColor(std::nullopt).rgba(), qRgba(0x94, 0xA3, 0xB8, 26));
        // A present value takes the category colour at its own fractions.
        QCOMPARE(TemperatureSeverityHelper::mapBorderColor(40).rgba(), qRgba(0xDC, 0x26, 0x26, 242));
        // 40 lies in the top temperature level. Border, fill and plain colour share its red and
        // differ in alpha: 242 is about 95 percent, 61 about 24 percent, and the plain colour is
        // opaque.
        QCOMPARE(TemperatureSeverityHelper::mapFillColor(40).rgba(), qRgba(0xDC, 0x26, 0x26, 61));
        QCOMPARE(TemperatureSeverityHelper::color(40).rgba(), 0xFFDC2626u);
    }

    void legendLevels_inScaleOrderWithoutNoData() {
        QCOMPARE(PressureSeverityHelper::levels().size(), 5);
        QCOMPARE(PressureSeverityHelper::levels().first().labelText(), QStringLiteral("Very Low Pressure"));
        // The legend writes the range in whole numbers, while the classifier's bound lies just
        // above 60: a humidity of 60.1 is already in this level.
        QCOMPARE(HumiditySeverityHelper::levels().at(2).rangeText(), QStringLiteral("61 - 75%"));
        QStringList quality;
        for (const auto &level : StationQualitySeverityHelper::levels()) quality << level.keyText();
        // The order is part of the check, as the legend lists the levels this way. The outer
        // parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(quality, (QStringList{"online_qc_passed", "qc_warning", "no_qc", "delayed", "offline"}));
    }

    // Stale, warning and offline decide the level whatever the QC value says. For the other
    // statuses here the QC value decides: 1 is passed, 0 is a warning, and anything else or
    // nothing is "no_qc". The word "delayed" is not among the deciding ones, so with a QC of 0 it
    // ends as "qc_warning".
    void stationQuality_statusBeforeQc_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("qc");  // -2 for absent
        QTest::addColumn<QString>("key");
        QTest::newRow("Stale capitals, passed") << "Stale" << 1 << "delayed";
        QTest::newRow("WARNING, warning qc") << "WARNING" << 0 << "delayed";
        QTest::newRow("offline, passed") << "offline" << 1 << "offline";
        QTest::newRow("online, absent") << "online" << -2 << "no_qc";
        QTest::newRow("online, not checked") << "online" << -1 << "no_qc";
        QTest::newRow("online, other value") << "online" << 7 << "no_qc";
        QTest::newRow("delayed word falls through") << "delayed" << 0 << "qc_warning";
        QTest::newRow("empty status, passed") << "" << 1 << "online_qc_passed";
    }
    void stationQuality_statusBeforeQc() {
        QFETCH(QString, status);
        QFETCH(int, qc);
        QFETCH(QString, key);
        // The column is a plain int, so -2 stands in for "absent" and becomes an empty optional
        // here. -1 can't serve for that, as it is a real value with a row of its own.
        const auto station = stationWith(status, qc == -2 ? std::nullopt : std::optional<qint64>(qc));
        QCOMPARE(StationQualitySeverityHelper::classify(station).keyText(), key);
    }

    // 27 opens "caution", while 32, 41 and 51 close their classes: 32.0 is still "caution" and
    // 32.5 is "extreme_caution".
    void heatIndex_classesAndColours_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<uint>("border");
        QTest::newRow("26.9") << 26.9 << "not_hazardous" << 0xFF0EA5E9u;
        QTest::newRow("27") << 27.0 << "caution" << 0xFFEAB308u;
        QTest::newRow("32") << 32.0 << "caution" << 0xFFEAB308u;
        QTest::newRow("32.5") << 32.5 << "extreme_caution" << 0xFFF97316u;
        QTest::newRow("41") << 41.0 << "extreme_caution" << 0xFFF97316u;
        QTest::newRow("51") << 51.0 << "danger" << 0xFFDC2626u;
        QTest::newRow("51.5") << 51.5 << "extreme_danger" << 0xFF7F1D1Du;
    }
    void heatIndex_classesAndColours() {
        QFETCH(double, value);
        QFETCH(QString, key);
        QFETCH(uint, border);
        QCOMPARE(HeatIndexSeverityHelper::classKey(value), key);
        QCOMPARE(HeatIndexSeverityHelper::mapBorderColor(value).rgba(), border);
    }

    // A negative rate is treated like zero. Above it the bounds close their classes, so 7.4 is
    // "moderate" and 7.45 is "heavy". The fill's alpha is 0x99, or 60 percent, for rain and 0x1A,
    // about 10 percent, for none.
    void rainfall_classesAndColours_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("key");
        QTest::addColumn<uint>("fill");
        QTest::newRow("-1") << -1.0 << "no_rain" << 0x1A94A3B8u;
        QTest::newRow("0") << 0.0 << "no_rain" << 0x1A94A3B8u;
        QTest::newRow("0.01") << 0.01 << "light" << 0x9938BDF8u;
        QTest::newRow("2.5") << 2.5 << "light" << 0x9938BDF8u;
        QTest::newRow("7.4") << 7.4 << "moderate" << 0x9922C55Eu;
        QTest::newRow("7.45") << 7.45 << "heavy" << 0x99FACC15u;
        QTest::newRow("14.9") << 14.9 << "heavy" << 0x99FACC15u;
        QTest::newRow("30") << 30.0 << "intense" << 0x99F97316u;
        QTest::newRow("30.1") << 30.1 << "torrential" << 0x99DC2626u;
    }
    void rainfall_classesAndColours() {
        QFETCH(double, rate);
        QFETCH(QString, key);
        QFETCH(uint, fill);
        QCOMPARE(RainfallSeverityHelper::classKey(rate), key);
        QCOMPARE(RainfallSeverityHelper::mapFillColor(rate).rgba(), fill);
    }

    void absentHeatIndexAndRain_fallBackColours() {
        // A missing heat index falls back to a blue, not to the grey that the UV scale uses for
        // missing data.
        QCOMPARE(HeatIndexSeverityHelper::mapBorderColor(std::nullopt).rgba(), 0xFF1565C0u);
        QCOMPARE(HeatIndexSeverityHelper::mapFillColor(std::nullopt).rgba(), 0x1A1565C0u);
        QCOMPARE(RainfallSeverityHelper::mapBorderColor(std::nullopt).rgba(), 0x1A94A3B8u);
        // The solid colour keeps the class's red, green and blue but is opaque: 40 is torrential,
        // DC2626 with an alpha of FF instead of the fill's 99.
        QCOMPARE(RainfallSeverityHelper::solidColor(40).rgba(), 0xFFDC2626u);
        QCOMPARE(RainfallSeverityHelper::solidColor(1).rgba(), 0xFF38BDF8u);
    }

    // Eight points share the circle, 45 degrees each and centred on their direction, so the edges
    // lie at 22.5 and every 45 degrees on. An edge belongs to the next point: 22.49 is N, 22.5 is
    // NE, and 337.5 is N again. Normalized degrees run from 0 up to but not including 360.
    void compass_data() {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QString>("point");
        QTest::addColumn<double>("normalized");
        QTest::newRow("-45") << -45.0 << "NW" << 315.0;
        QTest::newRow("720") << 720.0 << "N" << 0.0;
        QTest::newRow("337.5") << 337.5 << "N" << 337.5;
        QTest::newRow("22.5") << 22.5 << "NE" << 22.5;
        QTest::newRow("22.49") << 22.49 << "N" << 22.49;
        QTest::newRow("112.5") << 112.5 << "SE" << 112.5;
        QTest::newRow("292.4") << 292.4 << "W" << 292.4;
        // Adding 360 to such a small negative number rounds to exactly 360.0 in a double, which
        // has to be brought back to 0 to stay in range.
        QTest::newRow("tiny negative") << -1e-14 << "N" << 0.0;
    }
    void compass() {
        QFETCH(double, degrees);
        QFETCH(QString, point);
        QFETCH(double, normalized);
        QCOMPARE(WindDirectionUtils::toCompass(degrees), point);
        // QCOMPARE grants doubles a relative error, which shrinks to nothing at zero, so the rows
        // that expect 0.0 must be met exactly.
        QCOMPARE(WindDirectionUtils::normalize(degrees), normalized);
    }
};

QTEST_APPLESS_MAIN(TestWeatherLayerSeverityLevel)
#include "tst_weather_layer_severity_level.moc"
