/*
 * Builds the citizen registration form, fills its barangay drop-down from a loader and sends the
 * checked fields to the session controller. Two separate sources drive the view: the loader's
 * state picks what the barangay area shows, and the session's submitting state locks the controls.
 * The session is looked up when the screen gets a parent or is shown, so drawing has to work
 * without one. The list load and the registration are coroutines that may outlast the screen, so
 * both check that it still exists after their wait.
 */
#include "shared/auth/register_screen.h"

#include "core/auth/auth_controller.h"
#include "core/network/api_exception.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/form_widgets.h"
#include "shared/auth/auth_screen_frame.h"
#include "shared/auth/auth_scope.h"
#include "shared/auth/auth_screen_layout.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/auth/login_screen.h"
#include "shared/auth/register_field_rules.h"
#include "shared/navigation/navigator.h"
#include "shared/theme/splash_colors.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/ui_font.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tovran {

using SplashColors::withAlpha;

namespace {

// isHidden() reads the label's own flag, not that of its parents, so a message still counts while
// the whole screen is not yet shown.
QString shownMessage(const QLabel *line) { return line->isHidden() ? QString() : line->text(); }

} // namespace

// The order matters: the frame takes the two finished panels, and both render functions write to
// widgets the builders create. The loader's signal is connected before the first load starts, so
// no change of that load is missed.
RegisterScreen::RegisterScreen(CitizenOnboardingSelection selection, QWidget *parent)
    : QWidget(parent), selection_(std::move(selection)), barangayList_(new BarangayListLoader(this)) {
    form_ = buildForm();
    context_ = buildContextPanel();
    frame_ = new AuthScreenFrame(this, context_, form_,
                                 {AuthScreenLayout::registerFormWidth, AuthScreenLayout::registerRowMaxWidth,
                                  AuthScreenLayout::registerFormAloneMaxWidth},
                                 &AuthScreenLayout::registerShowsContextPanel, entranceMs);
    renderBarangays();
    // No session is known yet, so this draws the idle state; connectToSession() draws again once
    // it has looked for one.
    render();
    connect(barangayList_, &BarangayListLoader::changed, this, &RegisterScreen::renderBarangays);
    // The returned task is dropped on purpose of the call's form: a QCoro coroutine starts at once
    // and runs on without its task object.
    loadBarangays();
}

RegisterScreen::~RegisterScreen() {
    // Closing the client resumes a pending list load at once, while this
    // screen is being destroyed: the flag tells that load to stop.
    disposed_ = true;
    // A QPointer to this screen is cleared only later, in the base class destructors, so during
    // this call the null check in loadBarangays() would still pass.
    barangayList_->dispose();
}

// Appends label, input and error line to the column in that order. The input is returned and the
// error line comes back through `error`, so the caller keeps both; the column's widget becomes
// their parent.
QLineEdit *RegisterScreen::addTextField(QBoxLayout *column, const QString &label, const QString &icon,
                                        const QString &objectName, QLabel **error) {
    column->addWidget(formFieldLabel(label));
    column->addSpacing(6);
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    addLeadingIcon(field, icon);
    column->addWidget(field);
    *error = formErrorLabel();
    column->addWidget(*error);
    return field;
}

