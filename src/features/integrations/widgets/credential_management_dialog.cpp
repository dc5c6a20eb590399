/*
 * Builds and drives a modal form that sends a typed credential to the controller for testing and,
 * in the update form, for activation. The constructor lays out the widgets once, and render() then
 * derives enabled states, visibility, messages and the default button from the controller's state
 * plus testPassed_ and confirmed_. It runs on the controller's changed signal and after local
 * changes. test() and activate() are coroutines that may resume after the dialog is gone, so they
 * look at a guarded pointer before touching members. An activation needs a passed test, a matching
 * pending activation in the controller and a ticked box, in that order.
 */
#include "features/integrations/widgets/credential_management_dialog.h"

#include "core/auth/session_refusal.h"
#include "core/network/api_client.h"
#include "features/integrations/controllers/api_management_controller.h"
#include "features/integrations/models/api_management_page_rules.h"
#include "shared/widgets/account_widgets.h"
#include "shared/widgets/form_failure_note.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/ui_font.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tovran {

namespace {

// The colour is taken by value, so the theme's own colour keeps its alpha.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

// A message box of the dialog: an error, or the announcement of a passed test.
QWidget *messageBox(bool success, ToneLabel *&label) {
    // Colours are handed over as functions of the theme rather than as fixed values, so they can
    // be worked out for whichever theme is passed in.
    auto *box = new ToneBox(
        [success](const AppUiTheme &ui) { return success ? ui.selected : ui.dangerSurface; },
        [success](const AppUiTheme &ui) { return withAlpha(success ? ui.primary : ui.danger, 0.35); });
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    const Tone foreground = [success](const AppUiTheme &ui) { return success ? ui.onSelected : ui.danger; };
    row->addWidget(new IconTile(success ? QStringLiteral("check_circle") : QStringLiteral("error"), 19, 19, Tone(),
                                Tone(), foreground),
                   0, Qt::AlignTop);
    // The label goes back through the reference parameter, because the caller gets only the outer
    // box and must still be able to change the text later.
    label = new ToneLabel(QString(), uiFont(12, QFont::DemiBold),
                          [success](const AppUiTheme &ui) { return success ? ui.onSelected : ui.text; });
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(label, 1);
    return box;
}

// A box that comes and goes together with the gap above it.
QWidget *spaced(QWidget *box) {
    // The gap is the holder's top margin, not spacing in the outer column, so hiding the holder
    // removes both. Callers must show and hide the holder, not the inner box.
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 14, 0, 0);
    column->addWidget(box);
    holder->hide();
    return holder;
}

} // namespace

CredentialManagementDialog::CredentialManagementDialog(ApiManagementController *controller,
                                                       ThirdPartyIntegrationStatus integration, bool allowActivation,
                                                       QWidget *parent)
    : ValueDialog(parent), controller_(controller), integration_(std::move(integration)),
      allowActivation_(allowActivation) {
    setObjectName(QStringLiteral("credentialManagementDialog"));
    // The title has to be set before build(), which reads windowTitle() for the heading inside the
    // dialog.
    setWindowTitle((allowActivation_ ? QStringLiteral("Update ") : QStringLiteral("Test ")) + integration_.displayName);
    build();
    // The controller is the sender and this dialog the context object, so Qt drops the connection
    // when either is destroyed.
    if (controller_) connect(controller_, &ApiManagementController::changed, this, &CredentialManagementDialog::render);
    render();
}

// The field is a child widget and is deleted only later, by the base class destructor, so it can
// still be emptied here. Setting closed_ first turns any render() from here on into a no-op.
CredentialManagementDialog::~CredentialManagementDialog() {
    closed_ = true;
    emptyCredential();
}

