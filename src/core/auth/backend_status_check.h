#pragma once

#include <QObject>
#include <QTimer>

#include <QCoroTask>

namespace tovran {

class ApiClient;

// Keeps BackendStatus from lapsing while nothing else asks the backend: when
// no request has ended within a third of its interval, asks once, cheaply,
// with the session's token ("/auth/me"), so that the answer (or its absence,
// within another third) is known before the interval ends. Pages that ask
// often leave it idle. A failure it found is held until this request is
// answered again: it then asks on each turn, and at once when another request
// is answered, so that the backend's return shows as soon as it is seen. A
// session ended on this computer leaves nothing to ask with, and the status
// then lapses to being checked.
class BackendStatusCheck : public QObject {
    Q_OBJECT
public:
    explicit BackendStatusCheck(QObject *parent = nullptr);
    ~BackendStatusCheck() override;

    void dispose();
    bool isDisposed() const { return disposed_; }
    // Whether a check is under way.
    bool isChecking() const { return checking_; }

private:
    void tick();
    // Whether the status holds a failure of this check's own request.
    bool ownFailureHeld() const;
    QCoro::Task<void> check();

    ApiClient *client_;
    QTimer timer_;
    bool checking_ = false;
    bool disposed_ = false;
};

} // namespace tovran
