/*
 * Draws the map's credit line as a small rounded chip and hangs it on a map view as a bottom right
 * overlay. Size and painting both use the font from chipFont(), so the text fits the box measured
 * for it.
 */
#include "shared/map/open_free_map_attribution.h"

#include "shared/map/map_view.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tovran {

const QString OpenFreeMapAttribution::text =
    QStringLiteral("OpenFreeMap \u00B7 \u00A9 OpenMapTiles \u00B7 \u00A9 OpenStreetMap contributors");

OpenFreeMapAttribution::OpenFreeMapAttribution(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The chip's fill is partly see-through and its corners are rounded, so the map has to show
    // behind it.
    setAttribute(Qt::WA_TranslucentBackground);
}

OpenFreeMapAttribution *OpenFreeMapAttribution::attachTo(MapView *view) {
    auto *attribution = new OpenFreeMapAttribution;
    view->addOverlay(attribution, Qt::AlignRight | Qt::AlignBottom, QMargins(4, 4, 4, 4));
    return attribution;
}

QFont OpenFreeMapAttribution::chipFont() const {
    QFont font = this->font();
    font.setPointSizeF(9);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize OpenFreeMapAttribution::sizeHint() const {
    const QFontMetricsF metrics(chipFont());
    // The text is drawn centred, so this leaves 6 px at each side and 3 above and below: an
    // advance of 300.2 gives a width of 313.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text))) + 12, int(std::ceil(metrics.height())) + 6);
}

void OpenFreeMapAttribution::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    picture_.draw(painter, this, QString(), [this](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xD9111827));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        p.setFont(chipFont());
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text);
    });
}

} // namespace tovran
