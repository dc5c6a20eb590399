/*
 * Answers the administration requests for user accounts: listing, creating, editing and deleting
 * them, and approving or rejecting those that wait for a decision. A handler runs inside
 * asManager, which settles who is calling and passes on only the caller's id. Input is read
 * through a RequestValidator that gathers failures, and records are changed only once it passes.
 * Account data sits in the shared BackendState, while approval state and timestamps sit in one
 * UsersArea shared by the routes and joined to accounts by id. The two are merged again by
 * adminUserJson, which builds the account records in the replies.
 */
#include "admin_users_routes.h"

#include "backend_state.h"
#include "http_reply.h"
#include "idempotent_creates.h"
#include "request_validator.h"

#include <QDateTime>
#include <QHttpServer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace devbackend {
namespace {

constexpr int kRejectionReasonMaxLength = 1000;
constexpr int kDefaultPerPage = 20;
constexpr int kMaxPerPage = 100;
// The moment the seeded accounts were created, so their records read the same on every run.
const char *const kSeedCreatedAt = "2026-01-05T08:00:00.000000Z";

// Serves both as the set a role filter may name and as the set an account may be given on create
// or update.
const QStringList kAssignableRoles = {QStringLiteral("tovran_admin"), QStringLiteral("tovran_staff"),
                                      QStringLiteral("bdrrm"), QStringLiteral("citizen")};
const QStringList kApprovalStatuses = {QStringLiteral("pending"), QStringLiteral("approved"),
                                       QStringLiteral("rejected")};

// What this area knows of an account beyond the shared record. Seeded
// accounts have no entry: they are approved and were created by nobody.
struct AccountHistory {
    // The defaults matter: an entry made on first write starts out equal to what readers assume
    // for an account without one, so creating it changes nothing in a reply.
    QString approvalStatus = QStringLiteral("approved");
    std::optional<qint64> createdBy;
    QString createdAt = QString::fromLatin1(kSeedCreatedAt);
    QString updatedAt = QString::fromLatin1(kSeedCreatedAt);
    std::optional<QString> passwordChangedAt;
    // Set together with the pending status by requestApproval, which also empties the five
    // decision fields below, so a new request does not show an earlier outcome.
    std::optional<QString> approvalRequestedAt;
    std::optional<qint64> approvedBy;
    std::optional<QString> approvedAt;
    std::optional<qint64> rejectedBy;
    std::optional<QString> rejectedAt;
    std::optional<QString> rejectionReason;
};

// Keyed by account id. Readers look an id up with count() first and fall back to a default
// AccountHistory, so listing accounts adds no entries; code about to write goes through of().
struct UsersArea {
    std::map<qint64, AccountHistory> history;

