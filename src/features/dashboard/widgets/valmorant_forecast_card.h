#pragma once

#include "shared/widgets/dashboard_card_parts.h"
#include "features/dashboard/models/admin_dashboard_models.h"

#include <QList>

#include <optional>
#include <utility>

class QScrollArea;
class QToolButton;

namespace tovran {

// The weather picture of a forecast day on its translucent circle, scaled
// down when the panel leaves less room than the circle's 150 pixels.
class ForecastWeatherGraphic : public QWidget {
    Q_OBJECT

public:
    enum class Kind { sun, thunderCloud, rainCloud, partlyCloudy, icon };

    explicit ForecastWeatherGraphic(QWidget *parent = nullptr);

    void setLabel(const QString &label);
    Kind kind() const { return kind_; }
    QSize sizeHint() const override { return {150, 150}; }
    QSize minimumSizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString label_;
    Kind kind_ = Kind::icon;
};

// One day of the strip: its name and weather icon; a tap selects it.
class ForecastDayChip : public QWidget {
    Q_OBJECT

public:
    ForecastDayChip(const ForecastDayModel &day, QWidget *parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QString dayName() const { return dayName_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString dayName_;
    QString icon_;
    bool selected_ = false;
    bool pressed_ = false;
    DashboardRipple *ripple_;
};

// Up to seven forecast days, one at a time in a large panel, with a strip of
// day chips and previous and next buttons.
class ValmorantForecastCard : public DashboardSurface {
    Q_OBJECT

public:
    explicit ValmorantForecastCard(const QList<ForecastDayModel> &days, QWidget *parent = nullptr);

    static constexpr int cardHeight = 456;
    static constexpr int maximumDays = 7;

    int selectedIndex() const { return selectedIndex_; }
    void selectDay(int index);
    QList<ForecastDayChip *> chips() const { return chips_; }

    static QList<ForecastDayModel> visibleDays(const QList<ForecastDayModel> &days);
    // A selection at or beyond the number of days falls back to the first.
    static int clampedSelection(int index, int dayCount);
    static bool canGoPrevious(int index);
    static bool canGoNext(int index, int dayCount);

    static std::pair<QColor, QColor> backgroundColors(const QString &label);
    static ForecastWeatherGraphic::Kind weatherGraphic(const QString &label);
    static QString formatTemp(const std::optional<double> &celsius);
    static QString formatRain(const std::optional<double> &millimetres);
    static QString formatDate(const QString &date);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void refreshButtonIcons();

    QList<ForecastDayModel> days_;
    int selectedIndex_ = 0;
    QToolButton *previous_ = nullptr;
    QToolButton *next_ = nullptr;
    DashboardSurface *panel_ = nullptr;
    DashboardText *dayName_ = nullptr;
    DashboardText *date_ = nullptr;
    DashboardText *pill_ = nullptr;
    ForecastWeatherGraphic *graphic_ = nullptr;
    DashboardText *minValue_ = nullptr;
    DashboardText *maxValue_ = nullptr;
    DashboardText *rainValue_ = nullptr;
    QList<ForecastDayChip *> chips_;
    QScrollArea *strip_ = nullptr;
};

} // namespace tovran
