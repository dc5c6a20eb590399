#include "core/network/api_client.h"

#include "core/json/bounded_json.h"
#include "core/network/api_exception.h"
#include "core/network/backend_status.h"
#include "core/network/reply_on_worker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUuid>

#include <QCoroNetworkReply>

#include <cstring>
#include <memory>
#include <typeinfo>

namespace tovran {

const QString ApiClient::timeoutSentence =
    QStringLiteral("The server took too long to respond. Please check the connection and try again.");
const QString ApiClient::networkSentence = QStringLiteral("A network communication error occurred.");
const QString ApiClient::invalidResponseSentence = QStringLiteral("The server returned an invalid response.");
const QString ApiClient::unreachableSentence =
    QStringLiteral("Unable to connect to the TOVRAN server. Check the network and server status.");
const QString ApiClient::unexpectedSentence = QStringLiteral("An unexpected communication error occurred.");

namespace {

// A body at least this large is copied out of its reply on a worker.
constexpr qint64 readOnWorkerBytes = 1024 * 1024;

// A reply goes through deleteLater: it may be the sender whose signal
// resumed the request.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

ApiClientDeadlines &defaultDeadlines() {
    static ApiClientDeadlines deadlines;
    return deadlines;
}

struct ContentType {
    QByteArray mimeType;
    std::optional<QByteArray> charset;
};

// "type/subtype; name=value; ..."; a header that is not of that form is a decoding failure.
ContentType parseContentType(const QByteArray &header) {
    ContentType result;
    if (header.trimmed().isEmpty()) return result;
    const QList<QByteArray> parts = header.split(';');
    result.mimeType = parts.first().trimmed().toLower();
    const qsizetype slash = result.mimeType.indexOf('/');
    if (slash <= 0 || slash == result.mimeType.size() - 1 || result.mimeType.count('/') != 1 ||
        result.mimeType.contains(' ')) {
        throw ResponseDecodingError(QStringLiteral("Invalid content-type header."));
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        if (parameter.isEmpty()) continue;
        const qsizetype equals = parameter.indexOf('=');
        if (equals <= 0) throw ResponseDecodingError(QStringLiteral("Invalid content-type header."));
        const QByteArray name = parameter.left(equals).trimmed().toLower();
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
        if (name == "charset") result.charset = value;
    }
    return result;
}

QStringConverter::Encoding replyEncoding(const ContentType &contentType) {
    std::optional<QStringConverter::Encoding> encoding;
    if (contentType.charset) {
        encoding = QStringConverter::encodingForName(contentType.charset->constData());
    } else if (contentType.mimeType == "application/json") {
        encoding = QStringConverter::Utf8;
    }
    return encoding.value_or(QStringConverter::Latin1);
}

QString decodeText(const QByteArray &body, const ContentType &contentType) {
    QStringDecoder decoder(replyEncoding(contentType), QStringConverter::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError()) throw ResponseDecodingError(QStringLiteral("The reply text could not be decoded."));
    return text;
}

bool isTransportError(QNetworkReply::NetworkError error) {
    // Connection, proxy and broken-protocol failures. Qt also reports some HTTP
    // statuses as protocol errors (400 and 418 as ProtocolInvalidOperationError,
    // unexpected 3xx as ProtocolUnknownError): those replies carry a status and
    // are refused requests, not transport failures.
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ProtocolFailure;
}

QNetworkRequest jsonRequest(const QUrl &uri, const HttpHeaders &extraHeaders, bool withContentType) {
    QNetworkRequest request(uri);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    HttpHeaders headers{{"Accept", "application/json"}};
    if (withContentType) headers.emplace_back("Content-Type", "application/json");
    for (const auto &[name, value] : extraHeaders) {
        bool replaced = false;
        for (auto &header : headers) {
            if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
                header = {name, value};
                replaced = true;
            }
        }
        if (!replaced) headers.emplace_back(name, value);
    }
    for (const auto &[name, value] : headers) request.setRawHeader(name, value);
    return request;
}

// The body of a create or change. Qt's HTTP channel sends a request again on its own when the
// connection closes before any answer (a kept connection the server dropped, a proxy that gave
// up), and it does so by rewinding the body. This body cannot be rewound once sending began, so
// that attempt fails instead: the server may have acted on the first one, and only the user may
// decide to send it again.
class SendOnceBody : public QIODevice {
public:
    SendOnceBody(QByteArray bytes, QObject *parent) : QIODevice(parent), bytes_(std::move(bytes)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 size() const override { return bytes_.size(); }
    qint64 bytesAvailable() const override { return bytes_.size() - offset_ + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return offset_ >= bytes_.size() && QIODevice::bytesAvailable() == 0; }
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        const qint64 count = qMin(maxSize, bytes_.size() - offset_);
        if (count <= 0) return offset_ >= bytes_.size() ? -1 : 0;
        std::memcpy(data, bytes_.constData() + offset_, size_t(count));
        offset_ += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 offset_ = 0;
};

// Text fields, then the file part, as multipart/form-data written here rather than by
// QHttpMultiPart, whose body Qt would rewind and send again.
QByteArray multipartBody(const QByteArray &boundary, const FormFields &fields, const QByteArray &fileBytes,
                         const QString &fileName) {
    const auto disposition = [](const QString &name) {
        QString escaped = name;
        escaped.replace(QLatin1Char('"'), QStringLiteral("%22"));
        return QStringLiteral("form-data; name=\"%1\"").arg(escaped).toUtf8();
    };
    QByteArray body;
    for (const auto &[name, value] : fields) {
        body += "--" + boundary + "\r\nContent-Disposition: " + disposition(name) + "\r\n\r\n" + value.toUtf8() +
                "\r\n";
    }
    QString escapedFileName = fileName;
    escapedFileName.replace(QLatin1Char('"'), QStringLiteral("%22"))
        .replace(QLatin1Char('\r'), QString())
        .replace(QLatin1Char('\n'), QString());
    body += "--" + boundary + "\r\nContent-Disposition: " + disposition(QStringLiteral("logo")) + "; filename=\"" +
            escapedFileName.toUtf8() + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + fileBytes + "\r\n";
    body += "--" + boundary + "--\r\n";
    return body;
}

} // namespace

ApiClient::ApiClient(QObject *parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)), deadlines_(defaultDeadlines()) {
    // Requests carry the bearer token: a redirect to another host, port or
    // scheme would hand it over, so only same-origin redirects are followed.
    manager_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ApiClient::~ApiClient() { close(); }

void ApiClient::setDefaultDeadlines(const ApiClientDeadlines &deadlines) { defaultDeadlines() = deadlines; }

void ApiClient::close() {
    closed_ = true;
    // Aborting resumes each waiting request at once with a transport failure.
    auto replies = std::move(inFlight_);
    inFlight_.clear();
    for (const auto &reply : replies) {
        if (reply && reply->isRunning()) reply->abort();
    }
}

QNetworkReply *ApiClient::track(QNetworkReply *reply) {
    std::erase_if(inFlight_, [](const QPointer<QNetworkReply> &entry) { return entry.isNull(); });
    inFlight_.emplace_back(reply);
    return reply;
}

// Arguments are moved into named locals before awaiting: GCC 12 mishandles
// temporaries with destructors inside a co_await expression.
QCoro::Task<Json> ApiClient::getJson(QUrl uri, HttpHeaders extraHeaders) {
    auto task = sendJson("GET", std::move(uri), std::nullopt, std::move(extraHeaders));
    co_return co_await std::move(task);
}

QCoro::Task<Json> ApiClient::postJson(QUrl uri, std::optional<Json> body, HttpHeaders extraHeaders) {
    std::optional<Json> sent = body ? std::move(*body) : Json::object();
    auto task = sendJson("POST", std::move(uri), std::move(sent), std::move(extraHeaders));
    co_return co_await std::move(task);
}

QCoro::Task<Json> ApiClient::putJson(QUrl uri, Json body, HttpHeaders extraHeaders) {
    std::optional<Json> sent = std::move(body);
    auto task = sendJson("PUT", std::move(uri), std::move(sent), std::move(extraHeaders));
    co_return co_await std::move(task);
}

QCoro::Task<Json> ApiClient::patchJson(QUrl uri, Json body, HttpHeaders extraHeaders) {
    std::optional<Json> sent = std::move(body);
    auto task = sendJson("PATCH", std::move(uri), std::move(sent), std::move(extraHeaders));
    co_return co_await std::move(task);
}

QCoro::Task<Json> ApiClient::deleteJson(QUrl uri, std::optional<Json> body, HttpHeaders extraHeaders) {
    auto task = sendJson("DELETE", std::move(uri), std::move(body), std::move(extraHeaders));
    co_return co_await std::move(task);
}

QNetworkReply *ApiClient::sendRequest(const QByteArray &method, const QUrl &uri, const std::optional<Json> &body,
                                      const HttpHeaders &extraHeaders) {
    if (closed_) throw ApiException(networkSentence, std::nullopt, QStringLiteral("The client is closed."));
    QNetworkRequest request = jsonRequest(uri, extraHeaders, true);
    if (method == "GET") return track(manager_->sendCustomRequest(request, method));
    return sendOnce(request, method, body ? QByteArray::fromStdString(body->dump()) : QByteArray());
}

QNetworkReply *ApiClient::sendOnce(QNetworkRequest request, const QByteArray &method, QByteArray body) {
    // With its length announced and buffering off, Qt reads the body from the device as it sends
    // rather than from a copy of its own that it could rewind.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *device = new SendOnceBody(std::move(body), nullptr);
    QNetworkReply *reply = manager_->sendCustomRequest(request, method, device);
    device->setParent(reply);
    return track(reply);
}

QCoro::Task<Json> ApiClient::sendJson(QByteArray method, QUrl uri, std::optional<Json> body,
                                      HttpHeaders extraHeaders) {
    auto task = exchange(sendRequest(method, uri, body, extraHeaders), Deadline::whole);
    co_return co_await std::move(task);
}

QByteArray ApiReplyBody::whole() const { return pieces.isEmpty() ? body : pieces.join(); }

QCoro::Task<ApiReplyBody> ApiClient::getBody(QUrl uri, HttpHeaders extraHeaders, BodyPieces) {
    auto task = receive(sendRequest("GET", uri, std::nullopt, extraHeaders), Deadline::whole);
    Received received = co_await std::move(task);
    if (received.status >= 200 && received.status <= 299) {
        // Its reader reads it later, off this client: what can be told of it
        // here is whether it is a JSON object at all.
        if (looksLikeJsonObject(received.reply)) BackendStatus::noteAnswered(received.status, received.request);
        else BackendStatus::noteUnreadable(received.request);
        co_return std::move(received.reply);
    }
    const Json decoded = decodeNoting(received, received.reply.whole());
    throw ApiException(extractErrorMessage(decoded, statusMessage(received.status)), received.status);
}

QCoro::Task<Json> ApiClient::postMultipart(QUrl uri, FormFields fields, QByteArray fileBytes, QString fileName,
                                           HttpHeaders extraHeaders) {
    if (closed_) throw ApiException(networkSentence, std::nullopt, QStringLiteral("The client is closed."));
    const QByteArray boundary = "tovran-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QNetworkRequest request = jsonRequest(uri, extraHeaders, false);
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=\"" + boundary + '"');
    QNetworkReply *reply = sendOnce(request, "POST", multipartBody(boundary, fields, fileBytes, fileName));
    auto task = exchange(reply, Deadline::headersThenBody);
    co_return co_await std::move(task);
}

