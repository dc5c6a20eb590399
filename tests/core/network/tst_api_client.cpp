/*
 * Runs the API client classes against a scripted HTTP server on the local machine and checks both
 * ends of each exchange: what the caller gets back and what the server recorded. A test typically
 * installs a handler that decides the reply, starts a coroutine call, runs it to its result or
 * exception, then compares text, status, backend state or request headers. The server, the token
 * store, the configured base address, the default deadlines and the backend status outlive a
 * single test. For that reason the per-test setup restores the handler, the recorded requests and
 * the deadlines, while tests that look at the backend status reset it themselves. Tests with a
 * data function run once per row, and the setup runs before each row too.
 */
#include "core/auth/auth_api_service.h"
#include "core/auth/auth_token_storage.h"
#include "core/config/api_config.h"
#include "core/config/app_config.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/backend_status.h"
#include "core/auth/authenticated_api_client.h"
#include "core/platform/encrypted_file_store.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <functional>

using namespace tovran;
using namespace std::chrono_literals;
using tovran::test::RecordedRequest;
using tovran::test::runTask;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;

namespace {

// Expected when an authenticated call finds no usable token. It is the same text as the sentence
// for a bare 401, so a caller cannot tell a missing token from one the server refused.
const QString sessionExpired = QStringLiteral("Your session has expired. Please sign in again.");

// What a call came to: the decoded object, or the failure's sentence and status.
struct Outcome {
    // Empty exactly when the call threw an ApiException, so tests check this first and read the
    // other fields only for a failure.
    std::optional<Json> value;
    QString message;
    // Stays empty when the failure has no status to report: no connection, no answer in time, or a
    // reply that could not be read, even if that reply did carry a status.
    std::optional<int> status;
    // True when the request may have reached the server but its answer did not come back, as after
    // a timeout or a dropped connection. A refused connection leaves it false, because nothing was
    // delivered.
    bool answerLost = false;
};

// Turns a throwing coroutine into a value that can be compared. Only ApiException is caught; any
// other exception passes through to the test. The timeout bounds the wait in runTask and is
// separate from the client's own deadlines, so it has to be longer than the deadline under test
// for that deadline to be what ends the call.
Outcome outcomeOf(QCoro::Task<Json> task, int timeoutMs = 10000) {
    try {
        return {runTask(std::move(task), timeoutMs), {}, {}};
    } catch (const ApiException &error) {
        // The message, status and lost-answer flag are copied out here because the exception is
        // gone once the handler returns.
        return {std::nullopt, error.message(), error.statusCode(), error.isAnswerLost()};
    }
}

// Builds a reply whose only scripted header is the content type, or none at all. The headers are
// cleared first, so a default in ScriptedResponse cannot slip into a row about a missing type.
// Null and empty differ here: QByteArray() sends no header, while an empty but non-null value
// would send one with an empty value.
ScriptedResponse reply(int status, const QByteArray &contentType, const QByteArray &body) {
    ScriptedResponse response{status, body};
    response.headers.clear();
    if (!contentType.isNull()) response.headers.append({"Content-Type", contentType});
    return response;
}

// Collects the values under one name from the raw header lines, in the order they were recorded.
// Comparing the result with a one-element list proves the header was sent exactly once, which a
// lookup in a map would hide. The comparison is case-sensitive and callers pass lower-case names.
QList<QByteArray> headerValues(const RecordedRequest &request, const QByteArray &name) {
    QList<QByteArray> values;
    for (const auto &[headerName, value] : request.headerLines) {
        if (headerName == name) values << value;
    }
    return values;
}

// One part of a multipart body as sent. Header names are stored in lower case, and the body is the
// raw bytes with no decoding.
struct MultipartPart {
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
};

// Splits a recorded multipart body by hand, so the test does not rely on the code that wrote it.
// With boundary B, the body "--B CRLF head CRLF CRLF data CRLF --B--" gives one part whose body is
// "data". A request without a boundary gives an empty list, so a check on the number of parts
// fails cleanly.
QList<MultipartPart> multipartParts(const RecordedRequest &request) {
    const QByteArray contentType = request.headers.value("content-type");
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0) return {};
    // Nine is the length of "boundary=". The rest of the header is taken as the boundary, so this
    // expects it to be the last parameter.
    QByteArray boundary = contentType.mid(at + 9);
    // The boundary may be quoted in the header, but the delimiters in the body are written without
    // the quotes, so both are cut off.
    if (boundary.startsWith('"')) boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    QList<MultipartPart> parts;
    qsizetype position = request.body.indexOf(delimiter);
    while (position >= 0) {
        position += delimiter.size();
        // The closing delimiter is the boundary followed by two more dashes. Stopping here keeps
        // the end of the body from being read as another part.
        if (request.body.mid(position, 2) == "--") break;
        position += 2;  // CRLF after the delimiter
        // The line break before a delimiter belongs to the delimiter, not to the data. Searching
        // for both together leaves it out of the part's body, and line breaks inside binary data
        // do not end the part early.
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, position);
        if (next < 0) break;
        const QByteArray raw = request.body.mid(position, next - position);
        // Only the first blank line separates head from data, so data that itself contains a blank
        // line stays whole.
        const qsizetype headEnd = raw.indexOf("\r\n\r\n");
        MultipartPart part;
        // Splitting at the line feed leaves a carriage return at the end of a header line;
        // trimmed() takes it off the value. A line without a colon, or with nothing before it, is
        // skipped.
        for (const QByteArray &line : raw.left(headEnd).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) part.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        part.body = raw.mid(headEnd + 4);
        parts << part;
        // next points at the line break before the delimiter. Moving two bytes on puts position on
        // the delimiter itself, which is where the loop expects to start.
        position = next + 2;
    }
    return parts;
}

// Keeps every worker of the shared pool busy until it goes out of scope.
class WorkersHeld {
public:
    // Starts one blocking job for each thread the pool may have, so work queued afterwards has to
    // wait until release(). Each job captures the shared state by value and so keeps the
    // semaphores alive for as long as it uses them.
    WorkersHeld() : count_(QThreadPool::globalInstance()->maxThreadCount()) {
        for (int i = 0; i < count_; ++i)
            QThreadPool::globalInstance()->start([state = state_] {
                // Reports that this job is really running before it blocks. The constructor counts
                // these reports.
                state->started.release();
                state->release.acquire();
            });
        // Returns only when all the blocking jobs have begun. Without the wait, a job could still
        // be queued while another task took a free thread, and a test would wrongly see work
        // finish.
        state_->started.acquire(count_);
    }
    // Lets the workers go even when a failed check returns from the test early; otherwise they
    // would stay blocked for the tests that follow.
    ~WorkersHeld() { release(); }
    // Swapping the count for zero makes a second call harmless: after an explicit release with a
    // count of 8, the destructor releases 0 permits.
    void release() { state_->release.release(std::exchange(count_, 0)); }

private:
    // Shared with the workers: a worker may still be inside a semaphore's
    // call after the holder has gone, and one destroyed under it can leave
    // the worker waiting for good, and the pool, at exit, waiting for it.
    struct State {
        // started counts jobs that have begun, and release holds the permits that let them end.
        QSemaphore started, release;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    int count_;
};

// Wraps getBody so that a test can watch when the body arrives instead of blocking for it. The
// client pointer is used only to start the request, before the first suspension, so the client may
// be destroyed while this waits. The target is a reference and must outlive the task; it stays
// empty until the body is there, and also when the request throws.
QCoro::Task<void> takeBody(ApiClient *client, QUrl uri, BodyPieces pieces, std::optional<ApiReplyBody> &into) {
    auto task = client->getBody(std::move(uri), {}, pieces);
    into = co_await std::move(task);
}

} // namespace

class ApiClientTest : public QObject {
    Q_OBJECT

private:
    // One server for the whole run. Its handler decides each reply and its request list grows
    // until it is cleared, so counts are meaningful only after init() or an explicit clear.
    ScriptedServer server_;
    // Declared before store_, so on destruction the store pointer is let go before the directory
    // is deleted.
    QTemporaryDir storeDir_;
    // The same object is registered as the shared secure store, which is how a token written by a
    // test reaches the authenticated client.
    std::shared_ptr<EncryptedFileStore> store_;

