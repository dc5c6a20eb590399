#pragma once

#include <QObject>

namespace tovran {

class AuthenticatedApiClient;

// A backend service of the operations center: it owns a bearer-token client of
// its own and closes it when disposed (also when destroyed), which fails every
// request still running.
class OperationsCenterApiService : public QObject {
    Q_OBJECT
public:
    ~OperationsCenterApiService() override;

    void dispose();
    bool isDisposed() const { return disposed_; }

protected:
    explicit OperationsCenterApiService(QObject *parent);
    // For a subclass that gets its answers another way: it holds no client,
    // so nothing of it can ever reach the backend.
    struct WithoutBackend {};
    OperationsCenterApiService(WithoutBackend, QObject *parent);

    AuthenticatedApiClient &client() { return *client_; }

private:
    AuthenticatedApiClient *client_ = nullptr;
    bool disposed_ = false;
};

} // namespace tovran