QCoro::Task<Json> ApiClient::exchange(QNetworkReply *reply, Deadline deadline) {
    auto task = receive(reply, deadline);
    const Received received = co_await std::move(task);
    Json decoded = decodeNoting(received, received.reply.body);
    if (received.status >= 200 && received.status <= 299) co_return decoded;
    ApiException refusal(extractErrorMessage(decoded, statusMessage(received.status)), received.status);
    refusal.setFieldErrors(fieldErrors(decoded));
    throw refusal;
}

QList<QPair<QString, QString>> ApiClient::fieldErrors(const Json &object) {
    QList<QPair<QString, QString>> found;
    const Json &errors = jsonMember(object, "errors");
    if (!errors.is_object()) return found;
    for (const auto &[key, value] : errors.items()) {
        const Json &first = value.is_array() ? (value.empty() ? Json() : value.front()) : value;
        const QString text = first.is_null() ? QString() : jsonToText(first).trimmed();
        if (!text.isEmpty()) found.append({qs(key).trimmed(), text});
    }
    return found;
}

QCoro::Task<ApiClient::Received> ApiClient::receive(QNetworkReply *reply, Deadline deadline) {
    // Every request is sent as a custom one, which names its method.
    const QString request = BackendStatus::requestOf(
        reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray(), reply->request().url());
    bool timedOut = false;
    bool tooLarge = false;
    QTimer timer;
    timer.setSingleShot(true);
    const qint64 maxBytes = maxReplyBytes_;
    // The body may be taken after the client has gone: nothing of it is read then.
    const QString tooLargeSentence = tooLargeSentence_;
    // Checked as the body arrives (and against its announced length), not once
    // it is whole. Tied to the timer, so it ends with this call.
    QObject::connect(reply, &QNetworkReply::downloadProgress, &timer,
                     [&tooLarge, reply, maxBytes](qint64 received, qint64 total) {
                         if (tooLarge || (received <= maxBytes && total <= maxBytes)) return;
                         tooLarge = true;
                         reply->abort();
                     });
    // Progress is first told once body bytes arrive: a length announced past
    // the limit is refused as soon as the headers say so.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, [&tooLarge, reply, maxBytes] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (tooLarge || !announced.isValid() || announced.toLongLong() <= maxBytes) return;
        tooLarge = true;
        reply->abort();
    });
    QObject::connect(&timer, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    if (deadline == Deadline::headersThenBody) {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, [this, &timer] {
            timer.start(deadlines_.multipartBody);
        });
        timer.start(deadlines_.multipartHeaders);
    } else {
        timer.start(deadlines_.json);
    }

    // Awaiting the reply itself resumes directly from its finished() signal.
    // waitForFinished() resumes through a queued call tied to the reply, which
    // is dropped when the reply is deleted with its manager: a client destroyed
    // mid-request would then leave this coroutine suspended for ever.
    if (reply->isRunning()) co_await reply;
    timer.stop();
    // The body stays in the reply until it is taken whole below.
    const std::unique_ptr<QNetworkReply, DeleteLater> finished(reply);

    if (timedOut) {
        BackendStatus::noteUnreachable(request);
        throw ApiException::lostAnswer(timeoutSentence, QStringLiteral("Deadline exceeded."));
    }
    // Progress reports are throttled: a fast server may deliver the whole body before one arrives.
    if (tooLarge || reply->bytesAvailable() > maxBytes) {
        if (!closed_) BackendStatus::noteUnreadable(request);
        throw ApiException(tooLargeSentence, std::nullopt, QStringLiteral("The reply is too large."));
    }
    const auto transportError = reply->error();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportError(transportError) || !statusAttribute.isValid()) {
        // A request this client called off (closed with its page) says nothing of the server.
        // The client is still whole here: closing resumes this at once, from close() itself.
        if (!closed_) BackendStatus::noteUnreachable(request);
        // Only a connection that was never made proves the server saw nothing.
        if (transportError == QNetworkReply::ConnectionRefusedError || transportError == QNetworkReply::HostNotFoundError)
            throw ApiException(networkSentence, std::nullopt, reply->errorString());
        throw ApiException::lostAnswer(networkSentence, reply->errorString());
    }
    // The status alone says nothing yet: a proxy or a login portal answers
    // with one too. Whoever reads the body tells BackendStatus what it was.
    Received received{statusAttribute.toInt(), {QByteArray(), reply->rawHeader("content-type")}, request};
    const bool encoded = !reply->rawHeader("content-encoding").isEmpty();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    QByteArray body;
    if (!encoded && reply->bytesAvailable() < readOnWorkerBytes) {
        body = reply->readAll();
    } else {
        // Copying megabytes out of the reply takes tens of milliseconds (an
        // encoded body is inflated as it is read, too): a worker takes it.
        // The reply leaves its manager first, so that a client closed
        // meanwhile does not delete it under the worker; nothing here touches
        // it until the worker is done.
        reply->setParent(nullptr);
        auto taking = runOnWorker([reply] { return reply->readAll(); });
        body = co_await std::move(taking);
    }
    if (body.size() > maxBytes) {
        BackendStatus::noteUnreadable(request);
        throw ApiException(tooLargeSentence, std::nullopt, QStringLiteral("The reply is too large."));
    }
    // Qt may finish a reply whose connection closed before the length the
    // server announced as if the body were whole: the rest of it was lost on
    // the way. (A compressed body is announced by its compressed length.)
    if (announced.isValid() && !encoded && body.size() < announced.toLongLong()) {
        BackendStatus::noteUnreachable(request);
        throw ApiException::lostAnswer(networkSentence, QStringLiteral("The reply ended before its announced length."));
    }
    received.reply.body = std::move(body);
    co_return received;
}

