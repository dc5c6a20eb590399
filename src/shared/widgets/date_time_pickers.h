#pragma once

#include "shared/widgets/value_dialog.h"

#include <QDate>
#include <QTime>

#include <QCoroTask>

#include <optional>

class QCalendarWidget;
class QPushButton;
class QTimeEdit;

namespace tovran {

// A modal month calendar that closes with the chosen day. Enter or a
// double-click picks the highlighted day; Escape and "Cancel" give nothing.
class DatePickerDialog : public ValueDialog {
    Q_OBJECT
public:
    // `helpText` names what the date is for ("Report start date") in place of
    // the plain "Select date".
    DatePickerDialog(QDate initial, QDate firstDate, QDate lastDate, QWidget *parent = nullptr,
                     const QString &helpText = QString());
    QCalendarWidget *calendar() const { return calendar_; }
    static QCoro::Task<std::optional<QDate>> pick(QWidget *parent, QDate initial, QDate firstDate, QDate lastDate);
    // The picker headed by its help text. (A name of its own: `pick` is taken
    // by address where a picker is injected.)
    static QCoro::Task<std::optional<QDate>> pickFor(QString helpText, QWidget *parent, QDate initial,
                                                     QDate firstDate, QDate lastDate);

private:
    QCalendarWidget *calendar_;
};

// A modal hour-and-minute picker on the 12-hour clock.
class TimePickerDialog : public ValueDialog {
    Q_OBJECT
public:
    explicit TimePickerDialog(QTime initial, QWidget *parent = nullptr, const QString &helpText = QString());
    QTimeEdit *editor() const { return editor_; }
    static QCoro::Task<std::optional<QTime>> pick(QWidget *parent, QTime initial);
    static QCoro::Task<std::optional<QTime>> pickFor(QString helpText, QWidget *parent, QTime initial);

private:
    QTimeEdit *editor_;
};

} // namespace tovran
