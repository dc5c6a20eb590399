#pragma once

#include "features/console/models/admin_dashboard_page_index.h"
#include "shared/widgets/confirmation_dialog.h"

#include <QAbstractButton>
#include <QPointer>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace tovran {

class OutsidePressDismissal;

// The console's card dialogs. A dismissible one also closes, without a
// value, on a click outside it.
class ConsoleDialog : public ConfirmationDialog {
    Q_OBJECT
public:
    ConsoleDialog(QWidget *parent, bool dismissibleOutside, int maximumContentWidth);

    void setHeading(const QString &icon, const QColor &iconColor, const QString &title);
    void setBody(QWidget *body);
    void setText(const QString &text);
    // A button that closes the dialog with `value`.
    QPushButton *addAction(QPushButton *button, const QVariant &value);
    // A button that closes the dialog without a value.
    QPushButton *addDismissAction(QPushButton *button);

    bool isDismissibleOutside() const { return dismissibleOutside_; }
    QString title() const { return title_; }
    QList<QPushButton *> actions() const { return actions_; }

    void open() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool dismissibleOutside_;
    QPointer<OutsidePressDismissal> outsideWatch_;
    QString title_;
    QVBoxLayout *column_;
    QHBoxLayout *headingRow_;
    QHBoxLayout *actionRow_;
    QList<QPushButton *> actions_;
};

// "Sign Out" or "Sign Out All Devices": closes with true on confirmation and
// false on "Cancel".
// `workToLose`, when given, names the unsaved work that signing out discards:
// the one question then asks for both, and Cancel is its default.
ConsoleDialog *createSignOutDialog(QWidget *parent, bool everywhere, const QString &workToLose = QString());

// The close dialog of operations mode; closes with an OperationsCenterCloseAction.
ConsoleDialog *createOperationsCenterCloseDialog(QWidget *parent);

// One key of the icon grid.
class AccountIconChoice : public QAbstractButton {
    Q_OBJECT
public:
    AccountIconChoice(const QString &key, bool current, QWidget *parent = nullptr);
    QString key() const { return key_; }
    bool isCurrent() const { return current_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString key_;
    bool current_;
    bool hovered_ = false;
};

// "Choose Account Icon": closes with the chosen key, or without a value.
ConsoleDialog *createAccountIconDialog(QWidget *parent, const QString &currentKey);

} // namespace tovran
