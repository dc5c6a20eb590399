#pragma once

#include "backend_json.h"

#include <QHttpServerResponse>
#include <QString>

#include <optional>

namespace devbackend {

// Checks a request body field by field and collects the first failing rule's sentence per field,
// worded like the real server's validation messages. Reply with failureReply() (422) unless passes().
class RequestValidator {
public:
    explicit RequestValidator(const Json &body);

    // A text that is not blank; returned trimmed.
    std::optional<QString> requiredText(const char *field, int maxLength = 255);
    // Absent, null or blank give no value and no error; otherwise as requiredText.
    std::optional<QString> nullableText(const char *field, int maxLength = 255);
    // A required, well-formed e-mail address; returned trimmed.
    std::optional<QString> requiredEmail(const char *field);
    // A required text, not trimmed: passwords are taken as typed.
    std::optional<QString> requiredSecret(const char *field);
    // A required whole number, given as a number or as its decimal text.
    std::optional<qint64> requiredInteger(const char *field);
    // A required password of at least minLength characters with upper- and lower-case letters and a
    // digit, repeated exactly in "<field>_confirmation".
    std::optional<QString> newPassword(const char *field, int minLength);

    bool has(const char *field) const { return body_.contains(field); }
    bool failed(const char *field) const { return errors_.contains(field); }
    void fail(const char *field, const QString &message);
    bool passes() const { return errors_.empty(); }
    QHttpServerResponse failureReply() const;

    // "contact_number" reads "contact number" in a sentence.
    static QString label(const char *field);

private:
    const Json *value(const char *field) const;

    const Json &body_;
    Json errors_ = Json::object();
};

} // namespace devbackend
