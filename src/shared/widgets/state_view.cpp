#include "shared/widgets/state_view.h"

#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovran {

namespace {

QString defaultIcon(StateView::Kind kind) {
    switch (kind) {
    case StateView::Kind::failed: return QStringLiteral("error_outline");
    case StateView::Kind::refused: return QStringLiteral("lock");
    case StateView::Kind::empty: return QStringLiteral("inbox");
    case StateView::Kind::loading: break;
    }
    return QString();
}

Tone iconTone(StateView::Kind kind) {
    if (kind == StateView::Kind::failed) return [](const AppUiTheme &ui) { return ui.danger; };
    return [](const AppUiTheme &ui) { return ui.textMuted; };
}

} // namespace

StateView::StateView(QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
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
    connect(action_, &QPushButton::clicked, this, &StateView::actionTriggered);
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
    icon_->setVisible(!loading && !iconName_.isEmpty());
    applyIcon();
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
    text_->setText(text);
    text_->setVisible(!text.isEmpty());
    action_->setText(actionText);
    action_->setVisible(!actionText.isEmpty());
}

void StateView::showLoading(const QString &title) { setState(Kind::loading, title); }

void StateView::showFailed(const QString &title, const QString &message) {
    setState(Kind::failed, title, message, QStringLiteral("Try again"));
}

void StateView::applyIcon() {
    if (kind_ == Kind::loading || iconName_.isEmpty()) return;
    const Tone tone = iconTone_ ? iconTone_ : iconTone(kind_);
    MaterialIcon::setOn(icon_, iconName_, 40, tone(AppUiTheme::of(this)));
}

void StateView::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The icon is a picture in the theme's colour: drawn again when the theme changes.
    if (event->type() == QEvent::PaletteChange) applyIcon();
}

void StateView::setIconTone(std::function<QColor(const AppUiTheme &)> tone) {
    iconTone_ = std::move(tone);
    setState(kind_, title(), text(), action_->text(), iconName_);
}

QString StateView::title() const { return title_->text(); }

QString StateView::text() const { return text_->text(); }

} // namespace tovran
