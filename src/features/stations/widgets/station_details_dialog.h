#pragma once

#include "features/stations/models/station_management_model.h"
#include "features/stations/models/station_summary_model.h"
#include "shared/widgets/card_dialog.h"

#include <QDateTime>
#include <QMap>
#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <optional>

class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tovran {

class ElidedLabel;
class StateView;
class StationLocationMap;
class StationManagementApiService;
class ToneLabel;

// One station's live summary: name and freshness, the current conditions, a
// small map of its position and four facts about its data. It fetches the
// summary itself, once, when it opens; nothing refreshes while it is open.
// Escape, the close buttons and a press outside it (see open()) close it
// without a value. Of the record it is given it reads only the station ID and
// name.
class StationDetailsDialog : public CardDialog {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    enum class State { loading, failed, loaded };

    static constexpr int panelWidth = 980;

    explicit StationDetailsDialog(StationManagementModel station, QWidget *parent = nullptr, Clock clock = {});
    ~StationDetailsDialog() override;

    // Shows the dialog over its window; a press anywhere on that window closes it.
    void open() override;
    void done(int result) override;

    State state() const { return state_; }
    const StationManagementModel &station() const { return station_; }
    const std::optional<StationSummaryModel> &summary() const { return summary_; }

    // What the dialog shows, by the labels it shows them under.
    QString titleText() const;
    QString subtitleText() const;
    QString statusText() const;
    QString temperatureText() const;
    QString metricText(const QString &label) const;
    QString factText(const QString &label) const;
    QString latitudeText() const;
    QString longitudeText() const;

    StateView *stateView() const { return stateView_; }
    QToolButton *closeIconButton() const { return closeIcon_; }
    QPushButton *closeButton() const { return closeButton_; }
    StationLocationMap *locationMap() const { return map_; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> loadSummary();
    void showSummary(const StationSummaryModel &summary);
    void showFailure(const QString &text, bool refused);
    void setContent(QWidget *content);
    void applyIcons();
    void fitToWindow();
    void dispose();

    StationManagementModel station_;
    Clock clock_;
    StationManagementApiService *apiService_;
    bool disposed_ = false;
    State state_ = State::loading;
    std::optional<StationSummaryModel> summary_;

    QWidget *panel_;
    QVBoxLayout *panelLayout_;
    QScrollArea *scroll_;
    StateView *stateView_ = nullptr;
    QWidget *loadingView_ = nullptr;
    ElidedLabel *title_ = nullptr;
    ElidedLabel *subtitle_ = nullptr;
    QWidget *statusPill_ = nullptr;
    ToneLabel *temperature_ = nullptr;
    QMap<QString, ToneLabel *> metrics_;
    QMap<QString, ElidedLabel *> facts_;
    ToneLabel *latitude_ = nullptr;
    ToneLabel *longitude_ = nullptr;
    QToolButton *closeIcon_ = nullptr;
    QPushButton *closeButton_ = nullptr;
    StationLocationMap *map_ = nullptr;
};

} // namespace tovran
