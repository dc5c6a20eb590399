#pragma once

#include "core/json/json.h"
#include "core/map/vector/style_expression.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace tovran {

struct StyleSource {
    enum class Type { vector, raster, unsupported };
    QString id;
    Type type = Type::unsupported;
    QUrl url;           // TileJSON address, when the source names one
    QStringList tiles;  // tile address templates
    int minZoom = 0;
    int maxZoom = 14;
    int tileSize = 512;
    bool tms = false;
};

// A paint or layout property of a layer, found once: a draw reads some
// properties for every feature of a layer, and finding each by its name
// every time was a good part of drawing a dense data-driven layer. Values
// come with the style language's defaults for anything absent, unreadable
// or of the wrong kind.
class StyleProperty {
public:
    StyleProperty() = default;
    explicit StyleProperty(const StyleExpression *expression) : expression_(expression) {}

    bool isSet() const { return expression_ != nullptr; }
    bool dependsOnFeature() const { return expression_ && expression_->dependsOnFeature(); }

    double number(const StyleContext &context, double fallback) const;
    QColor color(const StyleContext &context, const QColor &fallback) const;
    QString text(const StyleContext &context, const QString &fallback = {}) const;
    bool boolean(const StyleContext &context, bool fallback) const;
    std::vector<double> numbers(const StyleContext &context) const;
    QStringList texts(const StyleContext &context) const;

private:
    const StyleExpression *expression_ = nullptr;
};

struct StyleLayer {
    enum class Type { background, fill, line, symbol, raster, circle, unsupported };
    QString id;
    Type type = Type::unsupported;
    QString source;
    QString sourceLayer;
    double minZoom = 0;
    double maxZoom = 24;
    bool visible = true;
    StyleExpressionPtr filter;  // none: every feature
    bool filterBroken = false;  // an unreadable filter hides the layer
    QHash<QString, StyleExpressionPtr> paint;
    QHash<QString, StyleExpressionPtr> layout;

    bool showsAt(double zoom) const { return visible && !filterBroken && zoom >= minZoom && zoom < maxZoom; }
    bool passes(const StyleContext &context) const;

    // The property of that name, unset where the layer has none.
    StyleProperty property(const QString &name) const;

    // Property values with the style language's defaults for anything absent,
    // unreadable or of the wrong kind.
    double number(const QString &name, const StyleContext &context, double fallback) const;
    QColor color(const QString &name, const StyleContext &context, const QColor &fallback) const;
    QString text(const QString &name, const StyleContext &context, const QString &fallback = {}) const;
    bool boolean(const QString &name, const StyleContext &context, bool fallback) const;
    std::vector<double> numbers(const QString &name, const StyleContext &context) const;
    QStringList texts(const QString &name, const StyleContext &context) const;
    bool dependsOnFeature(const QString &name) const;
};

struct SpriteIcon {
    QImage image;  // cut out of the sheet
    double pixelRatio = 1;
};

// A style document of the MapLibre/Mapbox style specification, version 8.
class VectorStyle {
public:
    // Reads the document; sources keep their TileJSON address for the loader
    // to resolve. Relative addresses are resolved against `documentUrl`.
    // Throws StyleDocumentError when the document is not a style at all.
    static std::shared_ptr<VectorStyle> fromJson(const Json &document, const QUrl &documentUrl = {});

    QString name;
    QList<StyleSource> sources;
    QList<StyleLayer> layers;
    QStringList spriteUrls;  // without ".json"/".png"
    QHash<QString, SpriteIcon> sprites;
    QStringList warnings;

    const StyleSource *source(const QString &id) const;
    QColor backgroundColor(double zoom) const;
};

class StyleDocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Cuts the icons out of a sprite sheet described by its JSON index.
QHash<QString, SpriteIcon> parseSprite(const Json &index, const QImage &sheet);

// "Noto Sans Bold" and similar names to an installed font.
QFont fontForStack(const QStringList &stack, double pixelSize);

} // namespace tovran
