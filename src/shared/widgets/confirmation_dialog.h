#pragma once

#include "shared/widgets/value_dialog.h"

#include <QPointer>
#include <QPushButton>


namespace tovran {

// A dialog that asks the user to confirm something. Enter gives the answer of
// its default button: the confirming one for an ordinary question, "Cancel"
// when confirming deletes or refuses something, so a stray Enter never
// destroys. It opens with focus in its first text field, or else on that button.
class ConfirmationDialog : public ValueDialog {
    Q_OBJECT
public:
    enum class Kind { ordinary, destructive };

    explicit ConfirmationDialog(QWidget *parent = nullptr);

    void setAnswerButtons(QPushButton *confirm, QPushButton *cancel, Kind kind);
    QPushButton *defaultAnswerButton() const { return defaultAnswer_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<QPushButton> defaultAnswer_;
};

} // namespace tovran
