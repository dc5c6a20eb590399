/*
 * Assembles the backend: one Impl owns the state, the route settings, the HTTP server and the
 * reply workers, and the constructor registers the routes on them. Requests are served once
 * listen() has bound a socket. The accessors return references into the same Impl, so a change
 * made through them reaches what the routes use, and the references die with the DevBackend.
 * Members are destroyed in reverse order of declaration, which makes their order in Impl part of
 * the design.
 */
#include "dev_backend.h"

#include "admin_users_routes.h"
#include "alert_center_routes.h"
#include "auth_routes.h"
#include "backend_state.h"
#include "branding_routes.h"
#include "citizen_map_routes.h"
#include "dashboard_routes.h"
#include "integration_routes.h"
#include "operations_center_routes.h"
#include "http_reply.h"
#include "public_routes.h"
#include "rainfall_analytics_routes.h"
#include "heat_temperature_analytics_routes.h"
#include "wind_analytics_routes.h"
#include "release_routes.h"
#include "report_routes.h"
#include "report_store.h"
#include "reply_workers.h"
#include "station_map_routes.h"
#include "station_trend_routes.h"
#include "weather_station_routes.h"
#include "map/map_routes.h"

#include <QHttpServer>
#include <QTcpServer>

namespace devbackend {

// A burst of clients (every open map refreshing at once) must queue rather than have its
// connections refused and retried a second later.
constexpr int kListenBacklog = 1024;

struct DevBackend::Impl {
    // Declared before the server: the routes hold references to it until the server is gone.
    BackendState state = BackendState::seeded();
    // Shared with the release routes, so an edit through releaseConfig() changes the object they
    // hold. The trend settings work the same way.
    std::shared_ptr<ReleaseRouteConfig> release = std::make_shared<ReleaseRouteConfig>();
    std::shared_ptr<StationTrendRouteConfig> trend = std::make_shared<StationTrendRouteConfig>();
    QHttpServer server;
    // Declared after the server: gone first, once the work in flight has finished.
    ReplyWorkers workers{&server};
    // Null until the constructor has registered the report routes, which create the store.
    std::shared_ptr<ReportStore> reports;
    quint16 port = 0;
};

DevBackend::DevBackend(QObject *parent) : QObject(parent), impl_(std::make_unique<Impl>()) {
    // The world stands from the moment the server does: silent stations went silent before it.
    impl_->state.stations.standAt(impl_->state.now());
    // The routes receive references to members of Impl. These stay valid because Impl lives on the
    // heap and is not replaced.
    registerAuthRoutes(impl_->server, impl_->state);
    registerPublicRoutes(impl_->server, impl_->state);
    registerDashboardRoutes(impl_->server, impl_->state, impl_->workers);
    registerReleaseRoutes(impl_->server, impl_->release);
    registerMapRoutes(impl_->server);
    registerAdminUserRoutes(impl_->server, impl_->state);
    registerBrandingRoutes(impl_->server, impl_->state);
    registerAlertCenterRoutes(impl_->server, impl_->state);
    registerStationMapRoutes(impl_->server, impl_->state, impl_->workers);
    registerCitizenMapRoutes(impl_->server, impl_->state, impl_->workers);
    registerStationTrendRoutes(impl_->server, impl_->state, impl_->trend);
    registerOperationsCenterRoutes(impl_->server, impl_->state);
    registerWeatherStationRoutes(impl_->server, impl_->state);
    registerIntegrationRoutes(impl_->server, impl_->state);
    registerRainfallAnalyticsRoutes(impl_->server, impl_->state, impl_->workers);
    registerHeatTemperatureAnalyticsRoutes(impl_->server, impl_->state, impl_->workers);
    registerWindAnalyticsRoutes(impl_->server, impl_->state, impl_->workers);
    impl_->reports = registerReportRoutes(impl_->server, impl_->state, impl_->workers);
    // Gives unmatched paths a JSON body with a message and status 404, so clients can parse it
    // like other replies.
    impl_->server.setMissingHandler([](const QHttpServerRequest &, QHttpServerResponder &&responder) {
        responder.write(QByteArray::fromStdString(Json{{"message", "The requested resource was not found."}}.dump()),
                        "application/json", QHttpServerResponder::StatusCode::NotFound);
    });
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
DevBackend::~DevBackend() = default;

bool DevBackend::listen(const QHostAddress &address, quint16 port) {
    // Parented to the server, so the listener is freed with it; on failure it is deleted at once
    // instead of lingering until then.
    auto *listener = new QTcpServer(&impl_->server);
    listener->setListenBacklogSize(kListenBacklog);
    if (!listener->listen(address, port)) {
        delete listener;
        return false;
    }
    impl_->server.bind(listener);
    // Read back from the socket, because a requested port of 0 is replaced by the one the system
    // picked. A failed listen leaves the stored port as it was.
    impl_->port = listener->serverPort();
    return true;
}

quint16 DevBackend::port() const { return impl_->port; }
// Uses the loopback address whatever address was passed to listen(). Before a successful listen
// the port in it is 0.
QString DevBackend::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(impl_->port); }

BackendState &DevBackend::state() { return impl_->state; }

ReleaseRouteConfig &DevBackend::releaseConfig() { return *impl_->release; }

StationTrendRouteConfig &DevBackend::trendConfig() { return *impl_->trend; }

// The qualifier is needed: inside the class the bare name would find this member instead of the
// free function.
void DevBackend::seedGeneratedReports(int count) { devbackend::seedGeneratedReports(*impl_->reports, impl_->state, count); }

} // namespace devbackend
