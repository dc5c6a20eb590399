#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include "shared/widgets/value_dialog.h"

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tovran {

class StateView;

// The pieces the Templates and Generated Reports tabs share.

// A small outlined tag with one short text from outside (plain text).
QLabel *reportSmallTag(const QString &text, QWidget *parent = nullptr);

// A checkable chip whose object name is `key`.
QPushButton *reportChip(const QString &label, const QString &key);

// A vertical scroll area drawn on whatever it sits on, without a tab stop of
// its own; `content` (may be null) becomes its widget.
QScrollArea *reportScrollArea(QWidget *content = nullptr);
// Puts `content` in `area` in place of what it held, drawn on the area.
void setScrolledContent(QScrollArea *area, QWidget *content);

// A title and, under it, a muted subtitle; at its right an optional control
// (a toggle, an action), which goes under the texts where the panel is too
// narrow for both side by side.
class ReportPanelHeading : public QWidget {
    Q_OBJECT
public:
    ReportPanelHeading(const QString &title, const QString &subtitle, QWidget *parent = nullptr);
    void setTexts(const QString &title, const QString &subtitle);
    QString title() const;
    void setTrailing(QWidget *control);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *row_;
    QLabel *title_;
    QLabel *subtitle_;
    QWidget *trailing_ = nullptr;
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

// A dialog of choices that take effect as they are made: a title, what
// stays above the list, the scrolling list, and "Done".
class ReportChoicesDialog : public ValueDialog {
    Q_OBJECT
public:
    ReportChoicesDialog(const QString &title, QWidget *parent);
    QVBoxLayout *header() const { return header_; }
    QVBoxLayout *body() const { return body_; }

private:
    QVBoxLayout *header_;
    QVBoxLayout *body_;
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
