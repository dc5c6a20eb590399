/*
 * Builds a confirmation card with two buttons and turns the answer into an awaitable bool. ask()
 * creates the dialog, shows it modally and waits for the result. The buttons end it through
 * closeWith(), with true for confirm and false for cancel.
 */
#include "shared/widgets/account_confirm_dialog.h"

#include "shared/widgets/account_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovran {

namespace {
const QColor dangerRed = QColor::fromRgba(0xFFDC2626);
}

AccountConfirmDialog::AccountConfirmDialog(Options options, QWidget *parent) : CardDialog(parent) {
    setWindowTitle(options.title);
    card()->setMinimumWidth(360);
    card()->setMaximumWidth(480);
    auto *column = new QVBoxLayout(card());
    column->setContentsMargins(24, 22, 24, 18);
    // With no automatic spacing, the gaps are exactly those added by addSpacing().
    column->setSpacing(0);
    auto *title = new ToneLabel(options.title, uiFont(18, QFont::Bold), [](const AppUiTheme &ui) { return ui.text; });
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(12);
    auto *text = new ToneLabel(options.text, uiFont(13.5), [](const AppUiTheme &ui) { return ui.textMuted; });
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(22);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The stretch takes the spare width, pushing both buttons to the end of the row.
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    styleButton(cancel_, ButtonKind::text);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeWith(false); });
    buttons->addWidget(cancel_);
    confirm_ = new QPushButton(options.confirmLabel);
    ButtonTones tones;
    // Otherwise tones keeps its defaults. Fill and foreground are replaced together because the
    // text has to read on the red: white on it has a contrast of about 4.8.
    if (options.destructive) {
        tones.fill = fixedTone(dangerRed);
        tones.foreground = fixedTone(Qt::white);
    }
    styleToneButton(confirm_, ButtonKind::filled, options.confirmIcon, tones);
    connect(confirm_, &QPushButton::clicked, this, [this] { closeWith(true); });
    buttons->addWidget(confirm_);
    column->addLayout(buttons);
    // Needs both buttons to exist, so it comes last. The destructive flag is passed on here as
    // well as shown in the colours.
    setAnswerButtons(confirm_, cancel_, options.destructive ? Kind::destructive : Kind::ordinary);
}

QCoro::Task<bool> AccountConfirmDialog::ask(QWidget *parent, Options options) {
    auto task = showModalAsync<bool>(new AccountConfirmDialog(std::move(options), parent));
    const auto answer = co_await std::move(task);
    // A dialog that ends without an answer counts as a refusal, so the caller gets true only from
    // the confirm path.
    co_return answer.value_or(false);
}

} // namespace tovran