// Widgets are added from top to bottom, so the order of the statements is the order on screen. It
// also sets nearly all the widget members, through buildBarangayField() for the barangay part, and
// therefore has to run before anything that reads them.
QWidget *RegisterScreen::buildForm() {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    // Colours are passed as functions of the theme rather than as fixed values, so they can be
    // worked out again for another theme.
    header->addWidget(new IconTile(QStringLiteral("person_add"), 42, 22,
                                   [](const AppUiTheme &ui) { return ui.selected; },
                                   [](const AppUiTheme &ui) { return withAlpha(ui.primary, 0.25); },
                                   [](const AppUiTheme &ui) { return ui.primary; }));
    header->addStretch(1);
    PillLabel::Style pill;
    pill.fill = [](const AppUiTheme &ui) { return ui.panelMuted; };
    pill.border = [](const AppUiTheme &ui) { return ui.border; };
    pill.foreground = [](const AppUiTheme &ui) { return ui.primary; };
    pill.fontSize = 10.5;
    pill.letterSpacing = 1.0;
    header->addWidget(new PillLabel(QString(), QStringLiteral("CITIZEN ACCOUNT"), pill), 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(18);

    column->addWidget(new ToneLabel(QStringLiteral("Create your account"), uiFont(24, QFont::Bold), textTone()));
    column->addSpacing(4);
    auto *subtitle = new ToneLabel(
        QStringLiteral("Register as a Valmorant City resident for citizen weather services."), uiFont(13), mutedTone());
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    column->addSpacing(20);

    name_ = addTextField(column, QStringLiteral("Full name"), QStringLiteral("badge"), QStringLiteral("nameField"),
                         &nameError_);
    column->addSpacing(14);
    email_ = addTextField(column, QStringLiteral("Email address"), QStringLiteral("mail"),
                          QStringLiteral("emailField"), &emailError_);
    // The hints only advise input methods such as on-screen keyboards. A hardware keyboard can
    // still enter anything, so the text is checked again on submit.
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    column->addSpacing(14);
    mobile_ = addTextField(column, QStringLiteral("Mobile number (optional)"), QStringLiteral("phone"),
                           QStringLiteral("mobileField"), &mobileError_);
    mobile_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addSpacing(14);

    // Adds all three forms of the barangay area at once; renderBarangays() decides which of them
    // is seen.
    column->addWidget(buildBarangayField());
    column->addSpacing(14);

    password_ = addTextField(column, QStringLiteral("Password"), QStringLiteral("lock"),
                             QStringLiteral("passwordField"), &passwordError_);
    // Needs the finished input, so it comes after addTextField(). The confirmation field gets its
    // own object, which lets each of the two be revealed separately.
    passwordVisibility_ = new PasswordVisibility(password_);
    auto *hint = new QHBoxLayout;
    hint->setContentsMargins(2, 6, 0, 0);
    hint->setSpacing(6);
    hint->addWidget(new IconTile(QStringLiteral("info_outline"), 16, 15, nullptr, nullptr, mutedTone()), 0,
                    Qt::AlignTop);
    // States the same demands as RegisterFieldRules::passwordError(); a change to the rule has to
    // be made in this text as well.
    auto *hintText = new ToneLabel(QStringLiteral("Use at least 8 characters with uppercase, lowercase, and a number."),
                                   uiFont(12), mutedTone());
    hintText->setWordWrap(true);
    hint->addWidget(hintText, 1);
    column->addLayout(hint);
    column->addSpacing(14);

    confirmation_ = addTextField(column, QStringLiteral("Confirm password"), QStringLiteral("lock"),
                                 QStringLiteral("confirmationField"), &confirmationError_);
    confirmationVisibility_ = new PasswordVisibility(confirmation_);
    column->addSpacing(16);

    // Enter never lands on the barangay drop-down: typing there would pick another barangay.
    chainEnter({name_, email_, mobile_, password_, confirmation_}, [this] { startRegister(); });
    // Typing can begin in the first field without a click.
    focusOnFirstShow(this, name_);

    // Ticked by loadBarangays() when the onboarding barangay is found in the list.
    // handleRegister() sends nothing while it is unticked.
    residency_ = new ConfirmationBox(
        QStringLiteral("I confirm that I am a Valmorant City resident and that the selected barangay is correct."));
    residency_->checkBox()->setObjectName(QStringLiteral("residencyBox"));
    column->addWidget(residency_);
    column->addSpacing(18);

    submit_ = new QPushButton;
    submit_->setObjectName(QStringLiteral("submitButton"));
    submit_->setFixedHeight(40);
    styleButton(submit_, ButtonKind::filled, QStringLiteral("person_add"));
    // Holds the idle and the busy caption, so render() only has to pass a flag to switch between
    // them.
    submitBusy_ = new ButtonBusyState(submit_, QStringLiteral("person_add"), QStringLiteral("Create Citizen Account"),
                                      QStringLiteral("Creating account..."));
    connect(submit_, &QPushButton::clicked, this, &RegisterScreen::startRegister);
    column->addWidget(submit_);
    column->addSpacing(14);

    auto *notice = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                               [](const AppUiTheme &ui) { return ui.border; });
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(12, 9, 12, 9);
    noticeRow->setSpacing(10);
    noticeRow->addWidget(new IconTile(QStringLiteral("shield"), 18, 17, nullptr, nullptr, mutedTone()), 0,
                         Qt::AlignTop);
    auto *noticeText = new ToneLabel(QStringLiteral("Citizen accounts are created with public-access permissions only."),
                                     uiFont(12.5), mutedTone());
    noticeText->setWordWrap(true);
    noticeRow->addWidget(noticeText, 1);
    column->addWidget(notice);
    column->addSpacing(10);

    auto *signInRow = new QHBoxLayout;
    signInRow->setSpacing(2);
    // Equal stretches before and after the pair keep the question and the button centred as one
    // group.
    signInRow->addStretch(1);
    signInRow->addWidget(new ToneLabel(QStringLiteral("Already have an account?"), uiFont(13), mutedTone()));
    signIn_ = new QPushButton(QStringLiteral("Sign in"));
    signIn_->setObjectName(QStringLiteral("signInButton"));
    styleButton(signIn_, ButtonKind::text);
    connect(signIn_, &QPushButton::clicked, this, &RegisterScreen::goToLogin);
    signInRow->addWidget(signIn_);
    signInRow->addStretch(1);
    column->addLayout(signInRow);
    return new AppPanel(body, QMargins(24, 22, 24, 22));
}

