#pragma once

#include <QColor>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tovran {

class StyleValue;
using StyleArray = std::vector<StyleValue>;

// A value of the map style language: null, boolean, number, string, colour or array.
class StyleValue {
public:
    StyleValue() = default;
    StyleValue(bool value) : data_(value) {}
    StyleValue(double value) : data_(value) {}
    StyleValue(int value) : data_(double(value)) {}
    StyleValue(QString value) : data_(std::move(value)) {}
    StyleValue(const char *value) : data_(QString::fromUtf8(value)) {}
    StyleValue(QColor value) : data_(value) {}
    StyleValue(StyleArray value) : data_(std::make_shared<const StyleArray>(std::move(value))) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(data_); }
    bool isBool() const { return std::holds_alternative<bool>(data_); }
    bool isNumber() const { return std::holds_alternative<double>(data_); }
    bool isString() const { return std::holds_alternative<QString>(data_); }
    bool isColor() const { return std::holds_alternative<QColor>(data_); }
    bool isArray() const { return std::holds_alternative<std::shared_ptr<const StyleArray>>(data_); }

    bool toBool() const { return isBool() && std::get<bool>(data_); }
    double toNumber(double fallback = 0) const { return isNumber() ? std::get<double>(data_) : fallback; }
    QString string() const { return isString() ? std::get<QString>(data_) : QString(); }
    const StyleArray &array() const;
    // A colour, or a text that parses as one.
    std::optional<QColor> toColor() const;

    // The "to-string" form; numbers without a needless ".0".
    QString toText() const;
    // "null", "boolean", "number", "string", "color" or "array".
    QString typeName() const;
    // Truthiness of "to-boolean": false, null, 0, "" and NaN are false.
    bool truthy() const;

    bool operator==(const StyleValue &other) const;

private:
    std::variant<std::monostate, bool, double, QString, QColor, std::shared_ptr<const StyleArray>> data_;
};

// CSS colours: #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), rgba(), hsl(), hsla() and names.
std::optional<QColor> parseCssColor(const QString &text);

} // namespace tovran
