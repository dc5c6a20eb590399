/*
 * Holds the state of a registration form without sending anything itself: the caller makes the
 * requests and reports back. A round runs beginVerify, then finishVerify or failVerify, then
 * endVerify; saving starts with beginSave and goes back through failSave if it fails. The verified
 * flag and the verified data are set and cleared together, and that data supplies both the values
 * shown and the ID to be saved.
 */
#include "features/stations/controllers/station_registration_state.h"

#include "core/network/api_exception.h"

namespace tovran {

const QString StationRegistrationState::missingDetailsSentence =
    QStringLiteral("The verification response did not include the station's details. Please verify again.");
const QString StationRegistrationState::missingStationIdSentence =
    QStringLiteral("The verification response did not include a station ID. Please verify again.");

// A blank entry changes just the error text. Otherwise the earlier verification is dropped before
// the new request goes out, so an ID verified before cannot be saved meanwhile; " AB1 " is
// returned as "AB1".
std::optional<QString> StationRegistrationState::beginVerify(const QString &typedStationId) {
    const QString trimmed = typedStationId.trimmed();
    if (trimmed.isEmpty()) {
        errorText_ = QStringLiteral("Station ID is required.");
        return std::nullopt;
    }
    verifying_ = true;
    errorText_.reset();
    verified_ = false;
    verifiedData_.reset();
    return trimmed;
}

// Leaves verifying_ up whether or not the reply is accepted; endVerify lowers it, so the caller
// has to call that after success and failure alike.
void StationRegistrationState::finishVerify(const Json &reply) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) {
        failVerify(missingDetailsSentence);
        return;
    }
    const Json &stationId = jsonMember(data, "station_id");
    // The type is tested before get(), which throws for a value that is not a string. A numeric ID
    // therefore counts as missing, and beginSave can read the field without testing it again.
    if (!stationId.is_string() || qs(stationId.get<std::string>()).trimmed().isEmpty()) {
        failVerify(missingStationIdSentence);
        return;
    }
    errorText_.reset();
    verifiedData_ = data;
    verified_ = true;
}

void StationRegistrationState::failVerify(const QString &text) {
    verified_ = false;
    verifiedData_.reset();
    errorText_ = text;
}

std::optional<StationRegistrationState::Registration> StationRegistrationState::beginSave(
    const std::optional<BarangayOptionModel> &barangay, const QString &localName) {
    // A save under way refuses a second one without an error text. saving_ stays up after a
    // successful save, as failSave is what lowers it.
    if (!verified_ || !verifiedData_ || saving_) return std::nullopt;
    if (!barangay) {
        errorText_ = QStringLiteral("Please select the barangay where this station belongs.");
        return std::nullopt;
    }
    saving_ = true;
    errorText_.reset();
    const QString name = localName.trimmed();
    return Registration{barangay->id, qs(jsonMember(*verifiedData_, "station_id").get<std::string>()).trimmed(),
                        name.isEmpty() ? std::nullopt : std::optional<QString>(name)};
}

void StationRegistrationState::failSave(const QString &text) {
    saving_ = false;
    errorText_ = text;
}

QString StationRegistrationState::verifiedValue(const char *key) const {
    if (!verifiedData_) return QStringLiteral("--");
    const Json &value = jsonMember(*verifiedData_, key);
    if (value.is_null()) return QStringLiteral("--");
    return jsonToText(value);
}

QString stationDialogFailureText(const std::exception_ptr &failure) {
    QString text = failureDescription(failure);
    const int at = text.indexOf(QLatin1String("Exception: "));
    // 11 is the length of the searched text with its colon and space: "Exception: No route"
    // becomes "No route".
    if (at >= 0) text.remove(at, 11);
    return text;
}

} // namespace tovran