Json ApiClient::decodeNoting(const Received &received, const QByteArray &body) {
    Json decoded;
    try {
        decoded = decodeReply(body, received.reply.contentType);
    } catch (const ApiException &) {
        // A server failure stays one, whatever its body; anything else that
        // cannot be read did not come from the backend as it answers.
        if (received.status >= 500) BackendStatus::noteAnswered(received.status, received.request);
        else BackendStatus::noteUnreadable(received.request);
        throw;
    }
    BackendStatus::noteAnswered(received.status, received.request);
    return decoded;
}

bool ApiClient::looksLikeJsonObject(const ApiReplyBody &reply) {
    const auto first = [&reply]() -> std::optional<char> {
        const auto scan = [](const QByteArray &piece) -> std::optional<char> {
            qsizetype at = piece.startsWith("\xEF\xBB\xBF") ? 3 : 0;
            for (; at < piece.size(); ++at) {
                const char c = piece.at(at);
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return c;
            }
            return std::nullopt;
        };
        if (reply.pieces.isEmpty()) return scan(reply.body);
        // A byte-order mark split over pieces is too rare to matter here.
        for (const QByteArray &piece : reply.pieces)
            if (const auto found = scan(piece)) return found;
        return std::nullopt;
    }();
    // A blank body reads as an empty object.
    if (!first) return true;
    try {
        const ContentType type = parseContentType(reply.contentType);
        if (!type.mimeType.contains("application/json") && !reply.contentType.toLower().contains("application/json"))
            return false;
    } catch (const ResponseDecodingError &) {
        return false;
    }
    return *first == '{';
}

