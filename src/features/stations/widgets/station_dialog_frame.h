#pragma once

#include <functional>

#include "shared/widgets/card_dialog.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tovran {

// The frame of the registry's modal forms: a rounded panel with a title, a
// body that scrolls when the window is too short for it and a row of
// actions. Clicking outside does not close it, and neither does Escape while
// the form is busy.
class StationDialogFrame : public CardDialog {
    Q_OBJECT
public:
    StationDialogFrame(const QString &title, int panelWidth, QWidget *parent);

    QVBoxLayout *body() const { return body_; }
    QHBoxLayout *actions() const { return actions_; }

    struct CancelAndSave {
        QPushButton *cancel;
        QPushButton *save;
    };
    // Cancel (closing with false) and the saving button, the default, in the
    // actions row; what saving does is the form's.
    CancelAndSave addCancelAndSave(const QString &saveLabel);

    // Whether Escape may close the dialog (with false) right now.
    void setCancellable(bool cancellable) { cancellable_ = cancellable; }

    void done(int result) override;
    bool isClosed() const { return closed_; }

    // Sizes the dialog to its content again (within the window) once it grew or shrank.
    // Keeps what the form holds when a failure's "Sign in again" sends its user away.
    void setKeepForm(std::function<void()> keep) { keep_ = std::move(keep); }
    void refit();

    // A slim scroll bar that reads on both themes.
    static QString scrollBarStyle();

protected:
    void reject() override;
    void showEvent(QShowEvent *event) override;
    // Called once when the dialog closes or is destroyed; stops its work.
    virtual void closing() {}
    // Shows the boxes just put into the body, so that the next refit counts them.
    void showNewBoxes();

private:
    void fitToWindow();

    int panelWidth_;
    bool cancellable_ = true;
    std::function<void()> keep_;
    bool closed_ = false;
    QWidget *panel_;
    QScrollArea *scroll_;
    QVBoxLayout *body_;
    QHBoxLayout *actions_;
};

// A full-width pale red box with one failure text (the forms' failure note:
// "Sign in again" while the server refuses the session), in `parent`, the
// form it is laid into.
QWidget *stationErrorBox(const QString &text, QWidget *parent);

} // namespace tovran
