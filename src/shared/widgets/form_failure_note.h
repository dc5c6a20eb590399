#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>

class QPushButton;

namespace tovran {

class ToneLabel;

// Why a form's sending failed: the sentence, and the server's first message
// per field (the field's key as sent) for a form to put under its fields.
struct FormFailure {
    QString message;
    QList<QPair<QString, QString>> fieldErrors;

    static FormFailure from(const std::exception_ptr &failure);
};

// A form's failure shown in the form itself, where a snack bar would sit
// hidden under its dialog. While the server refuses the session it offers
// "Sign in again": the form first keeps what it holds (setKeepForm), its
// dialog closes, and sign-in opens; the form opens again with it afterwards.
class FormFailureNote : public QWidget {
    Q_OBJECT
public:
    explicit FormFailureNote(QWidget *parent = nullptr);

    // Shows once the note is laid into its form.
    void showFailure(const QString &sentence);
    void clear();
    QString text() const;
    bool offersSignInAgain() const;
    QPushButton *signInAgainButton() const { return signIn_; }
    void setKeepForm(std::function<void()> keep) { keep_ = std::move(keep); }

private:
    void renderSignIn();
    void signInAgain();

    ToneLabel *text_;
    QPushButton *signIn_;
    std::function<void()> keep_;
    bool failing_ = false;
};

} // namespace tovran
