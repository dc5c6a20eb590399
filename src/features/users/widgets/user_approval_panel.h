#pragma once

#include "features/users/models/admin_users_response_model.h"

#include <QFrame>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tovran {

class BusySpinner;
class NotCurrentStrip;
class StateView;

// One account waiting for review, with its two decisions.
class UserApprovalCard : public QFrame {
public:
    UserApprovalCard(const AdminUserModel &user, bool isReviewing, std::function<void()> onApprove,
                     std::function<void()> onReject, QWidget *parent = nullptr);

    // "Mar 5, 2025 • 9:07 AM" in local time; "Not recorded" when blank; an
    // unreadable text is shown as it came.
    static QString formatDateTime(const std::optional<QString> &text);
    // Only a responder has a barangay scope.
    static QString scopeText(const AdminUserModel &user);
    static QString contactText(const AdminUserModel &user);
    static QString createdByText(const AdminUserModel &user);
    static QString requestedText(const AdminUserModel &user);

    QPushButton *approveButton() const { return approve_; }
    QPushButton *rejectButton() const { return reject_; }

private:
    QPushButton *approve_;
    QPushButton *reject_;
};

// The queue of accounts waiting for an administrator, one page at a time.
// It holds no state of its own: the users page hands it the controller's
// rows, paging and flags, and it reports the user's requests back.
class UserApprovalPanel : public QFrame {
    Q_OBJECT
public:
    explicit UserApprovalPanel(QWidget *parent = nullptr);

    // `loadFailure`: why the last load failed. Without a page that loaded, an
    // empty queue is a failure shown as such, never "Approval queue clear".
    void setData(QList<AdminUserModel> users, AdminUsersPaginationMeta meta, bool isLoading, bool isReviewing,
                 bool hasLoaded = true, std::optional<QString> loadFailure = std::nullopt);

    std::function<QCoro::Task<bool>(AdminUserModel)> onApprove;
    std::function<QCoro::Task<bool>(AdminUserModel, std::optional<QString>)> onReject;

    static QString reviewCountText(int total);
    static constexpr int reasonMaxLength = 1000;

    // The confirmations a card's buttons open.
    QCoro::Task<void> confirmApprove(AdminUserModel user);
    QCoro::Task<void> showRejectDialog(AdminUserModel user);

    const QList<UserApprovalCard *> &cards() const { return cards_; }

signals:
    void refreshRequested();
    void previousPageRequested();
    void nextPageRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    enum class Content { loading, empty, list, failed };

    void render();
    void applyColors();
    void showContent(Content content);

    QList<AdminUserModel> users_;
    AdminUsersPaginationMeta meta_;
    bool isLoading_ = false;
    bool isReviewing_ = false;
    bool hasLoaded_ = true;
    std::optional<QString> loadFailure_;
    std::optional<Content> shown_;

    QLabel *tileIcon_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *count_ = nullptr;
    QToolButton *refresh_ = nullptr;
    BusySpinner *refreshSpinner_ = nullptr;
    QStackedWidget *content_ = nullptr;
    StateView *failed_ = nullptr;
    NotCurrentStrip *notCurrent_ = nullptr;
    QWidget *list_ = nullptr;
    QVBoxLayout *listLayout_ = nullptr;
    QWidget *footer_ = nullptr;
    QLabel *range_ = nullptr;
    QLabel *pageLabel_ = nullptr;
    QToolButton *previous_ = nullptr;
    QToolButton *next_ = nullptr;
    QList<UserApprovalCard *> cards_;
    // The rows the cards were built from.
    std::optional<QList<AdminUserModel>> cardsShow_;
    bool restyle_ = false;
};

} // namespace tovran
