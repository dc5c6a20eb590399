/*
 * Keeps one page of accounts and one page of pending approvals in step with the service, and runs
 * creation, update, deletion, approval and rejection against it. The operations that call the
 * service share one path: leave if disposed or already busy, raise a busy flag, notify, await the
 * answer, check that the controller still lives, store the result or the error, lower the flag and
 * notify again. A successful change then updates the lists, by reloading them or by editing rows
 * in place. Listeners get a bare changed signal and read the state through the getters.
 */
#include "features/users/controllers/admin_user_management_controller.h"

#include "core/network/api_exception.h"

#include <QPointer>

namespace tovran {

namespace {
// Blank text and the key "all" both mean no filter. The comparison follows trimming and is
// case-sensitive: " all " gives no filter, while "All" is kept as a value.
std::optional<QString> filterValue(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("all")) return std::nullopt;
    return trimmed;
}
} // namespace

AdminUserManagementController::AdminUserManagementController(AdminUserApiService *service, QObject *parent)
    : QObject(parent), service_(service ? service : new AdminUserApiService) {
    // This covers a service passed in as well: Qt deletes it together with this controller, so two
    // controllers must not be given the same one.
    service_->setParent(this);
}

AdminUserManagementController::~AdminUserManagementController() { dispose(); }

// Takes effect once, whether called by the owner or by the destructor. The flag goes up before the
// service is disposed, so an operation that resumes during teardown sees it and stops. A QPointer
// alone would not cover that moment, since it is cleared later, in the QObject destructor.
void AdminUserManagementController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    service_->dispose();
}

void AdminUserManagementController::notify() {
    if (!disposed_) emit changed();
}

void AdminUserManagementController::setError(const QString &text) {
    errorMessage_ = text;
    ++messageEvent_;
}

void AdminUserManagementController::setSuccess(const QString &text) {
    successMessage_ = text;
    ++messageEvent_;
}

// Rethrowing is how the stored exception's type is found. An ApiException is kept whole, so the
// form gets more than its sentence; other exceptions are reduced to a description. A lost answer
// comes first and replaces the failure, because the outcome on the server is then unknown.
void AdminUserManagementController::failSave(const std::exception_ptr &failure, bool lost,
                                             const QString &mayHaveHappened) {
    if (lost) {
        saveFailure_ = ApiException(lostAnswerSentence(mayHaveHappened));
    } else if (!failure) {
        // std::rethrow_exception must not be given a null pointer, so a missing result without an
        // exception is handled apart.
        saveFailure_ = ApiException(failureDescription(failure));
    } else {
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException &error) {
            saveFailure_ = error;
        } catch (...) {
            saveFailure_ = ApiException(failureDescription(failure));
        }
    }
    setError(saveFailure_->message());
}

void AdminUserManagementController::clearMessages() {
    errorMessage_.reset();
    successMessage_.reset();
}

void AdminUserManagementController::setSearchQuery(const QString &text) { searchQuery_ = text.trimmed(); }
void AdminUserManagementController::setRoleFilter(const QString &key) { roleFilter_ = filterValue(key); }
void AdminUserManagementController::setApprovalStatusFilter(const QString &value) {
    approvalStatusFilter_ = filterValue(value);
}

// A QCoro task starts running when it is called, so both requests are under way before the first
// await. Awaiting each call in place would run them one after the other. No member is used after
// the awaits, so no check on the controller's life is needed.
QCoro::Task<void> AdminUserManagementController::loadInitialData() {
    auto usersTask = loadUsers();
    auto approvalsTask = loadPendingApprovals();
    co_await std::move(usersTask);
    co_await std::move(approvalsTask);
}

