#include "shared/widgets/date_time_pickers.h"

#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QToolButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tovran {

namespace {

// A click leaves the caret inside a section of a time field, where a typed
// digit would make the text invalid and be refused ("4|:30" and "1" gives
// "41:30"): the clicked section is selected instead, so digits replace it,
// as when the field is reached with Tab.
class SectionOnClick : public QObject {
public:
    SectionOnClick(QDateTimeEdit *editor, QLineEdit *line) : QObject(editor), editor_(editor) {
        line->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        // The line places the caret first; the section is chosen from it.
        static_cast<QWidget *>(watched)->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        watched->installEventFilter(this);
        if (editor_->currentSection() != QDateTimeEdit::NoSection)
            editor_->setSelectedSection(editor_->currentSection());
        return true;
    }

private:
    QDateTimeEdit *editor_;
};

// Enter in the calendar's year field finishes the year, as leaving the field
// does. Left to travel on (the field ignores it), it reached the dialog's
// default button and closed the picker on the day still selected, while the
// user only meant to turn to that year. Escape drops the year typed. Either
// way the focus goes back to the year's button the field stood in for: the
// calendar, hiding the field, would hand it to whatever comes next.
class YearFieldKeys : public QObject {
public:
    YearFieldKeys(QCalendarWidget *calendar, QSpinBox *field, QWidget *button)
        : QObject(field), calendar_(calendar), field_(field), button_(button) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        switch (key) {
        case Qt::Key_Escape: field_->setValue(calendar_->yearShown()); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: field_->interpretText(); break;
        default: return false;
        }
        emit field_->editingFinished();
        if (button_->isVisible()) button_->setFocus(Qt::TabFocusReason);
        return true;
    }

private:
    QCalendarWidget *calendar_;
    QSpinBox *field_;
    QWidget *button_;
};

// Title, the picker, then "Cancel" and "OK" at the right; OK is the default
// button so Enter confirms.
QPushButton *frame(ValueDialog *dialog, const QString &title, QWidget *picker, QVBoxLayout *&column) {
    dialog->setWindowTitle(title);
    column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    column->addWidget(new ToneLabel(title, uiFont(16, QFont::Bold), [](const AppUiTheme &ui) { return ui.text; }));
    column->addWidget(picker);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    styleButton(cancel, ButtonKind::text);
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->reject(); });
    buttons->addWidget(cancel);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    styleButton(ok, ButtonKind::filled);
    ok->setDefault(true);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    return ok;
}

} // namespace

