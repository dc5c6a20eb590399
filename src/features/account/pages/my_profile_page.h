/*
 * Declares the account page's widget, which ties together profile fields it holds directly, a
 * PasswordChangeForm that carries out the password change, and one PreferenceSwitch per preference
 * key. The session controller is reached through a guarded pointer, while child widgets are raw
 * pointers that start null. The page's actions are coroutines, so control can return to the event
 * loop while one is pending. Wide and narrow arrangements have a scroll area each, and labels
 * showing the same session value are listed under one key.
 */
#pragma once

#include "core/auth/auth_session.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <map>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QStackedLayout;
class QVBoxLayout;

namespace tovran {

class AuthController;
class ElidedLabel;
class FormTextField;
class PasswordChangeForm;
class PreferenceSwitch;

// The signed-in office user's own account: who they are, their name, e-mail
// and contact number (confirmed by the current password), their account icon,
// notification switches and password, and signing out here or everywhere.
class MyProfilePage : public QWidget {
    Q_OBJECT
public:
    explicit MyProfilePage(std::function<void()> onChooseIcon, QWidget *parent = nullptr);
    ~MyProfilePage() override;

    bool isWideLayout() const { return wide_; }
    bool showsNoSessionText() const;
    bool preferenceValue(const QString &key) const;

    FormTextField *nameField() const { return name_; }
    FormTextField *emailField() const { return email_; }
    FormTextField *contactField() const { return contact_; }
    FormTextField *profilePasswordField() const { return profilePassword_; }
    // The page keeps no pointer of its own to this field or the next two: PasswordChangeForm holds
    // them. That class is only forward-declared here, so these getters cannot have inline bodies.
    FormTextField *currentPasswordField() const;
    FormTextField *newPasswordField() const;
    FormTextField *confirmPasswordField() const;
    PreferenceSwitch *preferenceSwitch(const QString &key) const;
    // Every control that starts an action; all are disabled while one runs.
    QList<QWidget *> actionControls() const;
    QPushButton *saveProfileButton() const { return saveProfile_; }
    QPushButton *resetButton() const { return reset_; }
    QPushButton *savePreferencesButton() const { return savePreferences_; }
    QPushButton *changePasswordButton() const;
    QPushButton *signOutButton() const { return signOut_; }
    QPushButton *signOutAllButton() const { return signOutAll_; }
    // The texts now shown for one session value ("name", "role", "email", "contact",
    // "barangay", "userId", "status") in the current layout.
    QStringList shownTexts(const QString &key) const;

    // A QCoro task starts at the call and runs on even if the returned Task is dropped. A member
    // coroutine holds only a raw `this`, so the page may be gone after any co_await and must be
    // checked before members are touched.
    QCoro::Task<void> saveProfile();
    void resetProfileForm();
    QCoro::Task<void> saveNotificationPreferences();
    QCoro::Task<void> changePassword();
    QCoro::Task<void> confirmLogout();
    QCoro::Task<void> confirmLogoutAll();

protected:
    bool event(QEvent *event) override;
    // Qt calls this only for objects the filter was installed on; returning true keeps the event
    // from reaching them.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildCard(const QString &icon, const QString &title, const QString &subtitle, QWidget *content);
    QWidget *buildPersonalCard();
    QWidget *buildNotificationsCard();
    QWidget *buildSecurityCard();
    void buildWideLayout();
    void buildNarrowLayout();
    QWidget *buildOverviewStrip();
    QWidget *buildOverviewCard();
    QWidget *buildDetailsStrip();
    QWidget *buildDetailsCard();
    QPushButton *newChooseIconButton();
    ElidedLabel *sessionText(const QString &key, const QFont &font, int maxLines);
    void attachSession();
    void fillFromSession();
    void render();
    void applyLayout(int width);
    void applyOverviewCardWidth(int width);
    void setPreferences(const NotificationPreferences &preferences);

    // Calling an empty std::function throws, so this needs a target or a test before use.
    std::function<void()> onChooseIcon_;
    // Turns null when the controller is destroyed, so test it before each use, also after a
    // suspension.
    QPointer<AuthController> auth_;
    bool initialized_ = false;
    // False means narrow but is also the value before any layout, so it cannot tell the two apart
    // alone.
    bool wide_ = false;
    bool layoutSet_ = false;
    NotificationPreferences preferences_ = AuthSession::defaultNotificationPreferences();

    QStackedLayout *stack_ = nullptr;
    QLabel *noSession_ = nullptr;
    QScrollArea *wideScroll_ = nullptr;
    QScrollArea *narrowScroll_ = nullptr;
    QBoxLayout *wideCards_ = nullptr;
    QVBoxLayout *narrowColumn_ = nullptr;
    QWidget *personalCard_ = nullptr;
    QWidget *notificationsCard_ = nullptr;
    QWidget *securityCard_ = nullptr;
    // Spacers are not QObjects, so no QPointer can notice their end; entries must go before the
    // layout that owns them does.
    QList<QSpacerItem *> fillSpacers_;
    QBoxLayout *notificationRows_ = nullptr;
    QWidget *overviewCard_ = nullptr;
    QBoxLayout *overviewCardLayout_ = nullptr;

    FormTextField *name_ = nullptr;
    FormTextField *email_ = nullptr;
    FormTextField *contact_ = nullptr;
    FormTextField *profilePassword_ = nullptr;
    PasswordChangeForm *passwordForm_ = nullptr;
    // Look keys up with find(): operator[] on an unknown key would insert a null switch.
    std::map<QString, PreferenceSwitch *> switches_;
    QList<QPushButton *> chooseIconButtons_;
    QPushButton *saveProfile_ = nullptr;
    QPushButton *reset_ = nullptr;
    QPushButton *savePreferences_ = nullptr;
    QPushButton *signOut_ = nullptr;
    QPushButton *signOutAll_ = nullptr;

    // Texts that follow the session, keyed by what they show.
    std::map<QString, QList<ElidedLabel *>> sessionTexts_;
    QList<QWidget *> avatars_;
};

} // namespace tovran