// A call made while a load runs returns at once, is not queued and does not apply resetPage. After
// an answer the page number comes from the reply: if page 5 was asked for and the reply says 3,
// usersPage_ becomes 3.
QCoro::Task<void> AdminUserManagementController::loadUsers(bool resetPage) {
    if (disposed_ || isLoadingUsers_) co_return;
    // The controller can be deleted while this coroutine is suspended, and self is null
    // afterwards. The checks after an await must test self before disposed_, since reading a
    // member of a deleted object is undefined.
    QPointer<AdminUserManagementController> self(this);
    if (resetPage) usersPage_ = 1;
    isLoadingUsers_ = true;
    clearMessages();
    notify();

    std::optional<AdminUsersResponseModel> reply;
    std::exception_ptr failure;
    try {
        // Local copies hold this request's filters steady while it is awaited, even if a setter
        // runs in the meantime.
        const auto approvalStatus = approvalStatusFilter_;
        const auto role = roleFilter_;
        const QString search = searchQuery_;
        reply = co_await service_->fetchUsers(approvalStatus, isActiveFilter_, usersPage_, role, search);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || disposed_) co_return;
    if (reply) {
        users_ = std::move(reply->users);
        usersMeta_ = reply->meta;
        hasLoadedUsers_ = true;
        usersLoadFailure_.reset();
        // The server's page number wins.
        usersPage_ = usersMeta_.currentPage;
    } else {
        // The rows and paging data of the last good answer stay in place, so a failed reload does
        // not empty the list.
        usersLoadFailure_ = failureDescription(failure);
        setError(*usersLoadFailure_);
    }
    isLoadingUsers_ = false;
    notify();
}

// Follows loadUsers with its own flag, page and failure text, so the two can run side by side.
// They share errorMessage_: if both fail, the later sentence stays there, while each load failure
// keeps its own.
QCoro::Task<void> AdminUserManagementController::loadPendingApprovals(bool resetPage) {
    if (disposed_ || isLoadingApprovals_) co_return;
    QPointer<AdminUserManagementController> self(this);
    if (resetPage) approvalsPage_ = 1;
    isLoadingApprovals_ = true;
    // A decision's success text set just before this reload must survive it.
    errorMessage_.reset();
    notify();

    std::optional<AdminUsersResponseModel> reply;
    std::exception_ptr failure;
    try {
        reply = co_await service_->fetchApprovals(approvalsPage_);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || disposed_) co_return;
    if (reply) {
        pendingApprovals_ = std::move(reply->users);
        approvalsMeta_ = reply->meta;
        hasLoadedApprovals_ = true;
        approvalsLoadFailure_.reset();
        approvalsPage_ = approvalsMeta_.currentPage;
    } else {
        approvalsLoadFailure_ = failureDescription(failure);
        setError(*approvalsLoadFailure_);
    }
    isLoadingApprovals_ = false;
    notify();
}

// isRefreshing_ spans both loads and falls when the slower one is done, whereas the flag of each
// list falls with its own answer.
QCoro::Task<void> AdminUserManagementController::refresh() {
    if (disposed_ || isRefreshing_) co_return;
    QPointer<AdminUserManagementController> self(this);
    isRefreshing_ = true;
    clearMessages();
    notify();
    auto usersTask = loadUsers();
    auto approvalsTask = loadPendingApprovals();
    co_await std::move(usersTask);
    co_await std::move(approvalsTask);
    if (!self || disposed_) co_return;
    isRefreshing_ = false;
    notify();
}

QCoro::Task<void> AdminUserManagementController::applyFilters() { return loadUsers(true); }

// Not a coroutine itself: the filters are reset at once, and the caller receives the task of
// loadUsers.
QCoro::Task<void> AdminUserManagementController::clearFilters() {
    searchQuery_.clear();
    roleFilter_.reset();
    isActiveFilter_.reset();
    approvalStatusFilter_.reset();
    return loadUsers(true);
}

// The next page is counted from the last answer, not from usersPage_. On page 2 of 5 this asks for
// 3; if that fails, the paging data still says 2, so another call asks for 3 again instead of
// skipping to 4.
QCoro::Task<void> AdminUserManagementController::nextPage() {
    if (usersMeta_.currentPage >= usersMeta_.lastPage) co_return;
    usersPage_ = usersMeta_.currentPage + 1;
    auto load = loadUsers();
    co_await std::move(load);
}

QCoro::Task<void> AdminUserManagementController::previousPage() {
    if (usersMeta_.currentPage <= 1) co_return;
    usersPage_ = usersMeta_.currentPage - 1;
    auto load = loadUsers();
    co_await std::move(load);
}

QCoro::Task<void> AdminUserManagementController::nextApprovalsPage() {
    if (approvalsMeta_.currentPage >= approvalsMeta_.lastPage) co_return;
    approvalsPage_ = approvalsMeta_.currentPage + 1;
    auto load = loadPendingApprovals();
    co_await std::move(load);
}

QCoro::Task<void> AdminUserManagementController::previousApprovalsPage() {
    if (approvalsMeta_.currentPage <= 1) co_return;
    approvalsPage_ = approvalsMeta_.currentPage - 1;
    auto load = loadPendingApprovals();
    co_await std::move(load);
}

