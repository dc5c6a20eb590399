#pragma once

#include "features/stations/widgets/station_add_dialog.h"

#include "features/stations/controllers/station_management_controller.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tovran {

class NotCurrentStrip;
class StateView;
class StationConsolePanel;
class StationDirectoryTable;
class StationStatCard;

// The office's weather-station registry: four counters over the whole
// registry, the searchable and filterable directory, and the live console of
// the station selected in it. Registering, editing and deleting happen here.
class StationsPage : public QWidget {
    Q_OBJECT
public:
    explicit StationsPage(QWidget *parent = nullptr);
    ~StationsPage() override;

    StationManagementController *controller() const { return controller_; }
    StationDirectoryTable *table() const { return table_; }
    StationConsolePanel *console() const { return console_; }
    QLineEdit *searchBox() const { return search_; }
    QPushButton *addButton() const { return add_; }
    QPushButton *filterChip(const QString &value) const;
    StateView *directoryState() const { return directoryState_; }
    NotCurrentStrip *notCurrentStrip() const { return notCurrent_; }
    StationStatCard *statCard(int index) const;

    const QString &statusFilter() const { return statusFilter_; }
    const std::optional<QString> &pickedStationId() const { return pickedStationId_; }
    // The station shown as selected, as the console receives it.
    std::optional<StationManagementModel> shownSelection() const;
    // True while the directory shows its table (not loading, failed or empty).
    bool showsTable() const;

    // "Now" for the statuses; tests pin it.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // The page's actions, as its controls run them.
    QCoro::Task<void> loadStations();
    void changeFilter(const QString &value);
    void selectStation(const StationManagementModel &station);
    // `draft`: what the form held when its user was sent to sign in again.
    QCoro::Task<void> openAddStationDialog(std::optional<StationAddDialog::Draft> draft = std::nullopt);
    QCoro::Task<void> openEditStationDialog(StationManagementModel station);
    QCoro::Task<void> confirmDelete(StationManagementModel station);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildDirectory();
    void rebuild();
    void relayoutHeader();

    StationManagementController *controller_;
    std::function<QDateTime()> clock_;
    QString searchQuery_;
    QString statusFilter_ = QStringLiteral("all");
    std::optional<QString> pickedStationId_;

    QList<StationStatCard *> stats_;
    QWidget *directoryPanel_ = nullptr;
    QGridLayout *header_ = nullptr;
    QLabel *directoryTitle_ = nullptr;
    QLineEdit *search_ = nullptr;
    QPushButton *add_ = nullptr;
    bool headerStacked_ = false;
    QList<QPushButton *> chips_;
    QStackedWidget *directoryBody_ = nullptr;
    StateView *directoryState_ = nullptr;
    NotCurrentStrip *notCurrent_ = nullptr;
    QWidget *tableArea_ = nullptr;
    StationDirectoryTable *table_ = nullptr;
    StationConsolePanel *console_ = nullptr;
};

} // namespace tovran
