#pragma once

#include "features/alerts/models/alert_center_models.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace tovran {

class BusySpinner;
class ElidedLabel;
class SideScrollRow;
class ToneLabel;

// The five counters of the alert command center and its refresh card.
class AlertSummaryStrip : public QWidget {
    Q_OBJECT
public:
    explicit AlertSummaryStrip(QWidget *parent = nullptr);
    // No summary: nothing was loaded yet, so every counter and the time read "—".
    void setSummary(const std::optional<AlertCenterSummaryModel> &summary, bool refreshing,
                    const QDateTime &now = QDateTime::currentDateTime());
    QToolButton *refreshButton() const { return refresh_; }
    // The counter shown on the card with this label ("Critical", "Warnings", ...).
    QString counterText(const QString &cardLabel) const;
    QString updatedText() const;

signals:
    void refreshRequested();

private:
    QList<QPair<QString, ToneLabel *>> values_;
    QToolButton *refresh_;
    BusySpinner *spinner_;
    ToneLabel *updated_;
};

// A compact choice chip: pale blue while chosen, muted otherwise.
class AlertFilterChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit AlertFilterChip(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Four equal segments, one per tab.
class AlertTabSelector : public QWidget {
    Q_OBJECT
public:
    explicit AlertTabSelector(QWidget *parent = nullptr);
    void setSelectedTab(AlertCenterTab tab);
    AlertCenterTab selectedTab() const { return selected_; }
    QAbstractButton *segment(AlertCenterTab tab) const;

signals:
    void tabChosen(tovran::AlertCenterTab tab);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QAbstractButton *> segments_;
    AlertCenterTab selected_ = AlertCenterTab::active;
};

// Search, severity and status chips, and Reset.
class AlertFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit AlertFilterBar(QWidget *parent = nullptr);
    // The field takes the given text only when it differs, so typing is never disturbed.
    void setState(const QString &searchText, std::optional<AlertSeverity> severity, std::optional<AlertStatus> status);
    QLineEdit *searchField() const { return search_; }
    QPushButton *resetButton() const { return reset_; }
    AlertFilterChip *severityChip(std::optional<AlertSeverity> severity) const;
    AlertFilterChip *statusChip(std::optional<AlertStatus> status) const;
    // The statuses offered as chips; archived and rejected are reached through History.
    static QList<AlertStatus> statusChoices();

signals:
    void searchChanged(const QString &text);
    void severityChosen(std::optional<tovran::AlertSeverity> severity);
    void statusChosen(std::optional<tovran::AlertStatus> status);
    void resetRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *search_;
    SideScrollRow *chipsArea_;
    QList<QPair<std::optional<AlertSeverity>, AlertFilterChip *>> severityChips_;
    QList<QPair<std::optional<AlertStatus>, AlertFilterChip *>> statusChips_;
    QPushButton *reset_;
};

} // namespace tovran
