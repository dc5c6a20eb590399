#pragma once

#include "core/auth/auth_session.h"
#include "features/console/widgets/shell_popup_menu.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace tovran {

class ShellElidedLabel;


enum class AccountMenuAction { profile, icon, settings, logout, logoutAll };

// The account's name and role as the console shows them, with their
// fallbacks for blank values.
QString accountDisplayName(const AuthSession &session);
QString accountRoleText(const AuthSession &session);

// The face of the account menu: icon, name, role and a chevron.
class AccountMenuButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AccountMenuButton(QWidget *parent = nullptr);
    void setAccount(const QString &name, const QString &role, const QString &icon);
    QString name() const { return name_; }
    QString role() const { return role_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The face without the name and role, for a bar too narrow for them; the
    // name is in the menu's header and the tooltip.
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString name_;
    QString role_;
    QString icon_;
    bool hovered_ = false;
    bool compact_ = false;
};

// How the top bar shares its width, narrowest last: the search box narrows
// and then goes, then the account button drops its name; the title keeps
// room for its first words throughout.
struct DashboardTopBarFit {
    int searchWidth = 0; // 0: hidden
    bool compactAccount = false;
};
DashboardTopBarFit fitDashboardTopBar(int barWidth, int bellWidth, int accountWidth);

// The strip above the console's pages: the page's title and subtitle, a
// search box, notifications and the account menu. It holds no state and acts
// only through the console's callbacks.
class DashboardTopBar : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onProfile;
        std::function<void()> onChooseIcon;
        std::function<void()> onSettings;
        std::function<void()> onLogout;
        std::function<void()> onLogoutAll;
    };

    static constexpr int defaultMenuActionDelayMs = 150;

    explicit DashboardTopBar(Callbacks callbacks, QWidget *parent = nullptr);

    // The console rebuilds the bar with the current page and session.
    void setContent(const QString &title, const QString &subtitle, const AuthSession &session,
                    const QString &accountIcon);
    // The pause between a menu choice and its action, so the menu is seen closing first.
    void setMenuActionDelayMs(int ms) { menuActionDelayMs_ = ms; }

    QString title() const;
    QString subtitle() const;
    QLineEdit *searchField() const { return search_; }
    QAbstractButton *notificationsButton() const { return notifications_; }
    AccountMenuButton *accountButton() const { return account_; }

    void openAccountMenu();
    ShellPopupMenu *accountMenu() const { return menu_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void choose(AccountMenuAction action);
    void fitToWidth();

    Callbacks callbacks_;
    std::optional<AuthSession> session_;
    QString accountIcon_;
    int menuActionDelayMs_ = defaultMenuActionDelayMs;
    ShellElidedLabel *title_;
    ShellElidedLabel *subtitle_;
    QLineEdit *search_;
    QAbstractButton *notifications_;
    AccountMenuButton *account_;
    QPointer<ShellPopupMenu> menu_;
};

} // namespace tovran