void CredentialManagementDialog::build() {
    setMinimumWidth(440);
    setMaximumWidth(620);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *scroll = new QScrollArea(this);
    // Tab goes from control to control, and the area scrolls to each by itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    // Kept because fitToWindow() measures this widget's layout; the scroll area around it would
    // not report the full height of its content.
    content_ = content;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 8);
    column->setSpacing(0);

    auto *title = new ToneLabel(windowTitle(), uiFont(18, QFont::Bold), textTone());
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(14);

    auto *warning = new ToneBox([](const AppUiTheme &ui) { return withAlpha(ui.dangerSurface, 0.42); },
                                [](const AppUiTheme &ui) { return withAlpha(ui.danger, 0.45); });
    auto *warningRow = new QHBoxLayout(warning);
    warningRow->setContentsMargins(12, 12, 12, 12);
    warningRow->setSpacing(10);
    warningRow->addWidget(new IconTile(QStringLiteral("warning_amber"), 20, 20, Tone(), Tone(),
                                       [](const AppUiTheme &ui) { return ui.danger; }),
                          0, Qt::AlignTop);
    auto *warningText = new ToneLabel(
        allowActivation_
            ? QStringLiteral("Changing this credential can immediately affect live weather ingestion. Contact the "
                             "authorized System Administrator before proceeding.")
            : QStringLiteral("Testing sends this candidate credential to the provider through the server. The credential "
                             "will not be activated by this test."),
        uiFont(12.5, QFont::DemiBold), textTone());
    warningText->setWordWrap(true);
    warningRow->addWidget(warningText, 1);
    column->addWidget(warning);
    column->addSpacing(16);

    credential_ = new FormTextField(QStringLiteral("API Credential"));
    credential_->setObjectName(QStringLiteral("credentialField"));
    credential_->setLeadingIcon(QStringLiteral("key"));
    credential_->setAlwaysObscured();
    QLineEdit *edit = credential_->edit();
    edit->setPlaceholderText(QStringLiteral("Paste the authorized provider credential"));
    edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData |
                              Qt::ImhNoAutoUppercase);
    edit->setAccessibleName(QStringLiteral("API Credential"));
    // textEdited fires only for the user's edits, not for setText(). With textChanged,
    // emptyCredential() would run credentialChanged() and reset the controller's messages and
    // pending activation while the dialog is closing.
    connect(edit, &QLineEdit::textEdited, this, [this] { credentialChanged(); });
    column->addWidget(credential_);
    column->addSpacing(8);
    auto *never = new ToneLabel(QStringLiteral("The complete credential is never displayed again after activation."),
                                uiFont(12), mutedTone());
    never->setWordWrap(true);
    column->addWidget(never);

    failure_ = new FormFailureNote;
    failure_->setObjectName(QStringLiteral("credentialDialogError"));
    failure_->setContentsMargins(0, 14, 0, 0);
    // keep_ is looked up when the note calls back, not now: build() runs inside the constructor,
    // before a caller can have used setKeepForm().
    failure_->setKeepForm([this] {
        if (keep_) keep_();
    });
    // Signing in again leaves the credential behind, also once the form's own failure is cleared.
    failure_->setRefusalText(ApiClient::statusMessage(401) + QLatin1Char(' ') + credentialNotKeptText());
    column->addWidget(failure_);
    // successBox_ is the holder with the gap, while successLabel_ is filled in by messageBox()
    // through its reference parameter.
    successBox_ = spaced(messageBox(true, successLabel_));
    successBox_->setObjectName(QStringLiteral("credentialDialogSuccess"));
    column->addWidget(successBox_);

    // In the test form this block is skipped, so confirmationRow_ and confirm_ stay null and
    // confirmationTexts_ stays empty. Code that uses them must check allowActivation_ or the
    // pointer first.
    if (allowActivation_) {
        confirmationRow_ = new QWidget;
        auto *row = new QHBoxLayout(confirmationRow_);
        row->setContentsMargins(0, 14, 0, 0);
        row->setSpacing(10);
        // The box carries no text of its own, since a QCheckBox does not wrap its label. The
        // statement stands beside it as a wrapping label, and the accessible name gives screen
        // readers the same words.
        confirm_ = new QCheckBox;
        confirm_->setObjectName(QStringLiteral("authorizationCheckBox"));
        confirm_->setAccessibleName(
            QStringLiteral("I confirm that this credential change is authorized by the designated System Administrator."));
        // confirmed_ is the state the rest of the class reads; the check box only mirrors it.
        // render() follows so that the activate button reacts to the tick at once.
        connect(confirm_, &QCheckBox::toggled, this, [this](bool ticked) {
            confirmed_ = ticked;
            render();
        });
        row->addWidget(confirm_, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto *statement = new ToneLabel(
            QStringLiteral("I confirm that this credential change is authorized by the designated System Administrator."),
            uiFont(13, QFont::DemiBold), textTone());
        statement->setWordWrap(true);
        texts->addWidget(statement);
        auto *recorded = new ToneLabel(QStringLiteral("All successful credential changes are recorded by the backend."),
                                       uiFont(12), mutedTone());
        recorded->setWordWrap(true);
        texts->addWidget(recorded);
        row->addLayout(texts, 1);
        // The statement belongs to the box: clicking it ticks the box too.
        for (QLabel *label : {static_cast<QLabel *>(statement), static_cast<QLabel *>(recorded)}) {
            label->setCursor(Qt::PointingHandCursor);
            label->installEventFilter(this);
            confirmationTexts_ << label;
        }
        column->addWidget(confirmationRow_);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    // The scroll area takes all the stretch and the action row is added below it, outside the
    // scrolled content, so the buttons stay in view however long the content gets.
    outer->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions_ = actions;
    actions->setContentsMargins(24, 14, 24, 20);
    actions->setSpacing(8);
    actions->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    styleButton(cancel_, ButtonKind::text);
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    actions->addWidget(cancel_);
    test_ = new QPushButton(allowActivation_ ? QStringLiteral("Test Credential") : QStringLiteral("Test Connection"));
    test_->setObjectName(QStringLiteral("testButton"));
    // Only one button per form is filled: the test in the test form, the activation in the update
    // form, where the test steps back to an outline.
    styleToneButton(test_, allowActivation_ ? ButtonKind::outlined : ButtonKind::filled,
                    QStringLiteral("health_and_safety"), ButtonTones{});
    testBusy_ = new ButtonBusyIndicator(test_, 16);
    connect(test_, &QPushButton::clicked, this, [this] { test(); });
    actions->addWidget(test_);
    if (allowActivation_) {
        activate_ = new QPushButton(QStringLiteral("Activate Credential"));
        activate_->setObjectName(QStringLiteral("activateButton"));
        styleToneButton(activate_, ButtonKind::filled, QStringLiteral("verified_user"), ButtonTones{});
        activateBusy_ = new ButtonBusyIndicator(activate_, 16);
        connect(activate_, &QPushButton::clicked, this, [this] { activate(); });
        actions->addWidget(activate_);
    }
    outer->addLayout(actions);
    // Inside a QDialog push buttons are auto-default, so whichever has focus would take over Enter
    // from the default that render() chose. This must come after the last button is created, or
    // findChildren() would miss it.
    for (QPushButton *button : findChildren<QPushButton *>()) button->setAutoDefault(false);
    // Enter presses whichever step is the default now: the test, or the activation.
    chainEnter({edit}, [this] {
        if (activate_ && activate_->isDefault()) pressing(activate_)();
        else pressing(test_)();
    });
    focusOnFirstShow(this, edit);
}

// The controller's pending activation may belong to another integration, so the provider is
// compared too. Without that, a test passed elsewhere could count for this dialog.
bool CredentialManagementDialog::pendingBelongsHere() const {
    return controller_ && controller_->pendingActivation() &&
           controller_->pendingActivation()->provider == integration_.provider;
}

void CredentialManagementDialog::render() {
    // controller_ is a QPointer and turns null if the controller is destroyed first; the widgets
    // then simply keep their last state.
    if (closed_ || !controller_) return;
    const bool testing = controller_->isTesting();
    const bool activating = controller_->isActivating();
    // Both halves are needed: testPassed_ says that this dialog's own test passed, and the pending
    // activation says that the controller still holds something to activate. If either is
    // withdrawn, the success box, the confirmation row and the activate button go with it.
    const bool passedHere = testPassed_ && pendingBelongsHere();

    // The text cannot change under a running test or activation: what passed
    // must be exactly what is activated.
    credential_->edit()->setReadOnly(testing || activating);
    cancel_->setEnabled(!testing && !activating);
    test_->setEnabled(!testing && !activating);
    testBusy_->setBusy(testing);
    if (allowActivation_) {
        test_->setText(testPassed_ ? QStringLiteral("Test Again") : QStringLiteral("Test Credential"));
        activateBusy_->setBusy(activating);
        activate_->setEnabled(passedHere && confirmed_ && !activating);
        confirmationRow_->setVisible(passedHere);
        confirm_->setEnabled(!activating);
        // confirmed_ can be reset by an edit or a new test while the box is still ticked. The
        // blocker keeps setChecked() from emitting toggled, whose handler would call render()
        // again from inside this one.
        if (confirm_->isChecked() != confirmed_) {
            const QSignalBlocker quiet(confirm_);
            confirm_->setChecked(confirmed_);
        }
    }
    // Enter tests an untested credential and, once it passed and the change is
    // confirmed, activates it.
    QPushButton *primary = allowActivation_ && passedHere ? activate_ : test_;
    // The Enter handler set up in build() reads isDefault() to pick its button, so these flags
    // steer the keyboard as well as the look. The default moves to activate_ on passedHere alone,
    // whereas enabling that button also takes confirmed_.
    test_->setDefault(primary == test_);
    if (activate_) activate_->setDefault(primary == activate_);

    const auto &error = controller_->errorMessage();
    if (!error) failure_->clear();
    else if (SessionRefusal::isRefused()) failure_->showFailure(*error + QLatin1Char(' ') + credentialNotKeptText());
    else failure_->showFailure(*error);
    // passedHere implies that the pending activation has a value, which is what permits the
    // dereference.
    if (passedHere) successLabel_->setText(ApiManagementPageRules::successfulTestMessage(*controller_->pendingActivation()));
    successBox_->setVisible(passedHere);
    // The constructor's render() runs while the dialog is still hidden, so the first fit is left
    // to showEvent().
    if (isVisible()) fitToWindow();
}

void CredentialManagementDialog::fitToWindow() {
    // Size and place are chosen once, for the tallest step: a dialog that
    // grew or moved between the test and the activation would put another
    // control under a pointer already on its way to a button.
    if (fitted_) return;
    // Set before the measuring starts, so that a call coming back in while boxes are shown and
    // hidden returns at once.
    fitted_ = true;
    QList<QPair<QWidget *, bool>> hidden;
    for (QWidget *box : {successBox_, confirmationRow_}) {
        if (!box) continue;
        // isHidden() records the box's own flag. isVisible() would also depend on the parents
        // being shown, and the restore below could then hide a box that was meant to be seen.
        hidden.append({box, box->isHidden()});
        box->setVisible(true);
    }
    // A typical message's length, so the boxes take their usual room.
    const QString typical = QStringLiteral("The provider answered that this credential could not be verified. "
                                           "Check the credential and try again.");
    const QString success = successLabel_->text();
    if (success.isEmpty()) successLabel_->setText(typical);
    // As tall as its content, within the window it belongs to; the content scrolls beyond that.
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = window ? window->geometry()
                              : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800));
    // The minimum wins over the window: a 1000 wide window gives 620, a 600 wide one gives 552,
    // and a 400 wide one gives 440 although only 352 would leave the margin.
    const int width = qMax(minimumWidth(), qMin(maximumWidth(), area.width() - 48));
    int contentHeight = 0;
    // The height is read inside the callback, where the note is measured with the typical message.
    // contentHeight is captured by reference and used right after the call.
    failure_->measureWith(typical, [this, width, &contentHeight] {
        content_->layout()->activate();
        // Wrapped labels get taller as the width shrinks, so the height is asked for at the width
        // just chosen; sizeHint() does not know that width.
        contentHeight = content_->layout()->hasHeightForWidth() ? content_->layout()->totalHeightForWidth(width)
                                                                : content_->sizeHint().height();
    });
    // The action row is added because it lies outside the scrolled content. In an 800 high window
    // the limit is 720: content of 560 with a row of 70 gives 630, while content of 700 gives 770
    // and is cut to 720, leaving the rest to scrolling.
    const int height = qMin(int(area.height() * 0.9), contentHeight + actions_->sizeHint().height());
    successLabel_->setText(success);
    for (const auto &[box, wasHidden] : hidden) box->setHidden(wasHidden);
    resize(width, height);
    move(area.center() - QPoint(width / 2, height / 2));
}

