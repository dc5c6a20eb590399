#pragma once

#include "features/citizen/models/citizen_map_layer_type.h"
#include "features/citizen/widgets/citizen_map_card.h"

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace tovran {

class ElidedLabel;
class ToneLabel;

// The guide of the chosen layer: what it is based on and its levels with
// their colours and ranges.
class CitizenMapLayerInfoPanel : public CitizenMapCard {
    Q_OBJECT
public:
    static constexpr int panelWidth = 278;

    explicit CitizenMapLayerInfoPanel(QWidget *parent = nullptr);

    void setLayer(CitizenMapLayerType layer);
    QString title() const;
    QAbstractButton *closeButton() const { return close_; }

signals:
    void closeRequested();

private:
    CitizenMapLayerType layer_ = CitizenMapLayerType::rainfall;
    QLabel *icon_;
    ElidedLabel *title_;
    ToneLabel *basis_;
    ToneLabel *description_;
    QVBoxLayout *levels_;
    QAbstractButton *close_;
};

} // namespace tovran