Json ApiClient::decodeReply(const QByteArray &body, const QByteArray &contentType, std::size_t maxArrayElements) {
    try {
        return decodeResponse(body, contentType, maxArrayElements);
    } catch (const ResponseDecodingError &error) {
        throw ApiException(invalidResponseSentence, std::nullopt, error.text());
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        throw ApiException(isNetworkUnavailableError(QString::fromLatin1(typeid(error).name()), text)
                               ? unreachableSentence
                               : unexpectedSentence,
                           std::nullopt, text);
    }
}

bool ApiClient::isUtf8Json(const QByteArray &contentType) {
    try {
        const ContentType type = parseContentType(contentType);
        if (!type.mimeType.contains("application/json") && !contentType.toLower().contains("application/json"))
            return false;
        return replyEncoding(type) == QStringConverter::Utf8;
    } catch (const ResponseDecodingError &) {
        return false;
    }
}

Json ApiClient::decodeResponse(const QByteArray &body, const QByteArray &contentType, std::size_t maxArrayElements) {
    const ContentType type = parseContentType(contentType);
    const QString text = decodeText(body, type);
    if (text.trimmed().isEmpty()) return Json::object();
    if (!type.mimeType.contains("application/json") && !contentType.toLower().contains("application/json")) {
        throw ResponseDecodingError(QStringLiteral("Response is not JSON."));
    }
    Json parsed;
    try {
        const std::string utf8 = text.toStdString();
        parsed = maxArrayElements == keepEveryElement
                     ? parseJson(utf8)
                     : parseJsonKeepingFirst(utf8.data(), utf8.data() + utf8.size(), maxArrayElements);
    } catch (const JsonDepthError &error) {
        throw ResponseDecodingError(QString::fromUtf8(error.what()));
    } catch (const Json::exception &error) {
        throw ResponseDecodingError(QString::fromUtf8(error.what()));
    }
    if (!parsed.is_object()) throw ResponseDecodingError(QStringLiteral("Expected a JSON object."));
    return parsed;
}