void CredentialManagementDialog::showEvent(QShowEvent *event) {
    ValueDialog::showEvent(event);
    fitToWindow();
}

bool CredentialManagementDialog::eventFilter(QObject *watched, QEvent *event) {
    // The order of the tests matters: in the test form the list is empty, so the null confirm_ is
    // never reached. The isEnabled() test keeps the texts from changing the tick during an
    // activation.
    if (event->type() == QEvent::MouseButtonRelease && confirmationTexts_.contains(watched) && confirm_->isEnabled() &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // click() acts like a press on the box itself, so toggled fires and its handler updates
        // confirmed_ and renders.
        confirm_->click();
        return true;
    }
    return ValueDialog::eventFilter(watched, event);
}

QCoro::Task<void> CredentialManagementDialog::test() {
    // A second start is refused here as well as by the disabled buttons, since test() is public
    // and can be called without them.
    if (!controller_ || controller_->isTesting() || controller_->isActivating()) co_return;
    QPointer<CredentialManagementDialog> self(this);
    // Each activation is confirmed anew after the test that allows it.
    confirmed_ = false;
    // The tick is dropped before this call, so a render() triggered by the controller during the
    // test already shows the box unticked.
    auto running = controller_->testCredential(credential_->text(), integration_.provider);
    const bool passed = co_await std::move(running);
    // The dialog may have been destroyed or closed during the wait. self is checked first because
    // reading closed_ on a destroyed dialog would be invalid.
    if (!self || closed_) co_return;
    testPassed_ = passed;
    // Renders caused by the controller while the test ran still saw the old testPassed_, so the
    // result shows only through this call.
    render();
}

