/*
 * Builds the dialog in which an administrator creates or edits a user account, and carries one
 * save from the typed text to its result. The account being edited lives in state_: build() fills
 * the fields from it once, the drop-downs and the switch write to it as they change, and
 * readTexts() collects the typed text before it is needed. render() goes the other way and must
 * follow a change of state_ that the form should show. submit() validates, hands the payload to
 * the caller's submit_ and either closes the dialog or shows the failure in place. The barangay
 * list loads on its own meanwhile, and both coroutines check after waiting that the dialog is
 * still there and open.
 */
#include "features/users/widgets/admin_user_form_dialog.h"

#include "core/network/api_exception.h"
#include "core/services/public_barangay_api_service.h"
#include "shared/widgets/form_failure_note.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/toggle_switch.h"
#include "shared/theme/app_text_theme.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/plain_text.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

namespace {
// The card's width without its shadow; fitToWindow() adds the shadow's room on both sides.
constexpr int panelWidth = 650;
// The gap kept between the card and each edge of the window when the window is too small for the
// full card.
constexpr int windowInset = 24;

// Starts hidden, so the layout gives the line no room until setError() has a message for it.
QLabel *errorLabel(QWidget *parent) {
    auto *label = new PlainLabel(parent);
    label->setWordWrap(true);
    label->hide();
    return label;
}

// A message marks the field and shows the line; none clears both, so the same call also removes an
// earlier error. The field may be null when the control is not a line edit, and the caller then
// marks the control itself.
void setError(QLineEdit *field, QLabel *label, const std::optional<QString> &message) {
    if (field) AppTheme::setFieldError(field, message.has_value());
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
}

QWidget *sectionLabel(const QString &icon, const QString &title, const QString &description, QWidget *parent) {
    const AppUiTheme ui = AppUiTheme::of(parent);
    const AppTextTheme text = AppTextTheme::of(parent);
    auto *section = new QWidget(parent);
    auto *layout = new QHBoxLayout(section);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(MaterialIcon::label(icon, 20, ui.primary, section), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *titleLabel = new PlainLabel(title, section);
    text.titleSmall.withWeight(QFont::Bold).applyTo(titleLabel);
    texts->addWidget(titleLabel);
    auto *descriptionLabel = new PlainLabel(description, section);
    text.bodySmall.withColor(ui.textMuted).applyTo(descriptionLabel);
    // An explicit minimum replaces the label's own one, which for unwrapped text is the full
    // sentence. Without it a long description could make the form wider than the panel, and the
    // form has no horizontal scroll bar to reach the rest.
    descriptionLabel->setMinimumWidth(1);
    texts->addWidget(descriptionLabel);
    layout->addLayout(texts, 1);
    return section;
}

// Takes the caller's label into the banner, which owns it from then on. The caller may keep its
// pointer, but only for as long as the banner lives.
QWidget *informationBanner(const QString &icon, QLabel *textLabel, QWidget *parent) {
    const AppUiTheme ui = AppUiTheme::of(parent);
    auto *banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("informationBanner"));
    // The object name in the selector matters: QLabel is itself a QFrame, so a plain QFrame rule
    // would draw the border around the icon and the text as well.
    banner->setStyleSheet(QStringLiteral("QFrame#informationBanner { background-color: %1; border: 1px solid %2; "
                                         "border-radius: 6px; }")
                              .arg(ui.panelMuted.name(), ui.border.name()));
    auto *layout = new QHBoxLayout(banner);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    layout->addWidget(MaterialIcon::label(icon, 18, ui.primary, banner), 0, Qt::AlignTop);
    textLabel->setParent(banner);
    textLabel->setWordWrap(true);
    AppTextTheme::of(parent).bodySmall.applyTo(textLabel);
    layout->addWidget(textLabel, 1);
    return banner;
}

// A labelled text field with its message line under it.
QLineEdit *labelledField(QVBoxLayout *into, const QString &label, QLabel *&error, QWidget *parent) {
    auto *box = new QVBoxLayout;
    box->setSpacing(4);
    auto *caption = new PlainLabel(label, parent);
    AppTextTheme::of(parent).labelMedium.withColor(AppUiTheme::of(parent).textMuted).applyTo(caption);
    box->addWidget(caption);
    auto *field = new QLineEdit(parent);
    box->addWidget(field);
    // Handed back through the reference, so the caller's member points to this field's message
    // line and showErrors() can fill it later.
    error = errorLabel(parent);
    box->addWidget(error);
    into->addLayout(box);
    return field;
}

// The icon and the tooltip tell what a click will do, not what is shown now: while the text is
// hidden they offer to show it.
void setEye(QAction *eye, bool hidden, const QColor &color) {
    eye->setIcon(MaterialIcon::icon(hidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off"), 18, color));
    eye->setToolTip(hidden ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
}
} // namespace

// The three factories differ only in the state they start from. That state also decides whether
// the form reads as creating or editing, so there is no separate mode to keep in step.
AdminUserFormDialog *AdminUserFormDialog::create(SubmitAction submit, QWidget *parent) {
    return new AdminUserFormDialog(AdminUserFormState::forCreate(), std::move(submit), parent);
}

AdminUserFormDialog *AdminUserFormDialog::edit(bool isCurrentUser, SubmitAction submit, const AdminUserModel &user,
                                               QWidget *parent) {
    return new AdminUserFormDialog(AdminUserFormState::forEdit(user, isCurrentUser), std::move(submit), parent);
}

// Starts from a state that an earlier form handed to its keep_ callback, so it serves both a kept
// new account and a kept edit.
AdminUserFormDialog *AdminUserFormDialog::reopen(AdminUserFormState state, SubmitAction submit, QWidget *parent) {
    return new AdminUserFormDialog(std::move(state), std::move(submit), parent);
}

QString AdminUserFormDialog::failureText() const { return failure_->text(); }

AdminUserFormDialog::AdminUserFormDialog(AdminUserFormState state, SubmitAction submit, QWidget *parent)
    : CardDialog(parent), state_(std::move(state)), submit_(std::move(submit)),
      service_(new PublicBarangayApiService(this)) {
    // The card is painted; the dialog around it (the shadow's room) stays clear.
    setObjectName(QStringLiteral("adminUserFormDialog"));
    setStyleSheet(QStringLiteral("QDialog#adminUserFormDialog { background-color: transparent; }"));
    // Must come before build(), which copies windowTitle() into the header.
    setWindowTitle(state_.isEditing() ? QStringLiteral("Edit user account") : QStringLiteral("Create user account"));
    build();
    render();
    // Comes last because it renders at once and so needs the widgets. The coroutine starts running
    // here and goes on by itself after the returned task is dropped.
    loadBarangays();
}

// Covers a dialog that is deleted without being closed first. After a normal close this is the
// second dispose() of the service, so dispose() has to bear being called twice.
AdminUserFormDialog::~AdminUserFormDialog() {
    closed_ = true;
    service_->dispose();
}

// Accepting and rejecting a dialog both end here. closed_ is set before anything else, so that a
// load or a save that resumes between closing and deletion leaves the widgets alone.
void AdminUserFormDialog::done(int result) {
    closed_ = true;
    service_->dispose();
    CardDialog::done(result);
}

// Escape comes through here in a QDialog. While dismissible_ is false it is dropped, and the form
// stays open with its text.
void AdminUserFormDialog::reject() {
    if (dismissible_) CardDialog::reject();
}

// Runs once, from the constructor. Typed text goes from state_ into the fields only here; render()
// never writes it, so rendering in the middle of typing loses nothing.
void AdminUserFormDialog::build() {
    const bool editing = state_.isEditing();
    const AppUiTheme ui = AppUiTheme::of(parentWidget() ? parentWidget() : this);
    const AppTextTheme text = AppTextTheme::of(parentWidget() ? parentWidget() : this);

    panel_ = card();
    auto *layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    // Header.
    auto *header = new QWidget(panel_);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(22, 18, 14, 16);
    headerLayout->setSpacing(12);
    auto *tile = new PlainLabel(header);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(MaterialIcon::pixmap(editing ? QStringLiteral("manage_accounts") : QStringLiteral("person_add"), 22,
                                         ui.primary));
    tile->setStyleSheet(QStringLiteral("QLabel { background-color: %1; border-radius: 6px; }").arg(ui.panelMuted.name()));
    headerLayout->addWidget(tile, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new PlainLabel(windowTitle(), header);
    text.titleLarge.withWeight(QFont::Bold).applyTo(title);
    titles->addWidget(title);
    auto *subtitle = new PlainLabel(editing ? QStringLiteral("Update identity, access scope, account status, or credentials.")
                                        : QStringLiteral("Create a controlled TOVRAN, BDRRM, or citizen account."),
                                header);
    subtitle->setWordWrap(true);
    text.bodySmall.withColor(ui.textMuted).applyTo(subtitle);
    titles->addWidget(subtitle);
    headerLayout->addLayout(titles, 1);
    close_ = new QToolButton(header);
    close_->setToolTip(QStringLiteral("Close"));
    close_->setIcon(MaterialIcon::icon(QStringLiteral("close"), 20, ui.textMuted));
    connect(close_, &QToolButton::clicked, this, [this] { closeWith(false); });
    headerLayout->addWidget(close_, 0, Qt::AlignTop);
    layout->addWidget(header);

    // Adds the line at the layout's current end, so the place of each call decides where the
    // divider stands.
    auto divider = [this, layout] {
        auto *line = new QFrame(panel_);
        AppTheme::setRole(line, AppWidgetRole::divider);
        layout->addWidget(line);
    };
    divider();

    // The form.
    auto *scroll = new QScrollArea(panel_);
    // Tab goes from control to control, and the area scrolls to each by itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll_ = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // A see-through dialog gives the platform style no groove colour; draw the bar ourselves.
    scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: %1; width: 10px; margin: 0px; border: none; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 4px; min-height: 28px; margin: 1px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(ui.panel.name(), ui.borderStrong.name()));
    auto *form = new QWidget(scroll);
    form->setAutoFillBackground(false);
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(22, 16, 22, 18);
    fields->setSpacing(12);

    fields->addWidget(sectionLabel(QStringLiteral("badge"), QStringLiteral("Account identity"),
                                   QStringLiteral("Basic user information stored on the server."), form));
    auto *identityRow = new QHBoxLayout;
    identityRow->setSpacing(10);
    auto *nameColumn = new QVBoxLayout;
    auto *emailColumn = new QVBoxLayout;
    name_ = labelledField(nameColumn, QStringLiteral("Full name"), nameError_, form);
    email_ = labelledField(emailColumn, QStringLiteral("Email address"), emailError_, form);
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    identityRow->addLayout(nameColumn, 1);
    identityRow->addLayout(emailColumn, 1);
    fields->addLayout(identityRow);
    contact_ = labelledField(fields, QStringLiteral("Contact number (optional)"), contactError_, form);
    contact_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    name_->setText(state_.name);
    email_->setText(state_.email);
    contact_->setText(state_.contactNumber);
    name_->setObjectName(QStringLiteral("nameField"));
    email_->setObjectName(QStringLiteral("emailField"));
    contact_->setObjectName(QStringLiteral("contactField"));

    fields->addWidget(sectionLabel(QStringLiteral("admin_panel_settings"), QStringLiteral("Role and access scope"),
                                   QStringLiteral("The server remains authoritative for role permissions and barangay scope."),
                                   form));
    auto *roleCaption = new PlainLabel(QStringLiteral("Account role"), form);
    text.labelMedium.withColor(ui.textMuted).applyTo(roleCaption);
    fields->addWidget(roleCaption);
    role_ = new QComboBox(form);
    role_->setObjectName(QStringLiteral("roleField"));
    for (const AppRole role : AdminUserFormState::offeredRoles()) {
        role_->addItem(appRoleLabel(role), static_cast<int>(role));
    }
    // The role is looked up by its stored number, not by its position. A role that is not among
    // the offered ones gives -1, which leaves the drop-down without a selection.
    role_->setCurrentIndex(role_->findData(static_cast<int>(state_.role())));
    // activated comes only from the user's own choice, not from setCurrentIndex(), so render() can
    // set the index without ending up here again. Rendering is needed because the barangay section
    // and the approval banner depend on the role.
    connect(role_, &QComboBox::activated, this, [this](int index) {
        const QVariant data = role_->itemData(index);
        state_.chooseRole(data.isValid() ? std::optional(static_cast<AppRole>(data.toInt())) : std::nullopt);
        render();
    });
    fields->addWidget(role_);
    currentUserNote_ = new PlainLabel(QStringLiteral("Your administrator role cannot be removed from this screen."), form);
    text.bodySmall.withColor(ui.textMuted).applyTo(currentUserNote_);
    currentUserNote_->setVisible(state_.isCurrentUser());
    fields->addWidget(currentUserNote_);

    // The responder's barangay: loading, failed, or the choice itself.
    barangaySection_ = new QWidget(form);
    auto *barangayLayout = new QVBoxLayout(barangaySection_);
    barangayLayout->setContentsMargins(0, 0, 0, 0);
    // render() selects these pages by number: 0 is loading, 1 is failed and 2 is the drop-down.
    // The order of the three addWidget() calls below must keep to that.
    barangayStates_ = new QStackedWidget(barangaySection_);
    const QString strip = QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 4px; }");
    auto *loading = new QFrame(barangayStates_);
    loading->setObjectName(QStringLiteral("barangayLoading"));
    loading->setStyleSheet(strip.arg(loading->objectName(), ui.border.name()));
    loading->setFixedHeight(40);
    auto *loadingLayout = new QHBoxLayout(loading);
    loadingLayout->setContentsMargins(12, 0, 12, 0);
    loadingLayout->setSpacing(10);
    loadingLayout->addWidget(new BusySpinner(16, loading));
    auto *loadingText = new PlainLabel(QStringLiteral("Loading barangays..."), loading);
    text.bodySmall.withColor(ui.textMuted).applyTo(loadingText);
    loadingLayout->addWidget(loadingText, 1);
    barangayStates_->addWidget(loading);

    auto *failed = new QFrame(barangayStates_);
    failed->setObjectName(QStringLiteral("barangayFailed"));
    failed->setStyleSheet(strip.arg(failed->objectName(), ui.border.name()));
    auto *failedLayout = new QHBoxLayout(failed);
    failedLayout->setContentsMargins(12, 6, 6, 6);
    failedLayout->setSpacing(10);
    failedLayout->addWidget(MaterialIcon::label(QStringLiteral("error_outline"), 18, ui.danger, failed));
    barangayErrorText_ = new PlainLabel(failed);
    barangayErrorText_->setWordWrap(true);
    // Keeps a long failure sentence from stretching the strip: with a line spacing of 16 the text
    // gets at most 34 pixels.
    barangayErrorText_->setMaximumHeight(barangayErrorText_->fontMetrics().lineSpacing() * 2 + 2);
    text.bodySmall.withColor(ui.danger).applyTo(barangayErrorText_);
    failedLayout->addWidget(barangayErrorText_, 1);
    auto *retry = new QPushButton(QStringLiteral("Retry"), failed);
    AppTheme::setRole(retry, AppWidgetRole::textButton);
    connect(retry, &QPushButton::clicked, this, [this] { loadBarangays(); });
    failedLayout->addWidget(retry);
    barangayStates_->addWidget(failed);

    auto *picker = new QWidget(barangayStates_);
    auto *pickerLayout = new QVBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(4);
    auto *barangayCaption = new PlainLabel(QStringLiteral("Assigned barangay"), picker);
    text.labelMedium.withColor(ui.textMuted).applyTo(barangayCaption);
    pickerLayout->addWidget(barangayCaption);
    barangay_ = new QComboBox(picker);
    barangay_->setObjectName(QStringLiteral("barangayField"));
    // Shown while the index is -1, which render() sets when no barangay is chosen or the chosen
    // one is not in the list.
    barangay_->setPlaceholderText(QStringLiteral(" "));
    // No render() is needed after this choice, since render() uses the chosen barangay only to set
    // this same drop-down.
    connect(barangay_, &QComboBox::activated, this, [this](int index) {
        const QVariant data = barangay_->itemData(index);
        state_.chooseBarangay(data.isValid() ? std::optional<qint64>(data.toLongLong()) : std::nullopt);
    });
    pickerLayout->addWidget(barangay_);
    barangayError_ = errorLabel(picker);
    pickerLayout->addWidget(barangayError_);
    barangayStates_->addWidget(picker);
    barangayLayout->addWidget(barangayStates_);
    fields->addWidget(barangaySection_);

    // The active switch.
    auto *activeBox = new QFrame(form);
    activeBox->setObjectName(QStringLiteral("activeBox"));
    activeBox->setStyleSheet(strip.arg(activeBox->objectName(), ui.border.name()));
    auto *activeLayout = new QHBoxLayout(activeBox);
    activeLayout->setContentsMargins(12, 10, 12, 10);
    activeLayout->setSpacing(12);
    activeIcon_ = new PlainLabel(activeBox);
    activeLayout->addWidget(activeIcon_);
    auto *activeTexts = new QVBoxLayout;
    activeTexts->setSpacing(1);
    auto *activeTitle = new PlainLabel(QStringLiteral("Account active"), activeBox);
    text.titleSmall.withWeight(QFont::DemiBold).applyTo(activeTitle);
    activeTexts->addWidget(activeTitle);
    activeText_ = new PlainLabel(activeBox);
    activeText_->setWordWrap(true);
    text.bodySmall.withColor(ui.textMuted).applyTo(activeText_);
    activeTexts->addWidget(activeText_);
    activeLayout->addLayout(activeTexts, 1);
    active_ = new ToggleSwitch(activeBox);
    active_->setObjectName(QStringLiteral("activeSwitch"));
    // Set before the signal is connected, so the starting value does not count as a change. Later
    // renders leave the position alone; the switch itself is the source for state_.isActive.
    active_->setChecked(state_.isActive);
    connect(active_, &ToggleSwitch::toggled, this, [this](bool on) {
        state_.isActive = on;
        render();
    });
    activeLayout->addWidget(active_);
    fields->addWidget(activeBox);

    // The wording is settled here by the form's mode, while render() decides from the role whether
    // the banner shows.
    approvalBannerText_ = new PlainLabel(editing
                                         ? QStringLiteral("Changing this account into TOVRAN Staff or BDRRM requires administrator approval again.")
                                         : QStringLiteral("TOVRAN Staff and BDRRM accounts are created with Pending Approval status."),
                                     form);
    approvalBanner_ = informationBanner(QStringLiteral("verified_user"), approvalBannerText_, form);
    fields->addWidget(approvalBanner_);

    fields->addWidget(editing ? sectionLabel(QStringLiteral("password"), QStringLiteral("Password"),
                                             QStringLiteral("Leave both fields blank to keep the current password."), form)
                              : sectionLabel(QStringLiteral("password"), QStringLiteral("Initial password"),
                                             QStringLiteral("Set the initial account password."), form));
    password_ = labelledField(fields, editing ? QStringLiteral("New password (optional)") : QStringLiteral("Password"),
                              passwordError_, form);
    confirmation_ = labelledField(fields, QStringLiteral("Confirm password"), confirmationError_, form);
    password_->setObjectName(QStringLiteral("passwordField"));
    confirmation_->setObjectName(QStringLiteral("confirmationField"));
    password_->setText(state_.password);
    confirmation_->setText(state_.passwordConfirmation);
    for (QLineEdit *secret : {password_, confirmation_}) {
        // The window's style sheet sizes icon buttons for toolbars; the field's own stay bare.
        secret->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; min-width: 0px; "
                                             "min-height: 0px; border: none; background: transparent; }"));
        secret->setEchoMode(QLineEdit::Password);
        secret->addAction(MaterialIcon::icon(QStringLiteral("lock"), 18, ui.textMuted), QLineEdit::LeadingPosition);
    }
    // Created without an icon; setEye() in the loop below supplies it together with the tooltip.
    passwordEye_ = password_->addAction(QIcon(), QLineEdit::TrailingPosition);
    confirmationEye_ = confirmation_->addAction(QIcon(), QLineEdit::TrailingPosition);
    for (auto [field, eye] : {std::pair{password_, passwordEye_}, std::pair{confirmation_, confirmationEye_}}) {
        setEye(eye, true, ui.textMuted);
        toggleByShortcut(field, eye);
        connect(eye, &QAction::triggered, this, [field = field, eye = eye, color = ui.textMuted] {
            // The state after the click, not before it. With the text readable the mode is not
            // Password, so hidden becomes true, the field goes back to Password and the eye offers
            // to show it again. The two fields switch independently.
            const bool hidden = field->echoMode() != QLineEdit::Password;
            field->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
            setEye(eye, hidden, color);
        });
    }
    chainEnter({name_, email_, contact_, password_, confirmation_}, [this] {
        if (!submitting_) submit();
    });
    focusOnFirstShow(this, name_);
    auto *rule = new PlainLabel(QStringLiteral("The server requires at least 10 characters with letters, mixed case, and numbers."),
                            form);
    rule->setWordWrap(true);
    text.bodySmall.withColor(ui.textMuted).applyTo(rule);
    fields->addWidget(rule);
    if (editing) {
        auto *revokes = new PlainLabel(QStringLiteral("Changing a user role or password revokes that user\u2019s active sessions."),
                                   form);
        fields->addWidget(informationBanner(QStringLiteral("devices"), revokes, form));
    }
    // At the end of the form, in its flow: beside the buttons it would sit
    // over whichever field the form was scrolled to. It scrolls into view
    // when shown.
    failure_ = new FormFailureNote(form);
    // state_ lags behind the typed text until readTexts() runs, so the text is read first;
    // otherwise the kept form would come back without the latest typing. With no keep_ callback
    // set, nothing is kept.
    failure_->setKeepForm([this] {
        readTexts();
        if (keep_) keep_(state_);
    });
    fields->addWidget(failure_);
    fields->addStretch(1);
    // Fields keep their height when messages make the form taller than the
    // panel; the form scrolls instead of squeezing them.
    for (QWidget *control : form->findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control)) {
            control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        }
    }
    scroll->setWidget(form);
    layout->addWidget(scroll, 1);

    divider();

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(22, 12, 22, 14);
    actions->setSpacing(8);
    actions->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), panel_);
    AppTheme::setRole(cancel_, AppWidgetRole::textButton);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeWith(false); });
    actions->addWidget(cancel_);
    submitButton_ = new QPushButton(panel_);
    submitButton_->setObjectName(QStringLiteral("submitButton"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could
    // then press one. Save and Cancel opt out here, and a save from the keyboard comes through the
    // chain set up above.
    submitButton_->setDefault(false);
    submitButton_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    // The button gets a layout of its own to hold the spinner at its left end; the stretch after
    // it keeps the spinner from drifting to the middle.
    auto *submitLayout = new QHBoxLayout(submitButton_);
    submitLayout->setContentsMargins(12, 0, 0, 0);
    submitSpinner_ = new BusySpinner(16, submitButton_);
    submitSpinner_->setColor(AppTheme::of(this).filledButtonForeground);
    submitSpinner_->hide();
    submitLayout->addWidget(submitSpinner_);
    submitLayout->addStretch(1);
    connect(submitButton_, &QPushButton::clicked, this, [this] { submit(); });
    actions->addWidget(submitButton_);
    layout->addLayout(actions);
}

// Brings the widgets in line with state_ and submitting_, apart from the typed text and the
// switch's position. It can be called at any time after build() and as often as needed, since it
// sets everything from the current state and not from what changed.
void AdminUserFormDialog::render() {
    const AppUiTheme ui = AppUiTheme::of(parentWidget() ? parentWidget() : this);
    const bool busy = submitting_;
    // Read-only instead of disabled, because a disabled field would lose the keyboard focus during
    // the save, and the user would have to find the place again after a failure.
    for (QLineEdit *field : {name_, email_, contact_, password_, confirmation_}) field->setReadOnly(busy);
    close_->setEnabled(!busy);
    cancel_->setEnabled(!busy);
    // The role and the active switch stay locked on the signed-in user's own account, also when no
    // save is running.
    role_->setEnabled(!busy && !state_.isCurrentUser());
    // Set again from state_ after each choice, so if state_ holds another role than the one just
    // picked, the drop-down returns to it.
    role_->setCurrentIndex(role_->findData(static_cast<int>(state_.role())));

    const bool responder = state_.role() == AppRole::bdrrm;
    barangaySection_->setVisible(responder);
    // Loading is asked first, so a retry shows the spinner even if an earlier error were still
    // set.
    if (state_.isLoadingBarangays()) {
        barangayStates_->setCurrentIndex(0);
    } else if (state_.barangayError()) {
        barangayErrorText_->setText(*state_.barangayError());
        barangayStates_->setCurrentIndex(1);
    } else {
        barangayStates_->setCurrentIndex(2);
    }
    barangay_->setEnabled(!busy);
    // Filled when the list arrives, for instance 0 items against 30 options. In later renders the
    // counts agree and the items stay, which avoids a rebuild on each flick of the switch or
    // change of role.
    if (barangay_->count() != state_.barangays().size()) {
        barangay_->clear();
        const QIcon city = MaterialIcon::icon(QStringLiteral("location_city"), 16, ui.textMuted);
        for (const CitizenBarangayOption &option : state_.barangays()) barangay_->addItem(city, option.name, option.id);
    }
    // An account's barangay cannot be found before the list is loaded, so the index is -1 at
    // first. state_ keeps the id meanwhile, and the render after the load selects it.
    barangay_->setCurrentIndex(state_.barangayId() ? barangay_->findData(*state_.barangayId()) : -1);

    MaterialIcon::setOn(activeIcon_, state_.isActive ? QStringLiteral("check_circle") : QStringLiteral("pause_circle"), 24,
                        state_.isActive ? ui.primary : ui.textMuted);
    activeText_->setText(state_.isActive ? QStringLiteral("The account may sign in when all approval requirements are satisfied.")
                                         : QStringLiteral("The account is disabled and cannot sign in."));
    active_->setEnabled(!busy && !state_.isCurrentUser());
    approvalBanner_->setVisible(state_.roleRequiresApproval());

    submitSpinner_->setVisible(busy);
    if (busy) {
        submitButton_->setIcon(QIcon());
        // The leading spaces keep the text clear of the spinner, which lies over the button and is
        // not part of its label.
        submitButton_->setText(QStringLiteral("      Saving..."));
    } else {
        submitButton_->setIcon(MaterialIcon::icon(state_.isEditing() ? QStringLiteral("save") : QStringLiteral("person_add"),
                                                  18, AppTheme::of(this).filledButtonForeground));
        submitButton_->setText(state_.isEditing() ? QStringLiteral("Save Changes") : QStringLiteral("Create User"));
    }
    submitButton_->setEnabled(!busy);
    showErrors();
}

// Shows errors_ as it stands, or clears all marks while it is unset. render() calls it too, so
// messages survive a re-render and stay until the next submit or server answer replaces errors_.
void AdminUserFormDialog::showErrors() {
    const AdminUserFormErrors none;
    const AdminUserFormErrors &errors = errors_ ? *errors_ : none;
    setError(name_, nameError_, errors.name);
    setError(email_, emailError_, errors.email);
    setError(contact_, contactError_, errors.contactNumber);
    // The barangay control is a drop-down, which setError() does not take, so this call handles
    // only the message and the next one marks the control.
    setError(nullptr, barangayError_, errors.barangay);
    AppTheme::setFieldError(barangay_, errors.barangay.has_value());
    setError(password_, passwordError_, errors.password);
    setError(confirmation_, confirmationError_, errors.passwordConfirmation);
    const QColor danger = AppUiTheme::of(parentWidget() ? parentWidget() : this).danger;
    for (QLabel *label : {nameError_, emailError_, contactError_, barangayError_, passwordError_, confirmationError_}) {
        AppTextTheme::of(this).bodySmall.withColor(danger).applyTo(label);
    }
}

// Covers just the typed fields; role, barangay and the switch reach state_ in their own handlers.
// Must run before state_ is validated, sent or kept.
void AdminUserFormDialog::readTexts() {
    state_.name = name_->text();
    state_.email = email_->text();
    state_.contactNumber = contact_->text();
    state_.password = password_->text();
    state_.passwordConfirmation = confirmation_->text();
}

QCoro::Task<void> AdminUserFormDialog::loadBarangays() {
    // The dialog can be deleted while the request is under way, but this coroutine's frame lives
    // on. The pointer turns null then, which a plain this would not.
    QPointer<AdminUserFormDialog> self(this);
    state_.startBarangayLoad();
    render();
    // Tells success from failure without looking at the length: an empty list is still a loaded
    // list, and only a missing value counts as failed.
    std::optional<QList<CitizenBarangayOption>> options;
    QString failure;
    try {
        options = co_await service_->fetchBarangays();
    } catch (...) {
        failure = failureSentence(std::current_exception(), QStringLiteral("The barangay list could not be loaded."));
    }
    // The pointer is tested first because closed_ can be read only on a living dialog. closed_
    // then covers one that is closed but not deleted yet.
    if (!self || self->closed_) co_return;
    if (options) {
        state_.finishBarangayLoad(std::move(*options));
    } else {
        state_.failBarangayLoad(failure);
    }
    render();
}

QCoro::Task<void> AdminUserFormDialog::submit() {
    // Stops a second click or Enter from sending the same account twice. submitting_ is set
    // further down before the first wait, so no gap is left between this test and the lock.
    if (submitting_) co_return;
    QPointer<AdminUserFormDialog> self(this);
    readTexts();
    failure_->clear();
    // Replaces the messages of the last attempt, including those the server sent, before anything
    // new is sent.
    errors_ = state_.validate();
    showErrors();
    if (!errors_->isValid()) {
        focusFirstError();
        co_return;
    }
    // Reported in the note and not at a field: the drop-down may be hidden behind its loading or
    // failed page, where a message under it would not be seen.
    if (state_.lacksBarangay()) {
        failure_->showFailure(QStringLiteral("A BDRRM user must be assigned to a barangay."));
        co_return;
    }
    submitting_ = true;
    render();
    std::optional<AdminUserModel> saved;
    std::exception_ptr failure;
    // Calling submit_ and waiting for it are both inside the try, so a failure from either is
    // caught. It is only stored here, because the dialog must first be known to exist before
    // anything is shown.
    try {
        auto saving = submit_(state_.payload());
        saved = co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->closed_) co_return;
    if (saved) {
        closeWith(true);
        co_return;
    }
    // Reached after a failure and also when submit_ returned no account without throwing. In that
    // second case the form just unlocks with its text intact and shows no message.
    submitting_ = false;
    render();
    if (failure) showFailure(FormFailure::from(failure));
}

void AdminUserFormDialog::showFailure(const FormFailure &failure) {
    // The server's messages go under the fields they are about; the rest,
    // and the sentence when no field shows it, above the buttons.
    AdminUserFormErrors placed;
    // Pairs the server's field names with the members of the error set. A name without a row here
    // is not lost; its message goes into the note.
    const std::pair<const char *, std::optional<QString> AdminUserFormErrors::*> fields[] = {
        {"name", &AdminUserFormErrors::name},
        {"email", &AdminUserFormErrors::email},
        {"contact_number", &AdminUserFormErrors::contactNumber},
        {"barangay_id", &AdminUserFormErrors::barangay},
        {"password", &AdminUserFormErrors::password},
        {"password_confirmation", &AdminUserFormErrors::passwordConfirmation}};
    QStringList shownAtFields;
    QStringList unplaced;
    for (const auto &[key, message] : failure.fieldErrors) {
        bool isPlaced = false;
        for (const auto &[name, member] : fields) {
            if (key != QLatin1String(name)) continue;
            // The barangay's message only where its drop-down shows.
            if (member == &AdminUserFormErrors::barangay && !state_.showsBarangayPicker()) break;
            placed.*member = message;
            isPlaced = true;
        }
        if (isPlaced) shownAtFields << message;
        else unplaced << message;
    }
    QStringList note;
    // The general sentence is left out where it would repeat a field's message. Given "Email
    // taken" for email, "Not allowed" for an unknown name and "Email taken" as the sentence, the
    // first goes under the email field and the note reads just "Not allowed".
    if (!shownAtFields.contains(failure.message) && !unplaced.contains(failure.message)) note << failure.message;
    note << unplaced;
    // An empty sentence would otherwise leave a blank line in the note, or open a note with
    // nothing in it.
    note.removeAll(QString());
    errors_ = placed;
    showErrors();
    if (!note.isEmpty()) failure_->showFailure(note.join(QLatin1Char('\n')));
    // Focus moves only if a field received a message; with nothing but a note it stays where the
    // user was.
    if (!placed.isValid()) focusFirstError();
}

void AdminUserFormDialog::focusFirstError() {
    if (!errors_) return;
    // In the order the form reads, so the user starts at the top of what is wrong.
    struct Field {
        // Refers into errors_ without copying, which holds because errors_ is not changed while
        // the list is in use.
        const std::optional<QString> &message;
        QWidget *field;
        QLabel *line;
    };
    const Field order[] = {{errors_->name, name_, nameError_},
                           {errors_->email, email_, emailError_},
                           {errors_->contactNumber, contact_, contactError_},
                           {errors_->barangay, barangay_, barangayError_},
                           {errors_->password, password_, passwordError_},
                           {errors_->passwordConfirmation, confirmation_, confirmationError_}};
    for (const Field &entry : order) {
        // Asks whether the field would show within the dialog, so the barangay is passed over when
        // its section is hidden or another page of its stack is in front. If no field qualifies,
        // the focus does not move.
        if (!entry.message || !entry.field->isVisibleTo(this)) continue;
        focusAndReveal(entry.field, entry.line);
        return;
    }
}

void AdminUserFormDialog::fitToWindow() {
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    // Without a parent the screen's usable area stands in for the window, and a fixed size if
    // there is no screen either.
    QRect area = window ? window->geometry() : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800));
    const int margin = shadowMargin();
    // In a window 1280 wide the card gets its full 650; in one 600 wide it gets 600 - 48 = 552.
    // The shadow's room is added after the limit, so it does not cost the card any width.
    const int width = qMin(panelWidth, area.width() - 2 * windowInset) + 2 * margin;
    // Nine tenths of the height, or the inset where that is tighter, which happens below 480: a
    // window 800 high allows 720, one 400 high allows 352 and not 360.
    const int maxHeight = qMin(int(area.height() * 0.9), area.height() - 2 * windowInset) + 2 * margin;
    // As tall as the whole form, up to the window's limit; the form scrolls beyond it.
    const int chrome = panel_->sizeHint().height() - scroll_->sizeHint().height();
    const int height = qMin(maxHeight, chrome + scroll_->widget()->sizeHint().height() + 2 * margin);
    resize(width, height);
    // Uses the dialog's actual size, which a minimum size may have made larger than the one asked
    // for.
    move(area.center() - QPoint(this->width() / 2, this->height() / 2));
}

// Sizes and centres the dialog before it appears, so it does not jump. Messages that show up
// afterwards do not enlarge it; the form scrolls instead.
void AdminUserFormDialog::showEvent(QShowEvent *event) {
    fitToWindow();
    CardDialog::showEvent(event);
}

} // namespace tovran
