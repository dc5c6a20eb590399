#pragma once

#include <QAbstractButton>

namespace tovran {

// An on/off switch: a checkable button drawn as a track with a thumb.
class ToggleSwitch : public QAbstractButton {
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {40, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tovran
