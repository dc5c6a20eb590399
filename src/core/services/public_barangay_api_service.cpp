/*
 * Fetches the public barangay list through the API client and turns the reply's data array into
 * options. A reply without that array throws ApiException, but unusable entries are dropped one by
 * one, so the list can come back shorter or empty. Disposal closes the client once, however often
 * it is requested.
 */
#include "core/services/public_barangay_api_service.h"

#include "core/config/api_config.h"
#include "core/network/api_exception.h"

namespace tovran {

CitizenBarangayOption CitizenBarangayOption::fromJson(const Json &object) {
    return {jsonToInteger(jsonMember(object, "id")).value_or(0), jsonToText(jsonMember(object, "code")),
            jsonToText(jsonMember(object, "name"))};
}

PublicBarangayApiService::PublicBarangayApiService(QObject *parent) : QObject(parent), client_(new ApiClient(this)) {}

PublicBarangayApiService::~PublicBarangayApiService() { dispose(); }

void PublicBarangayApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

QCoro::Task<QList<CitizenBarangayOption>> PublicBarangayApiService::fetchBarangays() {
    const Json body = co_await client_->getJson(ApiConfig::apiUri(QStringLiteral("/public/barangays")));
    const Json &data = jsonMember(body, "data");
    if (!data.is_array()) throw ApiException(QStringLiteral("The barangay list response is invalid."));
    QList<CitizenBarangayOption> options;
    for (const auto &element : data) {
        if (!element.is_object()) continue;
        const auto option = CitizenBarangayOption::fromJson(element);
        // fromJson gives an unreadable id the value 0, so this test drops it together with
        // negative ids and empty names.
        if (option.id > 0 && !option.name.isEmpty()) options << option;
    }
    co_return options;
}

} // namespace tovran
