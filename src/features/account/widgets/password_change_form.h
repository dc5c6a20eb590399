#pragma once

#include "shared/widgets/account_widgets.h"

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <functional>

class QPushButton;

namespace tovran {

class FormTextField;

// The current, new and confirming password fields and their "Change Password"
// button, and the change itself: the page lays them out and decides how what
// was typed is checked; sending, clearing the fields and the messages are one.
class PasswordChangeForm : public QObject {
    Q_OBJECT
public:
    struct Style {
        // A lock before each field.
        bool lockIcons = false;
        // The current password never shows, so it has no eye button.
        bool currentAlwaysHidden = false;
        QString buttonIcon;
        ButtonTones buttonTones;
        // Shown when the change fails without a sentence of the server.
        QString failureSentence;
    };
    // Checks what was typed and shows what is wrong; true sends it.
    using Check = std::function<bool(const PasswordChangeForm &)>;

    PasswordChangeForm(QWidget *page, const Style &style, Check check);

    FormTextField *currentField() const { return current_; }
    FormTextField *newField() const { return new_; }
    FormTextField *confirmationField() const { return confirmation_; }
    QPushButton *button() const { return button_; }

    QCoro::Task<void> submit();

private:
    QWidget *page_;
    Check check_;
    QString failureSentence_;
    FormTextField *current_;
    FormTextField *new_;
    FormTextField *confirmation_;
    QPushButton *button_;
};

} // namespace tovran
