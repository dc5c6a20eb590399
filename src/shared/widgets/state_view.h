#pragma once

#include "shared/widgets/load_state.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tovran {

class BusySpinner;
class ElidedLabel;
class ToneLabel;
struct AppUiTheme;

// The one loading, empty, failed and refused view of every page and card: an
// icon (or a spinner while loading), a title, a line of text and an optional
// action such as "Try again". Texts are shown as plain text, so a server
// message can never turn into markup. A failed state after the backend refused
// the session offers "Sign in again" in place of its own action, and runs it
// itself (a retry with a refused session cannot succeed).
class StateView : public QWidget {
    Q_OBJECT
public:
    enum class Kind { loading, empty, failed, refused };

    explicit StateView(QWidget *parent = nullptr);

    // `actionText` empty hides the action button.
    void setState(Kind kind, const QString &title, const QString &text = QString(), const QString &actionText = QString(),
              const QString &icon = QString());
    void showLoading(const QString &title);
    // "Try again" as the action.
    void showFailed(const QString &title, const QString &message);
    // The failed state the shared rule decided on, under `title`.
    void showFailure(const LoadPresentation &view, const QString &title, const QString &icon = QString());
    // The icon's colour in place of the kind's own (e.g. a refusal shown in the danger colour).
    void setIconTone(std::function<QColor(const AppUiTheme &)> tone);
    // For a short space (a card over a map in a low window): narrower margins
    // and no icon; the texts and the action stay.
    void setCompact(bool compact);

    Kind kind() const { return kind_; }
    QString title() const;
    QString text() const;
    QPushButton *actionButton() const { return action_; }
    bool offersSignInAgain() const { return signInAgain_; }

signals:
    void actionTriggered();

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyIcon();
    void runAction();

    Kind kind_ = Kind::empty;
    bool signInAgain_ = false;
    bool compact_ = false;
    QLabel *icon_;
    BusySpinner *spinner_;
    ToneLabel *title_;
    ToneLabel *text_;
    QPushButton *action_;
    QString iconName_;
    std::function<QColor(const AppUiTheme &)> iconTone_;
};

// The error colours of a notice band (a failure said over what is still
// shown): the error container and the scheme's own text colour for it. The
// error red itself reads on the band only in its glyphs' cores: small text,
// smoothed, blends into it below 4.5:1, worst in the dark theme.
struct FailureNoticeColors {
    QColor band;
    QColor text;
};
FailureNoticeColors failureNoticeColors(const AppUiTheme &ui);

// The strip over data held from before whose refresh failed: "Not current:
// <failure>" and the action the shared rule chose. Hidden while the data is current.
class NotCurrentStrip : public QWidget {
    Q_OBJECT
public:
    explicit NotCurrentStrip(QWidget *parent = nullptr);

    // Shows the strip for a notCurrent view and hides it for any other.
    void showFor(const LoadPresentation &view);
    // One line by default, cut with its whole text as the tooltip; where the
    // strip is narrow the sentence wraps onto up to this many.
    void setMessageLines(int lines);
    QString message() const;
    QPushButton *actionButton() const { return action_; }
    bool offersSignInAgain() const { return signInAgain_; }

signals:
    // The retry; "Sign in again" is run by the strip itself.
    void actionTriggered();

private:
    ElidedLabel *message_;
    QPushButton *action_;
    bool signInAgain_ = false;
};

} // namespace tovran
