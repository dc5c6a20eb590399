#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace tovran {

class ElidedLabel;

// One counter of the registry: an icon tile, the number and its label.
class StationStatCard : public QWidget {
    Q_OBJECT
public:
    StationStatCard(const QString &label, const QString &icon, QColor accent, QColor tile, QWidget *parent = nullptr);
    // No value: nothing was loaded, shown as "—" rather than a reassuring 0.
    void setValue(std::optional<int> value);
    QString valueText() const;
    QString label() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ElidedLabel *value_;
    ElidedLabel *label_;
};

} // namespace tovran
