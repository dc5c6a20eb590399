/*
 * Declares a panel that reports clicks through layerChosen and leaves it to its user to confirm
 * them with setChosenLayer.
 */
#pragma once

#include "features/citizen/models/citizen_map_layer_type.h"
#include "features/citizen/widgets/citizen_map_card.h"

#include <QList>

class QAbstractButton;

namespace tovran {

// The weather layer chooser: one row per layer, the chosen one checked.
class CitizenWeatherMapsPanel : public CitizenMapCard {
    Q_OBJECT
public:
    static constexpr int panelWidth = 238;

    explicit CitizenWeatherMapsPanel(QWidget *parent = nullptr);

    void setChosenLayer(CitizenMapLayerType layer);
    CitizenMapLayerType chosenLayer() const { return chosen_; }
    QAbstractButton *rowFor(CitizenMapLayerType layer) const;
    QAbstractButton *closeButton() const { return close_; }

signals:
    void layerChosen(tovran::CitizenMapLayerType layer);
    void closeRequested();

private:
    // The layer checked from construction until the first setChosenLayer.
    CitizenMapLayerType chosen_ = CitizenMapLayerType::rainfall;
    // One row per entry of CitizenMapLayerTypeX::all(), in that order; the position is how a row
    // is found.
    QList<QAbstractButton *> rows_;
    QAbstractButton *close_;
};

} // namespace tovran
