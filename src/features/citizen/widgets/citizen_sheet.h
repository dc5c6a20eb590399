#pragma once

#include "shared/widgets/card_dialog.h"

#include <QPointer>
#include <QString>

#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tovran {

class AuthController;
class ButtonBusyState;
class FormTextField;
class SnackBarHost;

// The frame of the citizen's sheets: a card risen from the bottom of the
// window, a title and a line of explanation over a scrolling form, and a
// Cancel button beside the one that sends. It closes with true once sent,
// false on Cancel, and with nothing when dismissed. Both buttons rest while
// any session action runs.
class CitizenSheet : public CardDialog {
    Q_OBJECT
public:
    QPushButton *cancelButton() const { return cancel_; }
    QPushButton *submitButton() const { return submit_; }
    SnackBarHost *snackBar() const { return snackBar_; }

protected:
    CitizenSheet(const QString &title, const QString &explanation, qreal heightShare, const QString &submitText,
                 const QString &submitIcon, QWidget *parent);

    QVBoxLayout *fieldColumn() const { return fields_; }
    AuthController *auth() const;
    // A field's rule message, or none.
    static void showRule(FormTextField *field, const std::optional<QString> &message);
    // Shows the session controller's failure, or `fallback`, over the sheet.
    void showFailure(const QString &fallback);
    virtual void submit() = 0;

    void showEvent(QShowEvent *event) override;

private:
    void render();
    void fitToWindow();

    qreal heightShare_;
    QPointer<AuthController> auth_;
    QScrollArea *scroll_;
    QVBoxLayout *fields_;
    QPushButton *cancel_;
    QPushButton *submit_;
    ButtonBusyState *busy_;
    SnackBarHost *snackBar_;
};

} // namespace tovran
