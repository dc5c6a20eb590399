#pragma once

#include "features/users/models/admin_user_model.h"

#include <QList>

#include <optional>

namespace tovran {

// Paging of one list page; the paginator keys stand beside the rows.
struct AdminUsersPaginationMeta {
    int currentPage = 1;
    int lastPage = 1;
    int perPage = 20;
    int total = 0;
    std::optional<int> from;
    std::optional<int> to;

    static AdminUsersPaginationMeta fromJson(const Json &object);
    // The meta of an unpaged list of n rows.
    static AdminUsersPaginationMeta singlePage(int count);
    QString rangeLabel() const;

    bool operator==(const AdminUsersPaginationMeta &) const = default;
};

// A list element that is not an object.
class AdminUserRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AdminUsersResponseModel {
    QList<AdminUserModel> users;
    AdminUsersPaginationMeta meta;

    // Reads the value under the reply's "data": a bare array of rows, or an
    // object holding the rows under "data" (or "users") beside the paginator
    // keys. Any other shape is an empty page; throws AdminUserRecordError
    // when a row is not an object.
    static AdminUsersResponseModel fromData(const Json &value);
};

} // namespace tovran
