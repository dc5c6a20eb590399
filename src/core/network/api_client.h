#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QPair>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace tovran {

using HttpHeaders = std::vector<std::pair<QByteArray, QByteArray>>;
using FormFields = std::vector<std::pair<QString, QString>>;

struct ApiClientDeadlines {
    std::chrono::milliseconds json{20000};
    std::chrono::milliseconds multipartHeaders{10000};
    std::chrono::milliseconds multipartBody{20000};
};

// Replies larger than this are refused while they arrive: a broken or hostile
// server could otherwise fill memory before the reply is ever read.
constexpr qint64 defaultMaxReplyBytes = 8LL * 1024 * 1024;

// A successful reply as it arrived, for readers that read a large reply
// straight from its bytes rather than from a whole document.
struct ApiReplyBody {
    QByteArray body;
    QByteArray contentType;
    // Asked for as it arrived: the body in its pieces, `body` left empty.
    // Joining megabytes is a copy best made by the worker that reads them.
    QByteArrayList pieces{};

    // The body whole, joined from its pieces when it came in them.
    QByteArray whole() const;
};

// How getBody hands a body over: whole, or in the pieces it arrived in. This
// client copies a large body out of its reply on a worker, in one piece, so
// it hands every body over whole; readers that join on their own worker
// still ask for `asArrived`.
enum class BodyPieces { joined, asArrived };

// Sends JSON requests to the backend and turns every outcome into either the
// decoded reply object or an ApiException whose sentence users may read.
class ApiClient : public QObject {
    Q_OBJECT
public:
    explicit ApiClient(QObject *parent = nullptr);
    ~ApiClient() override;

    QCoro::Task<Json> getJson(QUrl uri, HttpHeaders extraHeaders = {});
    // As getJson, with a successful reply left undecoded; every failure is
    // the ApiException getJson throws.
    QCoro::Task<ApiReplyBody> getBody(QUrl uri, HttpHeaders extraHeaders = {},
                                      BodyPieces pieces = BodyPieces::joined);
    QCoro::Task<Json> postJson(QUrl uri, std::optional<Json> body = std::nullopt, HttpHeaders extraHeaders = {});
    QCoro::Task<Json> putJson(QUrl uri, Json body, HttpHeaders extraHeaders = {});
    QCoro::Task<Json> patchJson(QUrl uri, Json body, HttpHeaders extraHeaders = {});
    QCoro::Task<Json> deleteJson(QUrl uri, std::optional<Json> body = std::nullopt, HttpHeaders extraHeaders = {});
    // Text fields, then one file part "logo" of type application/octet-stream.
    QCoro::Task<Json> postMultipart(QUrl uri, FormFields fields, QByteArray fileBytes, QString fileName,
                                    HttpHeaders extraHeaders = {});

    // Aborts every request still in flight; they fail as transport failures.
    void close();
    bool isClosed() const { return closed_; }

    void setDeadlines(const ApiClientDeadlines &deadlines) { deadlines_ = deadlines; }
    const ApiClientDeadlines &deadlines() const { return deadlines_; }
    // Deadlines that every new client starts with; tests shorten them.
    static void setDefaultDeadlines(const ApiClientDeadlines &deadlines);
    void setMaxReplyBytes(qint64 bytes) { maxReplyBytes_ = bytes; }
    qint64 maxReplyBytes() const { return maxReplyBytes_; }
    // What a reply over that limit fails with: by default the invalid-reply
    // sentence, for a client whose replies are small by nature.
    void setTooLargeSentence(QString sentence) { tooLargeSentence_ = std::move(sentence); }

    static QString statusMessage(int status);
    static QString extractErrorMessage(const Json &object, const QString &fallback);
    // The first message of each field under "errors", in the reply's order.
    static QList<QPair<QString, QString>> fieldErrors(const Json &object);
    // Decodes a reply body by its content type; throws ResponseDecodingError.
    // Lists keep at most `maxArrayElements` elements, the rest being dropped unbuilt.
    static Json decodeResponse(const QByteArray &body, const QByteArray &contentType,
                               std::size_t maxArrayElements = keepEveryElement);
    // decodeResponse with its failures as the ApiException a request throws.
    static Json decodeReply(const QByteArray &body, const QByteArray &contentType,
                            std::size_t maxArrayElements = keepEveryElement);
    static constexpr std::size_t keepEveryElement = std::numeric_limits<std::size_t>::max();
    // Whether decodeResponse would read the body as UTF-8 JSON, so that its
    // bytes are the document's text as they stand (a leading byte-order mark
    // aside).
    static bool isUtf8Json(const QByteArray &contentType);
    static bool isNetworkUnavailableError(const QString &typeName, const QString &text);

    static const QString timeoutSentence;
    static const QString networkSentence;
    static const QString invalidResponseSentence;
    static const QString unreachableSentence;
    static const QString unexpectedSentence;

private:
    enum class Deadline { whole, headersThenBody };
    struct Received {
        int status = 0;
        ApiReplyBody reply;
        // What BackendStatus knows the request by.
        QString request;
    };
    QNetworkReply *sendRequest(const QByteArray &method, const QUrl &uri, const std::optional<Json> &body,
                               const HttpHeaders &extraHeaders);
    QNetworkReply *sendOnce(QNetworkRequest request, const QByteArray &method, QByteArray body);
    QCoro::Task<Json> sendJson(QByteArray method, QUrl uri, std::optional<Json> body, HttpHeaders extraHeaders);
    QCoro::Task<Json> exchange(QNetworkReply *reply, Deadline deadline);
    QCoro::Task<Received> receive(QNetworkReply *reply, Deadline deadline);
    QNetworkReply *track(QNetworkReply *reply);
    // decodeReply, telling BackendStatus whether the answer could be read.
    static Json decodeNoting(const Received &received, const QByteArray &body);
    // Whether a successful body handed over undecoded is blank or a JSON
    // object by its type and first character: the check a proxy's or a login
    // portal's page fails.
    static bool looksLikeJsonObject(const ApiReplyBody &reply);

    QNetworkAccessManager *manager_;
    std::vector<QPointer<QNetworkReply>> inFlight_;
    ApiClientDeadlines deadlines_;
    qint64 maxReplyBytes_ = defaultMaxReplyBytes;
    QString tooLargeSentence_ = invalidResponseSentence;
    bool closed_ = false;
};

} // namespace tovran
