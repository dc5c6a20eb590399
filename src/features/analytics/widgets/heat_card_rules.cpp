/*
 * Turns the raw keys, flags and optional numbers of the heat model into the labels, icons and
 * colours a card shows, and its inner height into a number of rows. The functions keep no state
 * and touch no widget, so a card can call them again after a resize or theme change. Keys are
 * compared one by one, and one that matches nothing ends in a fallback instead of an error.
 */
#include "features/analytics/widgets/heat_card_rules.h"

#include "core/utils/app_time_formatter.h"

#include <cmath>

namespace tovran::HeatCardRules {

// QColor built from a QRgb ignores the alpha byte, so the leading FF has no effect and the colour
// is opaque.
QColor amber(const AppUiTheme &ui) { return ui.isDark ? QColor(0xFFFBBF24) : QColor(0xFFD97706); }
QColor amberTint(const AppUiTheme &ui) { return ui.isDark ? QColor(0xFF3A2A0C) : QColor(0xFFFEF3C7); }
QColor green(const AppUiTheme &ui) { return ui.isDark ? QColor(0xFF4ADE80) : QColor(0xFF16A34A); }

// The five known levels look the same in light and dark; only the fallback follows the theme.
QColor levelColor(const QString &level, const AppUiTheme &ui) {
    if (level == QLatin1String("urgent_coordination")) return QColor(0xFF991B1B);
    if (level == QLatin1String("operational_coordination")) return QColor(0xFFDC2626);
    if (level == QLatin1String("heat_safety_actions")) return heatOrange;
    if (level == QLatin1String("heightened_monitoring")) return QColor(0xFFF59E0B);
    if (level == QLatin1String("routine_monitoring")) return QColor(0xFF16A34A);
    return ui.textMuted;
}

QColor directionColor(const QString &direction, const AppUiTheme &ui) {
    if (direction == QLatin1String("rapidly_rising")) return QColor(0xFFB91C1C);
    if (direction == QLatin1String("rising")) return heatOrange;
    // Both falling keys share one blue, whereas the two rising keys are told apart.
    if (direction == QLatin1String("falling") || direction == QLatin1String("rapidly_falling")) return QColor(0xFF0284C7);
    if (direction == QLatin1String("stable")) return QColor(0xFF16A34A);
    return ui.textMuted;
}

LabelledColor confidence(const QString &dataConfidence, const AppUiTheme &ui) {
    if (dataConfidence == QLatin1String("high")) return {QStringLiteral("High"), green(ui)};
    if (dataConfidence == QLatin1String("moderate")) return {QStringLiteral("Moderate"), amber(ui)};
    if (dataConfidence == QLatin1String("low")) return {QStringLiteral("Low"), ui.danger};
    return {QStringLiteral("Unavailable"), ui.textMuted};
}

LabelledColor freshnessChip(bool trusted, const QString &freshnessStatus, const AppUiTheme &ui) {
    // Tested first, so a trusted station reads "Trusted" even when its status is "delayed". Below,
    // an empty or unknown status ends up as "Offline".
    if (trusted) return {QStringLiteral("Trusted"), green(ui)};
    if (freshnessStatus == QLatin1String("online")) return {QStringLiteral("Needs QC"), ui.textMuted};
    if (freshnessStatus == QLatin1String("delayed")) return {QStringLiteral("Delayed"), ui.textMuted};
    return {QStringLiteral("Offline"), ui.textMuted};
}

Situation situation(bool currentDataAvailable, const AppUiTheme &ui) {
    if (currentDataAvailable)
        return {QStringLiteral("local_fire_department"), QStringLiteral("Current Heat Situation Available"), amber(ui)};
    return {QStringLiteral("sensors_off"), QStringLiteral("Current Operational Assessment Unavailable"), ui.danger};
}

QString temperature(const std::optional<double> &value) {
    // Tests whether a value is present, not whether it is zero: 0.0 gives "0.0°C" and 36.26 gives
    // "36.3°C".
    return value ? QString::number(*value, 'f', 1) + QStringLiteral("°C") : QStringLiteral("--");
}

QString change(const std::optional<double> &value) {
    if (!value) return QStringLiteral("--");
    // The sign is chosen before rounding: 1.26 gives "+1.3°C", 0.04 gives "+0.0°C" and exactly 0
    // gets no sign.
    return (*value > 0 ? QStringLiteral("+") : QString()) + QString::number(*value, 'f', 1) + QStringLiteral("°C");
}

QString priorityGroups(const QStringList &groups) {
    // mid() copes with shorter lists. Groups A to E give "Priority groups: A, B, C +2 more", while
    // exactly three get no suffix.
    QString text = QStringLiteral("Priority groups: ") + groups.mid(0, 3).join(QStringLiteral(", "));
    if (groups.size() > 3) text += QStringLiteral(" +%1 more").arg(groups.size() - 3);
    return text;
}

QString formatTimestamp(const QString &text) {
    const auto moment = AppTimeFormatter::parseApiDateTime(text);
    if (!moment) return text;
    return AppTimeFormatter::format(*moment, QStringLiteral("MMM d, yyyy • h:mm AP"));
}

QString observationLine(const std::optional<QString> &latestObservationTime) {
    if (!latestObservationTime) return QStringLiteral("No station observation is available.");
    return QStringLiteral("Latest stored observation: ") + formatTimestamp(*latestObservationTime);
}

// The limits are inclusive: 185 px gives three actions, 184 gives two.
int actionCount(int innerHeight) { return innerHeight >= 185 ? 3 : 2; }
int noteCount(int innerHeight) { return innerHeight >= 190 ? 2 : 1; }
bool showsAnalysisBasis(int innerHeight) { return innerHeight >= 175; }

int rankingRows(int count, int innerHeight) {
    // Takes 52 px off, then allows 34 px a row: 188 gives 136 / 34 = 4 rows, 187 gives 3.
    const int fit = int(std::floor((innerHeight - 52) / 34.0));
    // The minimum of two holds however low the card is, but min() comes last, so one ranking still
    // yields one row and an empty list none.
    return std::min(count, std::max(2, fit));
}

} // namespace tovran::HeatCardRules
