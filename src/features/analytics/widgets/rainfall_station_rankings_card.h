#pragma once

#include "features/analytics/models/rainfall_analytics_model.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace tovran {

class DashboardText;

// Stations by the rain they recorded on the chosen date.
class RainfallStationRankingsCard : public QWidget {
    Q_OBJECT
public:
    // Asks for a date: (parent, initial, first, last); none when cancelled.
    using DatePicker = std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate, QDate, QDate)>;

    RainfallStationRankingsCard(std::function<void(QDate)> dateChanged, std::function<QDate()> today,
                                QWidget *parent = nullptr);
    void setDatePicker(DatePicker picker) { picker_ = std::move(picker); }

    void setData(const QList<RainfallStationRankingModel> &rankings, QDate rankingDate);

    QPushButton *dateButton() const { return dateButton_; }
    // Name, neighbourhood and amount of each shown row.
    QList<QStringList> rowTexts() const;
    bool showsNoRainfall() const;

private:
    QCoro::Task<void> chooseDate();

    std::function<void(QDate)> dateChanged_;
    std::function<QDate()> today_;
    DatePicker picker_;
    QDate rankingDate_;
    QPushButton *dateButton_;
    QVBoxLayout *rows_;
    DashboardText *empty_;
    QList<QStringList> rowTexts_;
};

} // namespace tovran
