/*
 * Builds two widgets that report how a load stands: a centred panel with an icon or spinner,
 * title, text and button, and a slim strip shown only for the notCurrent kind. In the panel,
 * showLoading(), showFailed(), showFailure() and setIconTone() all go through setState(), which
 * decides what is visible. Both widgets keep signInAgain_ from the last state they were given, and
 * a click reads it to choose between starting a new sign-in and emitting actionTriggered().
 */
#include "shared/widgets/state_view.h"

#include "shared/theme/app_theme.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/focus_keeper.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovran {

namespace {

// Loading has no icon, as the spinner takes its place, and callers test for the empty name. With
// no default branch, a compiler that checks enum switches can point out a kind added later.
QString defaultIcon(StateView::Kind kind) {
    switch (kind) {
    case StateView::Kind::failed: return QStringLiteral("error_outline");
    case StateView::Kind::refused: return QStringLiteral("lock");
    case StateView::Kind::empty: return QStringLiteral("inbox");
    case StateView::Kind::loading: break;
    }
    return QString();
}

// Returns a rule for the colour and not a colour, so that applyIcon() can work it out against the
// current theme each time.
Tone iconTone(StateView::Kind kind) {
    if (kind == StateView::Kind::failed) return [](const AppUiTheme &ui) { return ui.danger; };
    return [](const AppUiTheme &ui) { return ui.textMuted; };
}

} // namespace

StateView::StateView(QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    // This stretch and the equal one at the end keep the content in the vertical middle.
    column->addStretch(1);
    icon_ = new PlainLabel(this);
    icon_->setAlignment(Qt::AlignCenter);
    spinner_ = new BusySpinner(36, this);
    title_ = new ToneLabel(QString(), uiFont(15, QFont::DemiBold), [](const AppUiTheme &ui) { return ui.text; }, this);
    text_ = new ToneLabel(QString(), uiFont(12.5), [](const AppUiTheme &ui) { return ui.textMuted; }, this);
    for (QLabel *label : {static_cast<QLabel *>(title_), static_cast<QLabel *>(text_)}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    action_ = new QPushButton(this);
    action_->setCursor(Qt::PointingHandCursor);
    // Hidden while a retry loads; the action shown after it (or another
    // view's in its place, "Sign in again" say) takes the focus back.
    FocusKeeper::markFailureAction(action_);
    connect(action_, &QPushButton::clicked, this, &StateView::runAction);
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    column->addWidget(title_);
    column->addWidget(text_);
    column->addSpacing(4);
    column->addWidget(action_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    setState(Kind::empty, QString());
}

void StateView::setState(Kind kind, const QString &title, const QString &text, const QString &actionText,
                     const QString &icon) {
    kind_ = kind;
    iconName_ = icon.isEmpty() ? defaultIcon(kind) : icon;
    const bool loading = kind == Kind::loading;
    spinner_->setVisible(loading);
    icon_->setVisible(!loading && !iconName_.isEmpty() && !compact_);
    // Runs even when compact mode hides the icon: setCompact() only changes the visibility and
    // relies on the picture being up to date.
    applyIcon();
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
    text_->setText(text);
    text_->setVisible(!text.isEmpty());
    // A failure after the backend refused the session cannot be retried away.
    const LoadPresentation rule =
        presentLoad(loadFacts(false, false, kind == Kind::failed ? std::optional(text) : std::nullopt));
    signInAgain_ = kind == Kind::failed && rule.signInAgain;
    // For a failure the text itself decides: when presentLoad() answers it with a sign-in, that
    // button text replaces the caller's, such as the "Try again" of showFailed().
    const QString shownAction = signInAgain_ ? rule.actionText : actionText;
    action_->setText(shownAction);
    action_->setVisible(!shownAction.isEmpty());
}

void StateView::showFailure(const LoadPresentation &view, const QString &title, const QString &icon) {
    setState(Kind::failed, title, view.message, view.actionText, icon);
    // Has to follow setState(), which has just worked out its own answer from the message; the
    // presentation passed in has the last word.
    signInAgain_ = view.signInAgain;
    action_->setText(view.actionText);
    action_->setVisible(!view.actionText.isEmpty());
}

void StateView::runAction() {
    // A sign-in does not emit actionTriggered(), so a listener that would retry the load is not
    // called.
    if (signInAgain_) SignInAgain::run(this);
    else emit actionTriggered();
}

void StateView::showLoading(const QString &title) { setState(Kind::loading, title); }

void StateView::showFailed(const QString &title, const QString &message) {
    setState(Kind::failed, title, message, QStringLiteral("Try again"));
}

void StateView::applyIcon() {
    if (kind_ == Kind::loading || iconName_.isEmpty()) return;
    // A tone set through setIconTone() wins over the kind's colour; an empty one falls back to it.
    const Tone tone = iconTone_ ? iconTone_ : iconTone(kind_);
    MaterialIcon::setOn(icon_, iconName_, 40, tone(AppUiTheme::of(this)));
}

void StateView::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The icon is a picture in the theme's colour: drawn again when the theme changes.
    if (event->type() == QEvent::PaletteChange) applyIcon();
}

void StateView::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    layout()->setContentsMargins(compact ? QMargins(16, 6, 16, 6) : QMargins(24, 24, 24, 24));
    // The same condition as in setState(); the two have to agree, or the icon's visibility would
    // depend on which ran last.
    icon_->setVisible(kind_ != Kind::loading && !iconName_.isEmpty() && !compact_);
}