    // Built anew on each call, so it follows the configured base address that initTestCase() sets.
    // The API prefix is added on the way: "/probe" reaches the server as "/api/probe".
    QUrl uri(const char *path = "/probe") const { return ApiConfig::apiUri(QString::fromLatin1(path)); }
    // Makes each following request get the same reply. The response is captured as a copy, so
    // changing the caller's object afterwards has no effect until answerAll() is called again.
    void answerAll(const ScriptedResponse &response) {
        server_.handler = [response](const RecordedRequest &) { return response; };
    }
    // Puts the store into a known state before an authenticated call. No value removes the entry,
    // while an empty string is written as an entry; the tests without a usable token need both
    // cases.
    void storeToken(const std::optional<QString> &token) {
        if (token) {
            runTask(store_->write(AuthTokenStorage::tokenKey, *token));
        } else {
            runTask(store_->remove(AuthTokenStorage::tokenKey));
        }
    }

private slots:
    // Runs once before the first test, and the order counts: the store needs a valid directory,
    // and the base address can be taken only once the server is listening and has its port.
    void initTestCase() {
        // Sends Qt's standard locations to separate test directories, so a run does not touch the
        // user's own application data.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(storeDir_.isValid());
        store_ = std::make_shared<EncryptedFileStore>(storeDir_.path());
        SecureStore::setShared(store_);
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
    }
    // Undoes the process-wide settings while the server and the store still exist, so neither is
    // referred to after this object is gone.
    void cleanupTestCase() {
        AppConfig::resetCurrent();
        SecureStore::setShared(nullptr);
    }
    // Runs before each test and each data row. Replacing the handler also drops the one from the
    // idempotency test, which refers to a local variable of that test and must not be called after
    // it has returned. The deadlines are restored because one test shortens them for newly made
    // clients.
    void init() {
        server_.clearRequests();
        answerAll(ScriptedResponse::json(200, "{}"));
        ApiClient::setDefaultDeadlines({});
    }

    // Each row is one reply and the exact JSON text it should decode to. Blank bodies count as an
    // empty object whatever their type; anything else must be declared as JSON, be valid in its
    // character set and have an object at the top.
    void reply_decodesObjectOrFails_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");  // null: no header at all
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");  // JSON text of the result, or empty when it fails

