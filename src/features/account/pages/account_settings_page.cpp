/*
 * Builds a scrolling settings screen with two rows of panels and keeps it in step with the sign-in
 * state, the theme and the branding. The constructor creates the widgets first, then sets the
 * gaps, looks up the scopes and renders, because those later steps use the widgets without null
 * checks. Changes come back through callbacks to render or renderBranding, which work out what to
 * show from the controllers, not from the click that caused the change. Switches only edit a local
 * list, which is sent when the user saves. Saving, changing the password and editing the branding
 * run as coroutines.
 */
#include "features/account/pages/account_settings_page.h"

#include "core/auth/auth_controller.h"
#include "features/account/pages/account_settings_rules.h"
#include "shared/widgets/account_widgets.h"
#include "features/account/widgets/account_change.h"
#include "features/account/widgets/password_change_form.h"
#include "features/account/widgets/preference_switch.h"
#include "features/account/widgets/theme_mode_option.h"
#include "shared/widgets/busy_spinner.h"
#include "features/application_branding/widgets/application_branding_settings_dialog.h"
#include "features/application_branding/controllers/application_branding_controller.h"
#include "features/application_branding/widgets/application_branding_logo_tile.h"
#include "shared/auth/auth_scope.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_theme_scope.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/ui_font.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace tovran {

namespace {

const QColor &successGreen = SnackBarHost::successColor;

// Shared by the panels' buttons so that their icons have one size; the other tones keep the
// defaults of ButtonTones.
ButtonTones smallIconTones() {
    ButtonTones tones;
    tones.iconSize = 17;
    return tones;
}


QFrame *divider() {
    auto *line = new QFrame;
    AppTheme::setRole(line, AppWidgetRole::divider);
    return line;
}

// The stretch before the widget pushes it to the right edge. The layout makes the widget a child
// of the holder, even when another object created it, as with the password form's button.
QWidget *rightAligned(QWidget *widget) {
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(widget);
    return holder;
}

} // namespace

AccountSettingsPage::AccountSettingsPage(ApplicationBrandingController *brandingController, QWidget *parent)
    : QWidget(parent), branding_(brandingController) {
    setObjectName(QStringLiteral("accountSettingsPage"));
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->viewport()->setAutoFillBackground(false);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scroll_);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content);
    topRow_ = new QHBoxLayout;
    topRow_->addWidget(buildAppearance(), 1);
    // The cast holds because buildBranding returns the AppPanel made by buildPanel, only typed as
    // QWidget; it would break if that method wrapped its panel in something else. Both panels have
    // stretch 1 and share the row, so Appearance takes the full width when render hides this one.
    brandingPanel_ = static_cast<AppPanel *>(buildBranding());
    topRow_->addWidget(brandingPanel_, 1);
    column_->addLayout(topRow_, 0);
    bottomRow_ = new QHBoxLayout;
    bottomRow_->addWidget(buildNotifications(), 1);
    bottomRow_->addWidget(buildSecurity(), 1);
    // Only the bottom row has a stretch, so spare height goes to the lower panels and not to the
    // top row.
    column_->addLayout(bottomRow_, 1);
    scroll_->setWidget(content);

    if (branding_) connect(branding_, &ApplicationBrandingController::changed, this, &AccountSettingsPage::renderBranding);
    // These steps need all the layouts and panels above. The panels must also have a parent before
    // render sets their visibility, since showing a widget without a parent opens it as a separate
    // window. attachScopes may find nothing this early; event() tries again later.
    applyGap();
    attachScopes();
    render();
}

AccountSettingsPage::~AccountSettingsPage() = default;

// Gives every panel the same frame. The content takes the spare height, so a footer stays at the
// bottom; a null footer is skipped, but content must not be null. The title doubles as the object
// name, so rewording a title also changes what a lookup by object name finds.
AppPanel *AccountSettingsPage::buildPanel(const QString &icon, const QString &title, const QString &subtitle,
                                          QWidget *content, QWidget *footer) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new IconTile(icon, 38, 20, [](const AppUiTheme &ui) { return ui.selected; }, Tone(),
                                   [](const AppUiTheme &ui) { return ui.onSelected; }),
                      0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ToneLabel(title, uiFont(15, QFont::Bold), textTone()));
    texts->addWidget(newElidedLabel(subtitle, uiFont(12.5), mutedTone(), 2));
    header->addLayout(texts, 1);
    column->addLayout(header);
    column->addWidget(content, 1);
    if (footer) column->addWidget(footer);
    auto *panel = new AppPanel(body, QMargins(16, 16, 16, 16));
    panel->setObjectName(title);
    return panel;
}

