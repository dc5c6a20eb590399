// Replies of the backend: the content type on the first line, the body after
// it (the form of the found inputs). Decoded as the client decodes them, then
// read by every reader of reply data.
#include "core/auth/auth_session.h"
#include "core/network/api_client.h"
#include "core/services/map_station_model.h"
#include "core/services/public_barangay_api_service.h"
#include "core/services/station_map_reply_reader.h"
#include "features/dashboard/models/admin_dashboard_models.h"
#include "features/users/models/admin_user_model.h"
#include "features/users/models/admin_users_response_model.h"
#include "features/app_update/models/app_release_model.h"
#include "features/application_branding/data/application_branding_api_service.h"
#include "features/application_branding/models/application_branding_model.h"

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
    readObject(payload);
    if (payload.is_array()) {
        for (const auto &element : payload) readObject(element);
    }
    return 0;
}
