/*
 * Declares the account page, whose accessors report what its widgets currently show and whose
 * signOut() can be awaited as well as started by the button.
 */
#pragma once

#include <QCoroTask>

#include <QPointer>
#include <QWidget>

class QPushButton;
class QStackedWidget;

namespace tovran {

class AuthController;
class BusySpinner;
class ToneLabel;

// Who is signed in, where they are assigned, and the way out.
class BdrrmMyAccountPage : public QWidget {
    Q_OBJECT
public:
    explicit BdrrmMyAccountPage(QWidget *parent = nullptr);

    QPushButton *signOutButton() const { return signOut_; }
    bool isSigningOut() const { return signingOut_; }
    bool isShowingNoSession() const;
    QString initialsShown() const;
    QString valueOf(const QString &rowLabel) const;

    QCoro::Task<void> signOut();

protected:
    bool event(QEvent *event) override;

private:
    void render();

    // Turns null by itself when the controller is destroyed, which makes event() look for one
    // again.
    QPointer<AuthController> auth_;
    // True only from the confirmed dialog until the logout ends or throws.
    bool signingOut_ = false;
    QStackedWidget *stack_;
    QWidget *noSession_;
    QWidget *content_;
    ToneLabel *initials_;
    ToneLabel *name_;
    ToneLabel *role_;
    ToneLabel *email_;
    ToneLabel *barangay_;
    ToneLabel *roleRow_;
    QPushButton *signOut_;
    BusySpinner *signOutSpinner_;
};

} // namespace tovran
