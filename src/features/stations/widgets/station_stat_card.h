#pragma once

#include "shared/widgets/tone_widgets.h"

#include <QColor>

#include <optional>

namespace tovran {

class ElidedLabel;

// One counter of the registry: an icon tile, the number and its label.
class StationStatCard : public ToneBox {
    Q_OBJECT
public:
    StationStatCard(const QString &label, const QString &icon, QColor accent, QColor tile, QWidget *parent = nullptr);
    // No value: nothing was loaded, shown as "—" rather than a reassuring 0.
    void setValue(std::optional<int> value);
    QString valueText() const;
    QString label() const;

private:
    ElidedLabel *value_;
    ElidedLabel *label_;
};

} // namespace tovran
