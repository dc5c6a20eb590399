#pragma once

#include "shared/widgets/kept_picture.h"

#include <QWidget>

namespace tovran {

class MapView;

// The basemap's credit chip; it lets every pointer event through to the map.
class OpenFreeMapAttribution : public QWidget {
    Q_OBJECT
public:
    explicit OpenFreeMapAttribution(QWidget *parent = nullptr);

    static const QString text;
    // Places a credit in the map's bottom right corner, 4 px in.
    static OpenFreeMapAttribution *attachTo(MapView *view);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont chipFont() const;
    KeptPicture picture_;
};

} // namespace tovran
