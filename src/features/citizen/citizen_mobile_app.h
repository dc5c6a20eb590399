#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class QPushButton;

namespace tovran {

class AuthController;
class ToneLabel;

// The home of a citizen account.
class CitizenMobileApp : public QWidget {
    Q_OBJECT
public:
    explicit CitizenMobileApp(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    void render();
    QCoro::Task<void> confirmSignOutEverywhere();

    QPointer<AuthController> auth_;
    ToneLabel *greeting_;
    ToneLabel *barangay_;
    QPushButton *signOut_;
    QPushButton *signOutAll_;
};

} // namespace tovran
