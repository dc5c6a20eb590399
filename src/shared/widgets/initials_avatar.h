#pragma once

#include "shared/widgets/tone_widgets.h"

namespace tovran {

// A person's initials in a filled circle of the theme's selection colour.
class InitialsAvatar : public ToneLabel {
    Q_OBJECT
public:
    InitialsAvatar(int diameter, qreal pointSize, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tovran
