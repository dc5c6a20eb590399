#pragma once

#include "shared/widgets/card_dialog.h"

#include <QCoroTask>

class QPushButton;

namespace tovran {

// A yes-or-no question of the account pages and the branding dialog, on the
// application's card. A tap outside or "Cancel" answers no.
class AccountConfirmDialog : public CardDialog {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString text;
        QString confirmLabel;
        QString confirmIcon;
        // Red instead of the primary colour, and Enter answers "Cancel".
        bool destructive = false;
    };

    AccountConfirmDialog(Options options, QWidget *parent);

    QPushButton *confirmButton() const { return confirm_; }
    QPushButton *cancelButton() const { return cancel_; }

    // True only when the confirm button was pressed.
    static QCoro::Task<bool> ask(QWidget *parent, Options options);

private:
    QPushButton *confirm_;
    QPushButton *cancel_;
};

} // namespace tovran
