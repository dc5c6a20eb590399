/*
 * Provides form pieces whose colours follow the theme: a red failure message, buttons with tones
 * of their own, an elided label and a labelled text field. A toned button gets a ToneButtonStyler
 * as its child object, which watches the button's events and rebuilds its style sheet and icon
 * from the theme then in force. FormTextField keeps no flag for hidden text: the line edit's echo
 * mode is that state, and the eye icon is chosen from it. Its icons are drawn in a fixed colour,
 * so a theme change has to redraw them.
 */
#include "shared/widgets/account_widgets.h"

#include "core/auth/auth_controller.h"
#include "core/auth/session_refusal.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/load_state.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QAction>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tovran {

void showAuthFailure(QWidget *page, const AuthController *auth, const QString &fallback) {
    // A null controller counts as one without a sentence, so the fallback is shown.
    const auto error = auth ? auth->errorMessage() : std::nullopt;
    SnackBarHost *host = SnackBarHost::of(page);
    // A change refused with the session cannot succeed by trying again: the
    // message offers signing in again, as every failed view then does.
    if (error && SessionRefusal::isRefused() && host) {
        // The page may be gone by the time the button is pressed; the guarded pointer is then null
        // instead of dangling.
        QPointer<QWidget> from(page);
        // Shown for twice the default time, since this message also has a button to press.
        host->show(*error, SnackBarHost::failureColor, 2 * SnackBarHost::defaultDurationMs,
                   SnackBarHost::Action{QStringLiteral("Sign in again"), [from] { SignInAgain::run(from); }});
        return;
    }
    // Also reached for a refused session when the controller has no sentence or the page has no
    // host; the message then comes without the button.
    SnackBarHost::showMessage(page, error.value_or(fallback), SnackBarHost::failureColor);
}

namespace {

// Scales the alpha the colour already has, so fading twice multiplies: opaque text at 0.38 and
// then 0.32 ends at about 0.12, the fill of a disabled button.
QColor faded(QColor color, qreal alpha) {
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// Qt style sheets accept alpha as a whole number from 0 to 255, so QColor's own value goes in
// unscaled.
QString css(const QColor &color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Keeps a button's own colours and icon in step with its window's theme.
class ToneButtonStyler : public QObject {
public:
    ToneButtonStyler(QPushButton *button, ButtonKind kind, QString icon, ButtonTones tones)
        : QObject(button), kind_(kind), icon_(std::move(icon)), tones_(std::move(tones)) {
        AppTheme::setRole(button, kind == ButtonKind::filled    ? AppWidgetRole::none
                                  : kind == ButtonKind::outlined ? AppWidgetRole::outlinedButton
                                                                 : AppWidgetRole::textButton);
        button->setCursor(Qt::PointingHandCursor);
        // The button is both the parent and the one watched object, so the styler lives exactly as
        // long as it is needed and the cast in eventFilter holds.
        button->installEventFilter(this);
        apply(button);
    }

protected:
    // Runs apply on the events after which the button may stand under another theme: being
    // polished, moved to another parent, given a new palette or shown. Returning false lets the
    // button handle the event itself as well.
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::ParentChange:
        case QEvent::PaletteChange:
        case QEvent::Show: apply(static_cast<QPushButton *>(watched)); break;
        default: break;
        }
        return false;
    }

private:
    void apply(QPushButton *button) {
        // A new style sheet changes the button's palette in turn; that change is our own.
        if (applying_) return;
        // Setting the sheet below can send a PaletteChange straight back into eventFilter; the
        // flag ends that nested call before it recurses.
        applying_ = true;
        applyColours(button);
        applying_ = false;
    }

    // Works out the colours first, then touches the button only where the result differs from what
    // was last applied. The tones are functions called afresh with the current theme, so one that
    // is set follows a theme change just as the defaults do.
    void applyColours(QPushButton *button) {
        const AppThemeData &theme = AppTheme::of(button);
        const AppUiTheme &ui = theme.ui;
        const QColor kindForeground = kind_ == ButtonKind::filled    ? theme.filledButtonForeground
                                      : kind_ == ButtonKind::outlined ? ui.text
                                                                      : ui.primary;
        const QColor foreground = tones_.foreground ? tones_.foreground(ui) : kindForeground;
        const QColor disabledText = tones_.disabled ? tones_.disabled(ui) : faded(ui.text, 0.38);
        // Derived from the disabled text, so a custom disabled tone also tints the filled button's
        // disabled fill and the outlined button's disabled border.
        const QColor disabledFill = faded(disabledText, 0.32);
        QString sheet;
        switch (kind_) {
        case ButtonKind::filled: {
            const QColor fill = tones_.fill ? tones_.fill(ui) : ui.primary;
            sheet = QStringLiteral("QPushButton { background-color: %1; color: %2; }"
                                   "QPushButton:hover { background-color: %3; }"
                                   "QPushButton:disabled { background-color: %4; color: %5; }")
                        .arg(css(fill), css(foreground), css(fill.lighter(108)), css(disabledFill),
                             css(disabledText));
            break;
        }
        case ButtonKind::outlined: {
            const QColor border = tones_.border ? tones_.border(ui) : theme.inputs.outline;
            const QColor fill = tones_.fill ? tones_.fill(ui) : QColor(Qt::transparent);
            // Sets the border's colour alone; its width and style have to come from the styling
            // that applies to the button otherwise.
            sheet = QStringLiteral("QPushButton { background-color: %1; color: %2; border-color: %3; }"
                                   "QPushButton:hover { background-color: %4; }"
                                   "QPushButton:disabled { background-color: transparent; color: %5;"
                                   " border-color: %6; }")
                        .arg(css(fill), css(foreground), css(border), css(faded(foreground, 0.10)),
                             css(disabledText), css(disabledFill));
            break;
        }
        case ButtonKind::text:
            sheet = QStringLiteral("QPushButton { color: %1; }"
                                   "QPushButton:hover { background-color: %2; }"
                                   "QPushButton:disabled { color: %3; }")
                        .arg(css(foreground), css(faded(foreground, 0.10)), css(disabledText));
            break;
        }
        // A new sheet makes Qt restyle the button, so an unchanged one is not set again; events
        // such as Show arrive often without any change of colour.
        if (sheet != appliedSheet_) {
            appliedSheet_ = sheet;
            button->setStyleSheet(sheet);
        }
        // While busyIcon is set the icon belongs to the spinner and is left alone. appliedIcon_
        // starts as an invalid colour, which equals no real one, so the first pass draws the icon.
        if (icon_.isEmpty() || button->property("busyIcon").toBool() || appliedIcon_ == foreground) return;
        appliedIcon_ = foreground;
        setButtonIcon(button, icon_, tones_.iconSize, foreground, disabledText);
    }

    ButtonKind kind_;
    QString icon_;
    ButtonTones tones_;
    QString appliedSheet_;
    QColor appliedIcon_;
    bool applying_ = false;
};

} // namespace

