/*
 * Builds a card of current weather from one model, entirely in the constructor; no widget is kept
 * for later updates, so new data needs a new card. metrics() first turns the readings into four
 * plain records of icon, label, text and bar fraction, and tileRow() and metricTile() turn those
 * into widgets, two to a row. A missing reading shows as "--" with an empty bar. weatherIcon() is
 * also used by the forecast widgets, so a change to its words shows there too.
 */
#include "features/dashboard/widgets/valmorant_current_weather_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace tovran {

namespace {

const QColor kSoftText(0xFFDCE8F8);
// Wind speed at which the bar is full: 30 kph fills half of it, and 90 kph is held at full.
constexpr double kFullWindKph = 60;
constexpr double kFullRainMm = 10;

// Expects metric.bar to be a fraction from 0 to 1 already, which metrics() ensures by clamping.
// The tile is created under parent, and its own parts under the tile.
QWidget *metricTile(const ValmorantCurrentWeatherCard::Metric &metric, QWidget *parent) {
    auto *tile = new DashboardSurface(parent);
    tile->setObjectName(QStringLiteral("metricTile"));
    tile->setFill(heroWhite(0.10));
    tile->setBorder(DashboardColor(heroWhite(0.10)));
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(0);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new DashboardIcon(metric.icon, 18, heroWhite(), tile));
    auto *label = new DashboardText(metric.label, 13, 400, kSoftText, tile);
    label->setExpanding(true);
    heading->addWidget(label, 1);
    layout->addLayout(heading);
    layout->addSpacing(10);
    auto *value = new DashboardText(metric.value, 22, 700, heroWhite(), tile);
    value->setObjectName(QStringLiteral("metricValue"));
    layout->addWidget(value);
    layout->addSpacing(12);
    auto *bar = new DashboardBar(7, heroWhite(0.24), heroWhite(), tile);
    bar->setObjectName(QStringLiteral("metricBar"));
    bar->setValue(metric.bar);
    layout->addWidget(bar);
    return tile;
}

// The returned row has no parent yet; the caller hands it over by adding it to a layout. Both
// tiles get the same flex factor.
QHBoxLayout *tileRow(const ValmorantCurrentWeatherCard::Metric &left, const ValmorantCurrentWeatherCard::Metric &right,
                     QWidget *parent) {
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    dashboardAddFlex(row, metricTile(left, parent), 1);
    dashboardAddFlex(row, metricTile(right, parent), 1);
    return row;
}

} // namespace

// The order of the tests decides when a label holds several words: "Thunderstorm with rain" gives
// thunderstorm, not water_drop. Case does not matter. "Partly cloudy" matches "cloud", while
// "Overcast" and an empty label match nothing and get the last icon.
QString ValmorantCurrentWeatherCard::weatherIcon(const QString &label) {
    const QString text = label.toLower();
    if (text.contains(QLatin1String("thunder"))) return QStringLiteral("thunderstorm");
    if (text.contains(QLatin1String("rain"))) return QStringLiteral("water_drop");
    if (text.contains(QLatin1String("drizzle"))) return QStringLiteral("grain");
    if (text.contains(QLatin1String("cloud"))) return QStringLiteral("cloud");
    if (text.contains(QLatin1String("fog"))) return QStringLiteral("blur_on");
    if (text.contains(QLatin1String("clear"))) return QStringLiteral("wb_sunny");
    return QStringLiteral("wb_cloudy");
}

QString ValmorantCurrentWeatherCard::fmt(const std::optional<double> &value, const QString &unit) {
    if (!value) return QStringLiteral("--");
    return dashboardFixed(*value, 1) + unit;
}

// A missing reading counts as 0 and 130 becomes 100, so dividing by 100 yields a valid bar
// fraction.
double ValmorantCurrentWeatherCard::clampPercent(const std::optional<double> &value) {
    return std::clamp(value.value_or(0), 0.0, 100.0);
}

// Only the bar is clamped, not the text: a humidity of 130 still reads as 130 while its bar is
// full. Rain is scaled to percent first, so 2.5 mm becomes 25 and then 0.25, and the bar is full
// from 10 mm.
QList<ValmorantCurrentWeatherCard::Metric> ValmorantCurrentWeatherCard::metrics(const CurrentWeatherModel &weather) {
    return {{QStringLiteral("water_drop"), QStringLiteral("Humidity"),
             fmt(weather.humidityPercent, QStringLiteral("%")), clampPercent(weather.humidityPercent) / 100},
            {QStringLiteral("air"), QStringLiteral("Wind"), fmt(weather.windSpeedKph, QStringLiteral(" kph")),
             std::clamp(weather.windSpeedKph.value_or(0) / kFullWindKph, 0.0, 1.0)},
            {QStringLiteral("cloud"), QStringLiteral("Cloud Cover"),
             fmt(weather.cloudCoverPercent, QStringLiteral("%")), clampPercent(weather.cloudCoverPercent) / 100},
            {QStringLiteral("umbrella"), QStringLiteral("Rain"), fmt(weather.rainMm, QStringLiteral(" mm")),
             clampPercent(weather.rainMm.value_or(0) * kFullRainMm) / 100}};
}

ValmorantCurrentWeatherCard::ValmorantCurrentWeatherCard(const CurrentWeatherModel &weather, QWidget *parent)
    : DashboardSurface(parent) {
    setGradient(QColor(0xFF173B6D), QColor(0xFF1E5AA8));
    // The fixed vertical policy keeps the card at the height its contents ask for, so spare room
    // in the surrounding layout does not stretch it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *facts = new QVBoxLayout;
    facts->setSpacing(0);
    auto *location = new DashboardText(weather.locationName, 24, 800, heroWhite(), this);
    location->setExpanding(true);
    location->setObjectName(QStringLiteral("locationName"));
    facts->addWidget(location);
    facts->addSpacing(6);
    auto *label = new DashboardText(weather.weatherLabel, 14, 400, kSoftText, this);
    label->setExpanding(true);
    label->setObjectName(QStringLiteral("weatherLabel"));
    facts->addWidget(label);
    facts->addSpacing(18);
    auto *temperature = new DashboardText(fmt(weather.temperatureC, QStringLiteral("°C")), 44, 800, heroWhite(), this);
    temperature->setLineHeight(1.0);
    temperature->setObjectName(QStringLiteral("temperature"));
    facts->addWidget(temperature);
    facts->addSpacing(8);
    auto *feelsLike = new DashboardText(
        QStringLiteral("Feels like ") + fmt(weather.apparentTemperatureC, QStringLiteral("°C")), 14, 400, kSoftText,
        this);
    feelsLike->setExpanding(true);
    feelsLike->setObjectName(QStringLiteral("feelsLike"));
    facts->addWidget(feelsLike);
    top->addLayout(facts, 1);
    auto *picture = new DashboardIconBadge(86, weatherIcon(weather.weatherLabel), 42, heroWhite(), heroWhite(0.16), this);
    picture->setObjectName(QStringLiteral("weatherPicture"));
    picture->setBorder(DashboardColor(heroWhite(0.18)), 1.2);
    top->addWidget(picture, 0, Qt::AlignVCenter);
    layout->addLayout(top);

    // The rows below pick tiles by position, so metrics() must keep returning four entries in the
    // same order: Humidity and Wind above, Cloud Cover and Rain beneath.
    const auto tiles = metrics(weather);
    layout->addSpacing(22);
    layout->addLayout(tileRow(tiles[0], tiles[1], this));
    layout->addSpacing(12);
    layout->addLayout(tileRow(tiles[2], tiles[3], this));
}

} // namespace tovran