QWidget *AccountSettingsPage::buildAppearance() {
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const struct {
        AppThemeMode mode;
        const char *label;
        const char *tooltip;
        const char *icon;
    } options[] = {
        {AppThemeMode::system, "System", "Follow device theme", "computer"},
        {AppThemeMode::light, "Light", "Use the light interface", "light_mode"},
        {AppThemeMode::dark, "Dark", "Use the dark interface", "dark_mode"},
    };
    for (const auto &option : options) {
        auto *button = new ThemeModeOption(option.mode, QString::fromLatin1(option.label),
                                           QString::fromLatin1(option.icon), QString::fromLatin1(option.tooltip));
        // The handler holds its own copy of the mode because it runs long after the options array
        // is gone. It does not mark the button as selected: render does that from the controller's
        // mode.
        const AppThemeMode mode = option.mode;
        connect(button, &QAbstractButton::clicked, this, [this, mode] { selectThemeMode(mode); });
        themeOptions_[mode] = button;
        row->addWidget(button, 1, Qt::AlignTop);
    }
    return buildPanel(QStringLiteral("palette"), QStringLiteral("Appearance"),
                      QStringLiteral("Choose how the Zavadav Oderovaviz Evevod appears on this device."), content,
                      nullptr);
}

// Only creates the widgets, with empty labels. renderBranding fills in the texts and the logo and
// chooses between the verify button and the spinner, so it has to run before the panel is seen.
QWidget *AccountSettingsPage::buildBranding() {
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    ApplicationBrandingLogoTile::Style style;
    style.size = 52;
    style.iconSize = 28;
    style.radius = 4;
    style.fill = [](const AppUiTheme &ui) { return ui.selected; };
    style.border = [](const AppUiTheme &ui) { return ui.border; };
    style.icon = [](const AppUiTheme &ui) { return ui.primary; };
    logoTile_ = new ApplicationBrandingLogoTile(style);
    row->addWidget(logoTile_, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    brandingShortName_ = new ElidedLabel(1, uiFont(14, 800), textTone());
    texts->addWidget(brandingShortName_);
    texts->addSpacing(3);
    brandingSubtitle_ = new ElidedLabel(1, uiFont(12), mutedTone());
    texts->addWidget(brandingSubtitle_);
    texts->addSpacing(4);
    brandingStatus_ = new ElidedLabel(1, uiFont(11.5, QFont::DemiBold), mutedTone());
    texts->addWidget(brandingStatus_);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    auto *actions = new QVBoxLayout;
    actions->setSpacing(0);
    verifyBranding_ = new QPushButton(QStringLiteral("Verify Branding"));
    styleToneButton(verifyBranding_, ButtonKind::outlined, QStringLiteral("refresh"), smallIconTones());
    connect(verifyBranding_, &QPushButton::clicked, this, [this] {
        // Checked at each click, because the controller can be deleted while the page lives and
        // the QPointer is null from then on.
        if (branding_) branding_->refresh();
    });
    actions->addWidget(verifyBranding_, 0, Qt::AlignRight);
    // Appears in the place of the verify button: renderBranding never shows both, and a hidden
    // widget takes no room in the layout.
    verifySpinner_ = new BusySpinner(14);
    actions->addWidget(verifySpinner_, 0, Qt::AlignRight);
    actions->addSpacing(6);
    manageBranding_ = new QPushButton(QStringLiteral("Manage Branding"));
    styleToneButton(manageBranding_, ButtonKind::filled, QStringLiteral("tune"), smallIconTones());
    // The returned task is dropped here. A QCoro task starts at once and runs to its end without
    // being awaited; the save button below relies on the same.
    connect(manageBranding_, &QPushButton::clicked, this, [this] { openBrandingDialog(); });
    actions->addWidget(manageBranding_, 0, Qt::AlignRight);
    actions->addStretch(1);
    row->addLayout(actions);
    return buildPanel(QStringLiteral("badge"), QStringLiteral("Application Branding"),
                      QStringLiteral("Manage the official application identity, name, and visual branding."), content,
                      nullptr);
}

// Makes one switch for each entry of preferenceRows, so a row added there appears here without
// further work. The switches get their values later, in attachScopes, once the session is
// available.
QWidget *AccountSettingsPage::buildNotifications() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto &rows = AccountSettingsRules::preferenceRows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto &entry = rows.at(i);
        // Lines go between rows and not above the first: five rows get four lines.
        if (i > 0) column->addWidget(divider());
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 9, 0, 9);
        line->setSpacing(12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new ToneLabel(entry.label, uiFont(13.5, QFont::DemiBold), textTone()));
        texts->addWidget(newElidedLabel(entry.description, uiFont(12), mutedTone(), 1));
        line->addLayout(texts, 1);
        auto *toggle = new PreferenceSwitch;
        toggle->setObjectName(entry.key);
        toggle->setAccessibleName(entry.label);
        const QString key = entry.key;
        // Updates the matching pair in place, which keeps the order of the list. It never adds a
        // pair; the keys come from initialPreferences.
        connect(toggle, &QAbstractButton::toggled, this, [this, key](bool on) {
            for (auto &[name, value] : preferences_) {
                if (name == key) value = on;
            }
        });
        switches_[entry.key] = toggle;
        line->addWidget(toggle, 0, Qt::AlignVCenter);
        column->addWidget(row);
    }
    column->addStretch(1);
    savePreferences_ = new QPushButton(QStringLiteral("Save Preferences"));
    styleToneButton(savePreferences_, ButtonKind::filled, QStringLiteral("save"), smallIconTones());
    connect(savePreferences_, &QPushButton::clicked, this, [this] { savePreferences(); });
    return buildPanel(QStringLiteral("notifications"), QStringLiteral("Notification Preferences"),
                      QStringLiteral("Choose which operational alerts are delivered to this account."), content,
                      rightAligned(savePreferences_));
}