    // Inserts a default entry when the id has none. The reference stays valid while other entries
    // are added, since a std::map does not move its nodes, but not after this id is erased.
    AccountHistory &of(qint64 id) { return history[id]; }
};

using UsersAreaRef = std::shared_ptr<UsersArea>;

// Qt supplies milliseconds only, so three literal zeros fill the fraction up to six digits, the
// same shape as kSeedCreatedAt: 123 ms is written as .123000Z. The conversion to UTC has to come
// first because the Z is plain text in the format.
QString timestamp(const QDateTime &moment) {
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000Z"));
}
QString now() { return timestamp(QDateTime::currentDateTimeUtc()); }

// The one place that says which roles wait for a decision. Create, update, the approvals list and
// review all ask it, so a role added here takes effect in all four.
bool needsApproval(const QString &role) { return role == QLatin1String("tovran_staff") || role == QLatin1String("bdrrm"); }

// Anything other than pending or rejected reads as approved, so a new status would need its own
// branch here.
QString approvalLabel(const QString &status) {
    if (status == QLatin1String("pending")) return QStringLiteral("Pending Approval");
    if (status == QLatin1String("rejected")) return QStringLiteral("Rejected");
    return QStringLiteral("Approved");
}

// An unset value becomes an explicit JSON null, so the key is still present in the record.
Json optionalText(const std::optional<QString> &text) { return text ? Json(toStd(*text)) : Json(nullptr); }
Json optionalId(const std::optional<qint64> &id) { return id ? Json(*id) : Json(nullptr); }

// Resolves the id at the time of the reply. If that account has since been deleted the result is
// null, while the plain id beside it, such as created_by, is still reported.
Json compactUser(BackendState &state, const std::optional<qint64> &id) {
    if (!id) return nullptr;
    const Account *account = state.account(*id);
    if (!account) return nullptr;
    return Json{{"id", account->id}, {"name", toStd(account->name)}, {"email", toStd(account->email)}};
}

// The account as the administration endpoints describe it.
Json adminUserJson(BackendState &state, UsersArea &area, const Account &account) {
    // Works on a copy or on defaults rather than calling of(), so describing an account never adds
    // a history entry.
    const AccountHistory history = area.history.count(account.id) ? area.history.at(account.id) : AccountHistory();
    // Null both when the account has no barangay and when its id is not known to the state; either
    // way the reply carries a null barangay.
    const Barangay *scope = account.barangayId ? state.barangay(*account.barangayId) : nullptr;
    return Json{{"id", account.id},
                {"name", toStd(account.name)},
                {"email", toStd(account.email)},
                {"contact_number", optionalText(account.contactNumber)},
                {"role", toStd(account.role)},
                {"role_label", toStd(state.roleLabel(account.role))},
                {"is_active", account.isActive},
                {"profile_icon", toStd(account.profileIcon)},
                {"barangay", scope ? state.barangayJson(*scope) : Json(nullptr)},
                {"last_login_at", account.lastLoginAt ? Json(toStd(timestamp(*account.lastLoginAt))) : Json(nullptr)},
                {"password_changed_at", optionalText(history.passwordChangedAt)},
                {"created_by", optionalId(history.createdBy)},
                {"created_by_user", compactUser(state, history.createdBy)},
                {"created_at", toStd(history.createdAt)},
                {"updated_at", toStd(history.updatedAt)},
                {"notification_preferences", account.notificationPreferences},
                {"approval_status", toStd(history.approvalStatus)},
                {"approval_status_label", toStd(approvalLabel(history.approvalStatus))},
                {"approval_requested_at", optionalText(history.approvalRequestedAt)},
                {"approved_by", optionalId(history.approvedBy)},
                {"approved_by_user", compactUser(state, history.approvedBy)},
                {"approved_at", optionalText(history.approvedAt)},
                {"rejected_by", optionalId(history.rejectedBy)},
                {"rejected_by_user", compactUser(state, history.rejectedBy)},
                {"rejected_at", optionalText(history.rejectedAt)},
                {"rejection_reason", optionalText(history.rejectionReason)}};
}


// Role and permission are both required: a tovran_admin without users:manage or users:* is
// refused, and so is another role that holds one of them.
bool canManageUsers(const Account &account) {
    return account.role == QLatin1String("tovran_admin") &&
           (account.permissions.contains(QStringLiteral("users:manage")) ||
            account.permissions.contains(QStringLiteral("users:*")));
}

// Runs `handle` with the id of a signed-in administrator; refuses everyone
// else. Only the id is handed on: adding an account moves the records.
template <typename Handler>
QHttpServerResponse asManager(BackendState &state, const QHttpServerRequest &request, Handler handle) {
    // Identity is settled before rights, so a caller who is not signed in gets the unauthorized
    // reply and a signed-in one without the rights gets Forbidden. In neither case does `handle`
    // run.
    const auto caller = authenticate(request, state);
    if (!caller) return unauthorizedReply();
    if (!canManageUsers(*caller->account))
        return messageReply(QStringLiteral("This action is unauthorized."), Status::Forbidden);
    return handle(caller->account->id);
}

// Accepts true and false, the integers 1 and 0, and the texts "1", "0", "true" and "false" in any
// case with surrounding blanks. Everything else, such as 2, 1.0 or "yes", gives nullopt, which
// callers must treat as invalid and not as false.
std::optional<bool> readBoolean(const Json &value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer() && (value.get<qint64>() == 0 || value.get<qint64>() == 1))
        return value.get<qint64>() == 1;
    if (value.is_string()) {
        const QString text = fromStd(value.get<std::string>()).trimmed().toLower();
        if (text == QLatin1String("1") || text == QLatin1String("true")) return true;
        if (text == QLatin1String("0") || text == QLatin1String("false")) return false;
    }
    return std::nullopt;
}

