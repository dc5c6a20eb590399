/*
 * Lays out the frame shared by the citizen's sheets: a heading, an empty column for fields, and
 * Cancel and submit buttons inside a scroll area. A subclass adds its fields to that column and
 * overrides submit(), which the submit button calls. The auth controller found through AuthScope
 * is the shared state: render() reads whether it is submitting and locks both buttons meanwhile.
 * The sheet measures itself against its parent's window each time it is shown.
 */
#include "features/citizen/widgets/citizen_sheet.h"

#include "core/auth/auth_controller.h"
#include "shared/auth/auth_scope.h"
#include "shared/widgets/account_widgets.h"
#include "shared/widgets/dialog_scrim.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tovran {

namespace {
constexpr int sheetMaxWidth = 560;

// The small bar at the top that marks the card as a sheet.
class GrabHandle : public QWidget {
public:
    GrabHandle() { setFixedSize(44, 5); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppUiTheme::of(this).borderStrong);
        painter.drawRoundedRect(QRectF(rect()), 2.5, 2.5);
    }
};
} // namespace

CitizenSheet::CitizenSheet(const QString &title, const QString &explanation, qreal heightShare,
                           const QString &submitText, const QString &submitIcon, QWidget *parent)
    : CardDialog(parent), heightShare_(heightShare) {
    setWindowTitle(title);
    auto *column = new QVBoxLayout(card());
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(0);
    column->addWidget(new GrabHandle, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    // The form follows the width of the scroll area, so long texts wrap. That matters because the
    // horizontal scroll bar is switched off.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new QWidget;
    auto *formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(18, 8, 18, 24);
    formColumn->setSpacing(0);
    auto *heading = new ToneLabel(title, uiFont(22, QFont::Bold), textTone());
    heading->setWordWrap(true);
    formColumn->addWidget(heading);
    formColumn->addSpacing(6);
    auto *line = new ToneLabel(explanation, uiFont(13), mutedTone());
    line->setWordWrap(true);
    formColumn->addWidget(line);
    formColumn->addSpacing(16);
    // Left empty here; subclasses fill it through fieldColumn() once this constructor has run.
    fields_ = new QVBoxLayout;
    fields_->setSpacing(12);
    formColumn->addLayout(fields_);
    formColumn->addSpacing(20);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    cancel_->setMinimumHeight(44);
    styleButton(cancel_, ButtonKind::outlined);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeWith(false); });
    buttons->addWidget(cancel_, 1);
    submit_ = new QPushButton(submitText);
    submit_->setMinimumHeight(44);
    submit_->setDefault(true);
    styleButton(submit_, ButtonKind::filled, submitIcon);
    busy_ = new ButtonBusyState(submit_, submitIcon, submitText, QStringLiteral("Saving..."));
    // The lambda makes a virtual call at the time of the click, so the subclass's submit() runs.
    connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
    buttons->addWidget(submit_, 1);
    formColumn->addLayout(buttons);
    formColumn->addStretch(1);
    scroll_->setWidget(form);
    // The form sits on the card's own colour, not the window's.
    scroll_->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), because QScrollArea turns this property on for the widget it
    // is given.
    form->setAutoFillBackground(false);
    column->addWidget(scroll_);

    snackBar_ = SnackBarHost::install(this);
    // A sheet shades the app behind it, as a phone's does.
    DialogScrim::attach(this);
    // Comes after the buttons and busy_ are created, because the callback runs render(), which
    // uses all of them.
    auth_ = AuthScope::of(this, [this] { render(); });
    render();
}

void CitizenSheet::render() {
    // Without a controller the sheet counts as idle, so the buttons stay enabled.
    const bool busy = auth_ && auth_->isSubmitting();
    busy_->setBusy(busy);
    cancel_->setEnabled(!busy);
    submit_->setEnabled(!busy);
}

AuthController *CitizenSheet::auth() const { return auth_; }

void CitizenSheet::showFailure(const QString &fallback) { showAuthFailure(this, auth_, fallback); }

void CitizenSheet::showEvent(QShowEvent *event) {
    // Placed before the base class handles the event, and again on every show, so a window resized
    // in between is taken into account.
    fitToWindow();
    CardDialog::showEvent(event);
}

void CitizenSheet::fitToWindow() {
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    // The height comes from the parent's window, else from the screen, else from a fixed 1280 by
    // 800 area.
    const QRect area = window ? window->geometry()
                              : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800));
    // With a window 800 pixels high and a share of 0.90 the size asked for is 560 by 720. The
    // conversion to int drops any fraction.
    placeAsSheet(QSize(sheetMaxWidth, int(area.height() * heightShare_)));
}

void CitizenSheet::showRule(FormTextField *field, const std::optional<QString> &message) {
    // No message becomes an empty text, which replaces an error left from an earlier check.
    field->setErrorText(message.value_or(QString()));
}

} // namespace tovran
