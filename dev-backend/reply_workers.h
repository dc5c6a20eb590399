#pragma once

#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <variant>

class QHttpServer;
class QHttpServerRequest;

namespace devbackend {

// Builds a reply on a worker thread; it must read only what it was given (a snapshot), never the
// live state.
using ReplyWork = std::function<QHttpServerResponse()>;
// What a heavy read decides on the server's thread: a reply to send at once (a refusal), or the
// work that builds its reply.
using PreparedReply = std::variant<QHttpServerResponse, ReplyWork>;

// Answers heavy reads off the server's event loop, so a burst of them neither holds back the
// answers to everyone else nor arrives all at once at the end. The work runs on a pool; its reply
// is written back on the server's thread.
class ReplyWorkers {
public:
    // `serverSide` lives on the server's thread and outlives these workers.
    explicit ReplyWorkers(QObject *serverSide);
    // Waits for the work in flight.
    ~ReplyWorkers();

    void answer(QHttpServerResponder &&responder, PreparedReply prepared);
    // For work that makes something the state must record (a generated report): the worker returns
    // the step that records it and makes the reply, which runs on the server's thread even when the
    // client has left meanwhile, as a real server commits what it was asked to make.
    using RecordingWork = std::function<std::function<QHttpServerResponse()>()>;
    void answerRecorded(QHttpServerResponder &&responder, RecordingWork work);
    // Replies that were built for a client who had left by then, and dropped.
    int abandonedReplies() const { return *abandoned_; }

private:
    QObject *serverSide_;
    std::shared_ptr<std::atomic<int>> abandoned_ = std::make_shared<std::atomic<int>>(0);
    QThreadPool pool_;
};

// A GET route whose `prepare` runs on the server's thread (authentication, validation, taking a
// snapshot) and whose work runs on the workers.
void routeOffLoop(QHttpServer &server, ReplyWorkers &workers, const QString &path,
                  std::function<PreparedReply(const QHttpServerRequest &)> prepare);

} // namespace devbackend