void StateView::setIconTone(std::function<QColor(const AppUiTheme &)> tone) {
    iconTone_ = std::move(tone);
    // Replays the present state to redraw the icon. iconName_ is passed back so that a custom icon
    // is not replaced by the kind's default.
    setState(kind_, title(), text(), action_->text(), iconName_);
}

QString StateView::title() const { return title_->text(); }

QString StateView::text() const { return text_->text(); }

FailureNoticeColors failureNoticeColors(const AppUiTheme &ui) {
    // The text colour comes from the scheme of the same brightness as the surface, so the pair
    // belongs together in light and dark.
    return {ui.dangerSurface, AppTheme::theme(ui.isDark).scheme.onErrorContainer};
}

NotCurrentStrip::NotCurrentStrip(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notCurrentStrip"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new ToneBox([](const AppUiTheme &ui) { return ui.warningSurface; },
                              [](const AppUiTheme &ui) { return ui.warning; });
    outer->addWidget(frame);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 4, 6, 4);
    row->setSpacing(8);
    row->addWidget(new IconTile(QStringLiteral("history"), 18, 18, fixedTone(Qt::transparent), nullptr,
                                [](const AppUiTheme &ui) { return ui.warning; }));
    message_ = new ElidedLabel(1, uiFont(12, QFont::DemiBold), [](const AppUiTheme &ui) { return ui.text; });
    message_->setObjectName(QStringLiteral("notCurrentMessage"));
    // Ignored keeps the text's own width out of the layout: a long message gets what the icon and
    // button leave, and does not widen the strip.
    message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(message_, 1);
    action_ = new QPushButton;
    styleButton(action_, ButtonKind::text);
    // In a QDialog a push button is auto-default unless told otherwise, and Enter pressed in a
    // field could trigger it.
    action_->setAutoDefault(false);
    FocusKeeper::markFailureAction(action_);
    connect(action_, &QPushButton::clicked, this, [this] {
        if (signInAgain_) SignInAgain::run(this);
        else emit actionTriggered();
    });
    row->addWidget(action_);
    hide();
}

void NotCurrentStrip::showFor(const LoadPresentation &view) {
    // Takes a presentation of any kind: one that is not notCurrent hides the strip, though its
    // texts are still stored.
    const bool shown = view.kind == LoadPresentation::Kind::notCurrent;
    signInAgain_ = view.signInAgain;
    message_->setText(view.message);
    action_->setText(view.actionText);
    setVisible(shown);
}

void NotCurrentStrip::setMessageLines(int lines) { message_->setMaxLines(lines); }

QString NotCurrentStrip::message() const { return message_->text(); }

} // namespace tovran
