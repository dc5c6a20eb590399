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
//
// Once it has offered "Sign in again", the note stays for as long as the
// session is refused: a form clearing its messages before checking what was
// typed cannot take away the one way to send it. It then says the refusal
// (refusalText), and goes when the session is accepted again.
class FormFailureNote : public QWidget {
    Q_OBJECT
public:
    explicit FormFailureNote(QWidget *parent = nullptr);

    // Shows once the note is laid into its form.
    void showFailure(const QString &sentence);
    // Clears the form's failure; a refusal the note has shown stays while the session is refused.
    void clear();
    QString text() const;
    // What the note says of a refused session once the form's own failure is cleared.
    void setRefusalText(const QString &text) { refusalText_ = text; }
    QString refusalText() const;
    // Shows `sample` for `measure` to size the form by, then shows again what it showed.
    void measureWith(const QString &sample, const std::function<void()> &measure);
    bool offersSignInAgain() const;
    QPushButton *signInAgainButton() const { return signIn_; }
    void setKeepForm(std::function<void()> keep) { keep_ = std::move(keep); }

private:
    void renderSignIn();
    void sessionChanged();
    void signInAgain();

    ToneLabel *text_;
    QPushButton *signIn_;
    std::function<void()> keep_;
    QString refusalText_;
    bool failing_ = false;
    // It has offered "Sign in again" for the refusal that still holds.
    bool holdsRefusal_ = false;
    // The form cleared its failure: only the refusal is left to say.
    bool onlyRefusal_ = false;
};

} // namespace tovran
