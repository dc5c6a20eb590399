/*
 * Holds what the station forms share: a captioned barangay drop-down, its one-time load through
 * the controller, and the column of failure boxes. loadBarangays() stores the list, fills the box
 * from it and calls the subclass's render(). selectedBarangay() then maps the box's index back to
 * that list, so both must keep the same order.
 */
#include "features/stations/widgets/station_form_dialog.h"

#include "features/stations/controllers/station_management_controller.h"
#include "features/stations/controllers/station_registration_state.h"
#include "shared/widgets/account_widgets.h"
#include "shared/widgets/form_failure_note.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tovran {

QComboBox *stationBarangayBox(QVBoxLayout *into, QWidget *parent) {
    auto *caption = new QHBoxLayout;
    caption->setSpacing(6);
    auto *icon = new IconTile(QStringLiteral("location_city"), 18, 16, fixedTone(Qt::transparent),
                              fixedTone(Qt::transparent), [](const AppUiTheme &ui) { return ui.textMuted; }, parent);
    caption->addWidget(icon);
    caption->addWidget(new ToneLabel(QStringLiteral("Assigned Barangay"), uiFont(12.5, QFont::DemiBold),
                                     [](const AppUiTheme &ui) { return ui.text; }, parent));
    caption->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(5);
    column->addLayout(caption);
    auto *box = new QComboBox(parent);
    box->setAccessibleName(QStringLiteral("Assigned Barangay"));
    box->setMinimumHeight(36);
    column->addWidget(box);
    into->addLayout(column);
    return box;
}

void setStationBarangayOptions(QComboBox *box, const QList<BarangayOptionModel> &options, bool loading) {
    // Refilling is not a choice by the user, so listeners hear nothing of it.
    const QSignalBlocker blocker(box);
    box->clear();
    for (const auto &option : options) box->addItem(option.name, option.id);
    // Adding items can make the first one current. Index -1 undoes that, and the placeholder shows
    // only while nothing is chosen.
    box->setCurrentIndex(-1);
    box->setPlaceholderText(loading            ? QStringLiteral("Loading barangays...")
                            : options.isEmpty() ? QStringLiteral("No available barangay")
                                                : QStringLiteral("Select barangay"));
}

// Leaves barangay_ and errors_ null. The subclass must set both before it calls render() or
// loadBarangays().
StationFormDialog::StationFormDialog(StationManagementController *controller, const QString &title, int panelWidth,
                                     QWidget *parent)
    : StationDialogFrame(title, panelWidth, parent), controller_(controller) {}

QCoro::Task<void> StationFormDialog::loadBarangays(std::optional<qint64> weatherStationId,
                                                   std::optional<qint64> currentBarangayId) {
    if (!controller_) co_return;
    QPointer<StationFormDialog> self(this);
    std::optional<QList<BarangayOptionModel>> options;
    std::exception_ptr failure;
    try {
        auto request = controller_->fetchAvailableBarangays(weatherStationId);
        options = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // The form can be deleted or closed while the request runs, so this check precedes any use of
    // its members.
    if (!self || isClosed()) co_return;
    if (options) {
        barangays_ = std::move(*options);
        barangayLoad_ = BarangayLoad::loaded;
    } else {
        barangayLoadError_ = stationDialogFailureText(failure);
        barangayLoad_ = BarangayLoad::failed;
    }
    // After a failure the list is empty, so the box reads "No available barangay" and the error
    // box gives the reason.
    setStationBarangayOptions(barangay_, barangays_, false);
    if (currentBarangayId) {
        const QSignalBlocker blocker(barangay_);
        // findData() gives -1 for an ID that isn't offered. With IDs 3, 7 and 9, a current 7
        // selects index 1, while a current 5 leaves the box unchosen.
        barangay_->setCurrentIndex(barangay_->findData(*currentBarangayId));
    }
    render();
}

std::optional<BarangayOptionModel> StationFormDialog::selectedBarangay() const {
    const int index = barangay_->currentIndex();
    // Index -1 means nothing is chosen, which is also the case while the list loads.
    if (index < 0 || index >= barangays_.size()) return std::nullopt;
    return barangays_.at(index);
}

void StationFormDialog::resetErrorBoxes(const QWidget *keep) {
    // Every item leaves the layout, even that of `keep`, which is neither hidden nor deleted; a
    // caller that passes it must add it to the layout again.
    while (QLayoutItem *item = errors_->takeAt(0)) {
        if (QWidget *widget = item->widget(); widget && widget != keep) {
            // deleteLater() waits for the event loop, so the box is hidden now to vanish at once.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it does not delete its widget.
        delete item;
    }
    if (barangayLoad_ == BarangayLoad::failed) errors_->addWidget(stationErrorBox(barangayLoadError_, errors_->parentWidget()));
}

QStringList StationFormDialog::errorTexts() const {
    QStringList texts;
    for (int i = 0; i < errors_->count(); ++i) {
        QWidget *box = errors_->itemAt(i)->widget();
        // Spacers and nested layouts have no widget.
        if (!box) continue;
        if (auto *note = qobject_cast<FormFailureNote *>(box)) texts << note->text();
    }
    return texts;
}

} // namespace tovran
