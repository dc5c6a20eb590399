#pragma once

#include <QHostAddress>
#include <QObject>

#include <memory>

namespace devbackend {

class BackendState;
struct ReleaseRouteConfig;
struct StationTrendRouteConfig;

// The stand-in backend: an in-memory server seeded with the fictional city.
class DevBackend : public QObject {
    Q_OBJECT
public:
    explicit DevBackend(QObject *parent = nullptr);
    ~DevBackend() override;

    // Port 0 picks a free port; returns false when it cannot listen.
    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const;

    // The live state behind the routes, for tests that arrange or inspect it directly.
    BackendState &state();
    // The Windows release it publishes; changes take effect at the next request.
    ReleaseRouteConfig &releaseConfig();
    // How station trends are cut; changes take effect at the next request.
    StationTrendRouteConfig &trendConfig();
    // Adds this many generated reports, as an office with years of runs holds.
    void seedGeneratedReports(int count);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace devbackend
