#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace tovran {

class StateView;

// The pieces the Templates and Generated Reports tabs share.

// A small outlined tag with one short text from outside (plain text).
QLabel *reportSmallTag(const QString &text, QWidget *parent = nullptr);

// A title and, under it, a muted subtitle.
class ReportPanelHeading : public QWidget {
    Q_OBJECT
public:
    ReportPanelHeading(const QString &title, const QString &subtitle, QWidget *parent = nullptr);
    void setTexts(const QString &title, const QString &subtitle);
    QString title() const;

private:
    QLabel *title_;
    QLabel *subtitle_;
};

// The panel beside (or above) a tab's list: an icon tile, a title, a
// description, a few label/value rows and "Build New Report".
class ReportOverviewPanel : public QWidget {
    Q_OBJECT
public:
    ReportOverviewPanel(const QString &icon, const QString &title, const QString &description,
                        const QStringList &metricLabels, QWidget *parent = nullptr);
    void setMetricValues(const QStringList &values);
    QString metricValue(int index) const;
    QPushButton *buildButton() const { return build_; }

signals:
    void buildNewReport();

private:
    QList<QLabel *> values_;
    QPushButton *build_;
};

// A yes-or-no question whose confirming button carries `confirmKey` as its
// object name. True only when that button was pressed.
struct ReportQuestion {
    QString title;
    QString text;
    QString confirmLabel;
    QString confirmIcon;
    QString confirmKey;
    bool destructive = false;
};
QCoro::Task<bool> askReportQuestion(QWidget *parent, ReportQuestion question);

} // namespace tovran
