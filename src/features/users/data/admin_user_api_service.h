/*
 * Declares the coroutine interface to account administration: two paged lists, create, update,
 * delete and the two approval decisions. One object owns its HTTP client and one idempotency key,
 * which creation alone uses, and dispose() closes the client for good.
 */
#pragma once

#include "core/config/api_config.h"
#include "core/auth/authenticated_api_client.h"
#include "core/network/idempotency_key.h"
#include "features/users/models/admin_user_upsert_payload.h"
#include "features/users/models/admin_users_response_model.h"

#include <QObject>

#include <optional>

namespace tovran {

// The backend's account administration under "/admin/users". Every failure is
// an ApiException whose sentence users may read.
class AdminUserApiService : public QObject {
    Q_OBJECT
public:
    // Sent as per_page by both lists; the paging model falls back to the same 20 when a reply
    // names no size.
    static constexpr int pageSize = 20;

    explicit AdminUserApiService(QObject *parent = nullptr);
    ~AdminUserApiService() override;

    // Taken by value so that the coroutine's frame owns the filters and does not depend on the
    // caller's temporaries.
    QCoro::Task<AdminUsersResponseModel> fetchUsers(std::optional<QString> approvalStatus,
                                                    std::optional<bool> isActive, int page,
                                                    std::optional<QString> role, QString search);
    QCoro::Task<AdminUsersResponseModel> fetchApprovals(int page);
    QCoro::Task<AdminUserModel> createUser(AdminUserUpsertPayload payload);
    QCoro::Task<AdminUserModel> updateUser(qint64 id, AdminUserUpsertPayload payload);
    QCoro::Task<void> deleteUser(qint64 id);
    QCoro::Task<AdminUserModel> approveUser(qint64 id);
    QCoro::Task<AdminUserModel> rejectUser(qint64 id, std::optional<QString> rejectionReason);

    // The directory query in the order it is sent.
    static QueryParameters directoryQuery(const std::optional<QString> &approvalStatus,
                                          std::optional<bool> isActive, int page, const std::optional<QString> &role,
                                          const QString &search);

    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    // A child of this object, created in the constructor; after dispose() it is closed but still
    // allocated.
    AuthenticatedApiClient *client_;
    // Lives longer than one createUser() call, so that a failed attempt leaves its key for the
    // next.
    IdempotencyKey createKey_;
    bool disposed_ = false;
};

} // namespace tovran
