/*
 * Holds the account form's input and turns it into error messages or a request payload, without
 * drawing or sending anything. A state starts from forCreate or forEdit, takes the typed texts and
 * the role and barangay choices, and receives the barangay list through a start call followed by
 * finish or fail. The role and the state of that list decide whether a barangay is demanded.
 * validate and payload are separate reads of the same state, and payload does not validate, so a
 * caller checks validate first.
 */
#include "features/users/controllers/admin_user_form_state.h"

#include <algorithm>

namespace tovran {

namespace {
// Characters as the backend counts them, not UTF-16 units.
qsizetype characterCount(const QString &text) { return text.toUcs4().size(); }

// The limit applies to the trimmed text, so spaces around a name do not count: 255 characters pass
// and 256 fail.
std::optional<QString> nameError(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("Name is required.");
    if (characterCount(trimmed) > 255) return QStringLiteral("Name is too long.");
    return std::nullopt;
}

// The first failing rule gives the message. The form test asks just for an "@" and a "." somewhere
// in the text, so "user@host" is refused here.
std::optional<QString> emailError(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("Email is required.");
    if (!trimmed.contains(QLatin1Char('@')) || !trimmed.contains(QLatin1Char('.'))) {
        return QStringLiteral("Enter a valid email address.");
    }
    if (characterCount(trimmed) > 255) return QStringLiteral("Email is too long.");
    return std::nullopt;
}

// Text of nothing but spaces counts as not typed. Other text is returned untrimmed, since spaces
// at either end may be part of a password.
std::optional<QString> optionalTyped(const QString &text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}
} // namespace

bool AdminUserFormErrors::isValid() const {
    return !name && !email && !contactNumber && !barangay && !password && !passwordConfirmation;
}

AdminUserFormState AdminUserFormState::forCreate() { return AdminUserFormState(); }

AdminUserFormState AdminUserFormState::forEdit(const AdminUserModel &user, bool isCurrentUser) {
    AdminUserFormState state;
    state.isEditing_ = true;
    state.isCurrentUser_ = isCurrentUser;
    state.name = user.name;
    state.email = user.email;
    state.contactNumber = user.contactNumber;
    // A role the form does not offer is saved as a citizen.
    state.role_ = user.role == AppRole::unknown ? AppRole::citizen : user.role;
    state.isActive = user.isActive;
    // Both start equal but part ways later: barangayId_ follows the choices in the form, while
    // accountBarangayId_ keeps the account's own value.
    if (user.barangay) state.barangayId_ = state.accountBarangayId_ = user.barangay->id;
    return state;
}

QList<AppRole> AdminUserFormState::offeredRoles() {
    return {AppRole::tovranAdmin, AppRole::tovranStaff, AppRole::bdrrm, AppRole::citizen};
}

// Needs 10 characters, with at least one ASCII capital, small letter and digit. "Password1" has 9
// and fails; "Password1x" has 10 and passes. An accented capital adds to the length but does not
// count as uppercase.
bool AdminUserFormState::passwordIsValid(const QString &password) {
    if (characterCount(password) < 10) return false;
    bool upper = false;
    bool lower = false;
    bool digit = false;
    for (const QChar ch : password) {
        const char16_t code = ch.unicode();
        upper = upper || (code >= u'A' && code <= u'Z');
        lower = lower || (code >= u'a' && code <= u'z');
        digit = digit || (code >= u'0' && code <= u'9');
    }
    return upper && lower && digit;
}

void AdminUserFormState::chooseRole(std::optional<AppRole> role) {
    if (!role) return;
    role_ = *role;
    if (role_ != AppRole::bdrrm) barangayId_.reset();
}

void AdminUserFormState::chooseBarangay(std::optional<qint64> id) { barangayId_ = id; }

void AdminUserFormState::startBarangayLoad() {
    isLoadingBarangays_ = true;
    barangayError_.reset();
}

// Expects startBarangayLoad to have run first, because an earlier barangayError_ is cleared there
// and not here. With options 3 and 7, a selected 9 is dropped and a selected 7 stays.
void AdminUserFormState::finishBarangayLoad(QList<CitizenBarangayOption> barangays) {
    barangays_ = std::move(barangays);
    if (barangayId_) {
        const qint64 selected = *barangayId_;
        const bool listed = std::any_of(barangays_.cbegin(), barangays_.cend(),
                                        [selected](const CitizenBarangayOption &option) { return option.id == selected; });
        if (!listed) barangayId_.reset();
    }
    isLoadingBarangays_ = false;
}

// The selection survives a failed load. The stored error hides the picker, so validate stops
// asking for a barangay, while lacksBarangay still reports a missing one.
void AdminUserFormState::failBarangayLoad(const QString &message) {
    barangayError_ = message;
    isLoadingBarangays_ = false;
}

bool AdminUserFormState::roleRequiresApproval() const {
    return role_ == AppRole::tovranStaff || role_ == AppRole::bdrrm;
}

bool AdminUserFormState::showsBarangayPicker() const {
    return role_ == AppRole::bdrrm && !isLoadingBarangays_ && !barangayError_;
}

bool AdminUserFormState::lacksBarangay() const { return role_ == AppRole::bdrrm && !barangayId_; }

AdminUserFormErrors AdminUserFormState::validate() const {
    AdminUserFormErrors errors;
    errors.name = nameError(name);
    errors.email = emailError(email);
    if (characterCount(contactNumber.trimmed()) > 30) errors.contactNumber = QStringLiteral("Contact number is too long.");
    if (showsBarangayPicker() && !barangayId_) errors.barangay = QStringLiteral("Select a barangay for the BDRRM user.");

    // When editing, an empty password means no change: no error is set here and payload leaves the
    // password out.
    if (!isEditing_ && password.isEmpty()) {
        errors.password = QStringLiteral("Password is required.");
    } else if (!password.isEmpty() && !passwordIsValid(password)) {
        errors.password = QStringLiteral("Use 10+ characters with uppercase, lowercase, and a number.");
    }

    if (!isEditing_ && passwordConfirmation.isEmpty()) {
        errors.passwordConfirmation = QStringLiteral("Confirm the password.");
    } else if ((!password.isEmpty() || !passwordConfirmation.isEmpty()) && passwordConfirmation != password) {
        // Also when only the confirmation was typed: a stray confirmation
        // must not reach the server as a half-made password change.
        errors.passwordConfirmation = QStringLiteral("Passwords do not match.");
    }
    return errors;
}

// An example of the two barangay fields: a citizen's account opens with 4, the role becomes bdrrm
// and 9 is chosen, so 9 is sent. Back at citizen, chooseRole has cleared the 9 and the account's
// own 4 is sent again.
AdminUserUpsertPayload AdminUserFormState::payload() const {
    AdminUserUpsertPayload payload;
    payload.name = name;
    payload.email = email;
    payload.contactNumber = contactNumber;
    payload.role = role_;
    // A responder is scoped to the barangay chosen here; a citizen keeps
    // their own; office roles are city-wide.
    if (role_ == AppRole::bdrrm) payload.barangayId = barangayId_;
    else if (role_ == AppRole::citizen) payload.barangayId = accountBarangayId_;
    payload.isActive = isActive;
    payload.password = optionalTyped(password);
    payload.passwordConfirmation = optionalTyped(passwordConfirmation);
    return payload;
}

} // namespace tovran
