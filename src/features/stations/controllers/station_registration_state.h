#pragma once

#include "core/json/json.h"
#include "core/services/barangay_option_model.h"

#include <QString>

#include <exception>
#include <optional>

namespace tovran {

// What the registration dialog decides, apart from drawing: a station ID is
// verified with the provider first, and only the ID that the verification
// returned is registered. A reply that does not name the verified station
// counts as a failed verification, so Save can never send an empty ID.
class StationRegistrationState {
public:
    struct Registration {
        qint64 barangayId = 0;
        QString stationId;
        std::optional<QString> stationName;
    };

    bool isVerifying() const { return verifying_; }
    bool isSaving() const { return saving_; }
    bool isVerified() const { return verified_; }
    const std::optional<Json> &verifiedData() const { return verifiedData_; }
    const std::optional<QString> &errorText() const { return errorText_; }

    bool canVerify() const { return !verifying_ && !saving_; }
    bool canSave() const { return verified_ && verifiedData_ && !verifying_ && !saving_; }
    bool canCancel() const { return !verifying_ && !saving_; }

    // The trimmed ID to send, or none when it is blank (the error says so).
    std::optional<QString> beginVerify(const QString &typedStationId);
    void finishVerify(const Json &reply);
    void failVerify(const QString &text);
    void endVerify() { verifying_ = false; }

    // The request to send, or none when there is nothing verified or no
    // barangay (the error says so for the latter).
    std::optional<Registration> beginSave(const std::optional<BarangayOptionModel> &barangay, const QString &localName);
    void failSave(const QString &text);

    // The value of a verified field as text, "--" when absent or null.
    QString verifiedValue(const char *key) const;

    static const QString missingDetailsSentence;
    static const QString missingStationIdSentence;

private:
    bool verifying_ = false;
    bool saving_ = false;
    bool verified_ = false;
    std::optional<Json> verifiedData_;
    std::optional<QString> errorText_;
};

// The text a station dialog shows for a failure: its sentence, without a
// leading "Exception: ".
QString stationDialogFailureText(const std::exception_ptr &failure);

} // namespace tovran
