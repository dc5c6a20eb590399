#pragma once

#include "core/json/json.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace tovran {

struct AppUiTheme;

// Value rules of the live console.
namespace station_console {
// A number, or a text holding one (blanks around it allowed); else none.
std::optional<double> toDouble(const Json &value);
// One decimal, or "--".
QString number(const Json &value);
// No decimals, or "--".
QString whole(const Json &value);
// A reading's age in whole minutes by the rule every app's ages follow, or "--".
QString minutesAgo(const Json &value);
// The eight-point compass name of a direction in degrees; wraps any angle.
QString compassPoint(double degrees);
// A text of `object[key]` unless it is absent or blank after trimming.
std::optional<QString> presentText(const Json &object, const char *key);
} // namespace station_console

// One reading of the console: the label at the top, the value and its unit
// at the bottom, shrunk to fit the width.
class StationMetricCard : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor accent;
        QColor fill;
        QColor border;
        int height = 102;
        qreal valueSize = 28;
        QString icon;
    };

    StationMetricCard(const QString &label, const QString &unit, Style style, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const { return value_; }
    QString unit() const { return unit_; }

    QSize sizeHint() const override { return {160, style_.height}; }
    QSize minimumSizeHint() const override { return {90, style_.height}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString label_;
    QString unit_;
    QString value_ = QStringLiteral("--");
    Style style_;
};

// The wind card: a compass with the compass point in it, and the degrees.
class StationWindDirectionCard : public QWidget {
    Q_OBJECT
public:
    // Its colours in a theme: a pale blue tile in the light one, a blue-tinted
    // raised panel in the dark one, like the other readings beside it.
    struct Colors {
        QColor fill;
        QColor border;
        QColor caption;
        QColor accent;
        QColor ring;
        QColor ticks;
    };
    static Colors colorsFor(const AppUiTheme &ui);

    explicit StationWindDirectionCard(QWidget *parent = nullptr);
    void setDirection(std::optional<double> degrees);
    std::optional<double> direction() const { return direction_; }
    QString pointText() const;
    QString degreesText() const;

    QSize sizeHint() const override { return {200, 112}; }
    QSize minimumSizeHint() const override { return {150, 112}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<double> direction_;
};

// Draws the compass ring, its ticks and, with a direction, the needle.
void paintWindCompass(QPainter &painter, const QRectF &square, std::optional<double> degrees,
                      const StationWindDirectionCard::Colors &colors);

} // namespace tovran
