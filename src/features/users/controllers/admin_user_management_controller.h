#pragma once

#include "core/network/api_exception.h"
#include "features/users/data/admin_user_api_service.h"

#include <QObject>

#include <optional>

namespace tovran {

// The state behind the users page: one page of the account directory, one
// page of the approval queue, the filters, five busy flags and the last
// message. Operations never throw; their failure's sentence lands in
// errorMessage().
class AdminUserManagementController : public QObject {
    Q_OBJECT
public:
    // Takes ownership of the service; creates one when none is given.
    explicit AdminUserManagementController(AdminUserApiService *service = nullptr, QObject *parent = nullptr);
    ~AdminUserManagementController() override;

    const QList<AdminUserModel> &users() const { return users_; }
    const QList<AdminUserModel> &pendingApprovals() const { return pendingApprovals_; }
    const AdminUsersPaginationMeta &usersMeta() const { return usersMeta_; }
    const AdminUsersPaginationMeta &approvalsMeta() const { return approvalsMeta_; }
    bool isLoadingUsers() const { return isLoadingUsers_; }
    // A directory or approvals page has answered at least once.
    bool hasLoadedUsers() const { return hasLoadedUsers_; }
    bool hasLoadedApprovals() const { return hasLoadedApprovals_; }
    // Why the last directory or approvals load failed, kept until one goes
    // through (the error message is shown once and cleared).
    const std::optional<QString> &usersLoadFailure() const { return usersLoadFailure_; }
    const std::optional<QString> &approvalsLoadFailure() const { return approvalsLoadFailure_; }
    bool isRefreshing() const { return isRefreshing_; }
    bool isMutating() const { return isMutating_; }
    bool isLoadingApprovals() const { return isLoadingApprovals_; }
    bool isReviewing() const { return isReviewing_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    // Why the last create or update failed, with the server's message per
    // field, for the form that sent it; none while one runs or once one went through.
    const std::optional<ApiException> &saveFailure() const { return saveFailure_; }
    const std::optional<QString> &successMessage() const { return successMessage_; }
    // Grows each time a message is set, so a repeated sentence still counts
    // as a new message.
    quint64 messageEvent() const { return messageEvent_; }

    const QString &searchQuery() const { return searchQuery_; }
    const std::optional<QString> &roleFilter() const { return roleFilter_; }
    std::optional<bool> isActiveFilter() const { return isActiveFilter_; }
    const std::optional<QString> &approvalStatusFilter() const { return approvalStatusFilter_; }
    int usersPage() const { return usersPage_; }
    int approvalsPage() const { return approvalsPage_; }

    // Setters store only; nothing is requested until a load.
    void setSearchQuery(const QString &text);
    void setRoleFilter(const QString &key);
    void setApprovalStatusFilter(const QString &value);
    void setIsActiveFilter(std::optional<bool> value) { isActiveFilter_ = value; }

    QCoro::Task<void> loadInitialData();
    QCoro::Task<void> loadUsers(bool resetPage = false);
    QCoro::Task<void> loadPendingApprovals(bool resetPage = false);
    QCoro::Task<void> refresh();
    QCoro::Task<void> applyFilters();
    QCoro::Task<void> clearFilters();
    QCoro::Task<void> nextPage();
    QCoro::Task<void> previousPage();
    QCoro::Task<void> nextApprovalsPage();
    QCoro::Task<void> previousApprovalsPage();

    QCoro::Task<std::optional<AdminUserModel>> createUser(AdminUserUpsertPayload payload);
    QCoro::Task<std::optional<AdminUserModel>> updateUser(qint64 id, AdminUserUpsertPayload payload);
    QCoro::Task<bool> deleteUser(qint64 id);
    QCoro::Task<bool> approveUser(AdminUserModel user);
    QCoro::Task<bool> rejectUser(AdminUserModel user, std::optional<QString> rejectionReason = std::nullopt);

    // Without a notification.
    void clearMessages();

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    enum class Decision { approve, reject };

    // Reads the lists again after a failure whose answer was lost, so the user sees whether the
    // change arrived; whether it was such a failure.
    QCoro::Task<bool> reloadAfterLostAnswer(std::exception_ptr failure);

    void notify();
    void setError(const QString &text);
    void setSuccess(const QString &text);
    // Sets the error message and the save failure together.
    void failSave(const std::exception_ptr &failure, bool lost, const QString &mayHaveHappened);
    QCoro::Task<bool> review(AdminUserModel user, Decision decision, std::optional<QString> rejectionReason);
    void replaceUserInDirectory(const AdminUserModel &user);
    void syncApprovalListAfterUserChange(const AdminUserModel &user);

    AdminUserApiService *service_;
    QList<AdminUserModel> users_;
    QList<AdminUserModel> pendingApprovals_;
    AdminUsersPaginationMeta usersMeta_;
    AdminUsersPaginationMeta approvalsMeta_;
    bool isLoadingUsers_ = false;
    bool hasLoadedUsers_ = false;
    bool hasLoadedApprovals_ = false;
    std::optional<QString> usersLoadFailure_;
    std::optional<QString> approvalsLoadFailure_;
    bool isRefreshing_ = false;
    bool isMutating_ = false;
    bool isLoadingApprovals_ = false;
    bool isReviewing_ = false;
    std::optional<QString> errorMessage_;
    std::optional<QString> successMessage_;
    std::optional<ApiException> saveFailure_;
    quint64 messageEvent_ = 0;
    QString searchQuery_;
    std::optional<QString> roleFilter_;
    std::optional<bool> isActiveFilter_;
    std::optional<QString> approvalStatusFilter_;
    int usersPage_ = 1;
    int approvalsPage_ = 1;
    bool disposed_ = false;
};

} // namespace tovran
