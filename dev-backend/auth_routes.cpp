/*
 * Lets people sign in, register as citizens, sign out and change their own account, all over JSON.
 * Handlers that act on an existing session first resolve the caller's token with authenticate,
 * then read the body. Each handler with a body runs its checks against one RequestValidator and
 * writes to an account only once passes() holds, so a refused request leaves the account as it
 * was. Sign-in and registration end by issuing a token, and the routes that change settings or the
 * profile send back the fresh user record.
 */
#include "auth_routes.h"

#include "backend_state.h"
#include "http_reply.h"
#include "idempotent_creates.h"
#include "request_validator.h"

#include <QHttpServer>

namespace devbackend {
namespace {

// Self-registered citizens follow the registration form's rule; a password changed later must
// meet the stricter account rule that the settings pages and the user form state.
constexpr int kRegistrationPasswordMinLength = 8;

// The only icon names updateSettings accepts, compared exactly, case included. The "person" that a
// new Account starts with is among them, so a user can go back to it.
const QStringList kProfileIcons = {
    QStringLiteral("person"), QStringLiteral("admin"),   QStringLiteral("shield"), QStringLiteral("emergency"),
    QStringLiteral("safety"), QStringLiteral("cloud"),   QStringLiteral("storm"),  QStringLiteral("rain"),
    QStringLiteral("sensors"), QStringLiteral("city"),   QStringLiteral("badge"),  QStringLiteral("account"),
};

const QString kIncorrectCurrentPassword = QStringLiteral("The current password is incorrect.");

// Shared by login, which answers with the default Ok, and registerCitizen, which passes Created.
// The token is sent beside the user record, so a client needs no second request after signing in.
QHttpServerResponse sessionReply(const BackendState &state, const QString &token, const Account &account,
                                 Status status = Status::Ok) {
    return dataReply(Json{{"token", toStd(token)}, {"user", state.userJson(account)}}, status);
}

QHttpServerResponse userReply(const BackendState &state, const Account &account) {
    return dataReply(Json{{"user", state.userJson(account)}});
}

// Adds a failure when another account already holds the email. The lookup ignores case, so two
// emails that differ only in capitals clash. Registration leaves ownId at 0, which exempts nobody,
// because addAccount hands out ids from 1 upwards.
void checkEmailIsFree(RequestValidator &validator, BackendState &state, const std::optional<QString> &email,
                      qint64 ownId = 0) {
    // With no email read there is nothing to look up, and the optional must not be dereferenced.
    if (!email) return;
    const Account *holder = state.accountByEmail(*email);
    if (holder && holder->id != ownId) validator.fail("email", QStringLiteral("The email has already been taken."));
}

// Used before a change of password or profile. The hash is compared only when a password was read,
// so the mismatch message is kept for a password that was given and is wrong.
void checkCurrentPassword(RequestValidator &validator, const Account &account) {
    const auto current = validator.requiredSecret("current_password");
    if (current && !BackendState::passwordMatches(account, *current))
        validator.fail("current_password", kIncorrectCurrentPassword);
}

// Trades an email and password for a new token. Each sign-in adds a token and leaves earlier ones
// valid, so one account can be signed in on several devices.
QHttpServerResponse login(BackendState &state, const QHttpServerRequest &request) {
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    RequestValidator validator(*body);
    const auto email = validator.requiredEmail("email");
    const auto password = validator.requiredSecret("password");
    const auto deviceName = validator.requiredText("device_name");
    if (!validator.passes()) return validator.failureReply();

    Account *account = state.accountByEmail(*email);
    // An unknown email and a wrong password share one message on the same field. The null test has
    // to come first, because the second half dereferences the account.
    if (!account || !BackendState::passwordMatches(*account, *password)) {
        validator.fail("email", QStringLiteral("The provided credentials are incorrect."));
        return validator.failureReply();
    }
    // Told only to whoever knows the password, so the answer reveals nothing to a guesser.
    if (!account->isActive)
        return messageReply(QStringLiteral("This account is inactive. Please contact the TOVRAN administrator."),
                            Status::Forbidden);
    // Taken from the state's clock, not the system's, so a time pinned with setNow shows up here
    // too. The pointer leads into the accounts vector, so the write reaches the stored record.
    account->lastLoginAt = state.now();
    return sessionReply(state, state.issueToken(account->id, *deviceName), *account);
}

// Creates a citizen account and signs it in with the same request. The role is fixed below and not
// read from the body, so a "role" member sent by the client has no effect.
QHttpServerResponse registerCitizen(BackendState &state, const QHttpServerRequest &request) {
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    RequestValidator validator(*body);
    const auto name = validator.requiredText("name");
    const auto email = validator.requiredEmail("email");
    checkEmailIsFree(validator, state, email);
    const auto contactNumber = validator.nullableText("contact_number", kContactNumberMaxLength);
    const auto barangayId = validator.requiredInteger("barangay_id");
    // The id must name a known barangay, since userJson later looks it up by this id to fill the
    // user record.
    if (barangayId && !state.barangay(*barangayId))
        validator.fail("barangay_id", QStringLiteral("The selected barangay id is invalid."));
    const auto password = validator.newPassword("password", kRegistrationPasswordMinLength);
    const auto deviceName = validator.requiredText("device_name");
    if (!validator.passes()) return validator.failureReply();

    const QString citizenRole = QStringLiteral("citizen");
    Account account;
    account.name = *name;
    account.email = *email;
    account.contactNumber = contactNumber;
    account.role = citizenRole;
    // The permissions are copied from the role now, so a later change to the role does not reach
    // this account. If the role is not known, the list stays empty.
    if (const Role *role = state.role(citizenRole)) account.permissions = role->permissions;
    account.notificationPreferences = BackendState::defaultNotificationPreferences();
    account.barangayId = barangayId;
    // Has to run before addAccount, because the local account is moved from there.
    BackendState::setPassword(account, *password);
    const qint64 id = state.addAccount(std::move(account));
    // The stored record is fetched by its new id, since the local one no longer holds the data and
    // only the stored one carries the id.
    return sessionReply(state, state.issueToken(id, *deviceName), *state.account(id), Status::Created);
}

// Builds the record from the account as it is now, so changed permissions or settings show without
// a new sign-in.
QHttpServerResponse me(BackendState &state, const QHttpServerRequest &request) {
    const auto caller = authenticate(request, state);
    if (!caller) return unauthorizedReply();
    return userReply(state, *caller->account);
}

// Ends one session or all of them. With three tokens issued, a plain logout removes the one sent
// and leaves two, while everyDevice removes all three, the caller's own included.
QHttpServerResponse logout(BackendState &state, const QHttpServerRequest &request, bool everyDevice) {
    const auto caller = authenticate(request, state);
    if (!caller) return unauthorizedReply();
    if (everyDevice) {
        state.revokeTokensOf(caller->account->id);
        return messageReply(QStringLiteral("Signed out from all devices."));
    }
    state.revokeToken(caller->token);
    return messageReply(QStringLiteral("Signed out."));
}

// Applies the account rule of 10 characters, not the 8 of registration: a citizen who registered
// with 8 must pick at least 10 here. The current password is checked before setPassword replaces
// the salt and hash it is compared with.
QHttpServerResponse changePassword(BackendState &state, const QHttpServerRequest &request) {
    const auto caller = authenticate(request, state);
    if (!caller) return unauthorizedReply();
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    RequestValidator validator(*body);
    checkCurrentPassword(validator, *caller->account);
    const auto password = validator.newPassword("password", kAccountPasswordMinLength);
    if (!validator.passes()) return validator.failureReply();

    BackendState::setPassword(*caller->account, *password);
    return messageReply(QStringLiteral("Password changed successfully."));
}

// A partial update: the icon and the preferences are each optional, and what is not sent stays as
// stored. A body with neither still gets the user record back.
QHttpServerResponse updateSettings(BackendState &state, const QHttpServerRequest &request) {
    const auto caller = authenticate(request, state);
    if (!caller) return unauthorizedReply();
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    RequestValidator validator(*body);

    // Stays empty when no icon was sent, which the write at the end reads as "keep the stored
    // one".
    std::optional<QString> icon;
    if (validator.has("profile_icon")) {
        icon = validator.requiredText("profile_icon");
        if (icon && !kProfileIcons.contains(*icon))
            validator.fail("profile_icon", QStringLiteral("The selected profile icon is invalid."));
    }
    // Collects the accepted switches apart from the account, so a bad one further on cannot leave
    // half of them stored.
    Json preferences = Json::object();
    if (validator.has("notification_preferences")) {
        const Json &given = body->at("notification_preferences");
        if (!given.is_object()) {
            validator.fail("notification_preferences",
                           QStringLiteral("The notification preferences field must be an object."));
        } else {
            // Only the known switches are stored; anything else in the object is ignored.
            const Json known = BackendState::defaultNotificationPreferences();
            // The defaults must sit in a named variable: items() only refers to its object, and a
            // temporary would be gone before the loop body runs.
            for (const auto &[key, fallback] : known.items()) {
                if (!given.contains(key)) continue;
                // The dotted name, such as "notification_preferences.sound_enabled", points the
                // failure at the single switch and also appears in its message.
                const std::string field = "notification_preferences." + key;
                if (given.at(key).is_boolean())
                    preferences[key] = given.at(key);
                else
                    validator.fail(field.c_str(),
                                   QStringLiteral("The %1 field must be true or false.").arg(fromStd(field)));
            }
        }
    }
    if (!validator.passes()) return validator.failureReply();

    Account &account = *caller->account;
    if (icon) account.profileIcon = *icon;
    // Merges key by key. Sending only "sound_enabled" as false changes that switch and keeps the
    // other four.
    account.notificationPreferences.update(preferences);
    return userReply(state, account);
}

// Replaces name, email and contact number together, unlike the partial updateSettings. When no
// contact number is read, the stored one is cleared. The current password is required as well.
QHttpServerResponse updateProfile(BackendState &state, const QHttpServerRequest &request) {
    const auto caller = authenticate(request, state);
    if (!caller) return unauthorizedReply();
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    Account &account = *caller->account;
    RequestValidator validator(*body);
    const auto name = validator.requiredText("name");
    const auto email = validator.requiredEmail("email");
    // Passing the own id lets a user send the form back with the email unchanged.
    checkEmailIsFree(validator, state, email, account.id);
    const auto contactNumber = validator.nullableText("contact_number", kContactNumberMaxLength);
    checkCurrentPassword(validator, account);
    if (!validator.passes()) return validator.failureReply();

    account.name = *name;
    account.email = *email;
    account.contactNumber = contactNumber;
    return userReply(state, account);
}

} // namespace

// The handlers keep a reference to the state, so it must outlive the server's use of these routes.
void registerAuthRoutes(QHttpServer &server, BackendState &state) {
    using Method = QHttpServerRequest::Method;
    server.route("/api/auth/login", Method::Post,
                 [&state](const QHttpServerRequest &request) { return login(state, request); });
    // Registration is the one route here that creates a record, so it alone goes through
    // answerOnce, which gets the handler as a callback.
    server.route("/api/auth/register/citizen", Method::Post, [&state](const QHttpServerRequest &request) {
        return answerOnce(state, request, [&] { return registerCitizen(state, request); });
    });
    server.route("/api/auth/me", Method::Get,
                 [&state](const QHttpServerRequest &request) { return me(state, request); });
    server.route("/api/auth/logout", Method::Post,
                 [&state](const QHttpServerRequest &request) { return logout(state, request, false); });
    server.route("/api/auth/logout-all", Method::Post,
                 [&state](const QHttpServerRequest &request) { return logout(state, request, true); });
    server.route("/api/auth/password", Method::Put,
                 [&state](const QHttpServerRequest &request) { return changePassword(state, request); });
    server.route("/api/auth/settings", Method::Put,
                 [&state](const QHttpServerRequest &request) { return updateSettings(state, request); });
    server.route("/api/auth/profile", Method::Put,
                 [&state](const QHttpServerRequest &request) { return updateProfile(state, request); });
}

} // namespace devbackend