QCoro::Task<void> CredentialManagementDialog::activate() {
    if (!controller_) co_return;
    QPointer<CredentialManagementDialog> self(this);
    // The field's text is read again rather than stored after the test. It still matches what was
    // tested, because an edit in between resets testPassed_ and the pending activation.
    auto running = controller_->activateCredential(confirmed_, credential_->text(), integration_.provider);
    const bool activated = co_await std::move(running);
    if (!self || closed_) co_return;
    if (activated) {
        emptyCredential();
        closeWith(true);
        co_return;
    }
    // After a failure the controller decides what comes next: if it still holds the pending
    // activation, the user can try again without another test; if not, the form falls back to the
    // untested step.
    testPassed_ = controller_ && controller_->pendingActivation().has_value();
    render();
}

void CredentialManagementDialog::credentialChanged() {
    if (!controller_) return;
    // An error about the key as it was says nothing about the key as typed now.
    const bool staleError = controller_->errorMessage().has_value();
    // With nothing to withdraw, ordinary typing ends here and does not rerun render() on each key.
    if (!testPassed_ && !controller_->pendingActivation() && !staleError) return;
    if (staleError) controller_->clearMessages();
    // Controller calls can lead back into render() through changed while the two flags below are
    // still old, so the explicit render() at the end is what settles the display.
    controller_->clearPendingActivation();
    testPassed_ = false;
    confirmed_ = false;
    render();
}

