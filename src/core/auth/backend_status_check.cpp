#include "core/auth/backend_status_check.h"

#include "core/auth/auth_token_storage.h"
#include "core/auth/session_refusal.h"
#include "core/config/api_config.h"
#include "core/network/api_client.h"
#include "core/network/backend_status.h"

#include <QPointer>

namespace tovran {

namespace {
std::chrono::milliseconds third(std::chrono::milliseconds interval) {
    return std::max(interval / 3, std::chrono::milliseconds(1));
}
} // namespace

BackendStatusCheck::BackendStatusCheck(QObject *parent) : QObject(parent), client_(new ApiClient(this)) {
    const auto step = third(BackendStatus::interval());
    // A check that gets no answer within a third of the interval counts as
    // none, so that its outcome is known before the interval ends.
    ApiClientDeadlines deadlines = client_->deadlines();
    deadlines.json = step;
    client_->setDeadlines(deadlines);
    timer_.setInterval(step);
    connect(&timer_, &QTimer::timeout, this, &BackendStatusCheck::tick);
    timer_.start();
    // Queued: the answer is told from inside another request's ending.
    connect(
        &BackendStatus::instance(), &BackendStatus::answered, this,
        [this] {
            if (checking_ || disposed_ || !ownFailureHeld()) return;
            auto running = check();
        },
        Qt::QueuedConnection);
}

BackendStatusCheck::~BackendStatusCheck() { dispose(); }

void BackendStatusCheck::dispose() {
    if (disposed_) return;
    disposed_ = true;
    timer_.stop();
    client_->close();
}

void BackendStatusCheck::tick() {
    if (checking_ || disposed_) return;
    // A failure of its own is held until this request is answered again, so
    // it is asked again without waiting for the other requests to pause.
    const auto since = BackendStatus::sinceLatest();
    if (since && *since < timer_.intervalAsDuration() && !ownFailureHeld()) return;
    auto running = check();
}

bool BackendStatusCheck::ownFailureHeld() const {
    return BackendStatus::holdsFailureOf(BackendStatus::requestOf("GET", ApiConfig::apiUri(QStringLiteral("/auth/me"))));
}

QCoro::Task<void> BackendStatusCheck::check() {
    QPointer<BackendStatusCheck> self(this);
    checking_ = true;
    // The storage lives in this call: the object may go while it reads.
    AuthTokenStorage storage;
    auto reading = storage.readToken();
    const std::optional<QString> token = co_await std::move(reading);
    if (!self || disposed_) co_return;
    if (!token) {
        checking_ = false;
        co_return;
    }
    try {
        auto asking = awaitNotingRefusal(client_->getJson(ApiConfig::apiUri(QStringLiteral("/auth/me")),
                                                          {{"Authorization", "Bearer " + token->toUtf8()}}));
        co_await std::move(asking);
    } catch (const std::exception &) {
        // What the check found is in BackendStatus and SessionRefusal.
    }
    if (!self || disposed_) co_return;
    checking_ = false;
}

} // namespace tovran
