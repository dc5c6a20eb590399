#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace tovran {

class AuthController;
class ToneLabel;

// The home of a barangay responder account.
class BdrrmApp : public QWidget {
    Q_OBJECT
public:
    explicit BdrrmApp(QWidget *parent = nullptr);

    static QString barangayTitle(const AuthController *auth);

protected:
    bool event(QEvent *event) override;

private:
    void render();

    QPointer<AuthController> auth_;
    ToneLabel *barangay_;
    ToneLabel *account_;
    QPushButton *signOut_;
};

} // namespace tovran
