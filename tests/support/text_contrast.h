#pragma once

#include "shared/theme/readable_color.h"

#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>

namespace tovran::test {

// How text painted on a plain band reads as drawn: the band is the picture's
// commonest colour, the ink every pixel that differs from it, and the result
// the contrast that four in five of the ink's pixels stay below (its glyphs'
// cores, past the smoothed edges). Colours that pass 4.5:1 on paper can fall
// short here when thin, small strokes blend into the band.
inline double measuredTextContrast(const QImage &picture, QRect area = {}) {
    if (area.isNull()) area = picture.rect();
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[picture.pixel(x, y) | 0xFF000000u];
    QRgb band = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            band = it.key();
        }
    }
    QList<double> ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double ratio = contrastRatio(QColor::fromRgb(picture.pixel(x, y)), QColor::fromRgb(band));
            if (ratio > 1.1) ink.append(ratio);
        }
    if (ink.isEmpty()) return 1;
    std::sort(ink.begin(), ink.end());
    return ink.at(ink.size() * 8 / 10);
}

} // namespace tovran::test
