#include "dev_backend.h"

#include <QHttpServer>

namespace devbackend {

struct DevBackend::Impl {
    QHttpServer server;
    quint16 port = 0;
};

DevBackend::DevBackend(QObject *parent) : QObject(parent), impl_(std::make_unique<Impl>()) {}
DevBackend::~DevBackend() = default;

bool DevBackend::listen(const QHostAddress &address, quint16 port) {
    impl_->port = impl_->server.listen(address, port);
    return impl_->port != 0;
}

quint16 DevBackend::port() const { return impl_->port; }
QString DevBackend::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(impl_->port); }

} // namespace devbackend