// Call it once per button: a second call adds another styler beside the first, and both would go
// on writing the same button's sheet.
void styleToneButton(QPushButton *button, ButtonKind kind, const QString &icon, ButtonTones tones) {
    new ToneButtonStyler(button, kind, icon, std::move(tones));
}

// The label is made without being given a parent, so the caller has to place it in a layout or
// otherwise own it.
ElidedLabel *newElidedLabel(const QString &text, const QFont &font, Tone tone, int maxLines) {
    auto *label = new ElidedLabel(maxLines, font, std::move(tone));
    label->setText(text);
    return label;
}

FormTextField::FormTextField(const QString &label, QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    label_ = new ToneLabel(label, uiFont(12.5, QFont::DemiBold), [](const AppUiTheme &ui) { return ui.text; });
    column->addWidget(label_);
    edit_ = new QLineEdit;
    // The window's style sheet sizes icon buttons for toolbars; the field's own stay bare.
    edit_->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; min-width: 0px; min-height: 0px;"
                                        " border: none; background: transparent; }"));
    column->addWidget(edit_);
    error_ = new ToneLabel(QString(), uiFont(12), [](const AppUiTheme &ui) { return ui.danger; });
    // Ignoring the text's width keeps a long error from widening the form; setErrorText puts the
    // full sentence in the tooltip for when it is cut off.
    error_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    error_->hide();
    column->addWidget(error_);
}

void FormTextField::setText(const QString &text) {
    edit_->setText(text);
    // Applies to text set through this call. When the user deletes the text by hand, the eye stays
    // as it was.
    if (toggle_ && text.isEmpty()) setObscured(true);
}

void FormTextField::setLeadingIcon(const QString &icon) {
    leadingIcon_ = icon;
    // A later call reuses the action and swaps its picture, so the field never gains a second
    // leading icon.
    if (!leading_) {
        leading_ = new QAction(edit_);
        edit_->addAction(leading_, QLineEdit::LeadingPosition);
    }
    refreshIcons();
}

void FormTextField::enableObscureToggle() {
    // The action is made once, but calling this again still hides the text. It has to exist before
    // setObscured, which gives it its tooltip and icon.
    if (!toggle_) {
        toggle_ = new QAction(edit_);
        edit_->addAction(toggle_, QLineEdit::TrailingPosition);
        toggleByShortcut(edit_, toggle_);
        connect(toggle_, &QAction::triggered, this, [this] { setObscured(!isObscured()); });
    }
    setObscured(true);
}

// Makes isObscured() true as well, since that reads the echo mode. The hints ask input methods
// neither to predict from the text nor to store it.
void FormTextField::setAlwaysObscured() {
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
}

void FormTextField::setObscured(bool obscured) {
    edit_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    // Prediction stays off even while the text shows, because it is still a password.
    edit_->setInputMethodHints(obscured ? Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData
                                        : Qt::ImhNoPredictiveText);
    if (toggle_) toggle_->setToolTip(obscured ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    // Comes after the echo mode is set, because refreshIcons reads it back to pick the eye.
    refreshIcons();
}

// An empty message clears the error: the line is hidden, giving its room back to the layout, and
// the edit loses its error mark.
void FormTextField::setErrorText(const QString &message) {
    errorText_ = message;
    error_->setText(message);
    error_->setToolTip(message);
    error_->setVisible(!message.isEmpty());
    AppTheme::setFieldError(edit_, !message.isEmpty());
}

void FormTextField::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) refreshIcons();
}

// Works with either icon absent, so it can run from changeEvent before any icon has been added.
void FormTextField::refreshIcons() {
    const QColor muted = AppUiTheme::of(this).textMuted;
    if (leading_) leading_->setIcon(MaterialIcon::icon(leadingIcon_, 18, muted));
    if (toggle_) {
        // An open eye while the text is hidden, a crossed one while it shows.
        toggle_->setIcon(MaterialIcon::icon(isObscured() ? QStringLiteral("visibility")
                                                         : QStringLiteral("visibility_off"),
                                            18, muted));
    }
}

} // namespace tovran
