/*
 * Shows a calendar limited to a range of dates in a modal dialog and hands the chosen day to a
 * waiting coroutine. The constructor sets range and selection before theming, because greying out
 * unavailable days reads both the range and the page shown. That greying covers only dates around
 * one month, so it runs again on page changes, with the colours kept from theming. OK and
 * activating a day both end in closeWith; Cancel rejects.
 */
#include "shared/widgets/date_picker_dialog.h"

#include "shared/auth/auth_widgets.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

DatePickerDialog::DatePickerDialog(QDate initial, QDate first, QDate last, QWidget *parent)
    : ValueDialog(parent), calendar_(new QCalendarWidget(this)) {
    setWindowTitle(QStringLiteral("Select date"));
    calendar_->setDateRange(first, last);
    // first must not be later than last, or std::clamp is undefined. With a range of 10 to 20
    // March, an initial 5 March selects the 10th; a null date sorts before valid ones, so it
    // selects first too.
    calendar_->setSelectedDate(std::clamp(initial, first, last));
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setFirstDayOfWeek(Qt::Sunday);
    applyTheme(AppUiTheme::of(parent ? parent : this));
    connect(calendar_, &QCalendarWidget::currentPageChanged, this, [this] { muteDaysOutOfRange(); });

    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    styleButton(cancel, ButtonKind::text);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    styleButton(ok, ButtonKind::filled);
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] { closeWith(calendar_->selectedDate()); });
    // Choosing a day with Enter or a double click confirms it.
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate date) { closeWith(date); });

    // The buttons were made without a parent: they get this dialog as parent, and so an owner,
    // once their row joins the column installed on it.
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

void DatePickerDialog::applyTheme(const AppUiTheme &ui) {
    ui_ = ui;
    const auto css = [](const QColor &color) { return color.name(QColor::HexRgb); };
    calendar_->setStyleSheet(
        QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: %1; }"
                       "QCalendarWidget QToolButton { color: %2; background: transparent; border: none;"
                       " font-weight: 600; padding: 4px 8px; }"
                       "QCalendarWidget QToolButton:hover, QCalendarWidget QToolButton:focus { background-color: %3;"
                       " border-radius: 4px; }"
                       "QCalendarWidget QAbstractItemView { background-color: %1; color: %2; outline: none;"
                       " selection-background-color: %4; selection-color: %5; }")
            .arg(css(ui.panel), css(ui.text), css(ui.panelStrong), css(ui.selected), css(ui.onSelected)));
    // Weekends and headers in the text colour: the stock red and black do not read on the dark theme.
    QTextCharFormat plain;
    plain.setForeground(ui.text);
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) calendar_->setWeekdayTextFormat(Qt::DayOfWeek(day), plain);
    QTextCharFormat header;
    header.setForeground(ui.textMuted);
    header.setBackground(ui.panel);
    calendar_->setHeaderTextFormat(header);
    const QPair<const char *, const char *> arrows[] = {{"qt_calendar_prevmonth", "chevron_left"},
                                                        {"qt_calendar_nextmonth", "chevron_right"}};
    for (const auto &[name, icon] : arrows)
        if (auto *button = calendar_->findChild<QToolButton *>(QString::fromLatin1(name)))
            button->setIcon(MaterialIcon::icon(QString::fromLatin1(icon), 20, ui.text));
    muteDaysOutOfRange();
}

// Setting a format for the null date drops all per-date formats, so marks from pages shown earlier
// do not pile up.
void DatePickerDialog::muteDaysOutOfRange() {
    // Days that cannot be chosen look it, also those of the shown month.
    calendar_->setDateTextFormat(QDate(), QTextCharFormat());
    // A date's own format is laid over its weekday's, so this colour wins over the plain one from
    // applyTheme.
    QTextCharFormat muted;
    QColor faded = ui_.textMuted;
    faded.setAlphaF(0.5);
    muted.setForeground(faded);
    const QDate first(calendar_->yearShown(), calendar_->monthShown(), 1);
    // The grid also shows days of the neighbouring months, so the loop runs past both ends: for
    // February 2026 from 25 January to 15 March, which covers all six week rows.
    for (QDate day = first.addDays(-7); day <= first.addMonths(1).addDays(14); day = day.addDays(1))
        if (day < calendar_->minimumDate() || day > calendar_->maximumDate()) calendar_->setDateTextFormat(day, muted);
}

QCoro::Task<std::optional<QDate>> DatePickerDialog::pick(QWidget *parent, QDate initial, QDate first, QDate last) {
    // QCoro tasks start at once, so the dialog is built during the call, before the caller awaits
    // the result.
    auto *dialog = new DatePickerDialog(initial, first, last, parent);
    co_return co_await showModalAsync<QDate>(dialog);
}

} // namespace tovran
