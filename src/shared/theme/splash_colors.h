#pragma once

#include <QColor>

namespace tovran {

// The fixed colours of the splash and the sign-in flow's backdrop; they do
// not change with the theme.
namespace SplashColors {
inline const QColor darkNavy{0x06, 0x12, 0x28};
inline const QColor lightCyan{0x67, 0xe8, 0xf9};
inline const QColor lightBlue{0x93, 0xc5, 0xfd};
inline const QColor paleBlue{0xdb, 0xea, 0xfe};

inline QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}
} // namespace SplashColors

} // namespace tovran
