#pragma once

#include "features/users/controllers/admin_user_management_controller.h"
#include "features/users/pages/users_page_rules.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tovran {

class AdminUserFormDialog;
class AppPanel;
class AuthController;
class BusySpinner;
class NotCurrentStrip;
class StateView;
class UserApprovalPanel;

// The console's user administration: the account directory with its
// filters, paging and actions, beside or below the approval queue. Accounts
// that may not manage users see a refusal instead. The page owns its
// controller; closing the page closes its connection.
class UsersPage : public QWidget {
    Q_OBJECT
public:
    explicit UsersPage(AuthController *auth, QWidget *parent = nullptr);
    ~UsersPage() override;

    AdminUserManagementController *controller() const { return controller_; }
    UserApprovalPanel *approvalPanel() const { return queue_; }

    // The page's actions, as its buttons run them.
    void applyFilters();
    void clearFilters();
    QCoro::Task<void> openCreateUser();
    QCoro::Task<void> openEditUser(AdminUserModel user);
    QCoro::Task<void> confirmDeleteUser(AdminUserModel user);
    // A decision from the approval queue; after it the focus goes to the
    // account's row in the directory.
    QCoro::Task<bool> reviewFromQueue(AdminUserModel user, bool approve, std::optional<QString> reason);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildRefusal();
    QWidget *buildToolbar();
    QWidget *buildDirectory();
    void applyStyles();

    void handleControllerChanged();
    void render();
    void renderToolbar();
    void renderDirectory();
    void renderRows();
    void relayout();
    // The search box takes what the filter row can spare of its width.
    void fitSearchTo(int toolbarWidth);

    // Shows the account form; `editedId` none creates an account.
    QCoro::Task<void> openUserForm(AdminUserFormDialog *dialog, std::optional<qint64> editedId);
    // Saves through the controller; throws the failure for the form to show it.
    static QCoro::Task<std::optional<AdminUserModel>> saveFromForm(QPointer<UsersPage> page,
                                                                   std::optional<qint64> editedId,
                                                                   AdminUserUpsertPayload payload);
    // The form kept while its user signed in again, opened again.
    void reopenKeptForm();
    void focusUserRow(qint64 id);

    bool isSignedInAccount(const AdminUserModel &user) const;
    QWidget *identity(const AdminUserModel &user, QWidget *parent) const;
    QWidget *tableRow(const AdminUserModel &user, QWidget *parent);
    QWidget *card(const AdminUserModel &user, QWidget *parent);
    QWidget *tableHeader(QWidget *parent) const;
    qint64 signedInId() const;

    QPointer<AuthController> auth_;
    AdminUserManagementController *controller_;
    quint64 lastShownMessage_ = 0;
    // A form's save is under way: its failure shows in the form, not under it.
    bool savingFromForm_ = false;
    bool rowsAsTable_ = true;
    bool renderedAsTable_ = true;
    // What the rows on screen were built from: the controller notifies many
    // times while a page loads, and the rows are rebuilt only when these change.
    std::optional<QList<AdminUserModel>> renderedUsers_;
    qint64 renderedSignedInId_ = -1;

    QStackedLayout *root_ = nullptr;
    QWidget *refusal_ = nullptr;
    QWidget *content_ = nullptr;
    QScrollArea *contentScroll_ = nullptr;

    // Refusal.
    StateView *refusalView_ = nullptr;

    // Toolbar.
    AppPanel *toolbar_ = nullptr;
    QLabel *toolbarTile_ = nullptr;
    QLabel *toolbarTitle_ = nullptr;
    QLabel *counts_ = nullptr;
    QPushButton *refresh_ = nullptr;
    BusySpinner *refreshSpinner_ = nullptr;
    QPushButton *create_ = nullptr;
    QLineEdit *search_ = nullptr;
    QComboBox *roleFilter_ = nullptr;
    QComboBox *statusFilter_ = nullptr;
    QComboBox *approvalFilter_ = nullptr;
    QPushButton *apply_ = nullptr;
    QToolButton *clear_ = nullptr;
    QWidget *filterActions_ = nullptr;
    QList<QLabel *> filterIcons_;

    // Directory.
    QStackedWidget *directory_ = nullptr;
    StateView *directoryState_ = nullptr;
    NotCurrentStrip *notCurrent_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QScrollArea *rowsScroll_ = nullptr;
    QWidget *pagination_ = nullptr;
    QLabel *range_ = nullptr;
    QLabel *pageLabel_ = nullptr;
    QToolButton *previous_ = nullptr;
    QToolButton *next_ = nullptr;

    UserApprovalPanel *queue_ = nullptr;
};

} // namespace tovran
