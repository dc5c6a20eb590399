/*
 * Turns parsed style JSON into a VectorStyle and answers what drawing asks of it: property values,
 * the background colour, sprite icons and fonts. fromJson throws for a document that is no object
 * or has no layer array; lesser troubles, such as an unsupported type or an unreadable expression,
 * go to the warnings and reading goes on. Each paint and layout entry is parsed once, and a
 * StyleProperty later evaluates it against a StyleContext, using the caller's fallback when the
 * result has the wrong kind. Fonts go through two caches, one per thread and one shared behind a
 * mutex.
 */
#include "core/map/vector/vector_style.h"

#include <QFontDatabase>
#include <QMutex>
#include <QSet>

#include <cmath>

namespace tovran {

namespace {

// A number beyond these bounds is ignored, not clamped: a vector source that states maxzoom 99
// stays at 14.
constexpr int maxSourceZoom = 30;
constexpr int maxSourceTileSize = 4096;

// Properties whose results are colours. readProperties looks a name up after its renaming, so the
// fill-extrusion-color of an extrusion layer is matched as fill-color.
const QSet<QString> &colorProperties() {
    static const QSet<QString> names{
        QStringLiteral("background-color"), QStringLiteral("fill-color"),       QStringLiteral("fill-outline-color"),
        QStringLiteral("line-color"),       QStringLiteral("text-color"),       QStringLiteral("text-halo-color"),
        QStringLiteral("icon-color"),       QStringLiteral("circle-color"),     QStringLiteral("circle-stroke-color"),
        QStringLiteral("fill-extrusion-color"), QStringLiteral("icon-halo-color")};
    return names;
}

// `drawnAs` must point to a string. It is written just for a type that is drawn as another one,
// and fromJson takes a non-empty value as the sign to rename the layer's properties.
StyleLayer::Type layerType(const QString &type, QString *drawnAs) {
    if (type == QLatin1String("background")) return StyleLayer::Type::background;
    if (type == QLatin1String("fill")) return StyleLayer::Type::fill;
    if (type == QLatin1String("line")) return StyleLayer::Type::line;
    if (type == QLatin1String("symbol")) return StyleLayer::Type::symbol;
    if (type == QLatin1String("raster")) return StyleLayer::Type::raster;
    if (type == QLatin1String("circle")) return StyleLayer::Type::circle;
    if (type == QLatin1String("fill-extrusion")) {
        // Flat: the footprint in the extrusion's colour.
        *drawnAs = QStringLiteral("fill");
        return StyleLayer::Type::fill;
    }
    return StyleLayer::Type::unsupported;
}

// Follows the usual URL rules: with a base path of /styles/main.json, "sprite" becomes
// /styles/sprite. Without a base a relative address stays relative.
QUrl resolved(const QUrl &base, const QString &address) {
    const QUrl url(address);
    return base.isEmpty() || !url.isRelative() ? url : base.resolved(url);
}

// An absolute template, or one without a base, goes back as the same text and so skips URL
// encoding. A relative one is encoded by the resolving, and the decoding turns "%7Bz%7D" back into
// "{z}" for the later filling in of tile numbers.
QString resolvedTemplate(const QUrl &base, const QString &address) {
    if (base.isEmpty() || !QUrl(address).isRelative()) return address;
    // Keep the braces of {z}/{x}/{y} unencoded.
    return QUrl::fromPercentEncoding(base.resolved(QUrl(address)).toEncoded());
}

// Parses each entry on its own, so one bad expression costs a warning and that property, which
// then reads as absent. A missing or non-object section leaves `target` as it was.
void readProperties(const Json &object, QHash<QString, StyleExpressionPtr> &target, const QString &layerId,
                    QStringList &warnings, bool extrusion) {
    if (!object.is_object()) return;
    for (auto it = object.begin(); it != object.end(); ++it) {
        QString name = qs(it.key());
        // The prefix is 15 characters long, so "fill-extrusion-opacity" becomes "fill-opacity" and
        // the drawing of fills finds it under the name it already uses.
        if (extrusion && name.startsWith(QLatin1String("fill-extrusion-")))
            name = QStringLiteral("fill-") + name.mid(15);
        try {
            auto expression = StyleExpression::parseProperty(it.value());
            if (colorProperties().contains(name)) expression = StyleExpression::withColorOutputs(expression);
            // Inserting replaces: if an extrusion layer has both fill-color and
            // fill-extrusion-color, they share one key and the one met later stays.
            target.insert(name, expression);
        } catch (const std::exception &error) {
            warnings << QStringLiteral("Layer %1, %2: %3").arg(layerId, name, QString::fromUtf8(error.what()));
        }
    }
}

} // namespace

// A filter that failed to parse is also null here and would let every feature through. Such a
// layer is held back by showsAt(), so that has to be asked first.
bool StyleLayer::passes(const StyleContext &context) const { return !filter || filter->isTruthy(context); }

// Paint is searched before layout, so a name present in both gives the paint value. The result
// holds a bare pointer to an expression owned by these hashes and must not outlive it.
StyleProperty StyleLayer::property(const QString &name) const {
    auto it = paint.constFind(name);
    if (it != paint.constEnd()) return StyleProperty(it->get());
    it = layout.constFind(name);
    if (it != layout.constEnd()) return StyleProperty(it->get());
    return StyleProperty();
}

// Looks the name up on each call, as do the other accessors by name. For a loop over features,
// take property() once and ask that instead.
double StyleLayer::number(const QString &name, const StyleContext &context, double fallback) const {
    return property(name).number(context, fallback);
}

QColor StyleLayer::color(const QString &name, const StyleContext &context, const QColor &fallback) const {
    return property(name).color(context, fallback);
}

QString StyleLayer::text(const QString &name, const StyleContext &context, const QString &fallback) const {
    return property(name).text(context, fallback);
}

bool StyleLayer::boolean(const QString &name, const StyleContext &context, bool fallback) const {
    return property(name).boolean(context, fallback);
}

std::vector<double> StyleLayer::numbers(const QString &name, const StyleContext &context) const {
    return property(name).numbers(context);
}

QStringList StyleLayer::texts(const QString &name, const StyleContext &context) const {
    return property(name).texts(context);
}

bool StyleLayer::dependsOnFeature(const QString &name) const { return property(name).dependsOnFeature(); }

double StyleProperty::number(const StyleContext &context, double fallback) const {
    if (!expression_) return fallback;
    const StyleValue value = expression_->evaluate(context);
    // Infinity and NaN give the fallback too, which keeps them out of widths and coordinates. A
    // text such as "3" is not converted and also gives the fallback.
    return value.isNumber() && std::isfinite(value.toNumber()) ? value.toNumber() : fallback;
}

QColor StyleProperty::color(const StyleContext &context, const QColor &fallback) const {
    if (!expression_) return fallback;
    return expression_->evaluate(context).toColor().value_or(fallback);
}

QString StyleProperty::text(const StyleContext &context, const QString &fallback) const {
    if (!expression_) return fallback;
    const StyleValue value = expression_->evaluate(context);
    // A number or boolean is accepted in its text form, so 5 gives "5".
    if (value.isString() || value.isNumber() || value.isBool()) return value.toText();
    // An expression that yields null means "no text" and gives an empty string, not the fallback.
    // The fallback is for an unset property and for a colour or array.
    return value.isNull() ? QString() : fallback;
}

bool StyleProperty::boolean(const StyleContext &context, bool fallback) const {
    if (!expression_) return fallback;
    const StyleValue value = expression_->evaluate(context);
    // Strict, unlike the language's truthiness: the number 1 or the text "true" gives the
    // fallback.
    return value.isBool() ? value.toBool() : fallback;
}

std::vector<double> StyleProperty::numbers(const StyleContext &context) const {
    std::vector<double> out;
    if (!expression_) return out;
    // Held in a local: an evaluated array may live only in this value, and a
    // range-for over a temporary's member would read it after it is freed.
    const StyleValue value = expression_->evaluate(context);
    for (const auto &element : value.array()) {
        // One element of another kind voids the whole list, so [2, "a", 4] gives an empty result
        // and not a shortened one whose positions have shifted.
        if (!element.isNumber()) return {};
        out.push_back(element.toNumber());
    }
    return out;
}

QStringList StyleProperty::texts(const StyleContext &context) const {
    QStringList out;
    if (!expression_) return out;
    const StyleValue value = expression_->evaluate(context);
    // Unlike numbers(), no element is turned down: each is converted, so a number in the list
    // becomes its text.
    for (const auto &element : value.array()) out << element.toText();
    return out;
}

std::shared_ptr<VectorStyle> VectorStyle::fromJson(const Json &document, const QUrl &documentUrl) {
    if (!document.is_object()) throw StyleDocumentError("The style document is not a JSON object.");
    const Json &layers = jsonMember(document, "layers");
    if (!layers.is_array()) throw StyleDocumentError("The style document has no layer list.");
    const Json &version = jsonMember(document, "version");
    auto style = std::make_shared<VectorStyle>();
    // A missing version passes without a warning. Any other version is still read by the same
    // rules.
    if (!version.is_null() && version != 8)
        style->warnings << QStringLiteral("Style version %1 read as version 8.").arg(jsonToText(version));
    style->name = jsonToText(jsonMember(document, "name"));

    const Json &sources = jsonMember(document, "sources");
    if (sources.is_object()) {
        for (auto it = sources.begin(); it != sources.end(); ++it) {
            StyleSource source;
            source.id = qs(it.key());
            const Json &definition = it.value();
            const QString type = jsonToText(jsonMember(definition, "type"));
            source.type = type == QLatin1String("vector") ? StyleSource::Type::vector
                          : type == QLatin1String("raster") ? StyleSource::Type::raster
                                                             : StyleSource::Type::unsupported;
            // Set before the document's own values are read, so that those win: a raster source
            // stating maxzoom 18 gets 18, while one that states none gets 22 instead of the
            // struct's 14.
            if (source.type == StyleSource::Type::raster) {
                source.tileSize = 512;
                source.maxZoom = 22;
            }
            if (const auto url = jsonMember(definition, "url"); url.is_string())
                source.url = resolved(documentUrl, qs(url.get<std::string>()));
            // Entries that are not text are passed over. If at least one template is gathered
            // here, the loader leaves the source alone and does not ask for its TileJSON.
            for (const auto &tile : jsonMember(definition, "tiles"))
                if (tile.is_string()) source.tiles << resolvedTemplate(documentUrl, qs(tile.get<std::string>()));
            // Values outside what a map can use keep the defaults.
            if (const auto value = jsonIntInRange(jsonMember(definition, "minzoom"), 0, maxSourceZoom)) source.minZoom = *value;
            if (const auto value = jsonIntInRange(jsonMember(definition, "maxzoom"), 0, maxSourceZoom)) source.maxZoom = *value;
            if (const auto value = jsonIntInRange(jsonMember(definition, "tileSize"), 1, maxSourceTileSize)) source.tileSize = *value;
            // Marks tile rows as counted from the south. Anything but "tms", a missing scheme
            // included, means rows counted from the north.
            source.tms = jsonToText(jsonMember(definition, "scheme")) == QLatin1String("tms");
            if (source.type == StyleSource::Type::unsupported)
                style->warnings << QStringLiteral("Source %1 of type \"%2\" is not drawn.").arg(source.id, type);
            // A source of an unsupported type is kept as well, so source() finds it and the caller
            // can see its type. Unsupported layers, in contrast, are left out of the list.
            style->sources << source;
        }
    }

    const Json &sprite = jsonMember(document, "sprite");
    if (sprite.is_string()) {
        style->spriteUrls << resolved(documentUrl, qs(sprite.get<std::string>())).toString();
    } else if (sprite.is_array()) {
        // The order of the entries matters: the loader adds the sheets in turn, and an icon name
        // that comes again replaces the earlier icon.
        for (const auto &entry : sprite)
            if (const auto url = jsonMember(entry, "url"); url.is_string())
                style->spriteUrls << resolved(documentUrl, qs(url.get<std::string>())).toString();
    }

    // Layers keep the document's order, which backgroundColor() relies on when it takes the first
    // match.
    for (const auto &definition : layers) {
        if (!definition.is_object()) {
            style->warnings << QStringLiteral("A layer that is not an object was skipped.");
            continue;
        }
        StyleLayer layer;
        layer.id = jsonToText(jsonMember(definition, "id"));
        const QString type = jsonToText(jsonMember(definition, "type"));
        QString drawnAs;
        layer.type = layerType(type, &drawnAs);
        if (layer.type == StyleLayer::Type::unsupported) {
            style->warnings << QStringLiteral("Layer %1 of type \"%2\" is not drawn.").arg(layer.id, type);
            continue;
        }
        layer.source = jsonToText(jsonMember(definition, "source"));
        layer.sourceLayer = jsonToText(jsonMember(definition, "source-layer"));
        // showsAt() includes the minimum and excludes the maximum: with 5 and 10 the layer shows
        // at 5 and 9.9 but not at 10.
        if (const auto value = jsonNumber(jsonMember(definition, "minzoom"))) layer.minZoom = *value;
        if (const auto value = jsonNumber(jsonMember(definition, "maxzoom"))) layer.maxZoom = *value;
        const Json &filter = jsonMember(definition, "filter");
        if (!filter.is_null()) {
            try {
                layer.filter = StyleExpression::parseFilter(filter);
            } catch (const std::exception &error) {
                // The filter pointer stays null here, which passes() reads as "every feature". The
                // flag is what keeps the layer from drawing all of them.
                layer.filterBroken = true;
                style->warnings << QStringLiteral("Layer %1 filter: %2").arg(layer.id, QString::fromUtf8(error.what()));
            }
        }
        const Json &layout = jsonMember(definition, "layout");
        // Read straight from the JSON and not per zoom or feature. Anything other than "none"
        // leaves the layer visible.
        layer.visible = jsonToText(jsonMember(layout, "visibility")) != QLatin1String("none");
        const bool extrusion = !drawnAs.isEmpty();
        readProperties(jsonMember(definition, "paint"), layer.paint, layer.id, style->warnings, extrusion);
        readProperties(layout, layer.layout, layer.id, style->warnings, extrusion);
        style->layers << layer;
    }
    return style;
}

// Returns the first source with that id, or null when there is none. The pointer leads into
// `sources` and becomes invalid when that list changes or the style goes away.
const StyleSource *VectorStyle::source(const QString &id) const {
    for (const auto &source : sources)
        if (source.id == id) return &source;
    return nullptr;
}

// The first background layer that shows at this zoom decides alone; later ones are not blended in.
// With none showing the map is white, whereas a background layer without a usable colour is black.
QColor VectorStyle::backgroundColor(double zoom) const {
    StyleContext context{zoom, nullptr, nullptr};
    for (const auto &layer : layers) {
        if (layer.type != StyleLayer::Type::background || !layer.showsAt(zoom)) continue;
        QColor color = layer.color(QStringLiteral("background-color"), context, Qt::black);
        // Opacity multiplies the colour's own alpha: alpha 0.5 with opacity 0.5 gives 0.25.
        color.setAlphaF(color.alphaF() * float(layer.number(QStringLiteral("background-opacity"), context, 1)));
        return color;
    }
    return Qt::white;
}

// Bad entries are left out without a warning, and a null sheet or an index that is no object gives
// an empty result. Each icon is a copy of its pixels, so the sheet need not be kept.
QHash<QString, SpriteIcon> parseSprite(const Json &index, const QImage &sheet) {
    QHash<QString, SpriteIcon> icons;
    if (!index.is_object() || sheet.isNull()) return icons;
    for (auto it = index.begin(); it != index.end(); ++it) {
        const Json &entry = it.value();
        // Anything beyond the sheet cannot name an icon in it.
        const int limit = std::max(sheet.width(), sheet.height());
        const auto x = jsonIntInRange(jsonMember(entry, "x"), 0, limit), y = jsonIntInRange(jsonMember(entry, "y"), 0, limit);
        const auto w = jsonIntInRange(jsonMember(entry, "width"), 1, limit);
        const auto h = jsonIntInRange(jsonMember(entry, "height"), 1, limit);
        if (!x || !y || !w || !h) continue;
        const QRect rect{*x, *y, *w, *h};
        // The limit above is the longer side for both axes, so this is the exact test. On a 100 by
        // 50 sheet, y 40 with height 20 passes the ranges but ends at 60 and is dropped.
        if (!sheet.rect().contains(rect)) continue;
        SpriteIcon icon;
        // Premultiplied ARGB is the format QPainter blends fastest.
        icon.image = sheet.copy(rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        icon.pixelRatio = jsonNumber(jsonMember(entry, "pixelRatio")).value_or(1.0);
        // Written as a negation so that NaN, for which both comparisons are false, also ends up as
        // 1. A ratio of 2 stays; 0 or 100 becomes 1.
        if (!(icon.pixelRatio >= 0.25 && icon.pixelRatio <= 8)) icon.pixelRatio = 1;
        icons.insert(qs(it.key()), icon);
    }
    return icons;
}

namespace {
// Fonts that hold the scripts a sans-serif Latin font lacks, in the order a
// glyph is looked for in them: map data names places in their own script.
// Each script's face is taken in its plain or its UI cut, whichever the
// machine has. Chinese characters are looked for in the simplified Chinese
// face first, as the other faces of the same family draw them alike.
QStringList scriptFallbacks(const QStringList &installed) {
    static const char *const scripts[] = {"Thai",    "Arabic",   "Hebrew",  "Devanagari", "Bengali",   "Tamil",
                                          "Telugu",  "Kannada",  "Malayalam", "Gujarati", "Gurmukhi",  "Oriya",
                                          "Sinhala", "Khmer",    "Lao",     "Myanmar",    "Georgian",  "Armenian",
                                          "Ethiopic", "Tibetan", "Mongolian"};
    static const char *const others[] = {"Noto Sans CJK SC", "Noto Sans CJK JP", "Noto Sans CJK KR", "Noto Sans CJK TC",
                                         "Noto Sans Symbols", "Noto Sans Symbols 2"};
    // Holds installed families alone, so it may come back empty; the font chain is then just the
    // chosen family.
    QStringList found;
    if (installed.contains(QLatin1String("Noto Sans"))) found << QStringLiteral("Noto Sans");
    for (const char *script : scripts) {
        // The plain cut is tried first and ends the search, so a script adds at most one family to
        // the chain.
        for (const QString &family : {QStringLiteral("Noto Sans %1").arg(QLatin1String(script)),
                                      QStringLiteral("Noto Sans %1 UI").arg(QLatin1String(script))}) {
            if (installed.contains(family)) {
                found << family;
                break;
            }
        }
    }
    for (const char *family : others)
        if (installed.contains(QLatin1String(family))) found << QString::fromLatin1(family);
    return found;
}
} // namespace

// Looks in this thread's sized fonts, then in the shared fonts by stack, and asks the font
// database when both miss. The first name in the stack gives the family, weight and slant.
QFont fontForStack(const QStringList &stack, double pixelSize) {
    // 12.4 and 12 share the entry for 12, while 12.5 becomes 13. The floor of 1 is there because
    // Qt refuses a pixel size of 0 or less.
    const int pixels = std::max(1, int(std::lround(pixelSize)));
    const QString key = stack.join(QLatin1Char(','));
    // Each sized font once per thread: a font of its own size would look up
    // its glyph engines anew for every label. Per thread, because a font's
    // copies share the engines it finds, which Qt fills in without a lock.
    thread_local QHash<std::pair<QString, int>, QFont> sized;
    if (const auto found = sized.constFind({key, pixels}); found != sized.constEnd()) return *found;
    // Guards the shared cache below. Its fonts carry no pixel size, so one entry serves every size
    // of a stack.
    static QMutex mutex;
    static QHash<QString, QFont> cache;
    QFont font;
    {
        QMutexLocker lock(&mutex);
        auto it = cache.constFind(key);
        if (it != cache.constEnd()) {
            font = *it;
        } else {
            const QStringList families = QFontDatabase::families();
            const QString first = stack.isEmpty() ? QString() : stack.first();
            QString family;
            QFont::Weight weight = QFont::Normal;
            bool italic = false;
            // "Noto Sans Bold Italic": family, then weight and slant words.
            QStringList words = first.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Takes style words off the end until another word turns up: "Noto Sans Bold Italic"
            // gives italic, then bold, and stops at "Sans", leaving "Noto Sans" as the family.
            while (!words.isEmpty()) {
                const QString word = words.last().toLower();
                if (word == QLatin1String("italic") || word == QLatin1String("oblique")) italic = true;
                else if (word == QLatin1String("bold")) weight = QFont::Bold;
                else if (word == QLatin1String("semibold")) weight = QFont::DemiBold;
                else if (word == QLatin1String("medium")) weight = QFont::Medium;
                else if (word == QLatin1String("light")) weight = QFont::Light;
                else if (word != QLatin1String("regular")) break;
                words.removeLast();
            }
            // Empty for an empty stack or one such as "Bold", made of style words alone. The loop
            // below skips an empty name and goes on to the stock families, keeping the weight and
            // slant found.
            const QString wanted = words.join(QLatin1Char(' '));
            for (const QString &candidate : {wanted, QStringLiteral("Noto Sans"), QStringLiteral("Roboto"),
                                             QStringLiteral("DejaVu Sans")}) {
                if (!candidate.isEmpty() && families.contains(candidate)) {
                    family = candidate;
                    break;
                }
            }
            // With none of the candidates installed, the font keeps Qt's default family and just
            // the hint, weight and slant are set.
            if (!family.isEmpty()) {
                QStringList chain{family};
                for (const QString &fallback : scriptFallbacks(families))
                    if (fallback != family) chain << fallback;
                // Qt looks for a missing glyph in these families in order, so the chosen one has
                // to come first.
                font.setFamilies(chain);
            }
            font.setStyleHint(QFont::SansSerif);
            font.setWeight(weight);
            font.setItalic(italic);
            cache.insert(key, font);
        }
    }
    // Done after the font went into the shared cache. The change detaches this copy, so the cached
    // font stays without a size.
    font.setPixelSize(pixels);
    sized.insert({key, pixels}, font);
    return font;
}

} // namespace tovran
