#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace tovran {

// The one failure of backend access: a sentence users may read unchanged,
// the HTTP status of a refused request, and what caused it.
class ApiException : public std::exception {
public:
    explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt, QString cause = {});

    const QString &message() const { return message_; }
    std::optional<int> statusCode() const { return statusCode_; }
    const QString &cause() const { return cause_; }
    // The request may have reached the server and been acted on, but its answer never came
    // (the connection dropped, the deadline passed): a create or change may have gone through.
    bool isAnswerLost() const { return answerLost_; }
    static ApiException lostAnswer(QString message, QString cause);
    // A refusal's first message per field, in the server's order (field names as sent).
    const QList<QPair<QString, QString>> &fieldErrors() const { return fieldErrors_; }
    void setFieldErrors(QList<QPair<QString, QString>> errors) { fieldErrors_ = std::move(errors); }

    // Text form of the failure: the sentence alone.
    QString toString() const { return message_; }
    const char *what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::optional<int> statusCode_;
    QString cause_;
    std::string utf8_;
    bool answerLost_ = false;
    QList<QPair<QString, QString>> fieldErrors_;
};

// A reply that could not be decoded (charset, content type, JSON shape).
class ResponseDecodingError : public std::exception {
public:
    explicit ResponseDecodingError(QString text) : text_(std::move(text)), utf8_(text_.toStdString()) {}
    const QString &text() const { return text_; }
    const char *what() const noexcept override { return utf8_.c_str(); }

private:
    QString text_;
    std::string utf8_;
};

// The sentence of any caught failure: an ApiException's own, else the fallback.
QString failureSentence(const std::exception_ptr &failure, const QString &fallback);
// What any caught failure says of itself: an ApiException's sentence, else its what().
QString failureDescription(const std::exception_ptr &failure);
// Whether a caught failure is an ApiException whose answer was lost in transit.
bool isAnswerLost(const std::exception_ptr &failure);
// What a form tells its user when a create or change lost its answer, e.g. with "The report may
// have been filed": the list it refreshed then shows whether it did.
QString lostAnswerSentence(const QString &mayHaveHappened);

} // namespace tovran