// True means that the answer was lost and the lists were read again, whether or not those reads
// succeeded. It is false for other failures, and also if the controller was deleted meanwhile, so
// callers must check their own self before using any member.
QCoro::Task<bool> AdminUserManagementController::reloadAfterLostAnswer(std::exception_ptr failure) {
    if (!failure || !isAnswerLost(failure) || disposed_) co_return false;
    // The change may have reached the server: the lists read again show whether it did.
    QPointer<AdminUserManagementController> self(this);
    auto usersTask = loadUsers();
    auto approvalsTask = loadPendingApprovals(true);
    co_await std::move(usersTask);
    co_await std::move(approvalsTask);
    co_return bool(self);
}

// isMutating_ is shared with updateUser and deleteUser, so one of these runs at a time, and it
// stays up through the reloads that follow. The payload is taken by value because a coroutine
// outlives the call expression that started it.
QCoro::Task<std::optional<AdminUserModel>> AdminUserManagementController::createUser(AdminUserUpsertPayload payload) {
    if (disposed_ || isMutating_) co_return std::nullopt;
    QPointer<AdminUserManagementController> self(this);
    isMutating_ = true;
    saveFailure_.reset();
    clearMessages();
    notify();

    std::optional<AdminUserModel> created;
    std::exception_ptr failure;
    try {
        created = co_await service_->createUser(std::move(payload));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || disposed_) co_return std::nullopt;
    // The recovery stands outside the catch block because C++ does not allow co_await inside a
    // handler; that is why the exception was stored first.
    if (!created) {
        auto checking = reloadAfterLostAnswer(failure);
        const bool lost = co_await std::move(checking);
        if (!self || disposed_) co_return std::nullopt;
        failSave(failure, lost, QStringLiteral("The user may have been created"));
        isMutating_ = false;
        notify();
        co_return std::nullopt;
    }

    // The directory keeps its page and filters, while the approval queue goes back to page 1. A
    // failed reload does not undo the result: the created account is still returned.
    auto usersTask = loadUsers();
    auto approvalsTask = loadPendingApprovals(true);
    co_await std::move(usersTask);
    co_await std::move(approvalsTask);
    if (!self || disposed_) co_return std::nullopt;
    // Set only now: the directory reload clears both messages when it starts.
    setSuccess(created->isApprovalPending()
                   ? QStringLiteral("User account created and is pending TOVRAN Admin approval.")
                   : QStringLiteral("User account created successfully."));
    isMutating_ = false;
    notify();
    co_return created;
}

// Unlike createUser, a success here sends no further request: the returned account is written into
// both lists. The lists are read again just when the answer was lost.
QCoro::Task<std::optional<AdminUserModel>> AdminUserManagementController::updateUser(qint64 id,
                                                                                     AdminUserUpsertPayload payload) {
    if (disposed_ || isMutating_) co_return std::nullopt;
    QPointer<AdminUserManagementController> self(this);
    isMutating_ = true;
    saveFailure_.reset();
    clearMessages();
    notify();

    std::optional<AdminUserModel> updated;
    std::exception_ptr failure;
    try {
        updated = co_await service_->updateUser(id, std::move(payload));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || disposed_) co_return std::nullopt;
    if (updated) {
        // No load runs on this path, so the success message can be set straight away without being
        // cleared.
        replaceUserInDirectory(*updated);
        syncApprovalListAfterUserChange(*updated);
        setSuccess(updated->isApprovalPending()
                       ? QStringLiteral("User account updated and is pending TOVRAN Admin approval.")
                       : QStringLiteral("User account updated successfully."));
    } else {
        auto checking = reloadAfterLostAnswer(failure);
        const bool lost = co_await std::move(checking);
        if (!self || disposed_) co_return std::nullopt;
        failSave(failure, lost, QStringLiteral("The change may have been saved"));
    }
    isMutating_ = false;
    notify();
    co_return updated;
}