        // An empty expectation marks a failure. This cannot clash with a success, since even a
        // blank body decodes to the two characters "{}".
        const QByteArray invalid;
        // The keys are deliberately out of alphabetical order: "b" comes before "a" on both sides,
        // so a decoder that sorts keys would fail this row.
        QTest::newRow("object") << 200 << QByteArray("application/json") << QByteArray(R"({"data":{"id":1,"b":2,"a":3}})")
                                << QByteArray(R"({"data":{"id":1,"b":2,"a":3}})");
        QTest::newRow("204 empty body") << 204 << QByteArray("application/json") << QByteArray() << QByteArray("{}");
        QTest::newRow("200 only blanks") << 200 << QByteArray("application/json") << QByteArray(" \r\n\t ")
                                         << QByteArray("{}");
        QTest::newRow("blank body whatever the type") << 200 << QByteArray("text/html") << QByteArray("  ")
                                                      << QByteArray("{}");
        QTest::newRow("blank body without content type") << 201 << QByteArray() << QByteArray() << QByteArray("{}");
        // Success is decided by the status alone. An "errors" member in a 200 reply is ordinary
        // data and is handed to the caller.
        QTest::newRow("success carrying errors") << 200 << QByteArray("application/json")
                                                 << QByteArray(R"({"errors":{"a":["x"]}})")
                                                 << QByteArray(R"({"errors":{"a":["x"]}})");
        QTest::newRow("capitals and charset") << 200 << QByteArray("Application/JSON; Charset=UTF-8")
                                              << QByteArray(R"({"ok":true})") << QByteArray(R"({"ok":true})");
        QTest::newRow("quoted charset") << 200 << QByteArray("application/json; charset=\"utf-8\"")
                                        << QByteArray(R"({"ok":true})") << QByteArray(R"({"ok":true})");
        // The letter after the two-byte character is written as \x61 because a hex escape in C++
        // takes as many hex digits as follow; a plain "a" after \xB1 would be swallowed into the
        // escape.
        QTest::newRow("UTF-8 by default") << 200 << QByteArray("application/json")
                                          << QByteArray("{\"name\":\"Da\xC3\xB1\x61s\"}")
                                          << QByteArray("{\"name\":\"Da\xC3\xB1\x61s\"}");
        // The byte F1 is the same letter in Latin-1 that UTF-8 writes as C3 B1, so the result
        // differs from the bytes sent: one byte in, two bytes out.
        QTest::newRow("named Latin-1") << 200 << QByteArray("application/json; charset=ISO-8859-1")
                                       << QByteArray("{\"name\":\"Da\xF1\x61s\"}")
                                       << QByteArray("{\"name\":\"Da\xC3\xB1\x61s\"}");
        QTest::newRow("unknown charset read as Latin-1") << 200 << QByteArray("application/json; charset=x-martian")
                                                         << QByteArray("{\"name\":\"Da\xF1\x61s\"}")
                                                         << QByteArray("{\"name\":\"Da\xC3\xB1\x61s\"}");
        // The bytes of the Latin-1 row again, but with no character set named. Read as UTF-8, F1
        // opens a longer sequence and the letter after it is no continuation byte, so the body is
        // refused instead of being repaired.
        QTest::newRow("bad UTF-8 refused") << 200 << QByteArray("application/json")
                                           << QByteArray("{\"name\":\"Da\xF1\x61s\"}") << invalid;
        // C3 promises a continuation byte in the range 80 to BF, and 28 is outside it.
        QTest::newRow("bad UTF-8 with charset refused") << 200 << QByteArray("application/json; charset=utf-8")
                                                        << QByteArray("{\"a\":\"\xC3\x28\"}") << invalid;
        QTest::newRow("list at top level") << 200 << QByteArray("application/json") << QByteArray("[1,2]") << invalid;
        QTest::newRow("text at top level") << 200 << QByteArray("application/json") << QByteArray("\"ok\"") << invalid;
        QTest::newRow("HTML page") << 200 << QByteArray("text/html") << QByteArray("<html><body>Hi</body></html>")
                                   << invalid;
        // The declared type decides, not the look of the text: this body would parse, but without
        // a JSON type it is not accepted.
        QTest::newRow("JSON text without content type") << 200 << QByteArray() << QByteArray(R"({"a":1})") << invalid;
        QTest::newRow("JSON text as plain text") << 200 << QByteArray("text/plain") << QByteArray(R"({"a":1})")
                                                 << invalid;
        QTest::newRow("malformed JSON") << 200 << QByteArray("application/json") << QByteArray(R"({"a":)") << invalid;
        QTest::newRow("malformed content type") << 200 << QByteArray("json") << QByteArray(R"({"a":1})") << invalid;
        // A refusal whose body cannot be read gets the invalid-response sentence, not the sentence
        // for 502, and its status is not passed on.
        QTest::newRow("refused with an HTML page") << 502 << QByteArray("text/html")
                                                   << QByteArray("<h1>Bad Gateway</h1>") << invalid;
        QTest::newRow("refused with a list") << 422 << QByteArray("application/json")
                                             << QByteArray(R"(["wrong"])") << invalid;
        // Wraps the given number of nested lists in an object, so nested(2) is {"a":[[]]}. The
        // outer object adds one more level.
        const auto nested = [](int depth) {
            return "{\"a\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
        };
        QTest::newRow("nested deep but sanely") << 200 << QByteArray("application/json") << nested(200) << nested(200);
        // A thousand opening brackets inside a string, after an escaped quote. Code that counts
        // depth without following strings and escapes would take the quote for the end of the text
        // and refuse a body that is only two levels deep.
        const QByteArray bracketsInText = "{\"a\":\"\\\"" + QByteArray(1000, '[') + "\",\"b\":[1]}";
        QTest::newRow("brackets inside a text") << 200 << QByteArray("application/json") << bracketsInText << bracketsInText;
        // Must end in the ordinary invalid-response failure. Handling such a value by recursion
        // could use up the stack and take the whole process down.
        QTest::newRow("nested 100,000 deep") << 200 << QByteArray("application/json") << nested(100000) << invalid;
        // The same depth in a refusal, because error bodies are read for their messages and need
        // the same limit.
        QTest::newRow("refused with a body nested 100,000 deep")
            << 422 << QByteArray("application/json")
            << "{\"errors\":{\"name\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}}" << invalid;
    }
    void reply_decodesObjectOrFails() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        answerAll(reply(status, contentType, body));
        ApiClient client;
        // The status is shared by the whole process and holds failures for a while, so one left by
        // an earlier row would show here.
        BackendStatus::reset();
        const Outcome outcome = outcomeOf(client.getJson(uri()));
        if (expected.isEmpty()) {
            QVERIFY(!outcome.value);
            QCOMPARE(outcome.message, ApiClient::invalidResponseSentence);
            QVERIFY(!outcome.status);
            // Whatever answered, it was not the backend as it answers; a
            // server failure stays one.
            QCOMPARE(BackendStatus::reach(),
                     status >= 500 ? BackendStatus::Reach::failing : BackendStatus::Reach::unreadable);
        } else {
            QVERIFY2(outcome.value, qPrintable(outcome.message));
            // Comparing the dumped text instead of two JSON values also checks key order and
            // number form.
            QCOMPARE(QByteArray::fromStdString(outcome.value->dump()), expected);
            QCOMPARE(BackendStatus::reach(), BackendStatus::Reach::answered);
        }
        BackendStatus::reset();
    }

    // A body handed over undecoded is read later, elsewhere: a success whose
    // body is no JSON object by its type and first character (a portal's
    // page) counts as a backend error, not as an answer.
    void bodyHandedOver_countsAsAnsweredOnlyWhenReadable_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("readable");
        QTest::newRow("object") << QByteArray("application/json") << QByteArray(" {\"data\":[]}") << true;
        // The three bytes of a UTF-8 byte-order mark come before the brace and must not be taken
        // for the first character.
        QTest::newRow("object after a byte-order mark") << QByteArray("application/json; charset=utf-8")
                                                        << QByteArray("\xEF\xBB\xBF{}") << true;
        QTest::newRow("blank") << QByteArray("text/html") << QByteArray(" \r\n") << true;
        QTest::newRow("portal page") << QByteArray("text/html") << QByteArray("<html>Sign in</html>") << false;
        // The declared type is not enough by itself: a body that starts with "<" is not an object
        // even when its header says JSON.
        QTest::newRow("page claiming JSON") << QByteArray("application/json") << QByteArray("<html></html>") << false;
        QTest::newRow("object as plain text") << QByteArray("text/plain") << QByteArray("{}") << false;
        QTest::newRow("no content type") << QByteArray() << QByteArray("{}") << false;
    }
    void bodyHandedOver_countsAsAnsweredOnlyWhenReadable() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, readable);
        answerAll(reply(200, contentType, body));
        ApiClient client;
        BackendStatus::reset();
        std::optional<ApiReplyBody> taken;
        // Asks for the body undecoded. The call succeeds in the unreadable rows as well; only the
        // reported reach differs.
        runTask(takeBody(&client, uri(), BodyPieces::joined, taken));
        QVERIFY(taken);
        QCOMPARE(BackendStatus::reach(), readable ? BackendStatus::Reach::answered : BackendStatus::Reach::unreadable);
        BackendStatus::reset();
    }

    // A failure holds until its own request (method and address, whatever
    // the query) is answered again: another request's answer, such as the
    // light status check's, does not take it back; the latest failure held
    // is what shows. Each step is "METHOD target outcome", the outcome a
    // status, "silent" (no answer in time) or "portal" (a page in place of
    // the backend's answer).
    void backendStatus_holdsAFailureUntilItsRequestIsAnswered_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<BackendStatus::Reach>("reach");
        using Reach = BackendStatus::Reach;
        QTest::newRow("all answered") << QStringList{"GET /api/stations/map 200", "GET /api/auth/me 200"}
                                      << Reach::answered;
        QTest::newRow("failing route, another answered")
            << QStringList{"GET /api/stations/map 500", "GET /api/auth/me 200"} << Reach::failing;
        QTest::newRow("failing route answered again")
            << QStringList{"GET /api/stations/map 500", "GET /api/auth/me 200", "GET /api/stations/map 200"}
            << Reach::answered;
        // Only the query differs, so the 200 for since=2 answers the failure of since=1.
        QTest::newRow("answered again with another query")
            << QStringList{"GET /api/stations/map?since=1 503", "GET /api/stations/map?since=2 200"} << Reach::answered;
        QTest::newRow("another method on the same address")
            << QStringList{"POST /api/stations 500", "GET /api/stations 200"} << Reach::failing;
        QTest::newRow("another address below it")
            << QStringList{"GET /api/stations 500", "GET /api/stations/7 200"} << Reach::failing;
        QTest::newRow("no answer in time, another answered")
            << QStringList{"GET /api/stations/7/trend silent", "GET /api/auth/me 200"} << Reach::unreachable;
        QTest::newRow("a portal's page, another answered")
            << QStringList{"GET /api/auth/me portal", "GET /api/stations/map 200"} << Reach::unreadable;
        // A 401 is a refusal, but it comes from the backend and shows that it is working, so it
        // clears the 500 before it.
        QTest::newRow("failing route refused: an answer")
            << QStringList{"GET /api/stations/map 500", "GET /api/stations/map 401"} << Reach::answered;
        QTest::newRow("the latest of two failures shows")
            << QStringList{"GET /api/stations/map 500", "GET /api/stations/7/trend silent", "GET /api/auth/me 200"}
            << Reach::unreachable;
        // Two failures are held at once. When the newer one is answered the older one is still
        // open, so the status goes back to failing and not to answered.
        QTest::newRow("one of two failures answered")
            << QStringList{"GET /api/stations/map 500", "GET /api/stations/7/trend silent",
                           "GET /api/stations/7/trend 200"}
            << Reach::failing;
        QTest::newRow("both failures answered")
            << QStringList{"GET /api/stations/map 500", "GET /api/stations/7/trend silent", "GET /api/stations/map 200",
                           "GET /api/stations/7/trend 200"}
            << Reach::answered;
    }
    void backendStatus_holdsAFailureUntilItsRequestIsAnswered() {
        QFETCH(QStringList, steps);
        QFETCH(BackendStatus::Reach, reach);
        ApiClient client;
        // Only the first deadline, the one for JSON calls, is shortened. Each silent step then
        // costs about 200 ms.
        client.setDeadlines({200ms, 10s, 20s});
        BackendStatus::reset();
        for (const QString &step : steps) {
            const QStringList parts = step.split(QLatin1Char(' '));
            const QByteArray method = parts.at(0).toLatin1();
            const QString outcome = parts.at(2);
            // A word such as "silent" or "portal" converts to 0, which is no valid status. The
            // next two lines therefore have to override the reply: one keeps it from being sent,
            // the other replaces it whole.
            ScriptedResponse response = ScriptedResponse::json(outcome.toInt(), "{}");
            if (outcome == QLatin1String("silent")) response.silent = true;
            if (outcome == QLatin1String("portal")) response = reply(200, "text/html", "<html>Sign in</html>");
            answerAll(response);
            // The steps already contain the "/api" prefix, so the address is joined by hand; uri()
            // would add the prefix a second time.
            const QUrl address(server_.baseUrl() + parts.at(1));
            // What the call returns or how it fails is dropped on purpose; the test is about the
            // trace it leaves in the backend status.
            if (method == "GET") outcomeOf(client.getJson(address));
            else outcomeOf(client.postJson(address, Json::object()));
        }
        QCOMPARE(BackendStatus::reach(), reach);
        BackendStatus::reset();
    }

    // Other requests are answered all along. A request that fails again once
    // an interval, as a page's poll does, keeps its failure shown throughout;
    // one not asked again is forgotten once two intervals have passed since
    // it, and the status says the answers then.
    void backendStatus_holdsAFailureWhileItsRequestKeepsFailing_data() {
        QTest::addColumn<bool>("askedAgain");
        QTest::newRow("asked again once an interval") << true;
        QTest::newRow("not asked again") << false;
    }
    void backendStatus_holdsAFailureWhileItsRequestKeepsFailing() {
        QFETCH(bool, askedAgain);
        // With 400 ms the hold is 800 ms and the loop below lasts 2400 ms, three holds, which
        // leaves time to see a failure being forgotten.
        constexpr qint64 interval = 400;
        const qint64 hold = 2 * interval;
        BackendStatus::reset();
        BackendStatus::setInterval(std::chrono::milliseconds(interval));
        QCOMPARE(BackendStatus::failureHold().count(), hold);
        ApiClient client;
        // Fails one request and then goes back to answering, so the poll of the other address
        // keeps getting 200.
        const auto failOnce = [&] {
            answerAll(ScriptedResponse::json(500, "{}"));
            outcomeOf(client.getJson(uri("/stations/map?since=1")));
            answerAll(ScriptedResponse::json(200, "{}"));
        };
        // Started before the failing request, so it reads slightly more than the failure's real
        // age. That keeps the check for forgetting too early from failing by mistake.
        QElapsedTimer sinceFailure;
        sinceFailure.start();
        failOnce();
        QElapsedTimer sinceAsked;
        sinceAsked.start();
        QList<BackendStatus::Reach> seen;
        while (sinceFailure.elapsed() < 6 * interval) {
            // Renews the failure once per 400 ms interval, well before its 800 ms hold runs out.
            if (askedAgain && sinceAsked.elapsed() >= interval) {
                sinceAsked.restart();
                failOnce();
            }
            outcomeOf(client.getJson(uri("/auth/me")));
            const BackendStatus::Reach now = BackendStatus::reach();
            // Records changes only, so a status that flickered to answered and back would add
            // entries and break the comparison at the end.
            if (seen.isEmpty() || seen.last() != now) seen << now;
            // The upper bound is twice the hold, 1600 ms, to leave room for a slow machine; the
            // lower bound below is exact.
            if (!askedAgain && now == BackendStatus::Reach::failing)
                QVERIFY2(sinceFailure.elapsed() < 2 * hold, "held past its hold");
            if (!askedAgain && now != BackendStatus::Reach::failing)
                QVERIFY2(sinceFailure.elapsed() >= hold, "forgotten within its hold");
            QTest::qWait(50);
        }
        const QList<BackendStatus::Reach> expected =
            askedAgain ? QList<BackendStatus::Reach>{BackendStatus::Reach::failing}
                       : QList<BackendStatus::Reach>{BackendStatus::Reach::failing, BackendStatus::Reach::answered};
        QCOMPARE(seen, expected);
        // The interval belongs to the process, so the short one must not stay in force for later
        // tests.
        BackendStatus::setInterval(BackendStatus::defaultInterval);
        BackendStatus::reset();
    }

    void refusedWithoutBody_givesSentenceOfStatus_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("400") << 400 << "The request was invalid.";
        QTest::newRow("401") << 401 << "Your session has expired. Please sign in again.";
        QTest::newRow("403") << 403 << "You do not have permission to perform this action.";
        QTest::newRow("404") << 404 << "The requested information was not found.";
        QTest::newRow("422") << 422 << "Some submitted information is invalid.";
        QTest::newRow("429") << 429 << "Too many requests were sent. Please try again shortly.";
        QTest::newRow("500") << 500 << "The server encountered an internal error.";
        QTest::newRow("502") << 502 << "The server is temporarily unavailable.";
        QTest::newRow("503") << 503 << "The server is temporarily unavailable.";
        QTest::newRow("504") << 504 << "The server is temporarily unavailable.";
        // This status and the ones after it have no sentence of their own and get the general one
        // with the number. That includes 501, although 500, 502, 503 and 504 each have fixed
        // words.
        QTest::newRow("418") << 418 << "Request failed with HTTP status 418.";
        QTest::newRow("409") << 409 << "Request failed with HTTP status 409.";
        QTest::newRow("501") << 501 << "Request failed with HTTP status 501.";
        // A redirect without a target cannot be followed, so it is reported as a refusal with its
        // status.
        QTest::newRow("302 without location") << 302 << "Request failed with HTTP status 302.";
    }
    void refusedWithoutBody_givesSentenceOfStatus() {
        QFETCH(int, status);
        QFETCH(QString, sentence);
        answerAll(reply(status, "application/json", QByteArray()));
        ApiClient client;
        const Outcome outcome = outcomeOf(client.getJson(uri()));
        QVERIFY(!outcome.value);
        QCOMPARE(outcome.message, sentence);
        QCOMPARE(outcome.status, std::optional<int>(status));
        // The same without any content type: an empty body is never "not JSON".
        answerAll(reply(status, QByteArray(), QByteArray()));
        const Outcome bare = outcomeOf(client.getJson(uri()));
        QCOMPARE(bare.message, sentence);
        QCOMPARE(bare.status, std::optional<int>(status));
    }

    // The rows fix the order in which a sentence is chosen: the first field with usable text, then
    // the top-level message, then the sentence for the status. Text is trimmed, and blank text
    // counts as none.
    void refusedWithBody_showsTheFirstFieldSentenceAlone_thenMessage_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("field and first sentence")
            << 422 << QByteArray(R"({"message":"Top.","errors":{"email":["The email is taken.","Second."]}})")
            << "The email is taken.";
        // "zeta" wins over "alpha" because it comes first in the reply. This depends on the JSON
        // type keeping the order of its keys.
        QTest::newRow("first field in the server's order")
            << 422 << QByteArray(R"({"errors":{"zeta":["Zeta first."],"alpha":["Alpha second."]}})")
            << "Zeta first.";
        QTest::newRow("empty list skipped")
            << 422 << QByteArray(R"({"errors":{"name":[],"email":["Bad email."]}})") << "Bad email.";
        // Each of the first three fields fails in its own way: null, a list with only blanks, a
        // blank string. The fourth is a plain string instead of a list and is accepted after
        // trimming.
        QTest::newRow("null and blank entries skipped")
            << 422 << QByteArray(R"({"errors":{"a":null,"b":["  "],"c":"  ","d":"  Plain text.  "}})")
            << "Plain text.";
        QTest::newRow("text trimmed")
            << 422 << QByteArray(R"({"errors":{" code ":["  Use letters.  "]}})") << "Use letters.";
        QTest::newRow("the server's key for the current password")
            << 422 << QByteArray(R"({"message":"Invalid.","errors":{"current_password":["The current password is incorrect."]}})")
            << "The current password is incorrect.";
        QTest::newRow("blank field name")
            << 422 << QByteArray(R"({"errors":{"  ":["Just the text."]}})") << "Just the text.";
        QTest::newRow("number entry as text") << 422 << QByteArray(R"({"errors":{"count":5}})") << "5";
        QTest::newRow("no field text, message used")
            << 422 << QByteArray(R"({"message":"  Server says no.  ","errors":{"name":[]}})") << "Server says no.";
        QTest::newRow("errors not an object, message used")
            << 400 << QByteArray(R"({"errors":["x"],"message":"Bad filter."})") << "Bad filter.";
        QTest::newRow("blank message, status sentence")
            << 422 << QByteArray(R"({"message":"   ","errors":{}})") << "Some submitted information is invalid.";
        // A number is not taken as the top-level message, whereas a number under a field is turned
        // into text, as the row with 5 shows.
        QTest::newRow("message not text, status sentence")
            << 422 << QByteArray(R"({"message":42})") << "Some submitted information is invalid.";
        QTest::newRow("neither, status sentence") << 404 << QByteArray(R"({"other":1})")
                                                  << "The requested information was not found.";
        // The plain client passes on the server's own words for a 401. The authenticated client
        // puts its fixed sentence there instead, as the last test checks.
        QTest::newRow("401 with the server's sentence") << 401 << QByteArray(R"({"message":"Token revoked."})")
                                                        << "Token revoked.";
        QTest::newRow("unknown status with message") << 418 << QByteArray(R"({"message":"I am a teapot."})")
                                                     << "I am a teapot.";
    }
    void refusedWithBody_showsTheFirstFieldSentenceAlone_thenMessage() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, sentence);
        answerAll(reply(status, "application/json", body));
        ApiClient client;
        const Outcome outcome = outcomeOf(client.postJson(uri(), Json{{"name", ""}}));
        QVERIFY(!outcome.value);
        QCOMPARE(outcome.message, sentence);
        QCOMPARE(outcome.status, std::optional<int>(status));
    }

    // A form puts each message at its field, so every field keeps its own first message.
    void refusal_carriesEachFieldsFirstMessage() {
        // Covers the shapes a field can have: a list, of which the first entry counts, a plain
        // string, an empty list and null. The last two have nothing to show and must be left out,
        // so four fields give two messages.
        answerAll(reply(422, "application/json",
                        "{\"message\":\"Invalid.\",\"errors\":{\"title\":[\"The title is required.\",\"Too short.\"],"
                        "\"barangay_id\":\"Choose a barangay.\",\"note\":[],\"other\":null}}"));
        ApiClient client;
        try {
            runTask(client.postJson(uri(), Json::object()));
            QFAIL("The refusal was not reported.");
        } catch (const ApiException &error) {
            const QList<QPair<QString, QString>> expected{{"title", "The title is required."},
                                                          {"barangay_id", "Choose a barangay."}};
            QCOMPARE(error.fieldErrors(), expected);
            QVERIFY(!error.isAnswerLost());
        }
    }

    // Catches the base class on purpose: code that knows only std::exception must still get the
    // readable sentence from what().
    void apiException_textIsTheSentence() {
        answerAll(reply(403, "application/json", QByteArray()));
        ApiClient client;
        try {
            runTask(client.getJson(uri()));
            QFAIL("The call should fail.");
        } catch (const std::exception &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("You do not have permission to perform this action."));
        }
    }

    void jsonCalls_sendMethodBodyAndHeaders_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("withBody");
        QTest::addColumn<QByteArray>("sentBody");
        QTest::newRow("GET") << QByteArray("GET") << false << QByteArray();
        // A POST without a body still sends an empty object, while a DELETE without one sends
        // nothing at all.
        QTest::newRow("POST without body sends {}") << QByteArray("POST") << false << QByteArray("{}");
        // Shows two things about the sent text: keys stay in the order they were added, and a
        // floating-point 12.0 is not shortened to 12.
        QTest::newRow("POST keeps key order") << QByteArray("POST") << true << QByteArray(R"({"zeta":1,"alpha":12.0})");
        QTest::newRow("PUT") << QByteArray("PUT") << true << QByteArray(R"({"zeta":1,"alpha":12.0})");
        QTest::newRow("PATCH") << QByteArray("PATCH") << true << QByteArray(R"({"zeta":1,"alpha":12.0})");
        QTest::newRow("DELETE without body") << QByteArray("DELETE") << false << QByteArray();
        QTest::newRow("DELETE with body") << QByteArray("DELETE") << true << QByteArray(R"({"zeta":1,"alpha":12.0})");
    }
    void jsonCalls_sendMethodBodyAndHeaders() {
        QFETCH(QByteArray, method);
        QFETCH(bool, withBody);
        QFETCH(QByteArray, sentBody);
        ApiClient client;
        Json body = Json::object();
        body["zeta"] = 1;
        body["alpha"] = 12.0;
        const std::optional<Json> given = withBody ? std::optional<Json>(body) : std::nullopt;
        // Only the chosen branch of the conditional is evaluated, so one request is started; the
        // count below confirms it.
        QCoro::Task<Json> task = method == "GET"     ? client.getJson(uri())
                                 : method == "POST"  ? client.postJson(uri(), given)
                                 : method == "PUT"   ? client.putJson(uri(), body)
                                 : method == "PATCH" ? client.patchJson(uri(), body)
                                                     : client.deleteJson(uri(), given);
        runTask(std::move(task));
        QCOMPARE(server_.requests().size(), 1);
        const RecordedRequest &request = server_.requests().first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, QByteArray("/api/probe"));
        QCOMPARE(request.body, sentBody);
        QCOMPARE(headerValues(request, "accept"), QList<QByteArray>{"application/json"});
        // The JSON content type is expected for each method in the table, including GET and a
        // DELETE without a body.
        QCOMPARE(headerValues(request, "content-type"), QList<QByteArray>{"application/json"});
        QVERIFY(!request.headers.contains("authorization"));
    }

    // Header names are matched without regard to case: the lower-case name given here must replace
    // the client's own content type. Were it added instead, the list would hold two values.
    void extraHeaders_replaceDefaultsOfTheSameName() {
        ApiClient client;
        runTask(client.postJson(uri(), Json::object(),
                                {{"content-type", "application/merge-patch+json"}, {"X-Trace", "abc"}}));
        const RecordedRequest &request = server_.requests().first();
        QCOMPARE(headerValues(request, "content-type"), QList<QByteArray>{"application/merge-patch+json"});
        QCOMPARE(headerValues(request, "accept"), QList<QByteArray>{"application/json"});
        QCOMPARE(headerValues(request, "x-trace"), QList<QByteArray>{"abc"});
    }

    void multipart_sendsFieldsThenLogoFile() {
        ApiClient client;
        // The bytes include a line break, a zero and values above 127, so treating the file as
        // text anywhere would damage it. The length is given explicitly because a conversion from
        // the pointer alone would stop at the zero; one is subtracted for the terminator that the
        // literal adds.
        static const char raw[] = "\x89PNG\r\n\x1a\n\0\x01\xff binary";
        const QByteArray bytes(raw, sizeof raw - 1);
        const Outcome outcome =
            outcomeOf(client.postMultipart(uri("/admin/application-branding"),
                                           {{"app_name", "TOVRAN AWS"}, {"tagline", "Safe & sound"}}, bytes,
                                           QStringLiteral("city-logo.png"), {{"X-Trace", "7"}}));
        QVERIFY2(outcome.value, qPrintable(outcome.message));
        QCOMPARE(server_.requests().size(), 1);
        const RecordedRequest &request = server_.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(headerValues(request, "accept"), QList<QByteArray>{"application/json"});
        QCOMPARE(headerValues(request, "x-trace"), QList<QByteArray>{"7"});
        QVERIFY2(request.headers.value("content-type").startsWith("multipart/form-data; boundary="),
                 request.headers.value("content-type").constData());

        const QList<MultipartPart> parts = multipartParts(request);
        // Two fields in the order given, then the file under the fixed name "logo".
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(0).headers.value("content-disposition"), QByteArray("form-data; name=\"app_name\""));
        QCOMPARE(parts.at(0).body, QByteArray("TOVRAN AWS"));
        QCOMPARE(parts.at(1).headers.value("content-disposition"), QByteArray("form-data; name=\"tagline\""));
        QCOMPARE(parts.at(1).body, QByteArray("Safe & sound"));
        QCOMPARE(parts.at(2).headers.value("content-disposition"),
                 QByteArray("form-data; name=\"logo\"; filename=\"city-logo.png\""));
        QCOMPARE(parts.at(2).headers.value("content-type"), QByteArray("application/octet-stream"));
        QCOMPARE(parts.at(2).body, bytes);
    }

    void requestsInFlightTogether_eachGetTheirOwnReply() {
        // Echoes the request's path, so a reply delivered to the wrong caller would show. Only the
        // slow path is delayed.
        server_.handler = [](const RecordedRequest &request) {
            ScriptedResponse response = ScriptedResponse::json(200, "{\"path\":\"" + request.path + "\"}");
            if (request.path.endsWith("/slow")) response.delayMs = 150;
            return response;
        };
        ApiClient client;
        // Both requests are started before either is waited for, so they are open at the same
        // time.
        QCoro::Task<Json> slow = client.getJson(uri("/slow"));
        QCoro::Task<Json> fast = client.getJson(uri("/fast"));
        QCOMPARE(runTask(std::move(fast)).dump(), std::string(R"({"path":"/api/fast"})"));
        // The second request has finished while the first is still waiting out its 150 ms, so one
        // does not hold up the other.
        QVERIFY(!slow.isReady());
        QCOMPARE(runTask(std::move(slow)).dump(), std::string(R"({"path":"/api/slow"})"));
    }

    // Either sign is enough. The first row has a telling type name and no text; the rows after it
    // have a neutral type and differ only in their text.
    void networkUnavailableError_recognisedByTypeOrText_data() {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unavailable");
        QTest::newRow("socket exception type") << "io::SocketException" << "" << true;
        QTest::newRow("host lookup") << "std::runtime_error" << "Failed host lookup: 'aws.example'" << true;
        QTest::newRow("connection refused") << "std::runtime_error" << "OS Error: Connection refused" << true;
        QTest::newRow("network error") << "std::runtime_error" << "NetworkError when fetching" << true;
        QTest::newRow("xmlhttprequest") << "std::runtime_error" << "XMLHttpRequest error." << true;
        QTest::newRow("anything else") << "std::runtime_error" << "Disk full" << false;
    }
    void networkUnavailableError_recognisedByTypeOrText() {
        QFETCH(QString, typeName);
        QFETCH(QString, text);
        QFETCH(bool, unavailable);
        QCOMPARE(ApiClient::isNetworkUnavailableError(typeName, text), unavailable);
    }

    void jsonDeadline_firesWhenServerIsSilent() {
        ScriptedResponse silent;
        silent.silent = true;
        answerAll(silent);
        ApiClient client;
        // The deadlines are, in order, for a JSON exchange, for the head of a multipart reply and
        // for its body. The other two are long, so ending within three seconds means the JSON
        // deadline fired.
        client.setDeadlines({200ms, 10s, 20s});
        QElapsedTimer elapsed;
        elapsed.start();
        const Outcome outcome = outcomeOf(client.getJson(uri()));
        QCOMPARE(outcome.message, ApiClient::timeoutSentence);
        QVERIFY(!outcome.status);
        QVERIFY(outcome.answerLost);
        QVERIFY2(elapsed.elapsed() < 3000, qPrintable(QString::number(elapsed.elapsed())));
        // A timeout must not lead to a second attempt.
        QCOMPARE(server_.requests().size(), 1);
    }

    // The deadline is for the whole exchange: a reply whose head arrives at
    // once but whose body stalls still runs out of time.
    void jsonDeadline_coversReadingTheBody() {
        ScriptedResponse stalling = ScriptedResponse::json(200, R"({"a":1})");
        stalling.headersThenStallMs = 1500;
        answerAll(stalling);
        ApiClient client;
        client.setDeadlines({250ms, 10s, 20s});
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(outcomeOf(client.getJson(uri())).message, ApiClient::timeoutSentence);
        // The bound is just under the 1500 ms stall, so the call must have been ended by its 250
        // ms deadline and not by the body arriving.
        QVERIFY2(elapsed.elapsed() < 1400, qPrintable(QString::number(elapsed.elapsed())));
    }

    void jsonReply_withinDeadline_succeeds() {
        ScriptedResponse slow = ScriptedResponse::json(200, R"({"a":1})");
        slow.delayMs = 100;
        answerAll(slow);
        ApiClient client;
        client.setDeadlines({1500ms, 10s, 20s});
        QVERIFY(outcomeOf(client.getJson(uri())).value);
    }

    void defaultDeadlines_applyToNewClients() {
        // Set before the client is made, since the defaults are for new clients. The two calls
        // below need about 200 ms and 150 ms, which is far from the three-second bound.
        ApiClient::setDefaultDeadlines({200ms, 150ms, 300ms});
        ScriptedResponse silent;
        silent.silent = true;
        answerAll(silent);
        ApiClient client;
        QCOMPARE(client.deadlines().json, 200ms);
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(outcomeOf(client.putJson(uri(), Json::object())).message, ApiClient::timeoutSentence);
        QCOMPARE(outcomeOf(client.postMultipart(uri(), {}, "x", "a.png")).message, ApiClient::timeoutSentence);
        QVERIFY2(elapsed.elapsed() < 3000, qPrintable(QString::number(elapsed.elapsed())));
    }

    void multipartHeaderDeadline_firesWhenServerIsSilent() {
        ScriptedResponse silent;
        silent.silent = true;
        answerAll(silent);
        ApiClient client;
        // The JSON deadline is long here: had a multipart call used it, the silence would have
        // lasted 20 s.
        client.setDeadlines({20s, 200ms, 20s});
        QElapsedTimer elapsed;
        elapsed.start();
        const Outcome outcome = outcomeOf(client.postMultipart(uri(), {{"a", "b"}}, "bytes", "logo.png"));
        QCOMPARE(outcome.message, ApiClient::timeoutSentence);
        QVERIFY(!outcome.status);
        QVERIFY(outcome.answerLost);
        QVERIFY2(elapsed.elapsed() < 3000, qPrintable(QString::number(elapsed.elapsed())));
    }

    void multipartBodyDeadline_firesWhenBodyStalls() {
        ScriptedResponse stalling = ScriptedResponse::json(200, R"({"a":1})");
        stalling.headersThenStallMs = 3000;
        answerAll(stalling);
        ApiClient client;
        // The head arrives in time for its 200 ms, and then the body's own 400 ms run out during
        // the 3000 ms stall.
        client.setDeadlines({20s, 200ms, 400ms});
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(outcomeOf(client.postMultipart(uri(), {}, "bytes", "logo.png")).message, ApiClient::timeoutSentence);
        QVERIFY2(elapsed.elapsed() < 2500, qPrintable(QString::number(elapsed.elapsed())));
    }

    // Once the head has arrived the header deadline no longer applies.
    void multipartBody_mayArriveAfterHeaderDeadline() {
        ScriptedResponse stalling = ScriptedResponse::json(200, R"({"stored":true})");
        // The stall of 800 ms is longer than the header deadline of 300 ms but well within the 5 s
        // for the body, so success shows that the first deadline was dropped once the head was in.
        stalling.headersThenStallMs = 800;
        answerAll(stalling);
        ApiClient client;
        client.setDeadlines({20s, 300ms, 5s});
        const Outcome outcome = outcomeOf(client.postMultipart(uri(), {}, "bytes", "logo.png"));
        QVERIFY2(outcome.value, qPrintable(outcome.message));
        QCOMPARE(outcome.value->dump(), std::string(R"({"stored":true})"));
    }

    void closedPort_givesNetworkSentence() {
        // Listening for a moment and closing again yields a port number that was free just now,
        // where a connection should be refused at once.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        ApiClient client;
        const Outcome outcome =
            outcomeOf(client.postJson(QUrl(QStringLiteral("http://127.0.0.1:%1/api/probe").arg(port))));
        QCOMPARE(outcome.message, ApiClient::networkSentence);
        QVERIFY(!outcome.status);
        // Nothing reached a server: no "may have gone through".
        QVERIFY(!outcome.answerLost);
    }

    void bodyCutOff_givesNetworkSentence() {
        ScriptedResponse cut = ScriptedResponse::json(200, R"({"data":{"items":[1,2,3,4,5,6,7,8]}})");
        // Ends the reply partway through its body. This must be reported as a network failure and
        // not as malformed JSON, although the text received is incomplete.
        cut.cutBody = true;
        answerAll(cut);
        ApiClient client;
        const Outcome outcome = outcomeOf(client.getJson(uri()));
        QCOMPARE(outcome.message, ApiClient::networkSentence);
        QVERIFY(!outcome.status);
    }

    // A proxy that forwarded the request and then gave up: the server may have acted on it, so a
    // create or change must reach it once and the caller must hear of a failure. The second column
    // runs the request on a connection an earlier answer kept alive, where Qt takes a close for a
    // stale connection and tries again.
    void connectionDroppedBeforeAnswer_sendsChangesOnce_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("reused");
        for (const bool reused : {false, true}) {
            // "MULTIPART" is only a label for postMultipart(), which goes out as a POST. Five
            // kinds of call on two kinds of connection give ten rows.
            for (const char *method : {"POST", "PUT", "PATCH", "DELETE", "MULTIPART"}) {
                QTest::addRow("%s%s", method, reused ? " on a kept connection" : "") << QByteArray(method) << reused;
            }
        }
    }
    void connectionDroppedBeforeAnswer_sendsChangesOnce() {
        QFETCH(QByteArray, method);
        QFETCH(bool, reused);
        ScriptedResponse kept = ScriptedResponse::json(200, "{}");
        kept.keepAlive = true;
        ScriptedResponse dropped;
        dropped.dropConnection = true;
        // Only the warm-up address is answered and kept open; any other request is read and then
        // dropped without an answer.
        server_.handler = [kept, dropped](const RecordedRequest &request) {
            return request.path == "/api/warm" ? kept : dropped;
        };
        ApiClient client;
        // Leaves a live connection behind for the change to reuse. The warm-up request is then
        // cleared from the list, so the count at the end covers the change alone.
        if (reused) runTask(client.getJson(uri("/warm")));
        server_.clearRequests();
        QCoro::Task<Json> task = method == "POST"    ? client.postJson(uri(), Json::object())
                                 : method == "PUT"   ? client.putJson(uri(), Json::object())
                                 : method == "PATCH" ? client.patchJson(uri(), Json::object())
                                 : method == "DELETE" ? client.deleteJson(uri())
                                                      : client.postMultipart(uri(), {{"name", "x"}}, "bytes", "a.png");
        const Outcome outcome = outcomeOf(std::move(task));
        QCOMPARE(outcome.message, ApiClient::networkSentence);
        QVERIFY(!outcome.status);
        QVERIFY(outcome.answerLost);
        // The heart of the test: one request at the server, even on a reused connection where a
        // repeat would be made quietly.
        QCOMPARE(server_.requests().size(), 1);
    }

    // One key per user action: the same on a retry of the same request, a new one once the
    // action succeeded or when what is sent changed.
    void create_sendsIdempotencyKey_sameOnRetryNewForNextAction() {
        ScriptedResponse dropped;
        dropped.dropConnection = true;
        bool drop = true;
        // The flag is captured by reference, so setting it to false later changes how the same
        // handler answers.
        server_.handler = [&drop, dropped](const RecordedRequest &) {
            return drop ? dropped
                        : ScriptedResponse::json(201, "{\"data\":{\"token\":\"t\",\"user\":{\"id\":7,\"role\":\"citizen\"}}}");
        };
        AuthApiService service;
        // Failures are expected while the server drops connections and are ignored here; the keys
        // the server recorded are what counts.
        const auto registerMaria = [&service](const QString &email) {
            try {
                runTask(service.registerCitizen(3, QStringLiteral("09171234567"), email, QStringLiteral("Maria"),
                                                QStringLiteral("NewCitizen1"), QStringLiteral("NewCitizen1")));
            } catch (const ApiException &) {
            }
        };
        // The five calls are a first try, its retry, a try with a changed address, that one's
        // retry, which succeeds, and the same input again after the success. Three different keys
        // should come out of them.
        registerMaria(QStringLiteral("maria@example.com"));
        registerMaria(QStringLiteral("maria@example.com"));
        registerMaria(QStringLiteral("mariac@example.com"));
        drop = false;
        registerMaria(QStringLiteral("mariac@example.com"));
        registerMaria(QStringLiteral("mariac@example.com"));
        QCOMPARE(server_.requests().size(), 5);
        QList<QByteArray> keys;
        for (const RecordedRequest &request : server_.requests()) {
            QCOMPARE(headerValues(request, "idempotency-key").size(), 1);
            keys << request.headers.value("idempotency-key");
        }
        // The key must parse as a UUID, which rules out an empty or made-up constant.
        QVERIFY(!QUuid::fromString(QString::fromLatin1(keys[0])).isNull());
        QCOMPARE(keys[1], keys[0]);  // the retry
        QVERIFY(keys[2] != keys[1]); // changed input
        QCOMPARE(keys[3], keys[2]);  // the retry that went through
        QVERIFY(keys[4] != keys[3]); // a new registration after success
    }

    void closingClient_failsEveryRequestInFlight() {
        ScriptedResponse silent;
        silent.silent = true;
        answerAll(silent);
        QSignalSpy received(&server_, &ScriptedServer::requestReceived);
        auto client = std::make_unique<ApiClient>();
        QCoro::Task<Json> first = client->getJson(uri());
        QCoro::Task<Json> second = client->postMultipart(uri(), {}, "bytes", "logo.png");
        // Waits until both requests have reached the server, so that closing interrupts requests
        // under way and not ones still to be sent.
        QTRY_COMPARE(received.size(), 2);
        client->close();
        // Resumed inside close(), before any event is processed.
        QVERIFY(first.isReady());
        QVERIFY(second.isReady());
        QCOMPARE(outcomeOf(std::move(first), 500).message, ApiClient::networkSentence);
        QCOMPARE(outcomeOf(std::move(second), 500).message, ApiClient::networkSentence);

        // A closed client sends nothing more.
        server_.clearRequests();
        // The failure must come at once, with no server involved; the short 500 ms limit would
        // expose a request left hanging.
        QCOMPARE(outcomeOf(client->getJson(uri()), 500).message, ApiClient::networkSentence);
        QCOMPARE(outcomeOf(client->postMultipart(uri(), {}, "x", "a.png"), 500).message, ApiClient::networkSentence);
        QVERIFY(server_.requests().isEmpty());
    }

    void destroyingClient_failsRequestInFlight() {
        ScriptedResponse silent;
        silent.silent = true;
        answerAll(silent);
        QSignalSpy received(&server_, &ScriptedServer::requestReceived);
        auto client = std::make_unique<ApiClient>();
        QCoro::Task<Json> pending = client->getJson(uri());
        QVERIFY(received.wait(2000));
        // Destroying the client has to finish its open requests just as close() does; otherwise
        // the waiting coroutine would never resume.
        client.reset();
        QVERIFY(pending.isReady());
        QCOMPARE(outcomeOf(std::move(pending), 500).message, ApiClient::networkSentence);
    }

    void authenticatedCall_withoutStoredToken_sendsNothing_data() {
        QTest::addColumn<QString>("storedToken");
        QTest::addColumn<bool>("stored");
        QTest::newRow("missing") << QString() << false;
        // Differs from the row above in the store, not in the text: there the entry does not
        // exist, here it exists and is empty.
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("blank") << QStringLiteral(" \t ") << true;
    }
    void authenticatedCall_withoutStoredToken_sendsNothing() {
        QFETCH(QString, storedToken);
        QFETCH(bool, stored);
        storeToken(stored ? std::optional<QString>(storedToken) : std::nullopt);
        AuthenticatedApiClient client;
        // Held as functions and not as started tasks, so that each request begins only when its
        // turn comes in the loop.
        const std::vector<std::function<QCoro::Task<Json>()>> calls{
            [&] { return client.getJson(uri()); },
            [&] { return client.postJson(uri()); },
            [&] { return client.putJson(uri(), Json::object()); },
            [&] { return client.patchJson(uri(), Json::object()); },
            [&] { return client.deleteJson(uri()); },
            [&] { return client.postMultipart(uri(), {}, "x", "a.png"); },
        };
        for (const auto &call : calls) {
            const Outcome outcome = outcomeOf(call());
            QCOMPARE(outcome.message, sessionExpired);
            QCOMPARE(outcome.status, std::optional<int>(401));
        }
        QVERIFY(server_.requests().isEmpty());
    }

    // A redirect is followed only if scheme, host and port all stay the same, because the request
    // carries the user's token.
    void redirect_followedOnlyWithinTheOrigin_data() {
        QTest::addColumn<QString>("target");  // {this}: this server's port, {other}: the other server's
        QTest::addColumn<bool>("followed");
        QTest::newRow("same origin") << QStringLiteral("http://127.0.0.1:{this}/moved") << true;
        QTest::newRow("relative") << QStringLiteral("/moved") << true;
        QTest::newRow("another port") << QStringLiteral("http://127.0.0.1:{other}/moved") << false;
        // This name normally leads to the same machine, but it is a different host in the address,
        // and the address is what gets compared.
        QTest::newRow("another host name") << QStringLiteral("http://localhost:{this}/moved") << false;
        QTest::newRow("another scheme") << QStringLiteral("https://127.0.0.1:{this}/moved") << false;
    }
    void redirect_followedOnlyWithinTheOrigin() {
        QFETCH(QString, target);
        QFETCH(bool, followed);
        ScriptedServer other;
        QVERIFY(other.listen());
        other.handler = [](const RecordedRequest &) { return ScriptedResponse::json(200, R"({"stolen":true})"); };
        // The ports are known only once both servers are listening, so the placeholders in the row
        // are filled in here.
        const QByteArray location = QString(target)
                                        .replace(QStringLiteral("{this}"), QString::number(server_.port()))
                                        .replace(QStringLiteral("{other}"), QString::number(other.port()))
                                        .toUtf8();
        // The target has no "/api" prefix, which separates the followed request from the first
        // one. Any other path is answered with the redirect.
        server_.handler = [location](const RecordedRequest &request) {
            if (request.path == "/moved") return ScriptedResponse::json(200, R"({"moved":true})");
            return ScriptedResponse{302, {}, {{"Location", location}}};
        };
        storeToken(QStringLiteral("secret-token"));
        AuthenticatedApiClient client;
        const Outcome outcome = outcomeOf(client.getJson(uri()));
        QCOMPARE(other.requests().size(), 0);
        if (followed) {
            QVERIFY2(outcome.value, qPrintable(outcome.message));
            QCOMPARE(server_.requests().size(), 2);
            // The last request is the followed one, and it must still carry the token, exactly
            // once.
            QCOMPARE(headerValues(server_.requests().last(), "authorization"), QList<QByteArray>{"Bearer secret-token"});
        } else {
            QVERIFY(!outcome.value);
            // Nothing reached any other listener on this host either (https would be the same port).
            QCOMPARE(server_.requests().size(), 1);
        }
    }

    void oversizedReply_refusedWhileArriving_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<bool>("refused");
        QTest::newRow("within the limit") << 200 << 4000 << false;
        QTest::newRow("beyond the limit") << 200 << 40000 << true;
        QTest::newRow("refusal beyond the limit") << 422 << 40000 << true;
    }
    void oversizedReply_refusedWhileArriving() {
        QFETCH(int, status);
        QFETCH(int, bodyBytes);
        QFETCH(bool, refused);
        // The fixed text around the filler is 14 characters long, 12 before and 2 after, so the
        // body has exactly the size the row asks for: 4000 gives 3986 letters.
        const QByteArray body = "{\"message\":\"" + QByteArray(bodyBytes - 14, 'x') + "\"}";
        answerAll(reply(status, "application/json", body));
        ApiClient client;
        client.setMaxReplyBytes(8192);
        const Outcome outcome = outcomeOf(client.getJson(uri()));
        if (refused) {
            QCOMPARE(outcome.message, ApiClient::invalidResponseSentence);
            // Even the 422 row has no status here: a body cut off at the limit cannot be read as a
            // refusal.
            QVERIFY(!outcome.status);
        } else {
            QVERIFY2(outcome.value, qPrintable(outcome.message));
        }
    }

    // A body arrives in chunks of the transfer; the client hands it over whole
    // and in order, however many chunks it came in and wherever they are joined.
    void body_arrivesWholeInOrder_data() {
        QTest::addColumn<int>("bodyBytes");
        QTest::newRow("a few bytes") << 40;
        QTest::newRow("several chunks") << 300 * 1000;
        QTest::newRow("megabytes") << 3 * 1000 * 1000;
    }
    void body_arrivesWholeInOrder() {
        QFETCH(int, bodyBytes);
        QByteArray body(bodyBytes, Qt::Uninitialized);
        // The letter changes every 7 bytes, which alone would repeat after 182. The second term
        // shifts the pattern every 4093 bytes, so a lost or swapped chunk is likely to show: at
        // 4093 the letter is "n" instead of "m". The text is not JSON, and getBody() is expected
        // to hand it over all the same.
        for (int i = 0; i < bodyBytes; ++i) body[i] = char('a' + (i / 7 + i / 4093) % 26);
        answerAll(reply(200, "application/json", body));
        ApiClient client;
        const ApiReplyBody received = runTask(client.getBody(uri()), 10000);
        QCOMPARE(received.body.size(), body.size());
        QVERIFY(received.body == body);
        QCOMPARE(received.contentType, QByteArray("application/json"));
        // Asked for as it arrived, a body comes in the pieces it arrived in, for
        // the reader's worker to join; how many there are depends on how fast
        // the transfer ran, so only that it is one or the other is checked.
        const ApiReplyBody pieces = runTask(client.getBody(uri(), {}, BodyPieces::asArrived), 10000);
        QVERIFY(pieces.whole() == body);
        QCOMPARE(pieces.contentType, QByteArray("application/json"));
        // The two forms exclude each other: either one joined body and no pieces, or at least two
        // pieces and an empty body.
        QVERIFY(pieces.pieces.isEmpty() ? pieces.body == body : pieces.body.isEmpty() && pieces.pieces.size() > 1);
    }

    // Copying megabytes out of a reply is left to a worker, however the body
    // was asked for: while every worker is busy the body waits. A client
    // closed and gone meanwhile does not take the body away from under it.
    void largeBody_isTakenOutOnWorker_data() {
        QTest::addColumn<bool>("asArrived");
        QTest::addColumn<bool>("clientGone");
        QTest::newRow("whole") << false << false;
        QTest::newRow("as it arrived") << true << false;
        // The client is destroyed after the transfer has finished but before a worker has had a
        // chance to take out the body.
        QTest::newRow("client gone meanwhile") << true << true;
    }
    void largeBody_isTakenOutOnWorker() {
        QFETCH(bool, asArrived);
        QFETCH(bool, clientGone);
        QByteArray body(3 * 1000 * 1000, Qt::Uninitialized);
        for (qsizetype i = 0; i < body.size(); ++i) body[i] = char('a' + (i / 7 + i / 4093) % 26);
        answerAll(reply(200, "application/json", body));
        auto client = std::make_unique<ApiClient>();
        // Finds the network manager among the client's child objects, since the end of the
        // transfer has to be seen from outside. If the client stopped keeping it as a child, this
        // spy would have nothing to watch.
        QSignalSpy finished(client->findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished);
        std::optional<ApiReplyBody> received;
        // The workers must be busy before the request starts; otherwise one could finish the copy
        // before the test looks.
        WorkersHeld held;
        auto task = takeBody(client.get(), uri(), asArrived ? BodyPieces::asArrived : BodyPieces::joined, received);
        // The request resumes from the same signal, before the spy returns.
        QVERIFY(finished.wait(10000));
        // Gives a body that did not wait for a worker several chances to arrive, so that the check
        // after it means something.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        QVERIFY(!received);
        if (clientGone) client.reset();
        held.release();
        QTRY_VERIFY_WITH_TIMEOUT(received.has_value(), 10000);
        // whole() gives the full bytes for both forms, so one comparison serves all three rows.
        QVERIFY(received->whole() == body);
    }

    void authenticatedCall_sendsTrimmedBearerToken_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("sentBody");
        QTest::newRow("GET") << QByteArray("GET") << QByteArray();
        QTest::newRow("POST") << QByteArray("POST") << QByteArray("{}");
        QTest::newRow("PUT") << QByteArray("PUT") << QByteArray(R"({"a":1})");
        QTest::newRow("PATCH") << QByteArray("PATCH") << QByteArray(R"({"a":1})");
        QTest::newRow("DELETE") << QByteArray("DELETE") << QByteArray();
        // The empty body is only a filler: for this row the test checks the method and the content
        // type and does not compare the body.
        QTest::newRow("multipart") << QByteArray("MULTIPART") << QByteArray();
    }
    void authenticatedCall_sendsTrimmedBearerToken() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, sentBody);
        // Blanks and the line break around the token must not reach the header, while the bar
        // inside it has to stay.
        storeToken(QStringLiteral("  12|secret-token \n"));
        AuthenticatedApiClient client;
        const Json body{{"a", 1}};
        QCoro::Task<Json> task = method == "GET"       ? client.getJson(uri())
                                 : method == "POST"    ? client.postJson(uri())
                                 : method == "PUT"     ? client.putJson(uri(), body)
                                 : method == "PATCH"   ? client.patchJson(uri(), body)
                                 : method == "DELETE"  ? client.deleteJson(uri())
                                                       : client.postMultipart(uri(), {}, "x", "a.png");
        runTask(std::move(task));
        QCOMPARE(server_.requests().size(), 1);
        const RecordedRequest &request = server_.requests().first();
        QCOMPARE(headerValues(request, "authorization"), QList<QByteArray>{"Bearer 12|secret-token"});
        QCOMPARE(headerValues(request, "accept"), QList<QByteArray>{"application/json"});
        // The label is not a real method, so the multipart row is checked against POST and its own
        // content type.
        if (method == "MULTIPART") {
            QCOMPARE(request.method, QByteArray("POST"));
            QVERIFY(request.headers.value("content-type").startsWith("multipart/form-data"));
        } else {
            QCOMPARE(request.method, method);
            QCOMPARE(request.body, sentBody);
            QCOMPARE(headerValues(request, "content-type"), QList<QByteArray>{"application/json"});
        }
    }

    // Only the session restore reacts to 401; the client keeps the token, and
    // a refused session reads the same whatever the server's own words.
    void authenticatedCall_refusedWith401_keepsStoredToken() {
        storeToken(QStringLiteral("abc"));
        // The server's wording differs on purpose from the fixed sentence, so the check shows
        // which of the two the caller gets.
        answerAll(reply(401, "application/json", R"({"message":"Unauthenticated."})"));
        AuthenticatedApiClient client;
        const Outcome outcome = outcomeOf(client.getJson(uri()));
        QCOMPARE(outcome.message, QStringLiteral("Your session has expired. Please sign in again."));
        QCOMPARE(outcome.status, std::optional<int>(401));
        // Reads the store directly and not through the client, so it shows what is really kept.
        QCOMPARE(runTask(store_->read(AuthTokenStorage::tokenKey)), std::optional<QString>(QStringLiteral("abc")));
    }
};

// Runs the tests under a core application without a graphical interface; its event loop is all
// that the network calls and timers need. The include after it brings in the generated meta-object
// code, which a class with Q_OBJECT needs when it is defined in a source file.
QTEST_GUILESS_MAIN(ApiClientTest)
#include "tst_api_client.moc"
