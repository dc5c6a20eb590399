// Replies of the backend: the content type on the first line, the body after
// it (the form of the found inputs). Decoded as the client decodes them, then
// read by every reader of reply data.
#include "core/auth/auth_session.h"
#include "core/network/api_client.h"
#include "core/services/map_station_model.h"
#include "core/services/public_barangay_api_service.h"
#include "core/services/station_map_reply_reader.h"
#include "core/services/barangay_option_model.h"
#include "features/alerts/data/alert_center_api_service.h"
#include "features/alerts/models/alert_center_models.h"
#include "features/analytics/data/analytics_request.h"
#include "features/analytics/models/heat_temperature_analytics_model.h"
#include "features/analytics/models/rainfall_analytics_model.h"
#include "features/analytics/models/wind_analytics_model.h"
#include "features/app_update/models/app_release_model.h"
#include "features/application_branding/data/application_branding_api_service.h"
#include "features/application_branding/models/application_branding_model.h"
#include "features/bdrrm/data/bdrrm_monitoring_api_service.h"
#include "features/bdrrm/models/bdrrm_station_model.h"
#include "features/dashboard/models/admin_dashboard_models.h"
#include "features/integrations/models/integration_credential_test_result.h"
#include "features/integrations/models/third_party_integration_status.h"
#include "features/operations_center/data/operations_center_configuration_catalog_api_service.h"
#include "features/operations_center/data/operations_center_layout_api_service.h"
#include "features/operations_center/data/operations_center_live_data_api_service.h"
#include "features/operations_center/data/operations_center_trend_data_api_service.h"
#include "features/operations_center/models/operations_center_detached_widget_request.h"
#include "features/operations_center/models/operations_center_layout.h"
#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/models/operations_center_widget_config.h"
#include "features/stations/controllers/station_registration_state.h"
#include "features/stations/models/station_management_model.h"
#include "features/stations/models/station_summary_model.h"
#include "features/users/models/admin_user_model.h"
#include "features/users/models/admin_users_response_model.h"

#include <cstdint>
#include <cstdlib>

using namespace tovran;

namespace {
template <typename Read> void tryRead(Read &&read) {
    try {
        read();
    } catch (const std::exception &) {
        // Refusing an input is the reader's right; only crashes and undefined behaviour count.
    }
}

void readObject(const Json &value) {
    tryRead([&] { ApplicationBrandingModel::fromJson(value); });
    tryRead([&] { MapStationModel::fromJson(value); });
    tryRead([&] { AdminUserModel::fromJson(value); });
    tryRead([&] { AdminUsersPaginationMeta::fromJson(value); });
    tryRead([&] { DashboardSummaryModel::fromJson(value); });
    tryRead([&] { StationHealthItemModel::fromJson(value); });
    tryRead([&] { RainfallOverviewModel::fromJson(value); });
    tryRead([&] { RainfallPeakModel::fromJson(value); });
    tryRead([&] { ForecastDayModel::fromJson(value); });
    tryRead([&] { CurrentWeatherModel::fromJson(value); });
    tryRead([&] { AppReleaseModel::fromJson(value); });
    tryRead([&] { CitizenBarangayOption::fromJson(value); });
    tryRead([&] { AuthSession::fromUserJson(QStringLiteral("token"), value); });
    tryRead([&] { SessionBarangay::tryParse(value); });
    tryRead([&] { AuthSession::parsePermissions(value); });
    tryRead([&] { AuthSession::parseNotificationPreferences(value); });
    tryRead([&] { StationManagementModel::fromJson(value); });
    tryRead([&] { StationSummaryModel::fromJson(value); });
    tryRead([&] { AlertCenterDataModel::fromJson(value); });
    tryRead([&] { OperationalAlertModel::fromJson(value); });
    tryRead([&] { IncidentReportModel::fromJson(value); });
    tryRead([&] { BarangayOptionModel::fromJson(value); });
    tryRead([&] { BdrrmStationModel::fromJson(value); });
    tryRead([&] { RainfallAnalyticsModel::fromJson(value); });
    tryRead([&] { HeatTemperatureAnalyticsModel::fromJson(value); });
    tryRead([&] { WindAnalyticsModel::fromJson(value); });
    tryRead([&] { IntegrationCredentialTestResult::fromJson(value); });
    tryRead([&] { ThirdPartyIntegrationStatus::fromJson(value); });
    tryRead([&] { ThirdPartyIntegrationTestStatus::fromJson(value); });
    tryRead([&] { OperationsCenterLiveStation::fromJson(value); });
    tryRead([&] { OperationsCenterLayout::fromJson(value); });
    tryRead([&] { OperationsCenterLayoutItem::fromJson(value); });
    tryRead([&] { OperationsCenterWidgetConfig::fromJson(value); });
    tryRead([&] { OperationsCenterDetachedWidgetRequest::fromJson(value); });
}

// Readers that take the whole reply and find their data in it themselves.
void readReply(const Json &reply) {
    tryRead([&] { AlertCenterApiService::parseReply(reply); });
    tryRead([&] { BdrrmMonitoringApiService::parseReply(reply); });
    tryRead([&] { analyticsDocumentData(reply, QStringLiteral("invalid")); });
    tryRead([&] { OperationsCenterLiveDataApiService::readReply(reply); });
    tryRead([&] { OperationsCenterConfigurationCatalogApiService::readReply(reply); });
    tryRead([&] { OperationsCenterTrendDataApiService::readReply(reply); });
    tryRead([&] { OperationsCenterLayoutApiService::readLayoutList(reply); });
    tryRead([&] {
        // Station verification: what is kept is shown field by field and then registered.
        StationRegistrationState state;
        state.beginVerify(QStringLiteral("STATION"));
        state.finishVerify(reply);
        for (const char *key : {"station_id", "station_name", "neighborhood", "latitude", "longitude", "elevation"})
            state.verifiedValue(key);
        state.beginSave(BarangayOptionModel{}, QStringLiteral("name"));
    });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray contentType = newline < 0 ? QByteArray("application/json") : input.left(newline).trimmed();
    const QByteArray body = newline < 0 ? input : input.mid(newline + 1);
    // The direct station map read takes no reply that the document rules
    // refuse or read otherwise.
    if (const auto direct = StationMapReplyReader::readDirect(body, contentType)) {
        try {
            if (StationMapReplyReader::readDocument(body, contentType) != *direct) std::abort();
        } catch (const std::exception &) {
            std::abort();
        }
    }
    Json reply;
    try {
        reply = ApiClient::decodeResponse(body, contentType);
    } catch (const std::exception &) {
        return 0;
    }
    ApiClient::extractErrorMessage(reply, QStringLiteral("fallback"));
    tryRead([&] { AuthSession::fromAuthResponse(reply); });
    tryRead([&] { ApplicationBrandingAdminApiService::parseBrandingResponse(reply); });
    const Json &payload = jsonMember(reply, "data");
    tryRead([&] { AdminUsersResponseModel::fromData(payload); });
    readReply(reply);
    readObject(payload);
    if (payload.is_array()) {
        for (const auto &element : payload) readObject(element);
    }
    return 0;
}