struct ListRequest {
    int page = 1;
    // Used for slicing only when `paged` is set; an unpaged list returns every match.
    int perPage = kDefaultPerPage;
    bool paged = false;
    QString search;
    QString role;
    QString approvalStatus;
    std::optional<bool> isActive;
};

// Nullopt has two meanings: the key was absent, which is no error, or the value was refused, in
// which case a failure is recorded on the validator. The caller tells them apart with passes(). A
// key that is present but blank is refused as not an integer.
std::optional<int> readPositive(RequestValidator &validator, const std::map<QString, QString> &query,
                                const char *key, int maximum) {
    const auto it = query.find(QString::fromLatin1(key));
    if (it == query.end()) return std::nullopt;
    bool ok = false;
    const int number = it->second.trimmed().toInt(&ok);
    if (!ok) {
        validator.fail(key, QStringLiteral("The %1 field must be an integer.").arg(RequestValidator::label(key)));
    } else if (number < 1 || number > maximum) {
        validator.fail(key, QStringLiteral("The %1 field must be between 1 and %2.")
                                .arg(RequestValidator::label(key))
                                .arg(maximum));
    } else {
        return number;
    }
    return std::nullopt;
}

// Reads the list parameters; a value outside its set is refused as a real server would.
std::optional<ListRequest> readListRequest(const QHttpServerRequest &request, RequestValidator &validator) {
    const auto query = queryValues(request);
    ListRequest list;
    // Either parameter alone switches paging on, with the other taking its default: per_page=50 by
    // itself means page 1 of 50 rows.
    list.paged = query.count(QStringLiteral("page")) || query.count(QStringLiteral("per_page"));
    // The fallback also stands in for a refused value, but that never reaches a listing because
    // passes() is checked at the end. The upper bounds keep the row arithmetic within int: page
    // 1000000 at 100 rows starts at index 99999900.
    list.page = readPositive(validator, query, "page", 1000000).value_or(1);
    list.perPage = readPositive(validator, query, "per_page", kMaxPerPage).value_or(kDefaultPerPage);
    // A missing parameter and a blank one both come out empty, which the checks below and
    // matches() take as no filter.
    const auto text = [&](const char *key) {
        const auto it = query.find(QString::fromLatin1(key));
        return it == query.end() ? QString() : it->second.trimmed();
    };
    list.search = text("search");
    list.role = text("role");
    if (!list.role.isEmpty() && !kAssignableRoles.contains(list.role))
        validator.fail("role", QStringLiteral("The selected role is invalid."));
    list.approvalStatus = text("approval_status");
    if (!list.approvalStatus.isEmpty() && !kApprovalStatuses.contains(list.approvalStatus))
        validator.fail("approval_status", QStringLiteral("The selected approval status is invalid."));
    const QString active = text("is_active");
    if (!active.isEmpty()) {
        // Query values are text, so wrapping this one as a JSON string lets readBoolean apply the
        // rules it uses for body fields.
        list.isActive = readBoolean(Json(toStd(active)));
        if (!list.isActive) validator.fail("is_active", QStringLiteral("The is active field must be true or false."));
    }
    // Checked once after all parameters are read, so several bad values are recorded in one pass.
    if (!validator.passes()) return std::nullopt;
    return list;
}

