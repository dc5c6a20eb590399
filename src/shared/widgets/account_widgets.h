#pragma once

#include "shared/widgets/button_busy_indicator.h"
#include "shared/widgets/form_widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

class QAction;

namespace tovran {

class AuthController;

// Shows the session controller's failure sentence, or `fallback` when it has none, as a red message,
// offering "Sign in again" when the backend refused the session.
void showAuthFailure(QWidget *page, const AuthController *auth, const QString &fallback);

// Colours of a button that does not follow its kind's theme colours (amber,
// red, or light text on a fixed dark panel). Unset tones keep the kind's look.
struct ButtonTones {
    Tone foreground;
    Tone border;
    Tone fill;
    // Text and border of the disabled button; the theme's faded text when unset.
    Tone disabled;
    int iconSize = 18;
};

// Styles `button` as `kind` with its own colours, re-applied whenever the
// window's theme changes, and a leading icon in the text colour.
void styleToneButton(QPushButton *button, ButtonKind kind, const QString &icon, ButtonTones tones);

// An ElidedLabel that starts with `text`.
ElidedLabel *newElidedLabel(const QString &text, const QFont &font, Tone tone, int maxLines);

// A labelled one-line text field with an optional leading icon, an optional
// eye button that shows or hides the text, and one line of error text under it.
class FormTextField : public QWidget {
    Q_OBJECT
public:
    explicit FormTextField(const QString &label, QWidget *parent = nullptr);

    QLineEdit *edit() const { return edit_; }
    QString text() const { return edit_->text(); }
    // Emptying a field with the eye (a form cleared once its change went
    // through) hides its text again: the next password typed there is not
    // shown in clear because the one before it was.
    void setText(const QString &text);
    QString label() const { return label_->text(); }

    void setLeadingIcon(const QString &icon);
    // Adds the eye button; the text starts hidden.
    void enableObscureToggle();
    // Hides the text for good, without an eye button.
    void setAlwaysObscured();
    bool isObscured() const { return edit_->echoMode() != QLineEdit::Normal; }
    void setObscured(bool obscured);
    QAction *obscureToggle() const { return toggle_; }

    void setErrorText(const QString &message);
    void clearError() { setErrorText(QString()); }
    QString errorText() const { return errorText_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshIcons();

    QLabel *label_;
    QLineEdit *edit_;
    QLabel *error_;
    QString errorText_;
    QAction *leading_ = nullptr;
    QString leadingIcon_;
    QAction *toggle_ = nullptr;
};

} // namespace tovran
