/*
 * Lets the user change a registered station's name, barangay and active state, and sends the
 * change through the controller. The constructor builds the fields, draws the first state with
 * render(), then starts loadBarangays(), which renders again when its answer comes. save() checks
 * the form, sends one request and either closes the dialog with true or shows the failure.
 * saving_, errorText_ and the base class's barangay load state decide what render() shows, so code
 * that changes them calls render() afterwards.
 */
#include "features/stations/widgets/station_edit_dialog.h"

#include "features/stations/controllers/station_management_controller.h"
#include "features/stations/controllers/station_registration_state.h"
#include "shared/widgets/account_widgets.h"
#include "shared/widgets/toggle_switch.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/ui_font.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovran {

StationEditDialog::StationEditDialog(StationManagementController *controller, StationManagementModel station,
                                     QWidget *parent)
    : StationFormDialog(controller, QStringLiteral("Edit Station"), 560, parent), station_(std::move(station)) {
    auto *stationId = new FormTextField(QStringLiteral("Station ID"));
    stationId->setText(station_.stationId);
    stationId->edit()->setReadOnly(true);
    // Click focus keeps the read-only ID out of the Tab order while its text can still be selected
    // and copied with the mouse.
    stationId->edit()->setFocusPolicy(Qt::ClickFocus);
    body()->addWidget(stationId);

    name_ = new FormTextField(QStringLiteral("Station Name"));
    name_->setText(station_.stationName);
    body()->addWidget(name_);

    auto *barangayColumn = new QVBoxLayout;
    barangayColumn->setSpacing(5);
    barangay_ = stationBarangayBox(barangayColumn, this);
    barangayError_ = new ToneLabel(QString(), uiFont(12), [](const AppUiTheme &ui) { return ui.danger; }, this);
    barangayError_->hide();
    barangayColumn->addWidget(barangayError_);
    body()->addLayout(barangayColumn);

    auto *activeRow = new QHBoxLayout;
    activeRow->setSpacing(12);
    auto *activeTexts = new QVBoxLayout;
    activeTexts->setSpacing(2);
    activeTexts->addWidget(new ToneLabel(QStringLiteral("Active Station"), uiFont(13.5, QFont::DemiBold),
                                         [](const AppUiTheme &ui) { return ui.text; }, this));
    auto *subtitle = new ToneLabel(QStringLiteral("Controls whether this station is enabled for polling and display."),
                                   uiFont(12), [](const AppUiTheme &ui) { return ui.textMuted; }, this);
    subtitle->setWordWrap(true);
    activeTexts->addWidget(subtitle);
    activeRow->addLayout(activeTexts, 1);
    active_ = new ToggleSwitch(this);
    active_->setChecked(station_.isActive);
    active_->setAccessibleName(QStringLiteral("Active Station"));
    activeRow->addWidget(active_, 0, Qt::AlignVCenter);
    body()->addLayout(activeRow);

    errors_ = new QVBoxLayout;
    errors_->setSpacing(14);
    body()->addLayout(errors_);
    body()->addStretch(1);

    const auto [cancelButton, saveButton] = addCancelAndSave(QStringLiteral("Save Changes"));
    cancel_ = cancelButton;
    save_ = saveButton;

    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    chainEnter({name_->edit()}, pressing(save_));
    // Each call puts its second widget right after its first, so the pairs must stay in this order
    // to form one chain.
    setTabOrder(name_->edit(), barangay_);
    setTabOrder(barangay_, active_);
    setTabOrder(active_, cancel_);
    setTabOrder(cancel_, save_);
    focusOnFirstShow(this, name_->edit());

    // Must come after every widget is made, since render() touches them all. The load state is
    // still loading here, so the drop-down starts disabled with its loading hint.
    render();
    // Passing the current barangay preselects it if it is among those offered; otherwise the box
    // stays unchosen and save() asks for one.
    loadBarangays(station_.id, station_.barangayId);
}

QCoro::Task<bool> StationEditDialog::show(QWidget *parent, StationManagementController *controller,
                                          StationManagementModel station,
                                          std::function<void(StationManagementModel)> keep) {
    auto *dialog = new StationEditDialog(controller, std::move(station), parent);
    // Calling an empty std::function throws, so the hook is set only when the caller gave one.
    if (keep) dialog->setKeepForm([dialog, keep] { keep(dialog->edited()); });
    auto task = showModalAsync<bool>(dialog);
    const auto answer = co_await std::move(task);
    // A dialog that ends without an answer counts as not saved.
    co_return answer.value_or(false);
}

// Starts from the original station, so fields the form doesn't offer keep their values, as does
// the barangay while none is chosen. The name is taken as typed, without the trimming that save()
// does.
StationManagementModel StationEditDialog::edited() const {
    StationManagementModel station = station_;
    station.stationName = name_->text();
    if (const auto barangay = selectedBarangay()) station.barangayId = barangay->id;
    station.isActive = active_->isChecked();
    return station;
}

QCoro::Task<void> StationEditDialog::save() {
    // Stops a second click or Enter from sending the same change twice while a request is running.
    if (saving_ || !controller_) co_return;
    QPointer<StationEditDialog> self(this);
    // The form's own checks first, each under its field.
    const bool nameMissing = name_->text().trimmed().isEmpty();
    name_->setErrorText(nameMissing ? QStringLiteral("Station name is required.") : QString());
    AppTheme::setFieldError(name_->edit(), nameMissing);
    const std::optional<BarangayOptionModel> barangay = selectedBarangay();
    const bool barangayMissing = !barangay;
    barangayError_->setText(QStringLiteral("Assigned barangay is required."));
    barangayError_->setVisible(barangayMissing);
    AppTheme::setFieldError(barangay_, barangayMissing);
    refit();
    // Returns only after both checks, so a blank name and a missing barangay are reported
    // together. A name of spaces alone counts as blank.
    if (nameMissing || barangayMissing) co_return;

    // The request below dereferences the ID, so a station without one must stop here.
    if (!station_.id) {
        errorText_ = QStringLiteral("This station has no valid database ID.");
        render();
        co_return;
    }
    saving_ = true;
    // Clears the last failure, so its box is gone while the new attempt runs.
    errorText_.reset();
    render();
    std::exception_ptr failure;
    try {
        auto request =
            controller_->editStation(barangay->id, *station_.id, active_->isChecked(), name_->text().trimmed());
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // The dialog may have been deleted or closed during the wait. This must come before any member
    // is used, for success and failure alike.
    if (!self || isClosed()) co_return;
    if (!failure) {
        closeWith(true);
        co_return;
    }
    // Unlocks the form with the user's input still in it, so the save can be tried again.
    saving_ = false;
    errorText_ = stationDialogFailureText(failure);
    render();
}

void StationEditDialog::render() {
    name_->setEnabled(!saving_);
    barangay_->setEnabled(!saving_ && barangaysReady());
    // Empties the box on each render while loading. Once loading has ended it must not run, or the
    // render() at the start of a save would wipe the choice.
    if (barangaysLoading()) setStationBarangayOptions(barangay_, {}, true);
    active_->setEnabled(!saving_);
    cancel_->setEnabled(!saving_);
    save_->setEnabled(!saving_);
    save_->setText(saving_ ? QStringLiteral("Saving...") : QStringLiteral("Save Changes"));
    setCancellable(!saving_);

    resetErrorBoxes();
    // Added after resetErrorBoxes(), so a failed save appears below a failed barangay load.
    if (errorText_) errors_->addWidget(stationErrorBox(*errorText_, errors_->parentWidget()));
    showNewBoxes();
    refit();
}

} // namespace tovran
