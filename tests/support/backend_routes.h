#pragma once

#include "backend_state.h"
#include "dev_backend.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace tovran::test {

// One answer from the stand-in backend: its status and its body (discarded when not JSON).
struct WireReply {
    int status = 0;
    nlohmann::ordered_json body;
    const nlohmann::ordered_json &data() const { return body["data"]; }
};

using RawHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

// Sends one JSON request to a running backend's `/api` routes and waits for the answer.
WireReply sendToBackend(const devbackend::DevBackend &backend, const QByteArray &method, const QString &path,
                        const QString &token = {}, const nlohmann::ordered_json *body = nullptr,
                        const RawHeaders &headers = {});

// A stand-in backend running inside the test, held at one moment, spoken to
// with the token of any seeded account. Route tests start a fresh one for
// every test function so that no change leaks into the next.
class BackendRoutes {
public:
    // Starts a fresh backend whose clock stands at `now`; false when it could not listen.
    bool start(const QDateTime &now);
    void stop() { backend_.reset(); }

    devbackend::DevBackend &backend() { return *backend_; }
    devbackend::BackendState &state() { return backend_->state(); }

    // A fresh token for the seeded account with this email.
    QString tokenFor(const char *email);

    WireReply get(const QString &pathAndQuery, const QString &token = {}) const {
        return sendToBackend(*backend_, "GET", pathAndQuery, token);
    }
    WireReply send(const QByteArray &method, const QString &path, const QString &token,
                   const nlohmann::ordered_json *body = nullptr, const RawHeaders &headers = {}) const {
        return sendToBackend(*backend_, method, path, token, body, headers);
    }

private:
    std::unique_ptr<devbackend::DevBackend> backend_;
};

} // namespace tovran::test
