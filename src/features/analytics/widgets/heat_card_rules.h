#pragma once

#include "features/analytics/models/heat_temperature_analytics_model.h"
#include "shared/theme/app_ui_theme.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovran {

// What the heat cards show for a document: labels, colours and how much fits
// a card's height. The backend's keys are matched exactly as sent.
namespace HeatCardRules {

inline const QColor heatOrange{0xFFEA580C};
QColor amber(const AppUiTheme &ui);
QColor amberTint(const AppUiTheme &ui);
QColor green(const AppUiTheme &ui);

QColor levelColor(const QString &level, const AppUiTheme &ui);
QColor directionColor(const QString &direction, const AppUiTheme &ui);

struct LabelledColor {
    QString label;
    QColor color;
};
LabelledColor confidence(const QString &dataConfidence, const AppUiTheme &ui);
LabelledColor freshnessChip(bool trusted, const QString &freshnessStatus, const AppUiTheme &ui);

struct Situation {
    QString icon;
    QString title;
    QColor color;
};
Situation situation(bool currentDataAvailable, const AppUiTheme &ui);

// One decimal and "°C", or "--".
QString temperature(const std::optional<double> &value);
// "+" before a rise, the value's own sign otherwise; "--" for none.
QString change(const std::optional<double> &value);
QString priorityGroups(const QStringList &groups);
QString observationLine(const std::optional<QString> &latestObservationTime);
// "MMM d, y • h:mm a" in local time; a text that does not parse is kept.
QString formatTimestamp(const QString &text);

// How much each card shows for its inner height (its height less 24 px of padding).
int actionCount(int innerHeight);
int noteCount(int innerHeight);
bool showsAnalysisBasis(int innerHeight);
int rankingRows(int count, int innerHeight);

} // namespace HeatCardRules

} // namespace tovran
