#pragma once

#include "features/alerts/models/alert_center_models.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tovran {

class AlertStatusChip;
class ButtonBusyIndicator;
class ToneLabel;

// Everything known of one alert-center entry, and for an incident report the
// three workflow steps Verify, Escalate and Resolve. The panel keeps no state
// of its own: the host sets the entry, the busy flag and the action, and runs
// the status change it asks for.
class AlertDetailPanel : public QWidget {
    Q_OBJECT
public:
    using StatusChangeAction = std::function<void(AlertStatus)>;

    explicit AlertDetailPanel(QWidget *parent = nullptr);

    // None shows "No item selected".
    void setItem(AlertCenterItemPtr item);
    // Without an action the workflow buttons stay disabled for every entry.
    void setStatusChangeAction(StatusChangeAction action);
    void setBusy(bool busy);

    const AlertCenterItemPtr &item() const { return item_; }
    bool isShowingNoSelection() const;
    QPushButton *verifyButton() const { return verify_; }
    QPushButton *escalateButton() const { return escalate_; }
    QPushButton *resolveButton() const { return resolve_; }
    QToolButton *closeButton() const { return close_; }
    bool isWorkflowNoteVisible() const;
    // The value of the info row with this label, or none.
    std::optional<QString> rowValue(const QString &rowLabel) const;
    QStringList evidenceLines() const;

    // The buttons work only for an open incident report, while nothing is
    // being sent and someone is there to send it.
    static bool workflowEnabled(const AlertCenterItem *item, bool hasAction, bool busy);
    // "Status changed to Verified from Alert Command Center."
    static QString remarkFor(AlertStatus status);

signals:
    void closeRequested();

private:
    void render();
    void renderActions();
    QWidget *buildBody(const AlertCenterItem &item);

    AlertCenterItemPtr item_;
    StatusChangeAction action_;
    bool busy_ = false;
    bool keepScroll_ = false;

    QStackedWidget *stack_;
    AlertStatusChip *severityChip_;
    AlertStatusChip *statusChip_;
    QToolButton *close_;
    QScrollArea *scroll_;
    ToneLabel *note_;
    QPushButton *verify_;
    QPushButton *escalate_;
    QPushButton *resolve_;
    ButtonBusyIndicator *verifyBusy_;
};

} // namespace tovran