QWidget *AccountSettingsPage::buildSecurity() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    PasswordChangeForm::Style style;
    style.lockIcons = true;
    style.buttonIcon = QStringLiteral("password");
    style.buttonTones = smallIconTones();
    style.failureSentence = QStringLiteral("Unable to change password.");
    // The form creates the fields and the button, while the page places them and supplies the
    // check. That check reads the fields through passwordForm_, so it must not run before this
    // assignment is done.
    passwordForm_ = new PasswordChangeForm(this, style, [this](const PasswordChangeForm &) { return validatePasswordForm(); });
    column->addWidget(passwordForm_->currentField());
    column->addWidget(passwordForm_->newField());
    column->addWidget(passwordForm_->confirmationField());
    auto *hint = new QHBoxLayout;
    hint->setSpacing(6);
    hint->addWidget(new IconTile(QStringLiteral("info"), 15, 15, Tone(), Tone(), mutedTone()), 0, Qt::AlignTop);
    // States the rules that newPasswordError checks, so the two must change together.
    auto *hintText = new ToneLabel(QStringLiteral("Use 10+ characters with uppercase, lowercase, and a number."),
                                   uiFont(11.5, QFont::Medium), mutedTone());
    hintText->setWordWrap(true);
    hint->addWidget(hintText, 1);
    column->addLayout(hint);
    column->addStretch(1);
    return buildPanel(QStringLiteral("lock"), QStringLiteral("Security & Password"),
                      QStringLiteral("Update your password and revoke other active device sessions."), content,
                      rightAligned(passwordForm_->button()));
}

// The page can be built before it joins the widget tree that holds the scopes, so the lookup is
// repeated here. Qt sends ParentChange only to the widget that is itself moved; Show covers the
// case where an ancestor was placed later. The base class handles the event first and its answer
// is returned unchanged.
bool AccountSettingsPage::event(QEvent *event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) attachScopes();
    return handled;
}

