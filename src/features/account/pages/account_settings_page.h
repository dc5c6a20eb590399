/*
 * Declares a page that shows state owned elsewhere and sends the user's changes back to it. The
 * controllers are held by QPointer, so each can be absent or disappear while the page lives, and
 * the code tests them before use. Child widgets are plain pointers set once during construction
 * and owned by the Qt parent tree. The public accessors expose widgets and derived state, and the
 * coroutine methods start the same actions as the buttons.
 */
#pragma once

#include "core/auth/auth_session.h"
#include "shared/theme/app_theme_mode.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <map>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace tovran {

class AppPanel;
class AppThemeController;
class ApplicationBrandingController;
class ApplicationBrandingLogoTile;
class AuthController;
class BusySpinner;
class ElidedLabel;
class FormTextField;
class PasswordChangeForm;
class PreferenceSwitch;
class ThemeModeOption;
class ValueDialog;

// The signed-in office user's own settings: theme, the application's branding
// (administrators only), notification switches and the password.
class AccountSettingsPage : public QWidget {
    Q_OBJECT
public:
    // The controller is not owned and may be null: the page then shows the built-in branding and
    // never counts it as verified.
    explicit AccountSettingsPage(ApplicationBrandingController *brandingController, QWidget *parent = nullptr);
    ~AccountSettingsPage() override;

    // Opens the branding dialog; tests replace it to drive the dialog themselves.
    using BrandingDialogFactory = std::function<ValueDialog *(ApplicationBrandingController *, QWidget *)>;
    // An empty factory brings back the standard dialog.
    void setBrandingDialogFactory(BrandingDialogFactory factory) { dialogFactory_ = std::move(factory); }

    bool preferenceValue(const QString &key) const;
    int panelGap() const { return gap_; }
    bool showsBrandingPanel() const;
    bool isBrandingVerified() const;

    ThemeModeOption *themeOption(AppThemeMode mode) const;
    PreferenceSwitch *preferenceSwitch(const QString &key) const;
    QPushButton *savePreferencesButton() const { return savePreferences_; }
    QPushButton *changePasswordButton() const;
    QPushButton *verifyBrandingButton() const { return verifyBranding_; }
    QPushButton *manageBrandingButton() const { return manageBranding_; }
    FormTextField *currentPasswordField() const;
    FormTextField *newPasswordField() const;
    FormTextField *confirmPasswordField() const;
    QString brandingStatusText() const;
    QString brandingShortNameText() const;
    ApplicationBrandingLogoTile *brandingLogoTile() const { return logoTile_; }

    QCoro::Task<void> savePreferences();
    QCoro::Task<void> changePassword();
    QCoro::Task<void> openBrandingDialog();
    void selectThemeMode(AppThemeMode mode);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    AppPanel *buildPanel(const QString &icon, const QString &title, const QString &subtitle, QWidget *content,
                         QWidget *footer);
    QWidget *buildAppearance();
    QWidget *buildBranding();
    QWidget *buildNotifications();
    QWidget *buildSecurity();
    void attachScopes();
    void render();
    void renderBranding();
    void applyGap();
    bool validatePasswordForm();

    QPointer<ApplicationBrandingController> branding_;
    // Null until attachScopes finds it; a null value makes the next lookup try again.
    QPointer<AuthController> auth_;
    QPointer<AppThemeController> theme_;
    // Set after the first read of the session and never cleared, so finding the controller again
    // does not overwrite the user's unsaved switches.
    bool preferencesLoaded_ = false;
    // What the switches show and what a save sends, in the order of preferenceRows. Empty until
    // the session is found.
    NotificationPreferences preferences_;
    BrandingDialogFactory dialogFactory_;
    // Replaced by applyGap during construction and at each resize.
    int gap_ = 14;

    QScrollArea *scroll_ = nullptr;
    QBoxLayout *column_ = nullptr;
    QBoxLayout *topRow_ = nullptr;
    QBoxLayout *bottomRow_ = nullptr;
    AppPanel *brandingPanel_ = nullptr;
    std::map<AppThemeMode, ThemeModeOption *> themeOptions_;
    // Keyed by preference key, which must match the keys in preferences_.
    std::map<QString, PreferenceSwitch *> switches_;
    ApplicationBrandingLogoTile *logoTile_ = nullptr;
    ElidedLabel *brandingShortName_ = nullptr;
    ElidedLabel *brandingSubtitle_ = nullptr;
    ElidedLabel *brandingStatus_ = nullptr;
    QPushButton *verifyBranding_ = nullptr;
    BusySpinner *verifySpinner_ = nullptr;
    QPushButton *manageBranding_ = nullptr;
    QPushButton *savePreferences_ = nullptr;
    PasswordChangeForm *passwordForm_ = nullptr;
};

} // namespace tovran
