#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QLabel;
class QPainter;
class QRectF;
class QWidget;

namespace tovran {

// Icons of the Material Design icon font, drawn by ligature name
// ("thunderstorm", "person_add"). Without the font, or for a name the font
// does not know, icons draw nothing: the layout keeps its place.
class MaterialIcon {
public:
    static QString defaultFontPath();

    // Loads the font once per process; true when it is available.
    static bool loadFont(const QString &path = defaultFontPath());
    static bool isAvailable();
    static bool has(const QString &name);

    // `size` is the icon's edge in logical pixels.
    static QPixmap pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 0);
    static QIcon icon(const QString &name, int size, const QColor &color);
    static void paint(QPainter *painter, const QRectF &box, const QString &name, const QColor &color);

    // A fixed-size label showing the icon.
    static QLabel *label(const QString &name, int size, const QColor &color, QWidget *parent = nullptr);
    static void setOn(QLabel *label, const QString &name, int size, const QColor &color);
};

} // namespace tovran
