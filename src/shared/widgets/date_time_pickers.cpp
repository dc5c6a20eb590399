#include "shared/widgets/date_time_pickers.h"

#include "shared/auth/auth_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tovran {

namespace {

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

DatePickerDialog::DatePickerDialog(QDate initial, QDate firstDate, QDate lastDate, QWidget *parent)
    : ValueDialog(parent), calendar_(new QCalendarWidget) {
    calendar_->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar_->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    calendar_->setDateRange(firstDate, lastDate);
    calendar_->setSelectedDate(initial);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    calendar_->setMinimumSize(320, 240);
    QVBoxLayout *column = nullptr;
    QPushButton *ok = frame(this, QStringLiteral("Select date"), calendar_, column);
    connect(ok, &QPushButton::clicked, this, [this] { closeWith(calendar_->selectedDate()); });
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate day) { closeWith(day); });
    calendar_->setFocus();
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::pick(QWidget *parent, QDate initial, QDate firstDate,
                                                         QDate lastDate) {
    auto task = showModalAsync<QDate>(new DatePickerDialog(initial, firstDate, lastDate, parent));
    co_return co_await std::move(task);
}

TimePickerDialog::TimePickerDialog(QTime initial, QWidget *parent) : ValueDialog(parent), editor_(new QTimeEdit) {
    editor_->setObjectName(QStringLiteral("timePickerEditor"));
    editor_->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    editor_->setDisplayFormat(QStringLiteral("h:mm AP"));
    editor_->setTime(QTime(initial.hour(), initial.minute()));
    editor_->setFont(uiFont(20, QFont::Bold));
    editor_->setMinimumHeight(44);
    editor_->setMinimumWidth(200);
    QVBoxLayout *column = nullptr;
    QPushButton *ok = frame(this, QStringLiteral("Select time"), editor_, column);
    connect(ok, &QPushButton::clicked, this, [this] { closeWith(editor_->time()); });
    editor_->setFocus();
}

QCoro::Task<std::optional<QTime>> TimePickerDialog::pick(QWidget *parent, QTime initial) {
    auto task = showModalAsync<QTime>(new TimePickerDialog(initial, parent));
    co_return co_await std::move(task);
}

} // namespace tovran