// Stacks the loading row, the failure row and the drop-down in one column. Hidden widgets take no
// room in a layout, so the area closes up around the one that is visible. All three exist from the
// start, which keeps retry_ and barangay_ valid whatever the loader's state.
QWidget *RegisterScreen::buildBarangayField() {
    auto *field = new QWidget;
    auto *stack = new QVBoxLayout(field);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    const Tone fill = [](const AppUiTheme &ui) { return ui.panelMuted; };
    const Tone border = [](const AppUiTheme &ui) { return ui.border; };

    barangayLoading_ = new ToneBox(fill, border);
    barangayLoading_->setFixedHeight(40);
    auto *loadingRow = new QHBoxLayout(barangayLoading_);
    loadingRow->setContentsMargins(12, 0, 12, 0);
    loadingRow->setSpacing(10);
    loadingRow->addWidget(new BusySpinner(16));
    loadingRow->addWidget(new ToneLabel(QStringLiteral("Loading Valmorant barangays..."), uiFont(13), mutedTone()), 1);
    stack->addWidget(barangayLoading_);

    barangayFailed_ = new ToneBox(fill, border);
    auto *failedRow = new QHBoxLayout(barangayFailed_);
    failedRow->setContentsMargins(12, 6, 6, 6);
    failedRow->setSpacing(10);
    failedRow->addWidget(new IconTile(QStringLiteral("error_outline"), 20, 20, nullptr, nullptr,
                                      [](const AppUiTheme &ui) { return ui.danger; }));
    barangayFailureText_ = new ElidedLabel(2, uiFont(12.5), [](const AppUiTheme &ui) { return ui.danger; });
    failedRow->addWidget(barangayFailureText_, 1);
    retry_ = new QPushButton(QStringLiteral("Retry"));
    retry_->setObjectName(QStringLiteral("retryButton"));
    styleButton(retry_, ButtonKind::text);
    // Retry takes the same path as the first load, including the search for the onboarding
    // barangay.
    connect(retry_, &QPushButton::clicked, this, [this] { loadBarangays(); });
    failedRow->addWidget(retry_);
    stack->addWidget(barangayFailed_);

    barangayDropDownField_ = new QWidget;
    auto *dropDown = new QVBoxLayout(barangayDropDownField_);
    dropDown->setContentsMargins(0, 0, 0, 0);
    dropDown->setSpacing(0);
    dropDown->addWidget(formFieldLabel(QStringLiteral("Barangay in Valmorant City")));
    dropDown->addSpacing(6);
    barangay_ = new IconComboBox(QStringLiteral("location_city"));
    barangay_->setObjectName(QStringLiteral("barangayDropDown"));
    // activated is emitted when the user picks an entry, not when code changes the index, so
    // refilling the list never reaches selectBarangay().
    connect(barangay_, &QComboBox::activated, this, &RegisterScreen::selectBarangay);
    dropDown->addWidget(barangay_);
    // The error line lives inside the drop-down's widget and vanishes with it while the list is
    // loading or has failed.
    barangayError_ = formErrorLabel();
    dropDown->addWidget(barangayError_);
    stack->addWidget(barangayDropDownField_);
    return field;
}

