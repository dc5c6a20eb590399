#pragma once

#include "core/services/public_barangay_api_service.h"
#include "features/users/models/admin_user_model.h"
#include "features/users/models/admin_user_upsert_payload.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// The message of each field that failed its rules; none when it passed.
struct AdminUserFormErrors {
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> contactNumber;
    std::optional<QString> barangay;
    std::optional<QString> password;
    std::optional<QString> passwordConfirmation;

    bool isValid() const;
};

// What the account form holds and decides, apart from how it is drawn: the
// typed texts, the role and barangay interplay, the field rules and the
// payload a submit sends.
class AdminUserFormState {
public:
    static AdminUserFormState forCreate();
    static AdminUserFormState forEdit(const AdminUserModel &user, bool isCurrentUser);

    // The roles the form offers, in the order shown.
    static QList<AppRole> offeredRoles();
    static bool passwordIsValid(const QString &password);

    bool isEditing() const { return isEditing_; }
    bool isCurrentUser() const { return isCurrentUser_; }
    AppRole role() const { return role_; }
    std::optional<qint64> barangayId() const { return barangayId_; }
    const QList<CitizenBarangayOption> &barangays() const { return barangays_; }
    bool isLoadingBarangays() const { return isLoadingBarangays_; }
    const std::optional<QString> &barangayError() const { return barangayError_; }

    QString name;
    QString email;
    QString contactNumber;
    QString password;
    QString passwordConfirmation;
    bool isActive = true;

    // An absent choice is ignored; leaving the responder role drops the
    // barangay chosen for it (a citizen keeps the one the account had).
    void chooseRole(std::optional<AppRole> role);
    void chooseBarangay(std::optional<qint64> id);

    void startBarangayLoad();
    // Drops a selected barangay that the list does not hold.
    void finishBarangayLoad(QList<CitizenBarangayOption> barangays);
    void failBarangayLoad(const QString &message);

    bool roleRequiresApproval() const;
    // The barangay drop-down (and its rule) is part of the form only for a
    // responder once the list has loaded.
    bool showsBarangayPicker() const;
    // A responder without a barangay, whatever state the list is in.
    bool lacksBarangay() const;

    AdminUserFormErrors validate() const;
    AdminUserUpsertPayload payload() const;

private:
    AdminUserFormState() = default;

    bool isEditing_ = false;
    bool isCurrentUser_ = false;
    AppRole role_ = AppRole::citizen;
    std::optional<qint64> barangayId_;
    // The barangay the account had when the form opened: a citizen's home,
    // which the form does not show and a save must not drop.
    std::optional<qint64> accountBarangayId_;
    QList<CitizenBarangayOption> barangays_;
    bool isLoadingBarangays_ = true;
    std::optional<QString> barangayError_;
};

} // namespace tovran
