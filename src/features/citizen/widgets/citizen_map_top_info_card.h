#pragma once

#include "features/citizen/widgets/citizen_map_card.h"

#include <optional>

class QToolButton;

namespace tovran {

class BusySpinner;
class ElidedLabel;

// The card over the map: its title, the citizen's barangay, the city's
// current temperature and rain, and the refresh button.
class CitizenMapTopInfoCard : public CitizenMapCard {
    Q_OBJECT
public:
    explicit CitizenMapTopInfoCard(QWidget *parent = nullptr);

    void setValues(const QString &barangayName, std::optional<double> temperatureC, std::optional<double> rainMm,
                   bool refreshing);

    static QString temperatureText(std::optional<double> temperatureC);
    static QString rainText(std::optional<double> rainMm);

    QString barangayText() const;
    QString temperatureShown() const;
    QString rainShown() const;
    QToolButton *refreshButton() const { return refresh_; }
    bool isRefreshShowingProgress() const;

signals:
    void refreshRequested();

private:
    ElidedLabel *barangay_;
    ElidedLabel *temperature_;
    ElidedLabel *rain_;
    QToolButton *refresh_;
    BusySpinner *spinner_;
};

} // namespace tovran
