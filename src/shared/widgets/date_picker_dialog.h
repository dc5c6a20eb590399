#pragma once

#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/value_dialog.h"

#include <QDate>

class QCalendarWidget;

namespace tovran {

// A month calendar in a modal dialog: OK closes it with the chosen day, Cancel
// or Escape with none. Days outside first..last cannot be chosen.
class DatePickerDialog : public ValueDialog {
    Q_OBJECT
public:
    DatePickerDialog(QDate initial, QDate first, QDate last, QWidget *parent = nullptr);

    QCalendarWidget *calendar() const { return calendar_; }

    // Opens the dialog and waits for it.
    static QCoro::Task<std::optional<QDate>> pick(QWidget *parent, QDate initial, QDate first, QDate last);

private:
    void applyTheme(const AppUiTheme &ui);
    void muteDaysOutOfRange();

    QCalendarWidget *calendar_;
    AppUiTheme ui_;
};

} // namespace tovran