// Filters combine with "and", while the search text needs to occur in only one of name, email or
// contact number. The history is passed in because the approval status is not part of Account.
bool matches(const ListRequest &list, const Account &account, const AccountHistory &history) {
    if (!list.role.isEmpty() && account.role != list.role) return false;
    if (!list.approvalStatus.isEmpty() && history.approvalStatus != list.approvalStatus) return false;
    if (list.isActive && account.isActive != *list.isActive) return false;
    if (list.search.isEmpty()) return true;
    return account.name.contains(list.search, Qt::CaseInsensitive) ||
           account.email.contains(list.search, Qt::CaseInsensitive) ||
           account.contactNumber.value_or(QString()).contains(list.search, Qt::CaseInsensitive);
}

// Newest accounts first. Unpaged requests get a bare array; paged ones the
// paginator, with the rows under `rowsKey`.
QHttpServerResponse listReply(BackendState &state, UsersArea &area, const ListRequest &list,
                              const std::function<bool(const Account &, const AccountHistory &)> &include,
                              const char *rowsKey) {
    // Holds pointers into state.accounts to avoid copying records, so that container must not
    // change until the rows have been built.
    std::vector<const Account *> found;
    for (const auto &account : state.accounts) {
        const AccountHistory history = area.history.count(account.id) ? area.history.at(account.id) : AccountHistory();
        if (include(account, history) && matches(list, account, history)) found.push_back(&account);
    }
    // A higher id is taken as newer; the creation time is not consulted. The fixed order also
    // keeps pages from overlapping while the accounts stay the same.
    std::sort(found.begin(), found.end(), [](const Account *a, const Account *b) { return a->id > b->id; });

    Json rows = Json::array();
    if (!list.paged) {
        for (const Account *account : found) rows.push_back(adminUserJson(state, area, *account));
        return dataReply(rows);
    }
    const int total = static_cast<int>(found.size());
    // Rounds up: 45 matches at 20 per page give (45 + 19) / 20 = 3. With no matches the division
    // gives 0, so max() reports one empty page.
    const int lastPage = std::max(1, (total + list.perPage - 1) / list.perPage);
    // Zero-based index of the page's first row. For page 3 of 45 matches at 20 per page this is
    // 40, the loop covers 40 to 44, and the reply says from 41 to 45. Page 4 starts at 60, past
    // the end, so the loop does not run and from and to are null.
    const int first = (list.page - 1) * list.perPage;
    for (int index = first; index < std::min(total, first + list.perPage); ++index)
        rows.push_back(adminUserJson(state, area, *found[static_cast<size_t>(index)]));
    const bool any = !rows.empty();
    Json page = Json::object();
    page["current_page"] = list.page;
    page[rowsKey] = rows;
    page["from"] = any ? Json(first + 1) : Json(nullptr);
    page["last_page"] = lastPage;
    page["per_page"] = list.perPage;
    page["to"] = any ? Json(first + static_cast<int>(rows.size())) : Json(nullptr);
    page["total"] = total;
    return dataReply(page);
}

QHttpServerResponse listUsers(BackendState &state, UsersArea &area, const QHttpServerRequest &request) {
    // Built on an empty object because the input comes from the query string; here the validator
    // only collects failures and forms the reply.
    RequestValidator validator(Json::object());
    const auto list = readListRequest(request, validator);
    if (!list) return validator.failureReply();
    return listReply(state, area, *list, [](const Account &, const AccountHistory &) { return true; }, "data");
}

