#pragma once

#include "features/stations/models/station_management_model.h"
#include "features/stations/models/station_summary_model.h"

#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QStackedWidget;
class QToolButton;
class QPushButton;

namespace tovran {

class ElidedLabel;
class PillLabel;
class StateView;
class StationManagementApiService;
class StationMetricCard;
class StationWindDirectionCard;
class ToneLabel;

// The live console of the station selected in the directory: its current
// conditions, the wind compass and when it last reported. It asks for a
// summary when it is given another station and when refreshed; a new record
// of the same station only updates the header.
class StationConsolePanel : public QWidget {
    Q_OBJECT
public:
    enum class View { empty, loading, console, error };

    explicit StationConsolePanel(QWidget *parent = nullptr);
    ~StationConsolePanel() override;

    void setStation(const std::optional<StationManagementModel> &station);
    const std::optional<StationManagementModel> &station() const { return station_; }
    // Loads the summary again and shows its outcome.
    void reload();

    View view() const { return view_; }
    QString errorText() const;
    StationMetricCard *card(const QString &label) const;
    StationWindDirectionCard *windCard() const { return wind_; }
    QString titleText() const;
    QString subtitleText() const;
    QString footerValue(const QString &label) const;
    // Completes when the current load has ended (tests wait on it).
    int loadsStarted() const { return loadsStarted_; }

signals:
    void viewChanged();

private:
    QCoro::Task<void> loadSummary();
    void showView(View view);
    void renderHeader();
    void renderSummary(const StationSummaryModel &summary);
    QWidget *buildHeader();
    QWidget *buildConsole();
    QWidget *buildEmpty();

    StationManagementApiService *service_;
    std::optional<StationManagementModel> station_;
    quint64 loadNumber_ = 0;
    int loadsStarted_ = 0;
    View view_ = View::empty;

    QStackedWidget *pages_;
    QWidget *empty_;
    QWidget *live_;
    QStackedWidget *body_;
    StateView *loading_;
    QWidget *console_;
    QWidget *error_;
    ElidedLabel *errorText_;
    QPushButton *retry_;

    ElidedLabel *title_;
    ToneLabel *subtitle_;
    QLabel *statusPill_;
    QToolButton *refresh_;
    QList<StationMetricCard *> cards_;
    StationWindDirectionCard *wind_;
    QList<QPair<QString, ElidedLabel *>> footer_;
};

} // namespace tovran