// The texts are fixed at construction and no member keeps hold of the parts, so nothing here is
// redrawn by the render functions.
QWidget *RegisterScreen::buildContextPanel() {
    auto *panel = new GlassPanel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(28, 26, 28, 28);
    column->setSpacing(0);

    auto *badgeRow = new QHBoxLayout;
    badgeRow->addWidget(
        new PillLabel(QStringLiteral("public"), QStringLiteral("VALMORANT CITIZEN SERVICES"), glassBadgeStyle()));
    badgeRow->addStretch(1);
    column->addLayout(badgeRow);
    column->addSpacing(22);
    addGlassHeading(column, QStringLiteral("Your local weather information starts with your barangay."),
                    QStringLiteral("Create a citizen account to receive relevant weather information, public "
                                   "advisories, maps, and future community-facing services."));
    column->addSpacing(24);

    column->addWidget(glassGraphic(QStringLiteral("person_add"), 54, QStringLiteral("Citizen registration"),
                                   QStringLiteral("Personal details → barangay confirmation → secure account")));
    column->addSpacing(20);

    const struct {
        const char *icon;
        const char *title;
        const char *description;
    } benefits[] = {
        {"location_city", "Barangay context", "Weather information can be presented with your local area in mind."},
        {"notifications", "Public advisories", "Access weather notices and future citizen notification services."},
        {"map", "Citizen weather maps",
         "View simplified public weather information without administrative station data."},
        {"shield", "Protected account",
         "Authentication and account validation remain enforced by the TOVRAN backend."},
    };
    // The gap goes before each row but the first: four rows get three gaps of 14, 42 in all, with
    // none left over at the end.
    bool first = true;
    for (const auto &benefit : benefits) {
        if (!first) column->addSpacing(14);
        first = false;
        column->addWidget(glassContextRow(QString::fromUtf8(benefit.icon), QString::fromUtf8(benefit.title),
                                          QString::fromUtf8(benefit.description)));
    }
    // Takes up the spare height, so the content stays together at the top of a taller panel.
    column->addStretch(1);
    return panel;
}

// A new parent can place the screen under a session, so the lookup is tried as soon as the change
// is reported. A parent given to the constructor is not seen here, because this override is not
// yet active while the base class is being built; showEvent() covers that case.
bool RegisterScreen::event(QEvent *event) {
    if (event->type() == QEvent::ParentChange) connectToSession();
    return QWidget::event(event);
}

// Runs at every show, so each step has to bear repeating. connectToSession() returns early once a
// session is known, while the icon refreshes and startEntrance() are called each time.
void RegisterScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    connectToSession();
    for (QLineEdit *field : {name_, email_, mobile_, password_, confirmation_}) refreshFieldIcons(field);
    passwordVisibility_->refresh();
    confirmationVisibility_->refresh();
    frame_->startEntrance();
}

// Keeps the first session it finds. auth_ turns null by itself if that controller is destroyed,
// and the next parent change or show then looks again. The closing render() picks up a session
// that is already submitting; if none was found, the controls stay usable.
void RegisterScreen::connectToSession() {
    if (auth_) return;
    auth_ = AuthScope::of(this, [this] { render(); });
    render();
}

// Having no session counts as idle, so the controls are not locked; handleRegister() does its own
// check before sending.
bool RegisterScreen::isBusy() const { return auth_ && auth_->isSubmitting(); }
bool RegisterScreen::isContextPanelShown() const { return frame_->isContextPanelShown(); }
QAction *RegisterScreen::passwordToggle() const { return passwordVisibility_->action(); }
QAction *RegisterScreen::confirmationToggle() const { return confirmationVisibility_->action(); }
QCheckBox *RegisterScreen::residencyBox() const { return residency_->checkBox(); }

// Works the state out afresh from the loader instead of storing it. Loading is tested first and so
// wins over an error, and with neither of them the drop-down shows, even for an empty list.
RegisterScreen::BarangayField RegisterScreen::barangayField() const {
    if (barangayList_->isLoading()) return BarangayField::loading;
    if (barangayList_->error()) return BarangayField::failed;
    return BarangayField::dropDown;
}

// Empty when the loader holds no error, which also clears the failure text on the next
// renderBarangays().
QString RegisterScreen::barangayErrorText() const { return barangayList_->error().value_or(QString()); }