// Can run many times: a scope is looked up only while its pointer is null, which is also so after
// the controller was deleted. The two lookups are independent, so the theme can be found while the
// session is not. The closing render shows whatever was found.
void AccountSettingsPage::attachScopes() {
    if (!auth_) {
        auth_ = AuthScope::of(this, [this] { render(); });
        if (auth_ && !preferencesLoaded_) {
            // Read once: a later session change (such as the one saving causes) keeps the switches.
            preferences_ = AccountSettingsRules::initialPreferences(auth_->session());
            preferencesLoaded_ = true;
            for (const auto &[key, value] : preferences_) {
                // The list already holds the value, so the signal is blocked to keep the toggled
                // handler from writing to the list while this loop walks it. Each key has a switch
                // because both come from preferenceRows; at() would throw otherwise.
                const QSignalBlocker blocker(switches_.at(key));
                switches_.at(key)->setChecked(value);
            }
        }
    }
    if (!theme_) theme_ = AppThemeScope::of(this, [this] { render(); });
    render();
}

void AccountSettingsPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyGap();
}

// One value serves as outer margin, space between rows and space between panels, so they stay
// equal. It is taken from the page's own size and not from the scrolled content, which the gap
// itself affects. A page of 1200 by 800 gets 14, one of 1200 by 700 gets 12, and one 900 wide gets
// 10.
void AccountSettingsPage::applyGap() {
    gap_ = AccountSettingsRules::panelGap(width(), height());
    column_->setContentsMargins(gap_, gap_, gap_, gap_);
    column_->setSpacing(gap_);
    topRow_->setSpacing(gap_);
    bottomRow_->setSpacing(gap_);
}

bool AccountSettingsPage::showsBrandingPanel() const { return auth_ && auth_->isTovranAdmin(); }

// A reload under way makes this false again even after an earlier successful load, which closes
// editing until it ends.
bool AccountSettingsPage::isBrandingVerified() const {
    return branding_ && branding_->hasLoadedFromServer() && !branding_->isLoading();
}

// False means either that the switch is off or that the key is not in the list, as is the case for
// every key until the preferences are loaded.
bool AccountSettingsPage::preferenceValue(const QString &key) const {
    for (const auto &[name, value] : preferences_) {
        if (name == key) return value;
    }
    return false;
}

// Throws std::out_of_range for a mode without a button, whereas preferenceSwitch gives null for an
// unknown key.
ThemeModeOption *AccountSettingsPage::themeOption(AppThemeMode mode) const { return themeOptions_.at(mode); }

PreferenceSwitch *AccountSettingsPage::preferenceSwitch(const QString &key) const {
    const auto it = switches_.find(key);
    return it == switches_.end() ? nullptr : it->second;
}

FormTextField *AccountSettingsPage::currentPasswordField() const { return passwordForm_->currentField(); }
FormTextField *AccountSettingsPage::newPasswordField() const { return passwordForm_->newField(); }
FormTextField *AccountSettingsPage::confirmPasswordField() const { return passwordForm_->confirmationField(); }
QPushButton *AccountSettingsPage::changePasswordButton() const { return passwordForm_->button(); }

QString AccountSettingsPage::brandingStatusText() const { return brandingStatus_->text(); }
QString AccountSettingsPage::brandingShortNameText() const { return brandingShortName_->text(); }

// While a request is being submitted, the switches and both submitting buttons are disabled
// together, so no second change starts from them; the theme buttons stay usable. Without a session
// the page counts as idle and the branding panel is hidden. Without a theme controller, System is
// shown as selected.
void AccountSettingsPage::render() {
    const bool busy = auth_ && auth_->isSubmitting();
    for (auto &[key, toggle] : switches_) toggle->setEnabled(!busy);
    savePreferences_->setEnabled(!busy);
    passwordForm_->button()->setEnabled(!busy);
    const AppThemeMode mode = theme_ ? theme_->themeMode() : AppThemeMode::system;
    for (auto &[optionMode, option] : themeOptions_) option->setSelected(optionMode == mode);
    brandingPanel_->setVisible(showsBrandingPanel());
    renderBranding();
}