QString ApiClient::extractErrorMessage(const Json &object, const QString &fallback) {
    const Json &errors = jsonMember(object, "errors");
    if (errors.is_object()) {
        // The sentence alone: the field's key ("current_password") means
        // nothing to the reader, and a form that knows the field shows the
        // sentence under it (fieldErrors()).
        for (const auto &[key, value] : errors.items()) {
            QString text;
            if (value.is_array()) {
                if (!value.empty()) text = jsonToText(value.front()).trimmed();
            } else if (!value.is_null()) {
                text = jsonToText(value).trimmed();
            }
            if (!text.isEmpty()) return text;
        }
    }
    const Json &message = jsonMember(object, "message");
    if (message.is_string()) {
        const QString text = qs(message.get<std::string>()).trimmed();
        if (!text.isEmpty()) return text;
    }
    return fallback;
}

QString ApiClient::statusMessage(int status) {
    switch (status) {
    case 400: return QStringLiteral("The request was invalid.");
    case 401: return QStringLiteral("Your session has expired. Please sign in again.");
    case 403: return QStringLiteral("You do not have permission to perform this action.");
    case 404: return QStringLiteral("The requested information was not found.");
    case 422: return QStringLiteral("Some submitted information is invalid.");
    case 429: return QStringLiteral("Too many requests were sent. Please try again shortly.");
    case 500: return QStringLiteral("The server encountered an internal error.");
    case 502:
    case 503:
    case 504: return QStringLiteral("The server is temporarily unavailable.");
    default: return QStringLiteral("Request failed with HTTP status %1.").arg(status);
    }
}

bool ApiClient::isNetworkUnavailableError(const QString &typeName, const QString &text) {
    if (typeName.toLower().contains(QLatin1String("socketexception"))) return true;
    const QString lowered = text.toLower();
    for (const char *marker : {"failed host lookup", "connection refused", "networkerror", "xmlhttprequest error"}) {
        if (lowered.contains(QLatin1String(marker))) return true;
    }
    return false;
}

} // namespace tovran
