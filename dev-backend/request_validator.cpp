/*
 * Reads fields from a JSON body, converts them and gathers error sentences under each field's
 * name. The checks look fields up through value(), report through fail() and return no value on
 * failure, so a caller can run them all before asking for the outcome. Stricter checks build on
 * simpler ones: the e-mail check starts from requiredText(), the password check from
 * requiredSecret().
 */
#include "request_validator.h"

#include "http_reply.h"

#include <QRegularExpression>

namespace devbackend {

// Keeps a reference, not a copy: the body must outlive the validator, so a temporary must not be
// passed.
RequestValidator::RequestValidator(const Json &body) : body_(body) {}

// An absent field and an explicit null look the same to the checks. The pointer leads into the
// body.
const Json *RequestValidator::value(const char *field) const {
    const auto it = body_.find(field);
    return it == body_.end() || it->is_null() ? nullptr : &*it;
}

QString RequestValidator::label(const char *field) {
    return QString::fromUtf8(field).replace(QLatin1Char('_'), QLatin1Char(' '));
}

void RequestValidator::fail(const char *field, const QString &message) {
    // Indexing a new field creates a null entry, which the first push_back turns into an array;
    // further messages are appended.
    errors_[field].push_back(toStd(message));
}

std::optional<QString> RequestValidator::requiredText(const char *field, int maxLength) {
    const Json *raw = value(field);
    if (!raw || (raw->is_string() && fromStd(raw->get<std::string>()).trimmed().isEmpty())) {
        fail(field, QStringLiteral("The %1 field is required.").arg(label(field)));
        return std::nullopt;
    }
    if (!raw->is_string()) {
        fail(field, QStringLiteral("The %1 field must be a string.").arg(label(field)));
        return std::nullopt;
    }
    // The limit applies to the trimmed text and counts UTF-16 units, so a character outside the
    // basic plane counts as two.
    const QString text = fromStd(raw->get<std::string>()).trimmed();
    if (text.size() > maxLength) {
        fail(field, QStringLiteral("The %1 field must not be greater than %2 characters.")
                        .arg(label(field))
                        .arg(maxLength));
        return std::nullopt;
    }
    return text;
}

std::optional<QString> RequestValidator::nullableText(const char *field, int maxLength) {
    const Json *raw = value(field);
    // Blank input is settled here, so requiredText() can only complain about type or length. No
    // value may thus mean either absent or rejected; failed() tells them apart.
    if (!raw || (raw->is_string() && fromStd(raw->get<std::string>()).trimmed().isEmpty())) return std::nullopt;
    return requiredText(field, maxLength);
}

std::optional<QString> RequestValidator::requiredEmail(const char *field) {
    const auto text = requiredText(field);
    if (!text) return std::nullopt;
    static const QRegularExpression shape(QStringLiteral(R"(^[^@\s]+@[^@\s.]+(\.[^@\s.]+)+$)"));
    if (!shape.match(*text).hasMatch()) {
        fail(field, QStringLiteral("The %1 field must be a valid email address.").arg(label(field)));
        return std::nullopt;
    }
    return text;
}

std::optional<QString> RequestValidator::requiredSecret(const char *field) {
    const Json *raw = value(field);
    // Only the empty string counts as missing; a string of spaces is accepted as given.
    if (!raw || (raw->is_string() && raw->get<std::string>().empty())) {
        fail(field, QStringLiteral("The %1 field is required.").arg(label(field)));
        return std::nullopt;
    }
    if (!raw->is_string()) {
        fail(field, QStringLiteral("The %1 field must be a string.").arg(label(field)));
        return std::nullopt;
    }
    return fromStd(raw->get<std::string>());
}

std::optional<qint64> RequestValidator::requiredInteger(const char *field) {
    const Json *raw = value(field);
    if (!raw || (raw->is_string() && fromStd(raw->get<std::string>()).trimmed().isEmpty())) {
        fail(field, QStringLiteral("The %1 field is required.").arg(label(field)));
        return std::nullopt;
    }
    // 5 is accepted but 5.0 is not, because JSON holds it as a float. The text " 42 " gives 42,
    // while "4.5" or digits beyond 64 bits are refused.
    if (raw->is_number_integer()) return raw->get<qint64>();
    if (raw->is_string()) {
        bool ok = false;
        const qint64 number = fromStd(raw->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) return number;
    }
    fail(field, QStringLiteral("The %1 field must be an integer.").arg(label(field)));
    return std::nullopt;
}

std::optional<QString> RequestValidator::newPassword(const char *field, int minLength) {
    const auto password = requiredSecret(field);
    if (!password) return std::nullopt;
    bool upper = false, lower = false, digit = false;
    for (const QChar c : *password) {
        upper = upper || c.isUpper();
        lower = lower || c.isLower();
        digit = digit || c.isDigit();
    }
    // The chain reports one broken rule at a time, length first. With a minimum of 8, "abc" only
    // hears about its length.
    if (password->size() < minLength)
        fail(field, QStringLiteral("The %1 field must be at least %2 characters.").arg(label(field)).arg(minLength));
    else if (!upper || !lower)
        fail(field, QStringLiteral("The %1 field must contain at least one uppercase and one lowercase letter.")
                        .arg(label(field)));
    else if (!digit)
        fail(field, QStringLiteral("The %1 field must contain at least one number.").arg(label(field)));
    else {
        // A mismatch is filed under the password field itself, not under the confirmation field.
        const Json *confirmation = value((std::string(field) + "_confirmation").c_str());
        if (!confirmation || !confirmation->is_string() || fromStd(confirmation->get<std::string>()) != *password)
            fail(field, QStringLiteral("The %1 field confirmation does not match.").arg(label(field)));
    }
    return failed(field) ? std::nullopt : password;
}

QHttpServerResponse RequestValidator::failureReply() const {
    // Needs at least one recorded error, as there is no first entry otherwise; call it only when
    // passes() is false.
    const std::string first = errors_.begin().value().front().get<std::string>();
    return jsonReply(Json{{"message", first}, {"errors", errors_}}, Status::UnprocessableEntity);
}

} // namespace devbackend
