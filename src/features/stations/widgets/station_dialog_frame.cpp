#include "features/stations/widgets/station_dialog_frame.h"

#include "shared/widgets/form_failure_note.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tovran {

namespace {
constexpr int windowInset = 24;
} // namespace

StationDialogFrame::StationDialogFrame(const QString &title, int panelWidth, QWidget *parent)
    : CardDialog(parent), panelWidth_(panelWidth) {
    setObjectName(QStringLiteral("stationDialog"));
    setStyleSheet(QStringLiteral("QDialog#stationDialog { background-color: transparent; }"));
    setWindowTitle(title);

    panel_ = card();
    auto *column = new QVBoxLayout(panel_);
    column->setContentsMargins(1, 20, 1, 16);
    column->setSpacing(14);

    auto *heading = new ToneLabel(title, uiFont(20, QFont::Bold), [](const AppUiTheme &ui) { return ui.text; });
    heading->setContentsMargins(23, 0, 23, 0);
    column->addWidget(heading);

    scroll_ = new QScrollArea(panel_);
    // Tab goes from control to control, and the area scrolls to each by itself.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet(scrollBarStyle());
    auto *content = new QWidget;
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(23, 2, 23, 2);
    body_->setSpacing(14);
    scroll_->setWidget(content);
    // The scroll area fills what it holds; the fields sit on the panel itself.
    content->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    actions_ = new QHBoxLayout;
    actions_->setContentsMargins(23, 0, 23, 0);
    actions_->setSpacing(10);
    actions_->addStretch(1);
    column->addLayout(actions_);
}

StationDialogFrame::CancelAndSave StationDialogFrame::addCancelAndSave(const QString &saveLabel) {
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    styleButton(cancel, ButtonKind::outlined);
    cancel->setAutoDefault(false);
    auto *save = new QPushButton(saveLabel);
    styleButton(save, ButtonKind::filled);
    save->setDefault(true);
    actions_->addWidget(cancel);
    actions_->addWidget(save);
    connect(cancel, &QPushButton::clicked, this, [this] { closeWith(false); });
    return {cancel, save};
}

void StationDialogFrame::done(int result) {
    if (!closed_) {
        closed_ = true;
        closing();
    }
    CardDialog::done(result);
}

void StationDialogFrame::reject() {
    if (cancellable_) closeWith(false);
}

void StationDialogFrame::fitToWindow() {
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area =
        window ? window->geometry() : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800));
    const int margin = shadowMargin();
    const int width = qMin(panelWidth_, area.width() - 2 * windowInset) + 2 * margin;
    const int maxHeight = area.height() - 2 * windowInset + 2 * margin;
    // As tall as the whole form, up to the window's limit; the body scrolls beyond it.
    const int chrome = panel_->sizeHint().height() - scroll_->sizeHint().height();
    const int height = qMin(maxHeight, chrome + scroll_->widget()->sizeHint().height() + 2 * margin + 4);
    resize(width, height);
    move(area.center() - QPoint(this->width() / 2, this->height() / 2));
}

void StationDialogFrame::showNewBoxes() {
    // A widget added to a shown layout appears only after the event loop ran;
    // until then the layout would size the body without it.
    for (QWidget *child : scroll_->widget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isHidden() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide)) child->show();
    // A failure's "Sign in again", made after the buttons, comes before them
    // for Tab, as it stands above them.
    QWidget *firstAction = nullptr;
    for (int i = 0; i < actions_->count() && !firstAction; ++i) firstAction = actions_->itemAt(i)->widget();
    if (!firstAction) return;
    for (auto *note : scroll_->widget()->findChildren<FormFailureNote *>()) {
        note->setKeepForm([this] {
            if (keep_) keep_();
        });
        QWidget *signIn = note->signInAgainButton();
        // Qt orders only after a control that takes focus: a label before the buttons is passed over.
        QWidget *before = firstAction->previousInFocusChain();
        while (before != firstAction && before->focusPolicy() == Qt::NoFocus) before = before->previousInFocusChain();
        if (before != signIn) setTabOrder(before, signIn);
    }
}

void StationDialogFrame::refit() {
    if (isVisible()) fitToWindow();
}

QString StationDialogFrame::scrollBarStyle() {
    return QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 0px; border: none; }"
        " QScrollBar::handle:vertical { background: rgba(128, 128, 128, 0.55); border-radius: 4px; min-height: 28px;"
        " margin: 0px 2px; }"
        " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; border: none; }"
        " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");
}

void StationDialogFrame::showEvent(QShowEvent *event) {
    fitToWindow();
    CardDialog::showEvent(event);
}

QWidget *stationErrorBox(const QString &text, QWidget *parent) {
    // The forms' one failure note: it offers "Sign in again" when the server refused the session.
    auto *box = new FormFailureNote(parent);
    box->showFailure(text);
    return box;
}

} // namespace tovran
