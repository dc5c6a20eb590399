#pragma once

#include "features/stations/widgets/station_dialog_frame.h"
#include "core/services/barangay_option_model.h"

#include <QList>
#include <QPointer>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QVBoxLayout;

namespace tovran {

class StationManagementController;

// What the add and edit forms share: the controller they report to, a
// drop-down of the barangays still free, fed once from the registry, and a
// column of failure boxes under the fields.
class StationFormDialog : public StationDialogFrame {
    Q_OBJECT
public:
    QComboBox *barangayBox() const { return barangay_; }
    // The texts of the error boxes shown, top to bottom.
    QStringList errorTexts() const;

protected:
    StationFormDialog(StationManagementController *controller, const QString &title, int panelWidth,
                      QWidget *parent);

    // Fills the drop-down with the barangays free for the station with this
    // database ID (for any new station without one), then renders again. The
    // barangay with `currentBarangayId` starts chosen when it is offered, so a
    // save that only renames never moves the station elsewhere.
    QCoro::Task<void> loadBarangays(std::optional<qint64> weatherStationId = std::nullopt,
                                    std::optional<qint64> currentBarangayId = std::nullopt);
    virtual void render() = 0;

    // The drop-down may be used: its barangays came and there is one at least.
    bool barangaysReady() const { return barangayLoad_ == BarangayLoad::loaded && !barangays_.isEmpty(); }
    bool barangaysLoading() const { return barangayLoad_ == BarangayLoad::loading; }
    std::optional<BarangayOptionModel> selectedBarangay() const;

    // Removes the error boxes (all but `keep`) and puts back the box of a
    // failed barangay load, which stays until the dialog closes.
    void resetErrorBoxes(const QWidget *keep = nullptr);

    QPointer<StationManagementController> controller_;
    QComboBox *barangay_ = nullptr;
    QVBoxLayout *errors_ = nullptr;

private:
    enum class BarangayLoad { loading, loaded, failed };

    BarangayLoad barangayLoad_ = BarangayLoad::loading;
    QList<BarangayOptionModel> barangays_;
    QString barangayLoadError_;
};

// A labelled drop-down of barangays with the registry's hints.
QComboBox *stationBarangayBox(QVBoxLayout *into, QWidget *parent);
void setStationBarangayOptions(QComboBox *box, const QList<BarangayOptionModel> &options, bool loading);

} // namespace tovran
