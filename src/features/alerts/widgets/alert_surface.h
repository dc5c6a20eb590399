#pragma once

#include "shared/widgets/tone_widgets.h"

#include <QWidget>

namespace tovran {

// A rounded box in theme colours (6 px corners, 1 px border), the ground of
// the alert screens' sections, cards and blocks.
class AlertSurface : public QWidget {
    Q_OBJECT
public:
    AlertSurface(Tone fill, Tone border, QWidget *parent = nullptr);
    void setTones(Tone fill, Tone border);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Tone fill_;
    Tone border_;
};

} // namespace tovran