QString RegisterScreen::nameMessage() const { return shownMessage(nameError_); }
QString RegisterScreen::emailMessage() const { return shownMessage(emailError_); }
QString RegisterScreen::mobileMessage() const { return shownMessage(mobileError_); }
// The label's own flag does not change when the drop-down around it is hidden, so the state is
// asked first; otherwise an unseen message would be reported.
QString RegisterScreen::barangayMessage() const {
    return barangayField() == BarangayField::dropDown ? shownMessage(barangayError_) : QString();
}
QString RegisterScreen::passwordMessage() const { return shownMessage(passwordError_); }
QString RegisterScreen::confirmationMessage() const { return shownMessage(confirmationError_); }

void RegisterScreen::render() {
    // The text fields and eye buttons stay usable while a registration runs.
    const bool busy = isBusy();
    // Typing during a registration cannot alter the request, because handleRegister() copies the
    // texts before it sends them.
    submitBusy_->setBusy(busy);
    barangay_->setEnabled(!busy);
    residency_->checkBox()->setEnabled(!busy);
    signIn_->setEnabled(!busy);
}

// Shows one of the three barangay widgets and, for the drop-down, rebuilds its entries. The choice
// is restored by id, since rows can move between loads: if the chosen id stood at row 2 and now
// stands at row 5, row 5 becomes current.
void RegisterScreen::renderBarangays() {
    const BarangayField state = barangayField();
    barangayLoading_->setVisible(state == BarangayField::loading);
    barangayFailed_->setVisible(state == BarangayField::failed);
    barangayDropDownField_->setVisible(state == BarangayField::dropDown);
    barangayFailureText_->setText(barangayErrorText());
    // While loading or failed, the old entries stay in the hidden box and are replaced the next
    // time the drop-down is due.
    if (state != BarangayField::dropDown) return;
    // Clearing and refilling move the current index several times; blocked signals keep those
    // passing values from listeners.
    const QSignalBlocker quiet(barangay_);
    barangay_->clear();
    int current = -1;
    const auto &barangays = barangayList_->barangays();
    for (int i = 0; i < barangays.size(); ++i) {
        barangay_->addItem(barangays[i].name);
        // Testing current < 0 keeps the first match if an id occurs twice, the same entry
        // findBarangayById() would return.
        if (current < 0 && selected_ && barangays[i].id == selected_->id) current = i;
    }
    // Adding the first entry to an empty box makes row 0 current. Setting -1 undoes that, so the
    // first barangay does not look chosen when nothing is.
    barangay_->setCurrentIndex(current);
}

// Rows are added in list order, so a row number is also an index into barangays(). The option is
// copied, which lets the choice outlive a reload of the list.
void RegisterScreen::selectBarangay(int index) {
    if (index < 0 || index >= barangays().size()) return;
    selected_ = barangays()[index];
}

// Returns a copy rather than a pointer into the list, and nullopt when the list is empty or lacks
// the id.
std::optional<CitizenBarangayOption> RegisterScreen::findBarangayById(const QList<CitizenBarangayOption> &list,
                                                                      qint64 id) {
    for (const auto &option : list) {
        if (option.id == id) return option;
    }
    return std::nullopt;
}

// Loads the list, then tries to select the barangay from onboarding. After the wait the members
// are reached through `self`, because `this` may be gone by then. A load that reports false leaves
// the choice and the residency box as they were.
QCoro::Task<void> RegisterScreen::loadBarangays() {
    QPointer<RegisterScreen> self(this);
    auto load = barangayList_->load();
    const bool loaded = co_await std::move(load);
    // A screen that was closed meanwhile changes nothing.
    if (!self || self->disposed_ || !loaded) co_return;
    // Without a match, nothing is chosen or ticked here and both are left to the citizen.
    if (auto match = findBarangayById(self->barangays(), self->selection_.barangayId)) {
        self->selected_ = *match;
        self->residency_->checkBox()->setChecked(true);
    }
    // Needed besides the loader's signal: selected_ was set just above, and only a new pass marks
    // its row in the drop-down.
    self->renderBarangays();
}

void RegisterScreen::startRegister() {
    // Enter in the confirmation field and the button alike start nothing
    // while a registration runs.
    if (isBusy()) return;
    // The session is looked up and tested again inside, since handleRegister() is public and can
    // be called without this guard.
    handleRegister();
}