DatePickerDialog::DatePickerDialog(QDate initial, QDate firstDate, QDate lastDate, QWidget *parent,
                                   const QString &helpText)
    : ValueDialog(parent), calendar_(new QCalendarWidget) {
    calendar_->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar_->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    calendar_->setDateRange(firstDate, lastDate);
    calendar_->setSelectedDate(initial);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    calendar_->setMinimumSize(320, 240);
    // Day texts take the theme's colours: the calendar's own black weekdays and
    // red weekends cannot be read on the dark theme.
    const AppUiTheme ui = AppUiTheme::of(parent ? parent : this);
    QTextCharFormat days;
    days.setForeground(ui.text);
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) calendar_->setWeekdayTextFormat(Qt::DayOfWeek(day), days);
    QTextCharFormat header;
    header.setForeground(ui.textMuted);
    header.setBackground(ui.panelMuted);
    calendar_->setHeaderTextFormat(header);
    // With the weekdays coloured, days outside the range no longer look
    // unavailable on their own: fade them on every page shown.
    const auto fadeOutOfRange = [this, ui, firstDate, lastDate](int year, int month) {
        QTextCharFormat faded;
        QColor colour = ui.textMuted;
        colour.setAlphaF(0.45);
        faded.setForeground(colour);
        const QDate start = QDate(year, month, 1).addDays(-7);
        for (QDate day = start; day < start.addDays(50); day = day.addDays(1))
            if (day < firstDate || day > lastDate) calendar_->setDateTextFormat(day, faded);
    };
    fadeOutOfRange(initial.year(), initial.month());
    // The month bar in theme colours too; its stock blue leaves the month name unreadable.
    if (auto *bar = calendar_->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"))) {
        bar->setStyleSheet(QStringLiteral("QWidget#qt_calendar_navigationbar { background: %1; }"
                                          " QToolButton { color: %2; background: transparent; font-weight: 700; }")
                               .arg(ui.panelMuted.name(), ui.text.name()));
    }
    // The calendar leaves its month bar to the mouse: from the keyboard a
    // far year (a report's range spans a century) took a PageUp a month.
    // Tab reaches the bar's buttons too (a click still leaves the focus on
    // the days), and the application's ring shows their focus as for every
    // other button.
    QList<QWidget *> bar;
    for (const char *name : {"qt_calendar_prevmonth", "qt_calendar_monthbutton", "qt_calendar_yearbutton",
                             "qt_calendar_nextmonth"}) {
        if (auto *button = calendar_->findChild<QToolButton *>(QLatin1String(name))) {
            button->setFocusPolicy(Qt::TabFocus);
            bar.append(button);
        }
    }
    if (auto *previous = calendar_->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth"))) {
        previous->setIcon(MaterialIcon::icon(QStringLiteral("chevron_left"), 20, ui.text));
        previous->setToolTip(QStringLiteral("Previous month"));
    }
    if (auto *next = calendar_->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth"))) {
        next->setIcon(MaterialIcon::icon(QStringLiteral("chevron_right"), 20, ui.text));
        next->setToolTip(QStringLiteral("Next month"));
    }
    connect(calendar_, &QCalendarWidget::currentPageChanged, this, fadeOutOfRange);
    QVBoxLayout *column = nullptr;
    QPushButton *ok = frame(this, helpText.isEmpty() ? QStringLiteral("Select date") : helpText, calendar_, column);
    auto *year = calendar_->findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"));
    auto *yearButton = calendar_->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"));
    if (year && yearButton) new YearFieldKeys(calendar_, year, yearButton);
    // In the order they read: from "OK" Tab comes round to the bar, then the days.
    QWidget *previous = ok;
    for (QWidget *button : bar) {
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    connect(ok, &QPushButton::clicked, this, [this] { closeWith(calendar_->selectedDate()); });
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate day) { closeWith(day); });
    calendar_->setFocus();
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::pick(QWidget *parent, QDate initial, QDate firstDate,
                                                         QDate lastDate) {
    return pickFor(QString(), parent, initial, firstDate, lastDate);
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::pickFor(QString helpText, QWidget *parent, QDate initial,
                                                            QDate firstDate, QDate lastDate) {
    auto task = showModalAsync<QDate>(new DatePickerDialog(initial, firstDate, lastDate, parent, helpText));
    co_return co_await std::move(task);
}

TimePickerDialog::TimePickerDialog(QTime initial, QWidget *parent, const QString &helpText)
    : ValueDialog(parent), editor_(new QTimeEdit) {
    editor_->setObjectName(QStringLiteral("timePickerEditor"));
    editor_->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    editor_->setDisplayFormat(QStringLiteral("h:mm AP"));
    editor_->setTime(QTime(initial.hour(), initial.minute()));
    editor_->setFont(uiFont(20, QFont::Bold));
    editor_->setMinimumHeight(44);
    editor_->setMinimumWidth(200);
    if (auto *line = editor_->findChild<QLineEdit *>()) new SectionOnClick(editor_, line);
    QVBoxLayout *column = nullptr;
    QPushButton *ok = frame(this, helpText.isEmpty() ? QStringLiteral("Select time") : helpText, editor_, column);
    connect(ok, &QPushButton::clicked, this, [this] { closeWith(editor_->time()); });
    editor_->setFocus();
}

QCoro::Task<std::optional<QTime>> TimePickerDialog::pick(QWidget *parent, QTime initial) {
    return pickFor(QString(), parent, initial);
}

QCoro::Task<std::optional<QTime>> TimePickerDialog::pickFor(QString helpText, QWidget *parent, QTime initial) {
    auto task = showModalAsync<QTime>(new TimePickerDialog(initial, parent, helpText));
    co_return co_await std::move(task);
}

} // namespace tovran
