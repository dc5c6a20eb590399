/*
 * Builds the frame of a yes-or-no question and leaves its middle to the caller. The constructor
 * lays out a title row, an empty body layout and a row with the two answer buttons; addText() and
 * body() then fill the space between. Both buttons end in closeWith(), with true for the
 * confirming one and false for "Cancel".
 */
#include "features/users/widgets/confirm_dialog.h"

#include "shared/theme/app_text_theme.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovran {

ConfirmDialog::ConfirmDialog(const QString &title, const QString &confirmText, const QString &confirmIcon,
                             std::optional<QColor> confirmColor, QWidget *parent)
    : ConfirmationDialog(parent), body_(new QVBoxLayout), titleIcon_(new PlainLabel(this)) {
    setWindowTitle(title);
    setMinimumWidth(420);
    // Colours and text styles come from the parent when there is one and from the dialog itself
    // otherwise. addText() makes the same choice, so its lines match the title.
    const AppUiTheme ui = AppUiTheme::of(parent ? parent : this);
    const AppTextTheme text = AppTextTheme::of(parent ? parent : this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    // A hidden widget takes no room in the layout, so a question without an icon starts flush with
    // its title.
    titleIcon_->hide();
    header->addWidget(titleIcon_);
    auto *titleLabel = new PlainLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    text.titleLarge.applyTo(titleLabel);
    header->addWidget(titleLabel, 1);
    layout->addLayout(header);

    body_->setSpacing(12);
    layout->addLayout(body_);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    AppTheme::setRole(cancel, AppWidgetRole::textButton);
    connect(cancel, &QPushButton::clicked, this, [this] { closeWith(false); });
    actions->addWidget(cancel);
    auto *confirm = new QPushButton(confirmText, this);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    // With a colour given, icon and text both take the panel colour, because the style sheet below
    // replaces the theme's button colours. The icon is painted beforehand and would not follow
    // that style sheet.
    const QColor foreground = ui.panel;
    confirm->setIcon(MaterialIcon::icon(confirmIcon, 18, confirmColor ? foreground : AppTheme::of(this).filledButtonForeground));
    if (confirmColor) {
        confirm->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; }")
                                   .arg(confirmColor->name(), foreground.name()));
    }
    connect(confirm, &QPushButton::clicked, this, [this] { closeWith(true); });
    actions->addWidget(confirm);
    layout->addLayout(actions);
    // Whether a colour was passed is all that decides the kind: ui.danger makes the question
    // destructive, std::nullopt an ordinary one.
    setAnswerButtons(confirm, cancel, confirmColor ? Kind::destructive : Kind::ordinary);
}

QLabel *ConfirmDialog::addText(const QString &text) {
    const QWidget *themed = parentWidget() ? parentWidget() : this;
    auto *label = new PlainLabel(text, this);
    label->setWordWrap(true);
    AppTextTheme::of(themed).bodyMedium.withColor(AppUiTheme::of(themed).textMuted).applyTo(label);
    body_->addWidget(label);
    return label;
}

void ConfirmDialog::setTitleIcon(const QString &icon, const QColor &color) {
    MaterialIcon::setOn(titleIcon_, icon, 24, color);
    titleIcon_->show();
}

} // namespace tovran
