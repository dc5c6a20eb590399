#include "shared/widgets/date_picker_dialog.h"

#include "shared/auth/auth_widgets.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovran {

DatePickerDialog::DatePickerDialog(QDate initial, QDate first, QDate last, QWidget *parent)
    : ValueDialog(parent), calendar_(new QCalendarWidget(this)) {
    setWindowTitle(QStringLiteral("Select date"));
    calendar_->setDateRange(first, last);
    calendar_->setSelectedDate(std::clamp(initial, first, last));
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setFirstDayOfWeek(Qt::Sunday);

    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    styleButton(cancel, ButtonKind::text);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    styleButton(ok, ButtonKind::filled);
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] { closeWith(calendar_->selectedDate()); });
    // Choosing a day with Enter or a double click confirms it.
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate date) { closeWith(date); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(calendar_);
    column->addLayout(buttons);
    calendar_->setFocus();
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::pick(QWidget *parent, QDate initial, QDate first, QDate last) {
    auto *dialog = new DatePickerDialog(initial, first, last, parent);
    co_return co_await showModalAsync<QDate>(dialog);
}

} // namespace tovran