QHttpServerResponse listApprovals(BackendState &state, UsersArea &area, const QHttpServerRequest &request) {
    RequestValidator validator(Json::object());
    auto list = readListRequest(request, validator);
    if (!list) return validator.failureReply();
    // readListRequest already refused unknown statuses. This turns away the known ones, approved
    // and rejected, which could never match a list limited to pending accounts.
    if (!list->approvalStatus.isEmpty() && list->approvalStatus != QLatin1String("pending")) {
        validator.fail("approval_status", QStringLiteral("The selected approval status is invalid."));
        return validator.failureReply();
    }
    return listReply(state, area, *list,
                     [](const Account &account, const AccountHistory &history) {
                         // The role is tested as well as the status, matching the condition under
                         // which review accepts an account.
                         return needsApproval(account.role) && history.approvalStatus == QLatin1String("pending");
                     },
                     "users");
}

// The fields create and update share. Fills `account` as far as they pass.
void readAccountFields(RequestValidator &validator, BackendState &state, const Json &body, Account &account,
                       qint64 ownId) {
    // A field that fails leaves the account's previous value in place. The account may therefore
    // be half filled afterwards, so callers pass a scratch object and store it only when the
    // validator passes.
    if (const auto name = validator.requiredText("name")) account.name = *name;
    if (const auto email = validator.requiredEmail("email")) {
        const Account *holder = state.accountByEmail(*email);
        // The holder of an address may keep it: an update passes the account's own id, so
        // resending an unchanged email is accepted. Create passes 0, as the new account has no id
        // yet.
        if (holder && holder->id != ownId)
            validator.fail("email", QStringLiteral("The email has already been taken."));
        else
            account.email = *email;
    }
    account.contactNumber = validator.nullableText("contact_number", kContactNumberMaxLength);
    if (const auto role = validator.requiredText("role")) {
        if (kAssignableRoles.contains(*role))
            account.role = *role;
        else
            validator.fail("role", QStringLiteral("The selected role is invalid."));
    }
    // A barangay scopes a responder (required) and is a citizen's home
    // (optional); office roles are city-wide.
    account.barangayId.reset();
    // After a failed role check account.role still holds its earlier value, so the barangay rules
    // are skipped in that case; they would judge the request by a role it did not ask for.
    const bool responder = account.role == QLatin1String("bdrrm");
    if ((responder || account.role == QLatin1String("citizen")) && !validator.failed("role")) {
        // The barangay was cleared just above, so an update that omits the key, or sends null,
        // removes a citizen's barangay and is refused for a bdrrm account. For the office roles
        // the key is not read at all.
        const auto it = body.find("barangay_id");
        if (it == body.end() || it->is_null()) {
            if (responder)
                validator.fail("barangay_id", QStringLiteral("The barangay id field is required when role is bdrrm."));
        } else if (const auto id = validator.requiredInteger("barangay_id")) {
            if (state.barangay(*id))
                account.barangayId = *id;
            else
                validator.fail("barangay_id", QStringLiteral("The selected barangay id is invalid."));
        }
    }
    // Missing or null leaves isActive alone: an update keeps the current setting and a create
    // keeps the default from Account.
    const auto active = body.find("is_active");
    if (active != body.end() && !active->is_null()) {
        if (const auto flag = readBoolean(*active))
            account.isActive = *flag;
        else
            validator.fail("is_active", QStringLiteral("The is active field must be true or false."));
    }
}

// Puts the account back at the start of the approval cycle. Beyond creation, a role change is the
// only way an account returns here, so a rejected one cannot be reviewed again until its role
// changes.
void requestApproval(AccountHistory &history, const QString &at) {
    history.approvalStatus = QStringLiteral("pending");
    history.approvalRequestedAt = at;
    history.approvedBy.reset();
    history.approvedAt.reset();
    history.rejectedBy.reset();
    history.rejectedAt.reset();
    history.rejectionReason.reset();
}

