/*
 * Builds the form for adding a station and runs its two requests as coroutines. What the controls
 * allow comes from state_: verify() and save() move that state on, then call render(), which
 * copies it to the buttons, fields and boxes. Both await the controller and must check that the
 * dialog is still there before they touch a member again. The verified box is made separately by
 * rebuildVerifiedBox(), which has to run before render() because render() places it in the layout.
 * A successful save closes the dialog with true, and that is what show() returns to its caller.
 */
#include "features/stations/widgets/station_add_dialog.h"

#include "features/stations/controllers/station_management_controller.h"
#include "shared/widgets/account_widgets.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovran {

namespace {
// The cursor goes back to the start because setting text leaves it at the end, where a long value
// would show its tail. The tooltip carries the whole value when the field is too narrow for it.
QWidget *readOnlyField(const QString &label, const QString &value, QWidget *parent) {
    auto *field = new FormTextField(label, parent);
    field->setText(value);
    field->edit()->setReadOnly(true);
    field->edit()->setCursorPosition(0);
    field->edit()->setToolTip(value);
    return field;
}
} // namespace

StationAddDialog::StationAddDialog(StationManagementController *controller, QWidget *parent,
                                   std::optional<Draft> draft)
    : StationFormDialog(controller, QStringLiteral("Add Station"), 720, parent) {
    stationId_ = new FormTextField(QStringLiteral("Station ID"));
    stationId_->edit()->setPlaceholderText(QStringLiteral("Enter Weather Underground Station ID"));
    body()->addWidget(stationId_);
    localName_ = new FormTextField(QStringLiteral("Local Station Name (Optional)"));
    localName_->edit()->setPlaceholderText(QStringLiteral("Example: Junction WS"));
    body()->addWidget(localName_);
    barangay_ = stationBarangayBox(body(), this);

    auto *verifyRow = new QHBoxLayout;
    verify_ = new QPushButton(QStringLiteral("Verify"));
    styleButton(verify_, ButtonKind::outlined, QStringLiteral("verified"));
    // Inside a QDialog a push button is auto-default unless told otherwise, so Enter in a field
    // could press it. Enter is handled by the chain set up further down instead.
    verify_->setAutoDefault(false);
    verifyBusy_ = new ButtonBusyIndicator(verify_);
    verifyRow->addWidget(verify_, 0, Qt::AlignTop);
    // A form brought back after signing in again has lost its verification;
    // without this, Save would only stay disabled.
    verifyAgain_ = new ToneLabel(QStringLiteral("Verify the station again to save it: the earlier verification "
                                                "belonged to the session that was refused."),
                                 uiFont(12.5), [](const AppUiTheme &ui) { return ui.textMuted; });
    verifyAgain_->setObjectName(QStringLiteral("verifyAgainNote"));
    verifyAgain_->setWordWrap(true);
    verifyAgain_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // As tall as the button, so that a one-line note is centred beside it; a wrapped note grows
    // downwards while the button stays at the top.
    verifyAgain_->setMinimumHeight(verify_->sizeHint().height());
    verifyAgain_->hide();
    verifyRow->addWidget(verifyAgain_, 10);
    verifyRow->addStretch(1);
    body()->addLayout(verifyRow);

    errors_ = new QVBoxLayout;
    errors_->setSpacing(16);
    errors_->setContentsMargins(0, 2, 0, 0);
    body()->addLayout(errors_);
    body()->addStretch(1);

    const auto [cancelButton, saveButton] = addCancelAndSave(QStringLiteral("Save"));
    cancel_ = cancelButton;
    save_ = saveButton;

    // The returned task is dropped here. A QCoro task starts running at the call and goes on
    // without its handle, so the coroutine itself must cope with the dialog closing meanwhile.
    connect(verify_, &QPushButton::clicked, this, [this] { verify(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    // From the last field Enter takes the form's next step: verify, then save.
    chainEnter({stationId_->edit(), localName_->edit()}, [save = pressing(save_), verify = pressing(verify_), this] {
        if (save_->isEnabled()) save();
        else verify();
    });
    // Connected after every control exists: render() dereferences the buttons and fields, and
    // several of those pointers have no initial value in the class.
    connect(barangay_, &QComboBox::currentIndexChanged, this, [this] { render(); });
    setTabOrder(stationId_->edit(), localName_->edit());
    setTabOrder(localName_->edit(), barangay_);
    setTabOrder(barangay_, verify_);
    setTabOrder(verify_, cancel_);
    setTabOrder(cancel_, save_);
    focusOnFirstShow(this, stationId_->edit());

    // Texts can be restored at once, but the barangay id is handed to loadBarangays() below, since
    // the list has no loaded options yet. A draft with wasVerified set turns on the note and
    // nothing more; state_ still starts without a verification.
    if (draft) {
        stationId_->setText(draft->stationId);
        localName_->setText(draft->localName);
        needsVerifyAgain_ = draft->wasVerified;
    }
    render();
    loadBarangays(std::nullopt, draft ? draft->barangayId : std::nullopt);
}

StationAddDialog::~StationAddDialog() = default;

QCoro::Task<bool> StationAddDialog::show(QWidget *parent, StationManagementController *controller,
                                         std::optional<Draft> draft, std::function<void(Draft)> keep) {
    auto *dialog = new StationAddDialog(controller, parent, std::move(draft));
    if (keep) dialog->setKeepForm([dialog, keep] { keep(dialog->draft()); });
    auto task = showModalAsync<bool>(dialog);
    const auto answer = co_await std::move(task);
    // A dialog closed without an answer counts as false, the same as nothing registered.
    co_return answer.value_or(false);
}

QCoro::Task<void> StationAddDialog::verify() {
    if (!state_.canVerify() || !controller_) co_return;
    QPointer<StationAddDialog> self(this);
    // No id back means no request is sent. The box and the form are still redrawn, so that they
    // match what beginVerify() left in the state, and the note about verifying again stays up.
    const auto stationId = state_.beginVerify(stationId_->text());
    if (stationId) needsVerifyAgain_ = false;
    rebuildVerifiedBox();
    render();
    if (!stationId) co_return;
    std::optional<Json> reply;
    std::exception_ptr failure;
    try {
        auto request = controller_->verifyStation(*stationId);
        reply = co_await std::move(request);
    } catch (...) {
        // The exception is just stored in a local, because the dialog may already be destroyed
        // when the await ends. It is turned into text after the check below.
        failure = std::current_exception();
    }
    // The pointer is tested first, as isClosed() needs a living object. The second test covers a
    // dialog that has been closed but not yet deleted.
    if (!self || isClosed()) co_return;
    if (reply) state_.finishVerify(*reply);
    else state_.failVerify(stationDialogFailureText(failure));
    state_.endVerify();
    rebuildVerifiedBox();
    render();
}

QCoro::Task<void> StationAddDialog::save() {
    if (!controller_) co_return;
    QPointer<StationAddDialog> self(this);
    // The state decides whether there is anything to send. Without a registration the method stops
    // after render(), which shows the result of the attempt.
    const auto registration = state_.beginSave(selectedBarangay(), localName_->text());
    render();
    if (!registration) co_return;
    std::exception_ptr failure;
    try {
        auto request =
            controller_->registerStation(registration->barangayId, registration->stationId, registration->stationName);
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isClosed()) co_return;
    if (!failure) {
        closeWith(true);
        co_return;
    }
    state_.failSave(stationDialogFailureText(failure));
    render();
}

StationAddDialog::Draft StationAddDialog::draft() const {
    const auto barangay = selectedBarangay();
    // The values must stay in the order in which Draft declares its fields. The last one records
    // that a verification existed, not the verified data itself.
    return {stationId_->text(), localName_->text(), barangay ? std::optional(barangay->id) : std::nullopt,
            state_.isVerified()};
}

void StationAddDialog::rebuildVerifiedBox() {
    if (verifiedBox_) {
        verifiedBox_->hide();
        // Hidden at once but deleted from the event loop, so the old box disappears without being
        // destroyed under code still using it. Clearing the pointer keeps render() from placing it
        // again.
        verifiedBox_->deleteLater();
        verifiedBox_ = nullptr;
    }
    if (!state_.isVerified() || !state_.verifiedData()) return;
    verifiedBox_ = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                               [](const AppUiTheme &ui) { return ui.border; });
    verifiedBox_->setObjectName(QStringLiteral("verifiedStationBox"));
    auto *grid = new QGridLayout(verifiedBox_);
    grid->setContentsMargins(14, 14, 14, 14);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    auto field = [this](const char *label, const char *key) {
        return readOnlyField(QString::fromUtf8(label), state_.verifiedValue(key), verifiedBox_);
    };
    grid->addWidget(field("Verified Station ID", "station_id"), 0, 0, 1, 2);
    grid->addWidget(field("Neighborhood", "neighborhood"), 1, 0, 1, 2);
    grid->addWidget(field("Country Code", "country_code"), 2, 0);
    grid->addWidget(field("Software Type", "software_type"), 2, 1);
    grid->addWidget(field("Latitude", "latitude"), 3, 0);
    grid->addWidget(field("Longitude", "longitude"), 3, 1);
    grid->addWidget(field("Realtime Frequency", "realtime_frequency_minutes"), 4, 0);
    grid->addWidget(field("Last Obs Time UTC", "last_obs_time_utc"), 4, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

void StationAddDialog::render() {
    const bool saving = state_.isSaving();
    stationId_->setEnabled(!saving);
    localName_->setEnabled(!saving);
    barangay_->setEnabled(!saving && barangaysReady());
    if (barangaysLoading()) setStationBarangayOptions(barangay_, {}, true);
    verify_->setEnabled(state_.canVerify());
    verify_->setText(state_.isVerifying() ? QStringLiteral("Verifying...") : QStringLiteral("Verify"));
    verifyBusy_->setBusy(state_.isVerifying());
    cancel_->setEnabled(state_.canCancel());
    save_->setEnabled(state_.canSave());
    save_->setText(saving ? QStringLiteral("Saving...") : QStringLiteral("Save"));
    verifyAgain_->setVisible(needsVerifyAgain_);
    // Gives assistive technology the reason why Save is disabled, and clears it once the note no
    // longer applies.
    save_->setAccessibleDescription(needsVerifyAgain_ ? verifyAgain_->text() : QString());
    setCancellable(state_.canCancel());

    // The error boxes and the verified box, in this order, 16 pixels apart.
    resetErrorBoxes(verifiedBox_);
    if (state_.errorText()) errors_->addWidget(stationErrorBox(*state_.errorText(), errors_->parentWidget()));
    if (verifiedBox_) {
        // With nothing above it the box gets 4 extra pixels on top of the layout's 2-pixel margin;
        // below an error box the 16-pixel spacing separates them.
        if (errors_->count() == 0) errors_->addSpacing(4);
        errors_->addWidget(verifiedBox_);
    }
    showNewBoxes();
    refit();
}

} // namespace tovran