// Two flags choose the view. Neither verified nor loading: the verify button shows and Manage is
// disabled. Loading: the spinner replaces the button. Verified: both are hidden and Manage is
// enabled. A refresh without loading only disables the verify button.
void AccountSettingsPage::renderBranding() {
    const ApplicationBrandingModel model = branding_ ? branding_->branding() : ApplicationBrandingModel::builtIn();
    const bool verified = isBrandingVerified();
    const bool loading = branding_ && branding_->isLoading();
    const bool refreshing = branding_ && branding_->isRefreshing();
    // Has to be asked first, as logoUrl is dereferenced below without a check of its own.
    if (model.hasUsableLogo()) {
        logoTile_->showUrl(*model.logoUrl);
    } else {
        logoTile_->showDefault();
    }
    brandingShortName_->setText(model.shortName);
    brandingSubtitle_->setText(model.effectiveSubtitle());
    brandingStatus_->setText(verified ? QStringLiteral("Branding verified")
                                      : QStringLiteral("Verification required before editing"));
    brandingStatus_->setTone(verified ? Tone([](const AppUiTheme &ui) { return ui.primary; }) : mutedTone());
    verifyBranding_->setVisible(!verified && !loading);
    verifyBranding_->setEnabled(!loading && !refreshing);
    verifySpinner_->setVisible(!verified && loading);
    manageBranding_->setEnabled(verified);
}

// Looks the controller up afresh instead of using theme_, and does nothing when there is none.
void AccountSettingsPage::selectThemeMode(AppThemeMode mode) {
    AppThemeController *controller = AppThemeScope::read(this);
    if (!controller) return;
    controller->setThemeMode(mode);
}

QCoro::Task<void> AccountSettingsPage::savePreferences() {
    auto save = sendAccountChange(
        this,
        [preferences = preferences_](AuthController *auth) { return auth->updateSettings(preferences, std::nullopt); },
        QStringLiteral("Notification preferences saved."), QStringLiteral("Unable to save settings."));
    co_await std::move(save);
}

// Every field shows its own error at once.
bool AccountSettingsPage::validatePasswordForm() {
    FormTextField *currentField = currentPasswordField();
    FormTextField *newField = newPasswordField();
    FormTextField *confirmationField = confirmPasswordField();
    const auto current = AccountSettingsRules::currentPasswordError(currentField->text());
    const auto next = AccountSettingsRules::newPasswordError(newField->text());
    // Compared even when the new password is itself refused. If both are empty they match, and
    // only the new field reports an error; with "Abc" and an empty confirmation, both fields do.
    const auto confirmation = AccountSettingsRules::confirmationError(newField->text(), confirmationField->text());
    // No error becomes an empty text, which replaces the message left by an earlier attempt.
    currentField->setErrorText(current.value_or(QString()));
    newField->setErrorText(next.value_or(QString()));
    confirmationField->setErrorText(confirmation.value_or(QString()));
    return !current && !next && !confirmation;
}

QCoro::Task<void> AccountSettingsPage::changePassword() { return passwordForm_->submit(); }

QCoro::Task<void> AccountSettingsPage::openBrandingDialog() {
    // The button is disabled until the branding is verified, but this method is public and can be
    // called directly, so the condition is tested here too.
    if (!isBrandingVerified()) co_return;
    // The page can be deleted while the dialog is open. The coroutine would then resume with a
    // dangling this, so self is tested after the wait, before anything else of the page is used.
    QPointer<AccountSettingsPage> self(this);
    ValueDialog *dialog = dialogFactory_ ? dialogFactory_(branding_, this)
                                         : new ApplicationBrandingSettingsDialog(branding_, this);
    auto task = showModalAsync<bool>(dialog);
    const auto saved = co_await std::move(task);
    // A dialog that ends without a result gives an empty optional, which counts as not saved: no
    // message appears.
    if (!self || !saved.value_or(false)) co_return;
    SnackBarHost::showMessage(this, QStringLiteral("Application branding updated successfully."), successGreen);
}

} // namespace tovran