// Leaves saveFailure_ alone, since that belongs to create and update; a failure here shows up in
// the error message and the false result.
QCoro::Task<bool> AdminUserManagementController::deleteUser(qint64 id) {
    if (disposed_ || isMutating_) co_return false;
    QPointer<AdminUserManagementController> self(this);
    isMutating_ = true;
    clearMessages();
    notify();

    std::exception_ptr failure;
    try {
        co_await service_->deleteUser(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || disposed_) co_return false;
    if (failure) {
        auto checking = reloadAfterLostAnswer(failure);
        const bool lost = co_await std::move(checking);
        if (!self || disposed_) co_return false;
        setError(lost ? lostAnswerSentence(QStringLiteral("The user may have been deleted"))
                      : failureDescription(failure));
        isMutating_ = false;
        notify();
        co_return false;
    }

    // The page that held only the deleted account would come back empty.
    if (users_.size() == 1 && usersMeta_.currentPage > 1) usersPage_ = usersMeta_.currentPage - 1;
    // usersPage_ has to be settled before this call, because the request is built as soon as the
    // task starts. If page 3 held one account, page 2 is requested.
    auto usersTask = loadUsers();
    auto approvalsTask = loadPendingApprovals(true);
    co_await std::move(usersTask);
    co_await std::move(approvalsTask);
    if (!self || disposed_) co_return false;
    setSuccess(QStringLiteral("User account deleted successfully."));
    isMutating_ = false;
    notify();
    co_return true;
}

// The account is moved into review, whose coroutine frame owns it across the awaits, so the caller
// need not keep it alive.
QCoro::Task<bool> AdminUserManagementController::approveUser(AdminUserModel user) {
    return review(std::move(user), Decision::approve, std::nullopt);
}

QCoro::Task<bool> AdminUserManagementController::rejectUser(AdminUserModel user,
                                                            std::optional<QString> rejectionReason) {
    return review(std::move(user), Decision::reject, std::move(rejectionReason));
}

// Shared path of approval and rejection. Its flag is separate from isMutating_, so a review does
// not wait for a create, update or delete, but two reviews cannot overlap.
QCoro::Task<bool> AdminUserManagementController::review(AdminUserModel user, Decision decision,
                                                        std::optional<QString> rejectionReason) {
    if (disposed_ || isReviewing_) co_return false;
    QPointer<AdminUserManagementController> self(this);
    isReviewing_ = true;
    clearMessages();
    notify();

    std::optional<AdminUserModel> decided;
    std::exception_ptr failure;
    try {
        if (decision == Decision::approve) {
            decided = co_await service_->approveUser(user.id);
        } else {
            decided = co_await service_->rejectUser(user.id, std::move(rejectionReason));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || disposed_) co_return false;
    if (!decided) {
        setError(failureDescription(failure));
        isReviewing_ = false;
        notify();
        co_return false;
    }

    replaceUserInDirectory(*decided);
    // The earlier size tells a queue emptied by this decision from one that was empty before. With
    // one row on page 2, the size goes from 1 to 0 and page 1 is requested next; on page 1 the
    // number stays.
    const qsizetype rowsBefore = pendingApprovals_.size();
    pendingApprovals_.removeIf([&](const AdminUserModel &row) { return row.id == decided->id; });
    // Deciding the last row of a later page steps back, as deleting does,
    // rather than reloading a page that no longer exists.
    if (rowsBefore > 0 && pendingApprovals_.isEmpty() && approvalsMeta_.currentPage > 1) {
        approvalsPage_ = approvalsMeta_.currentPage - 1;
    }
    setSuccess(decided->name + (decision == Decision::approve ? QStringLiteral(" has been approved.")
                                                              : QStringLiteral(" has been rejected.")));
    // The decision has been made by now, so the result is true even if this reload fails; the
    // failure then appears as an error message beside the success text.
    auto reload = loadPendingApprovals();
    co_await std::move(reload);
    if (!self || disposed_) co_return false;
    isReviewing_ = false;
    notify();
    co_return true;
}

// Matches by id and keeps the row's position. An account that is not on the loaded page is put at
// the top, so the list can be one row longer than the page until the next load; the paging data is
// not changed.
void AdminUserManagementController::replaceUserInDirectory(const AdminUserModel &user) {
    for (auto &row : users_) {
        if (row.id == user.id) {
            row = user;
            return;
        }
    }
    users_.prepend(user);
}

// Membership follows canReviewApproval: an account that no longer qualifies is removed, one
// already listed is replaced in place, and a newly qualifying one goes to the top. Removing an
// account that is not listed does nothing.
void AdminUserManagementController::syncApprovalListAfterUserChange(const AdminUserModel &user) {
    if (!user.canReviewApproval()) {
        pendingApprovals_.removeIf([&](const AdminUserModel &row) { return row.id == user.id; });
        return;
    }
    for (auto &row : pendingApprovals_) {
        if (row.id == user.id) {
            row = user;
            return;
        }
    }
    pendingApprovals_.prepend(user);
}

} // namespace tovran
