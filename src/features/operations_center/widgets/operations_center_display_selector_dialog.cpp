/*
 * Shows a modal list of the current displays and hands back the one the user picks. The controller
 * holds the list, the error and the refreshing flag; its changed signal makes render() rebuild the
 * whole body from them, so no row is ever updated in place. A click on a row goes through
 * choose(), which stores a copy of the display and closes the dialog. ask() wraps this for
 * callers: it shows the dialog, waits for it to end and returns the stored copy, or nothing if no
 * row was chosen.
 */
#include "features/operations_center/widgets/operations_center_display_selector_dialog.h"

#include "features/operations_center/controllers/operations_center_display_topology_controller.h"
#include "features/operations_center/widgets/operations_center_display_rules.h"
#include "features/operations_center/widgets/operations_center_icon_button.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovran {

namespace {

// One display to choose: a monitor icon, its number and size, a chevron.
// Enter chooses the focused row rather than the dialog's Cancel.
class DisplayChoice : public QAbstractButton {
public:
    DisplayChoice(QString title, QString line) : title_(std::move(title)), line_(std::move(line)) {
        setObjectName(QStringLiteral("operationsCenterDisplayChoice"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(64);
        // Both texts are painted by hand rather than held in child labels, so assistive tools can
        // read them only from this name.
        setAccessibleName(title_ + QStringLiteral(", ") + line_);
        // Makes the row repaint when the pointer enters or leaves; paintEvent() picks its colours
        // from underMouse() and would otherwise show a stale state.
        setAttribute(Qt::WA_Hover);
    }
    const QString &title() const { return title_; }
    const QString &line() const { return line_; }

    QSize sizeHint() const override { return QSize(OperationsCenterDisplaySelectorDialog::contentWidth, 64); }

protected:
    void keyPressEvent(QKeyEvent *event) override {
        // Returning without calling the base class leaves the event accepted, so it does not
        // travel up to QDialog, which would press the default button. Other keys, Space among
        // them, keep their normal button behaviour.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override {
        const AppUiTheme ui = AppUiTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays sharp with
        // antialiasing and is not cut off at the edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Focus is the application's shared ring's to show; a primary outline
        // for it as well would draw a second ring inside that one.
        painter.setPen(QPen(underMouse() ? ui.primary : ui.border, 1));
        painter.setBrush(underMouse() || isDown() ? ui.panelMuted : ui.panel);
        painter.drawRoundedRect(box, 6, 6);
        MaterialIcon::paint(&painter, QRectF(14, (height() - 24) / 2.0, 24, 24), QStringLiteral("monitor"), ui.primary);
        MaterialIcon::paint(&painter, QRectF(width() - 36, (height() - 22) / 2.0, 22, 22),
                            QStringLiteral("chevron_right"), ui.textMuted);
        const int left = 52;
        // Keeps the text clear of the chevron. At a width of 520 this is 520 - 52 - 44 = 424, so
        // text ends at 476 while the chevron starts at 484; longer text is elided.
        const int textWidth = width() - left - 44;
        painter.setPen(ui.text);
        painter.setFont(uiFont(14, QFont::Bold));
        const QFontMetrics titleMetrics(painter.font());
        painter.drawText(QRect(left, 12, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(title_, Qt::ElideRight, textWidth));
        painter.setPen(ui.textMuted);
        painter.setFont(uiFont(12.5));
        const QFontMetrics lineMetrics(painter.font());
        painter.drawText(QRect(left, 33, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         lineMetrics.elidedText(line_, Qt::ElideRight, textWidth));
    }

private:
    QString title_;
    QString line_;
};

} // namespace

OperationsCenterDisplaySelectorDialog::OperationsCenterDisplaySelectorDialog(
    QWidget *parent, OperationsCenterDisplayTopologyController *controller)
    : CardDialog(parent),
      controller_(controller ? controller : new OperationsCenterDisplayTopologyController({}, this)) {
    // A controller passed in may have another parent or none; from here on the dialog owns it and
    // deletes it with its other children.
    controller_->setParent(this);
    const QString key = QStringLiteral("operationsCenterDisplaySelector");
    setObjectName(key);
    setStyleSheet(QStringLiteral("QDialog#%1 { background-color: transparent; }").arg(key));
    setWindowTitle(QStringLiteral("Send to Display"));

    auto *column = new QVBoxLayout(card());
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(operationsCenterIcon(QStringLiteral("screen_share"), 24, [](const AppUiTheme &ui) { return ui.primary; }));
    heading->addWidget(new ToneLabel(QStringLiteral("Send to Display"), uiFont(20, QFont::Bold), textTone()), 1);
    column->addLayout(heading);

    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(body_);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("operationsCenterDisplayCancel"));
    styleButton(cancel, ButtonKind::text);
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    column->addLayout(actions);

    // Connecting before start() means that no change signalled during the start is missed, and the
    // first render() gives the dialog a body before any data arrives. The returned task is dropped
    // on purpose: a QCoro task runs on without its handle, and results come back through the
    // signal.
    connect(controller_, &OperationsCenterDisplayTopologyController::changed, this,
            &OperationsCenterDisplaySelectorDialog::render);
    render();
    auto started = controller_->start();
    Q_UNUSED(started);
}

// Runs while the controller still exists, since child objects are deleted only later, in the
// QObject destructor.
OperationsCenterDisplaySelectorDialog::~OperationsCenterDisplaySelectorDialog() { controller_->dispose(); }

void OperationsCenterDisplaySelectorDialog::render() {
    // deleteLater() acts only once control is back in the event loop, so the old body is taken out
    // of the layout and hidden now; otherwise it could show together with the new one.
    if (content_) {
        body_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    // These pointed into the old body. Clearing them keeps showsProgress(), message() and
    // choices() from reaching widgets that are waiting to be deleted.
    progress_ = nullptr;
    message_ = nullptr;
    choices_.clear();
    content_ = new QWidget;
    content_->setFixedWidth(contentWidth);
    auto *column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const auto &displays = controller_->displays();
    // The order of the cases matters: the spinner appears only while there is nothing to list, and
    // it wins over an error. After that an error wins over the empty text and the prompt, and it
    // also keeps the rows below from being built.
    if (controller_->isRefreshing() && displays.isEmpty()) {
        progress_ = new QWidget;
        progress_->setFixedHeight(180);
        auto *centre = new QVBoxLayout(progress_);
        centre->addWidget(new BusySpinner(32), 0, Qt::AlignCenter);
        column->addWidget(progress_);
    } else if (const auto &error = controller_->errorMessage()) {
        message_ = new ToneLabel(*error, uiFont(13.5), dangerTone());
    } else if (displays.isEmpty()) {
        message_ = new ToneLabel(QStringLiteral("No Windows display is currently available."), uiFont(13.5), mutedTone());
    } else {
        message_ = new ToneLabel(QStringLiteral("Choose the monitor that should show this Operations Center widget."),
                                 uiFont(13.5), mutedTone());
    }
    if (message_) {
        message_->setObjectName(QStringLiteral("operationsCenterDisplayMessage"));
        message_->setWordWrap(true);
        column->addWidget(message_);
    }
    // Rows stay while a later refresh runs, and stay usable.
    if (!controller_->errorMessage()) {
        for (int index = 0; index < displays.size(); ++index) {
            const auto &display = displays.at(index);
            auto *choice = new DisplayChoice(operationsCenterDisplayTitle(index + 1, display.isPrimary()),
                                             operationsCenterDisplayChoiceLine(display));
            // The row remembers its position, not the display, and choose() looks it up in the
            // controller's list. Positions count from 0 here and from 1 in the title, so index 0
            // is "Display 1".
            connect(choice, &QAbstractButton::clicked, this, [this, index] { choose(index); });
            column->addWidget(choice);
            choices_ << choice;
        }
    }
    body_->addWidget(content_);
    // Covers rows that arrive after the dialog is on screen; for rows made earlier, showEvent()
    // sets the focus. It is taken only if no widget in the dialog has it, so a rebuild does not
    // pull it away from Cancel.
    if (!choices_.isEmpty() && isVisible() && !focusWidget()) choices_.first()->setFocus();
    adjustSize();
}

// The rows are made after Cancel, so without this the dialog would open with
// Cancel focused and Enter would send nothing.
void OperationsCenterDisplaySelectorDialog::showEvent(QShowEvent *event) {
    CardDialog::showEvent(event);
    if (!choices_.isEmpty()) choices_.first()->setFocus(Qt::ActiveWindowFocusReason);
}

void OperationsCenterDisplaySelectorDialog::choose(int index) {
    const auto &displays = controller_->displays();
    // An index outside the current list is ignored and the dialog stays open.
    if (index < 0 || index >= displays.size()) return;
    // Must be set before closing, because ask() reads it when the dialog signals its end. It is a
    // copy, so later changes to the controller's list do not affect it.
    chosen_ = displays.at(index);
    closeWith(true);
}

bool OperationsCenterDisplaySelectorDialog::showsProgress() const { return progress_ != nullptr; }
QString OperationsCenterDisplaySelectorDialog::message() const { return message_ ? message_->text() : QString(); }
QList<QWidget *> OperationsCenterDisplaySelectorDialog::choices() const { return choices_; }

QCoro::Task<std::optional<WindowsDisplayInfo>>
OperationsCenterDisplaySelectorDialog::ask(OperationsCenterDisplaySelectorDialog *dialog) {
    // The shared holder is owned by both the handler and this coroutine. It is filled when the
    // dialog ends, so nothing after the await touches the dialog and the result does not depend on
    // it still existing.
    auto chosen = std::make_shared<std::optional<WindowsDisplayInfo>>();
    connect(dialog, &ValueDialog::ended, dialog, [dialog, chosen] { *chosen = dialog->chosen_; });
    auto shown = showModalAsync<bool>(dialog);
    co_await std::move(shown);
    co_return *chosen;
}

} // namespace tovran