QHttpServerResponse createUser(BackendState &state, UsersArea &area, const QHttpServerRequest &request,
                               qint64 callerId) {
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    RequestValidator validator(*body);
    Account account;
    readAccountFields(validator, state, *body, account, 0);
    const auto password = validator.newPassword("password", kAccountPasswordMinLength);
    // Everything above only reads and checks. No account is added until this passes, so a refused
    // request leaves the state as it was.
    if (!validator.passes()) return validator.failureReply();

    // Permissions are copied from the role at this moment and stored on the account.
    if (const Role *role = state.role(account.role)) account.permissions = role->permissions;
    account.notificationPreferences = BackendState::defaultNotificationPreferences();
    BackendState::setPassword(account, *password);
    // The local account is moved from here, so later lines fetch the stored record again by its
    // new id.
    const qint64 id = state.addAccount(std::move(account));

    const QString at = now();
    AccountHistory &history = area.of(id);
    history.createdBy = callerId;
    history.createdAt = at;
    history.updatedAt = at;
    history.passwordChangedAt = at;
    // For tovran_staff and bdrrm this turns the default approved status into pending; a new
    // tovran_admin or citizen stays approved, with no approver recorded.
    if (needsApproval(state.account(id)->role)) requestApproval(history, at);
    return dataReply(adminUserJson(state, area, *state.account(id)), Status::Created);
}

QHttpServerResponse updateUser(BackendState &state, UsersArea &area, const QHttpServerRequest &request,
                               qint64 callerId, qint64 id) {
    Account *target = state.account(id);
    if (!target) return notFoundReply();
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    RequestValidator validator(*body);
    // Edits go to a copy so that a failed check leaves the stored account untouched, and so that
    // old and new role can be compared further down.
    Account edited = *target;
    readAccountFields(validator, state, *body, edited, id);
    // Leaving both password keys out keeps the current password.
    std::optional<QString> password;
    // Sending either key, even just the confirmation, puts the request through the full
    // new-password check.
    if (validator.has("password") || validator.has("password_confirmation"))
        password = validator.newPassword("password", kAccountPasswordMinLength);
    // Stops administrators from locking themselves out: the own role must stay the same and the
    // own account active. Their other fields, the password included, can still be changed.
    if (id == callerId) {
        if (edited.role != target->role)
            validator.fail("role", QStringLiteral("You cannot remove your own administrator role."));
        if (!edited.isActive) validator.fail("is_active", QStringLiteral("You cannot deactivate your own account."));
    }
    if (!validator.passes()) return validator.failureReply();

    const QString at = now();
    AccountHistory &history = area.of(id);
    // Has to be worked out before the edited copy replaces *target; after that both roles would be
    // equal and the tokens would not be revoked.
    const bool roleChanged = edited.role != target->role;
    if (roleChanged) {
        if (const Role *role = state.role(edited.role)) edited.permissions = role->permissions;
        // An earlier approval does not carry over between roles: an approved bdrrm account moved
        // to tovran_staff becomes pending again, while one moved to citizen counts as approved at
        // once.
        if (needsApproval(edited.role)) {
            requestApproval(history, at);
        } else {
            history.approvalStatus = QStringLiteral("approved");
        }
    }
    if (password) {
        BackendState::setPassword(edited, *password);
        history.passwordChangedAt = at;
    }
    history.updatedAt = at;
    *target = std::move(edited);
    // A new role or password must be signed in with again.
    if (roleChanged || password) state.revokeTokensOf(id);
    return dataReply(adminUserJson(state, area, *state.account(id)));
}

QHttpServerResponse deleteUser(BackendState &state, UsersArea &area, qint64 callerId, qint64 id) {
    if (!state.account(id)) return notFoundReply();
    if (id == callerId)
        return messageReply(QStringLiteral("You cannot delete your own account."), Status::UnprocessableEntity);
    // Tokens, account and history are removed together, so no session or history entry is left
    // under an id that has no account.
    state.revokeTokensOf(id);
    std::erase_if(state.accounts, [id](const Account &account) { return account.id == id; });
    area.history.erase(id);
    return messageReply(QStringLiteral("User account deleted."));
}