void CredentialManagementDialog::emptyCredential() {
    // setText, unlike clear(), also drops the field's undo history, which
    // would otherwise keep the credential.
    if (credential_) credential_->edit()->setText(QString());
}

void CredentialManagementDialog::reject() {
    // Disabling the Cancel button is not enough, because Escape also reaches reject() in a
    // QDialog. Until the running call has finished, the request is ignored and the dialog stays
    // open.
    if (controller_ && (controller_->isTesting() || controller_->isActivating())) return;
    // Leaving without activating withdraws the passed test, so a dialog opened later does not find
    // it still pending.
    if (controller_) controller_->clearPendingActivation();
    emptyCredential();
    ValueDialog::reject();
}

void CredentialManagementDialog::done(int result) {
    // Emptying the field and setting closed_ come before the base call, which ends the dialog and
    // notifies its listeners; a controller signal arriving then no longer renders.
    emptyCredential();
    closed_ = true;
    ValueDialog::done(result);
}

QLineEdit *CredentialManagementDialog::credentialField() const { return credential_->edit(); }

QString CredentialManagementDialog::credentialNotKeptText() {
    return QStringLiteral("The credential is not kept while you sign in again: paste it again afterwards.");
}

QString CredentialManagementDialog::errorText() const { return failure_->text(); }

FormFailureNote *CredentialManagementDialog::failureNote() const { return failure_; }

QString CredentialManagementDialog::successText() const {
    // isVisibleTo(this) asks whether the box would show if the dialog did, so the answer does not
    // depend on the dialog itself being on screen.
    return successBox_->isVisibleTo(this) ? successLabel_->text() : QString();
}

} // namespace tovran
