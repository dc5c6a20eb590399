#include "dev_backend.h"

#include "admin_users_routes.h"
#include "alert_center_routes.h"
#include "auth_routes.h"
#include "backend_state.h"
#include "branding_routes.h"
#include "dashboard_routes.h"
#include "integration_routes.h"
#include "operations_center_routes.h"
#include "http_reply.h"
#include "public_routes.h"
#include "rainfall_analytics_routes.h"
#include "heat_temperature_analytics_routes.h"
#include "wind_analytics_routes.h"
#include "release_routes.h"
#include "station_map_routes.h"
#include "station_trend_routes.h"
#include "weather_station_routes.h"
#include "map/map_routes.h"

#include <QHttpServer>

namespace devbackend {

struct DevBackend::Impl {
    // Declared before the server: the routes hold references to it until the server is gone.
    BackendState state = BackendState::seeded();
    std::shared_ptr<ReleaseRouteConfig> release = std::make_shared<ReleaseRouteConfig>();
    std::shared_ptr<StationTrendRouteConfig> trend = std::make_shared<StationTrendRouteConfig>();
    QHttpServer server;
    quint16 port = 0;
};

DevBackend::DevBackend(QObject *parent) : QObject(parent), impl_(std::make_unique<Impl>()) {
    registerAuthRoutes(impl_->server, impl_->state);
    registerPublicRoutes(impl_->server, impl_->state);
    registerDashboardRoutes(impl_->server, impl_->state);
    registerReleaseRoutes(impl_->server, impl_->release);
    registerMapRoutes(impl_->server);
    registerAdminUserRoutes(impl_->server, impl_->state);
    registerBrandingRoutes(impl_->server, impl_->state);
    registerAlertCenterRoutes(impl_->server, impl_->state);
    registerStationMapRoutes(impl_->server, impl_->state);
    registerStationTrendRoutes(impl_->server, impl_->state, impl_->trend);
    registerOperationsCenterRoutes(impl_->server, impl_->state);
    registerWeatherStationRoutes(impl_->server, impl_->state);
    registerIntegrationRoutes(impl_->server, impl_->state);
    registerRainfallAnalyticsRoutes(impl_->server, impl_->state);
    registerHeatTemperatureAnalyticsRoutes(impl_->server, impl_->state);
    registerWindAnalyticsRoutes(impl_->server, impl_->state);
    impl_->server.setMissingHandler([](const QHttpServerRequest &, QHttpServerResponder &&responder) {
        responder.write(QByteArray::fromStdString(Json{{"message", "The requested resource was not found."}}.dump()),
                        "application/json", QHttpServerResponder::StatusCode::NotFound);
    });
}

DevBackend::~DevBackend() = default;

bool DevBackend::listen(const QHostAddress &address, quint16 port) {
    impl_->port = impl_->server.listen(address, port);
    return impl_->port != 0;
}

quint16 DevBackend::port() const { return impl_->port; }
QString DevBackend::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(impl_->port); }

BackendState &DevBackend::state() { return impl_->state; }

ReleaseRouteConfig &DevBackend::releaseConfig() { return *impl_->release; }

StationTrendRouteConfig &DevBackend::trendConfig() { return *impl_->trend; }

} // namespace devbackend
