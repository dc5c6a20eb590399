#include "shared/widgets/material_icon.h"

#include "shared/widgets/plain_text.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QMutex>
#include <QPainter>
#include <QPixmapCache>
#include <QTextLayout>

namespace tovran {

namespace {

// A name shaped into its glyph once per pixel size: shaping the ligature on
// every paint was a visible share of painting a page. Kept with the line's
// advance and height, which place it where centred text would be.
struct ShapedIcon {
    bool known = false;
    QGlyphRun glyphs;
    qreal advance = 0;
    qreal height = 0;
};

struct IconFontState {
    bool attempted = false;
    QString family;
    // Map markers are painted on worker threads too.
    QMutex knownMutex;
    QHash<QString, bool> known;
};

IconFontState &state() {
    static IconFontState s;
    return s;
}

// A name the font knows shapes into a single glyph of the icon font.
bool isOneIconGlyph(const QList<QGlyphRun> &runs) {
    return runs.size() == 1 && runs.first().glyphIndexes().size() == 1 && runs.first().glyphIndexes().first() != 0;
}

QFont iconFont(qreal pixelSize) {
    QFont font(state().family);
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

QString MaterialIcon::defaultFontPath() {
    return QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}

bool MaterialIcon::loadFont(const QString &path) {
    auto &s = state();
    if (!s.family.isEmpty()) return true;
    s.attempted = true;
    if (!QFile::exists(path)) return false;
    // Filled from the system first: a font added to a database not yet filled
    // loses to a system copy of its family, and Debian ships this family as
    // WOFF2 too, which FreeType decompresses each time a thread first draws an
    // icon (15 ms, a third of the first page's font loading).
    QFontDatabase::families();
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) return false;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) return false;
    s.family = families.first();
    QMutexLocker lock(&s.knownMutex);
    s.known.clear();
    return true;
}

bool MaterialIcon::isAvailable() { return !state().family.isEmpty(); }

bool MaterialIcon::has(const QString &name) {
    auto &s = state();
    if (s.family.isEmpty() || name.isEmpty()) return false;
    {
        QMutexLocker lock(&s.knownMutex);
        const auto cached = s.known.constFind(name);
        if (cached != s.known.constEnd()) return *cached;
    }
    QTextLayout layout(name, iconFont(24));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const bool known = isOneIconGlyph(layout.glyphRuns());
    QMutexLocker lock(&s.knownMutex);
    s.known.insert(name, known);
    return known;
}

namespace {

ShapedIcon shapedIcon(const QString &name, int pixelSize) {
    // Per thread: a glyph run carries its font engine, whose glyph cache is
    // not shared safely between the threads that paint markers.
    thread_local QHash<QString, ShapedIcon> shaped;
    const QString key = state().family + QLatin1Char('/') + name + QLatin1Char('@') + QString::number(pixelSize);
    const auto cached = shaped.constFind(key);
    if (cached != shaped.constEnd()) return *cached;
    QTextLayout layout(name, iconFont(pixelSize));
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    ShapedIcon icon;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    icon.known = isOneIconGlyph(runs);
    if (icon.known) icon.glyphs = runs.first();
    icon.advance = line.horizontalAdvance();
    icon.height = line.ascent() + line.descent();
    shaped.insert(key, icon);
    return icon;
}

} // namespace

void MaterialIcon::paint(QPainter *painter, const QRectF &box, const QString &name, const QColor &color) {
    if (!isAvailable() || name.isEmpty()) return;
    const ShapedIcon shaped = shapedIcon(name, qMax(1, qRound(qMin(box.width(), box.height()))));
    if (!shaped.known) return;
    painter->save();
    painter->setPen(color);
    painter->drawGlyphRun(QPointF(box.x() + (box.width() - shaped.advance) / 2,
                                  box.y() + (box.height() - shaped.height) / 2),
                          shaped.glyphs);
    painter->restore();
}

QPixmap MaterialIcon::pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio) {
    if (devicePixelRatio <= 0) devicePixelRatio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // Pages ask for the same few icons each time they are built; shaping the
    // ligature and drawing it again was a visible share of opening one.
    // The font is part of the key: an icon asked for before it loaded is blank.
    const QString key = QStringLiteral("material-icon:%1:%2:%3:%4:%5")
                            .arg(state().family, name)
                            .arg(size)
                            .arg(quint64(color.rgba64()), 0, 16)
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    pixmap = QPixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(&painter, QRectF(0, 0, size, size), name, color);
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon MaterialIcon::icon(const QString &name, int size, const QColor &color) {
    QIcon icon;
    icon.addPixmap(pixmap(name, size, color, 1.0));
    icon.addPixmap(pixmap(name, size, color, 2.0));
    return icon;
}

QLabel *MaterialIcon::label(const QString &name, int size, const QColor &color, QWidget *parent) {
    auto *label = new PlainLabel(parent);
    setOn(label, name, size, color);
    return label;
}

void MaterialIcon::setOn(QLabel *label, const QString &name, int size, const QColor &color) {
    label->setFixedSize(size, size);
    label->setPixmap(pixmap(name, size, color, label->devicePixelRatioF()));
}

} // namespace tovran