// Works in stages: field checks, barangay choice, residency, then the request. Each stage ends the
// attempt if it fails, so nothing is sent until all have passed.
QCoro::Task<void> RegisterScreen::handleRegister() {
    AuthController *auth = AuthScope::read(this);
    // Without a session the attempt ends silently, before any message is touched.
    if (!auth || auth->isSubmitting()) co_return;
    // Messages appear only on submit and stay until the next one.
    const auto nameProblem = RegisterFieldRules::nameError(name_->text());
    const auto emailProblem = RegisterFieldRules::emailError(email_->text());
    const auto mobileProblem = RegisterFieldRules::mobileError(mobile_->text());
    // With the drop-down hidden, a message under it could not be seen, so the missing choice is
    // left to the snack bar further down.
    const bool dropDownShown = barangayField() == BarangayField::dropDown;
    const auto barangayProblem =
        dropDownShown ? RegisterFieldRules::barangayError(selected_.has_value()) : std::nullopt;
    const auto passwordProblem = RegisterFieldRules::passwordError(password_->text());
    const auto confirmationProblem = RegisterFieldRules::confirmationError(confirmation_->text(), password_->text());
    // All six lines are updated before the decision to stop, so the citizen sees every problem at
    // once instead of one per attempt.
    showFieldMessage(nameError_, name_, nameProblem);
    showFieldMessage(emailError_, email_, emailProblem);
    showFieldMessage(mobileError_, mobile_, mobileProblem);
    showFieldMessage(barangayError_, barangay_, barangayProblem);
    showFieldMessage(passwordError_, password_, passwordProblem);
    showFieldMessage(confirmationError_, confirmation_, confirmationProblem);
    if (nameProblem || emailProblem || mobileProblem || barangayProblem || passwordProblem || confirmationProblem)
        co_return;
    // Without the drop-down (the list still loading or failed) nothing can be chosen.
    if (!selected_) {
        // Reached only when the drop-down is not shown; with it shown, a missing choice has
        // already ended the attempt above.
        showSnackBar(QStringLiteral("Please select your barangay in Valmorant City."), barangay_);
        co_return;
    }
    // The box has no error line of its own, so this is told in a snack bar, and only after the
    // fields have passed.
    if (!residency_->checkBox()->isChecked()) {
        showSnackBar(QStringLiteral("Please confirm your Valmorant City residency and barangay."), residency_);
        co_return;
    }

    QPointer<RegisterScreen> self(this);
    // Everything goes as typed: the session service trims what it must. The
    // task is named before awaiting: GCC 12 mishandles temporaries inside co_await.
    QString contactNumber = mobile_->text();
    QString email = email_->text();
    QString name = name_->text();
    QString password = password_->text();
    QString confirmation = confirmation_->text();
    // The arguments follow the controller's order, not the form's: number, e-mail, name, password,
    // confirmation. All five are strings, so swapping two would still compile.
    auto registration = auth->registerCitizen(selected_->id, std::move(contactNumber), std::move(email),
                                              std::move(name), std::move(password), std::move(confirmation));
    const bool registered = co_await std::move(registration);
    // A screen that was closed meanwhile neither navigates nor reports.
    if (!self || self->disposed_) co_return;
    // Looked up after the wait, as the screen may have moved meanwhile. Without a navigator the
    // outcome is not reported, not even a failure.
    Navigator *navigator = Navigator::of(self);
    if (!navigator) co_return;
    if (registered) {
        // This may close the screen, so the coroutine ends right after it without touching a
        // member.
        navigator->popToFirst();
        co_return;
    }
    // The session is looked up again rather than reusing `auth`, a plain pointer from before the
    // wait that may no longer be valid.
    const AuthController *current = AuthScope::read(self);
    QString message = current && current->errorMessage() ? *current->errorMessage() : QString();
    // Covers a missing session, a missing message and one made of blanks only: "  " trims to empty
    // and is replaced by the general text.
    if (message.trimmed().isEmpty()) message = QStringLiteral("Unable to create the citizen account.");
    self->showSnackBar(message);
}

void RegisterScreen::showSnackBar(const QString &text, const QWidget *about) {
    SnackBarHost::showMessage(this, text, std::nullopt, about);
}

// The onboarding selection is handed on, so it is not lost by switching screens; texts typed here
// are not. Without a navigator no new screen is created.
void RegisterScreen::goToLogin() {
    // Sign-in and registration take each other's place instead of piling up.
    if (Navigator *navigator = Navigator::of(this)) navigator->replace(new LoginScreen(selection_));
}

} // namespace tovran
