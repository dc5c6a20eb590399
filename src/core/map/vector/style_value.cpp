/*
 * Turns a tagged style value into text, a colour, a type name or a truth value, compares two of
 * them, and parses CSS colour texts. The methods branch on data_.index(), so their case numbers
 * must follow the order null, boolean, number, string, colour, array. A string becomes a colour
 * through parseCssColor, which asks a shared, mutex-guarded cache first and runs parseUncached on
 * a miss; that passes bracketed forms on to parseFunctional. Text that cannot be read gives
 * nullopt.
 */
#include "core/map/vector/style_value.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <cmath>

namespace tovran {

const StyleArray &StyleValue::array() const {
    // Static, so the reference returned for a non-array stays valid.
    static const StyleArray empty;
    return isArray() ? *std::get<std::shared_ptr<const StyleArray>>(data_) : empty;
}

std::optional<QColor> StyleValue::toColor() const {
    if (isColor()) return std::get<QColor>(data_);
    if (isString()) return parseCssColor(std::get<QString>(data_));
    return std::nullopt;
}

QString StyleValue::toText() const {
    switch (data_.index()) {
    case 0: return QString();
    case 1: return std::get<bool>(data_) ? QStringLiteral("true") : QStringLiteral("false");
    case 2: {
        const double value = std::get<double>(data_);
        // Whole numbers print without fraction or exponent, so 3.0 gives "3". The bound keeps the
        // cast within qint64; 0.5 or 1e15 takes the general format below.
        if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
            return QString::number(qint64(value));
        return QString::number(value, 'g', 17);
    }
    case 3: return std::get<QString>(data_);
    case 4: {
        const QColor color = std::get<QColor>(data_);
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
    }
    default: {
        QStringList parts;
        // Null elements become empty text, so an array of 1, null and "a" gives "[1,,a]".
        for (const auto &element : array()) parts << element.toText();
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    }
}

QString StyleValue::typeName() const {
    static const char *const names[] = {"null", "boolean", "number", "string", "color", "array"};
    return QString::fromLatin1(names[data_.index()]);
}

// Null, false, 0, NaN and the empty string are false; colours and arrays are true, even an empty
// array.
bool StyleValue::truthy() const {
    switch (data_.index()) {
    case 0: return false;
    case 1: return std::get<bool>(data_);
    case 2: return std::get<double>(data_) != 0 && !std::isnan(std::get<double>(data_));
    case 3: return !std::get<QString>(data_).isEmpty();
    default: return true;
    }
}

bool StyleValue::operator==(const StyleValue &other) const {
    // No conversion between types: the number 1 differs from the string "1".
    if (data_.index() != other.data_.index()) return false;
    // Compares elements; comparing data_ would compare the shared pointers instead.
    if (isArray()) return array() == other.array();
    return data_ == other.data_;
}

namespace {

// Only percentages are scaled: with a scale of 255, "50%" gives 127.5 while "50" stays 50. Callers
// clamp or wrap the result.
std::optional<double> component(const QString &text, double percentScale) {
    QString part = text.trimmed();
    bool ok = false;
    if (part.endsWith(QLatin1Char('%'))) {
        part.chop(1);
        const double value = part.toDouble(&ok);
        return ok ? std::optional<double>(value / 100.0 * percentScale) : std::nullopt;
    }
    const double value = part.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<QColor> parseFunctional(const QString &text) {
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open < 0 || !text.endsWith(QLatin1Char(')'))) return std::nullopt;
    const QString name = text.left(open).trimmed();
    QStringList args = text.mid(open + 1, text.size() - open - 2).split(QLatin1Char(','));
    // No commas found, so try the space-separated form, as in "rgb(255 0 0)".
    if (args.size() == 1) args = args.first().simplified().split(QLatin1Char(' '));
    // The argument count decides on alpha, not the name: rgb may have four and rgba three.
    const bool withAlpha = args.size() == 4;
    if (args.size() != 3 && !withAlpha) return std::nullopt;
    double alpha = 1;
    if (withAlpha) {
        const auto value = component(args[3], 1.0);
        if (!value) return std::nullopt;
        alpha = std::clamp(*value, 0.0, 1.0);
    }
    if (name == QLatin1String("rgb") || name == QLatin1String("rgba")) {
        double channels[3];
        for (int i = 0; i < 3; ++i) {
            const auto value = component(args[i], 255.0);
            if (!value) return std::nullopt;
            channels[i] = std::clamp(*value, 0.0, 255.0);
        }
        return QColor::fromRgbF(float(channels[0] / 255), float(channels[1] / 255), float(channels[2] / 255), float(alpha));
    }
    if (name == QLatin1String("hsl") || name == QLatin1String("hsla")) {
        const auto hue = component(QString(args[0]).remove(QStringLiteral("deg")), 360.0);
        const auto saturation = component(args[1], 1.0);
        const auto lightness = component(args[2], 1.0);
        if (!hue || !saturation || !lightness) return std::nullopt;
        // fmod keeps the sign of its input, hence the added turn: -30 becomes 330, then about
        // 0.917. The outer fmod brings 360 back to 0.
        const double h = std::fmod(std::fmod(*hue, 360.0) + 360.0, 360.0) / 360.0;
        return QColor::fromHslF(float(h), float(std::clamp(*saturation, 0.0, 1.0)),
                                float(std::clamp(*lightness, 0.0, 1.0)), float(alpha));
    }
    return std::nullopt;
}

std::optional<QColor> parseUncached(const QString &raw) {
    // Lower case here lets the function names and the "deg" suffix be matched exactly later on.
    const QString text = raw.trimmed().toLower();
    if (text.startsWith(QLatin1Char('#'))) {
        const QString hex = text.mid(1);
        bool ok = false;
        const uint value = hex.toUInt(&ok, 16);
        if (!ok) return std::nullopt;
        // Multiplying by 17 doubles a hex digit: A is 10, giving 170, which is AA.
        const auto nibble = [value](int shift) { return int((value >> shift) & 0xF) * 17; };
        switch (hex.size()) {
        case 3: return QColor(nibble(8), nibble(4), nibble(0));
        case 4: return QColor(nibble(12), nibble(8), nibble(4), nibble(0));
        case 6: return QColor(QRgb(0xFF000000u | value));
        // Alpha is the last byte in the text, after red, green and blue.
        case 8: return QColor((value >> 24) & 0xFF, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
        default: return std::nullopt;
        }
    }
    if (text.contains(QLatin1Char('('))) return parseFunctional(text);
    if (text == QLatin1String("transparent")) return QColor(0, 0, 0, 0);
    if (QColor::isValidColorName(text)) return QColor::fromString(text);
    return std::nullopt;
}

} // namespace

std::optional<QColor> parseCssColor(const QString &text) {
    // Styles repeat the same few colour texts; parse each once.
    static QMutex mutex;
    // Keyed by the text as given, so "Red" and "red" take separate entries. Failures are kept too,
    // as nullopt.
    static QHash<QString, std::optional<QColor>> cache;
    QMutexLocker lock(&mutex);
    const auto it = cache.constFind(text);
    if (it != cache.constEnd()) return *it;
    const auto color = parseUncached(text);
    // Nothing is evicted: once 4096 entries are held, new texts are parsed on every call.
    if (cache.size() < 4096) cache.insert(text, color);
    return color;
}

} // namespace tovran
