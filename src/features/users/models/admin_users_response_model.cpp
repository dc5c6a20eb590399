/*
 * Turns a user list in either of two shapes, a bare array or an object with paging keys, into rows
 * and paging numbers. fromData() tells the shapes apart and readRows() builds the users; the
 * paging is read from the object or worked out from the number of rows.
 */
#include "features/users/models/admin_users_response_model.h"

namespace tovran {

namespace {
// A value that is no integer comes back unset, so that each caller can choose its own default.
std::optional<int> readInt(const Json &value) {
    if (const auto number = jsonToInteger(value)) return static_cast<int>(*number);
    return std::nullopt;
}

// One element that is not an object fails the whole list; the rows read before it are discarded
// with it.
QList<AdminUserModel> readRows(const Json &rows) {
    QList<AdminUserModel> users;
    users.reserve(static_cast<qsizetype>(rows.size()));
    for (const auto &element : rows) {
        if (!element.is_object()) throw AdminUserRecordError("Every user record must be an object.");
        users << AdminUserModel::fromJson(element);
    }
    return users;
}
} // namespace

AdminUsersPaginationMeta AdminUsersPaginationMeta::fromJson(const Json &object) {
    AdminUsersPaginationMeta meta;
    meta.currentPage = readInt(jsonMember(object, "current_page")).value_or(1);
    meta.lastPage = readInt(jsonMember(object, "last_page")).value_or(1);
    meta.perPage = readInt(jsonMember(object, "per_page")).value_or(20);
    meta.total = readInt(jsonMember(object, "total")).value_or(0);
    // These two get no default: unset is what makes rangeLabel() say "No users".
    meta.from = readInt(jsonMember(object, "from"));
    meta.to = readInt(jsonMember(object, "to"));
    return meta;
}

// 7 rows give 7 per page and the range 1 to 7 of 7; 0 rows keep a page size of 20 and leave the
// range unset.
AdminUsersPaginationMeta AdminUsersPaginationMeta::singlePage(int count) {
    AdminUsersPaginationMeta meta;
    meta.perPage = count == 0 ? 20 : count;
    meta.total = count;
    if (count > 0) {
        meta.from = 1;
        meta.to = count;
    }
    return meta;
}

// A second page of 20 out of 45 reads "21-40 of 45 users".
QString AdminUsersPaginationMeta::rangeLabel() const {
    if (total <= 0 || !from || !to) return QStringLiteral("No users");
    return QStringLiteral("%1-%2 of %3 users").arg(*from).arg(*to).arg(total);
}

AdminUsersResponseModel AdminUsersResponseModel::fromData(const Json &value) {
    if (value.is_array()) {
        auto users = readRows(value);
        // Counted before users is moved out on the next line.
        const auto meta = AdminUsersPaginationMeta::singlePage(static_cast<int>(users.size()));
        return {std::move(users), meta};
    }
    if (value.is_object()) {
        const Json &data = jsonMember(value, "data");
        // "users" is consulted only when "data" is absent or null; an empty array under "data" is
        // taken as it is.
        const Json &rows = data.is_null() ? jsonMember(value, "users") : data;
        if (!rows.is_array()) return {};
        return {readRows(rows), AdminUsersPaginationMeta::fromJson(value)};
    }
    return {};
}

} // namespace tovran
