#include "core/json/json.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>

namespace tovran {

const Json &jsonMember(const Json &object, const char *key) {
    static const Json null;
    if (!object.is_object()) return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

bool jsonHas(const Json &object, const char *key) { return object.is_object() && object.contains(key); }

namespace {
QString realToText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}
} // namespace

QString jsonToText(const Json &value) {
    switch (value.type()) {
    case Json::value_t::string: return qs(value.get<std::string>());
    case Json::value_t::boolean: return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer: return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned: return QString::number(value.get<quint64>());
    case Json::value_t::number_float: return realToText(value.get<double>());
    case Json::value_t::null:
    case Json::value_t::discarded: return QString();
    default: return qs(value.dump());
    }
}

std::optional<qint64> jsonToInteger(const Json &value) {
    if (value.is_number_integer()) return value.get<qint64>();
    if (!value.is_string()) return std::nullopt;
    QString text = qs(value.get<std::string>()).trimmed();
    // One optional sign directly before the digits: toLongLong alone would also
    // take "- 12", and dropping a "+" first would let "+-12" through.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (!wholeNumber.match(text).hasMatch()) return std::nullopt;
    if (text.startsWith(QLatin1Char('+'))) text.remove(0, 1);
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return number;
}

std::optional<double> jsonNumber(const Json &value) {
    if (!value.is_number()) return std::nullopt;
    return value.get<double>();
}

std::optional<double> jsonToNumber(const Json &value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    bool ok = false;
    const double number = qs(value.get<std::string>()).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number;
}

QStringList jsonTextList(const Json &value) {
    QStringList out;
    if (!value.is_array()) return out;
    for (const auto &element : value) {
        const QString text = jsonToText(element).trimmed();
        if (!text.isEmpty()) out << text;
    }
    return out;
}

QString jsonDump(const Json &value) { return qs(value.dump()); }

} // namespace tovran