// Handles both decisions; `approve` selects the outcome. A rejection reason is read only when
// rejecting.
QHttpServerResponse review(BackendState &state, UsersArea &area, const QHttpServerRequest &request,
                           qint64 callerId, qint64 id, bool approve) {
    Account *target = state.account(id);
    if (!target) return notFoundReply();
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    RequestValidator validator(*body);
    std::optional<QString> reason;
    if (!approve) reason = validator.nullableText("rejection_reason", kRejectionReasonMaxLength);
    if (!validator.passes()) return validator.failureReply();
    AccountHistory &history = area.of(id);
    // A decision can be made once: approving an account a second time finds it approved and ends
    // here. Accounts without an entry have just received the approved default from of(), so they
    // are refused too.
    if (!needsApproval(target->role) || history.approvalStatus != QLatin1String("pending")) {
        return messageReply(QStringLiteral("Only pending TOVRAN Staff and BDRRM accounts can be reviewed."),
                            Status::UnprocessableEntity);
    }
    const QString at = now();
    history.updatedAt = at;
    if (approve) {
        history.approvalStatus = QStringLiteral("approved");
        history.approvedBy = callerId;
        history.approvedAt = at;
    } else {
        history.approvalStatus = QStringLiteral("rejected");
        history.rejectedBy = callerId;
        history.rejectedAt = at;
        history.rejectionReason = reason;
        // A rejection ends the account's sessions. An approval leaves them running.
        state.revokeTokensOf(id);
    }
    return dataReply(adminUserJson(state, area, *target));
}

} // namespace

// The handlers keep a reference to `state`, which must therefore outlive the server's routes, and
// their own copies of the shared pointer to the area. The history starts empty on each call and is
// held in memory only.
void registerAdminUserRoutes(QHttpServer &server, BackendState &state) {
    using Method = QHttpServerRequest::Method;
    // Lives as long as the routes that share it.
    const UsersAreaRef area = std::make_shared<UsersArea>();
    server.route("/api/admin/users", Method::Get, [&state, area](const QHttpServerRequest &request) {
        return asManager(state, request, [&](qint64) { return listUsers(state, *area, request); });
    });
    server.route("/api/admin/users", Method::Post, [&state, area](const QHttpServerRequest &request) {
        // Creation alone goes through answerOnce. The administrator check sits inside the
        // callback, so it runs as part of the work handed over.
        return answerOnce(state, request, [&] {
            return asManager(state, request,
                             [&](qint64 callerId) { return createUser(state, *area, request, callerId); });
        });
    });
    // Does not clash with the id routes below: they take a number in this position, and none of
    // them answers GET.
    server.route("/api/admin/users/approvals", Method::Get, [&state, area](const QHttpServerRequest &request) {
        return asManager(state, request, [&](qint64) { return listApprovals(state, *area, request); });
    });
    server.route("/api/admin/users/<arg>", Method::Put, [&state, area](qint64 id, const QHttpServerRequest &request) {
        return asManager(state, request,
                         [&](qint64 callerId) { return updateUser(state, *area, request, callerId, id); });
    });
    server.route("/api/admin/users/<arg>", Method::Delete,
                 [&state, area](qint64 id, const QHttpServerRequest &request) {
                     return asManager(state, request,
                                      [&](qint64 callerId) { return deleteUser(state, *area, callerId, id); });
                 });
    server.route("/api/admin/users/<arg>/approve", Method::Patch,
                 [&state, area](qint64 id, const QHttpServerRequest &request) {
                     return asManager(state, request, [&](qint64 callerId) {
                         return review(state, *area, request, callerId, id, true);
                     });
                 });
    server.route("/api/admin/users/<arg>/reject", Method::Patch,
                 [&state, area](qint64 id, const QHttpServerRequest &request) {
                     return asManager(state, request, [&](qint64 callerId) {
                         return review(state, *area, request, callerId, id, false);
                     });
                 });
}

} // namespace devbackend
