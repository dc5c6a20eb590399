/*
 * Provides the shell that configuration dialogs share: title, scrolling form, Cancel and Apply,
 * and the loading of the catalog the form depends on. ask() starts loadCatalog(), shows the dialog
 * and returns the applied configuration or nothing. loadCatalog() takes the dialog through loading
 * to failure or a usable form, and render() rebuilds the content for the state that holds.
 * Subclasses supply the catalog handling, the pickers and the result through virtual methods.
 * Apply is enabled only when no load is running, none has failed and the subclass agrees.
 */
#include "features/operations_center/widgets/operations_center_configuration_dialog.h"

#include "core/network/api_exception.h"
#include "features/operations_center/models/operations_center_widget_registry.h"
#include "features/operations_center/widgets/operations_center_icon_button.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace tovran {

namespace {

// The form's least height, and the room the dialog leaves above and below
// itself in the window it opens over.
constexpr int minimumFormHeight = 140;
constexpr int ownerInset = 24;

// The box a notice or failure sits in.
class NoticeBox : public QWidget {
public:
    NoticeBox(const QString &text, bool bordered) : bordered_(bordered) {
        setObjectName(QStringLiteral("operationsCenterConfigNotice"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(10, 10, 10, 10);
        auto *label = new ToneLabel(text, uiFont(12.5), dangerTone());
        // Plain text shows any markup in a message as typed instead of rendering it.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        column->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppUiTheme ui = AppUiTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(bordered_ ? QPen(ui.danger, 1) : Qt::NoPen);
        painter.setBrush(ui.dangerSurface);
        // The half-pixel inset keeps the one-pixel border sharp. A bordered box has tighter
        // corners than a plain one.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), bordered_ ? 4 : 10, bordered_ ? 4 : 10);
    }

private:
    bool bordered_;
};

} // namespace

// Builds only the frame around the form. A subclass calls render() once its own members exist,
// because render() uses virtual methods the subclass implements.
OperationsCenterConfigurationDialog::OperationsCenterConfigurationDialog(const OperationsCenterLayoutItem &item,
                                                                         OperationsCenterCatalogFetch fetch,
                                                                         const QString &key, int contentWidth,
                                                                         QWidget *parent)
    : CardDialog(parent), item_(item), fetch_(std::move(fetch)) {
    setObjectName(key);
    // Tied to the object name, so only the dialog itself turns transparent and its children keep
    // their own look.
    setStyleSheet(QStringLiteral("QDialog#%1 { background-color: transparent; }").arg(key));
    const QString title =
        QStringLiteral("Configure %1").arg(OperationsCenterWidgetRegistry::resolve(item.type()).title);
    setWindowTitle(title);

    auto *column = new QVBoxLayout(card());
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    column->addWidget(new ToneLabel(title, uiFont(20, QFont::Bold), textTone()));

    auto *scroll = scroll_ = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *holder = new QWidget;
    body_ = new QVBoxLayout(holder);
    body_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    // After setWidget, which fills the form with the window's colour: the form
    // lies on the card and takes its colour, with no box of its own.
    holder->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setFixedWidth(contentWidth);
    scroll->setMinimumHeight(minimumFormHeight);
    // The stretch gives spare height to the form, not to the title or the buttons.
    column->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    styleButton(cancel, ButtonKind::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    apply_ = new QPushButton(QStringLiteral("Apply"));
    styleButton(apply_, ButtonKind::filled);
    // Enter applies whenever "Apply" may run.
    apply_->setDefault(true);
    connect(apply_, &QPushButton::clicked, this, &OperationsCenterConfigurationDialog::applyAndClose);
    actions->addWidget(cancel);
    actions->addWidget(apply_);
    column->addLayout(actions);
    // 48 is the card's left and right margin of 24 each, and the shadow takes its margin on both
    // sides.
    resize(contentWidth + 48 + 2 * shadowMargin(), 420);
}

// QDialog sends accept() and reject() through done(), so both set the flag. A load still under way
// sees it on resuming and leaves the dialog alone.
void OperationsCenterConfigurationDialog::done(int result) {
    closed_ = true;
    CardDialog::done(result);
}

QCoro::Task<std::optional<OperationsCenterWidgetConfig>>
OperationsCenterConfigurationDialog::ask(OperationsCenterConfigurationDialog *dialog) {
    // Shared between this coroutine and the handler below, so the outcome can be read after the
    // wait without touching the dialog, which may be gone by then.
    auto result = std::make_shared<std::optional<OperationsCenterWidgetConfig>>();
    connect(dialog, &ValueDialog::ended, dialog, [dialog, result] { *result = dialog->result(); });
    // Not awaited: a QCoro task runs at once until it first suspends, so the dialog can open with
    // its spinner while the fetch goes on.
    dialog->loadCatalog();
    auto shown = showModalAsync<bool>(dialog);
    co_await std::move(shown);
    // Stays empty after Cancel, since applyAndClose() is what fills result_.
    co_return *result;
}

QCoro::Task<void> OperationsCenterConfigurationDialog::loadCatalog() {
    // The dialog can be destroyed while the fetch is awaited, and this pointer then turns null.
    QPointer<OperationsCenterConfigurationDialog> self(this);
    // Numbers the loads so that only the newest one counts. If load 1 is still waiting when load 2
    // starts, loads_ is 2 and load 1 gives up on resuming.
    const int load = ++loads_;
    loading_ = true;
    error_.reset();
    notice_.reset();
    render();
    std::optional<OperationsCenterConfigurationCatalog> catalog;
    std::optional<QString> failure;
    try {
        // The call itself sits inside the try, so a fetch that throws before returning a task is
        // reported as well.
        auto fetch = fetch_();
        catalog = co_await std::move(fetch);
    } catch (const ApiException &exception) {
        failure = exception.message();
    } catch (...) {
        failure = QStringLiteral("Operations Center configuration options could not be loaded.");
    }
    // The pointer is tested first because the other two checks read members of the dialog.
    if (!self || closed_ || load != loads_) co_return;
    loading_ = false;
    if (failure) {
        error_ = failure;
        dropCatalog();
    } else if (auto unusable = takeCatalog(*catalog)) {
        error_ = unusable;
        dropCatalog();
    }
    render();
}

// Throws away the old content and builds the one for the current state: spinner, failure with
// "Retry", or the subclass's form. Loading is tested first, so a running load hides other states.
void OperationsCenterConfigurationDialog::render() {
    if (content_) {
        // Out of the dialog at once ("Retry" may still be running), destroyed later.
        body_->removeWidget(content_);
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    // The old button goes away with the old content, and the focus choice at the end must not see
    // it.
    retry_ = nullptr;
    content_ = new QWidget;
    auto *column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (loading_) {
        column->addSpacing(28);
        column->addWidget(new BusySpinner(28), 0, Qt::AlignHCenter);
        column->addSpacing(28);
    } else if (error_) {
        column->addWidget(operationsCenterIcon(QStringLiteral("cloud_off"), 28, dangerTone()), 0, Qt::AlignHCenter);
        column->addSpacing(12);
        auto *text = new ToneLabel(*error_, uiFont(13), dangerTone());
        text->setObjectName(QStringLiteral("operationsCenterConfigError"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter);
        column->addWidget(text);
        column->addSpacing(12);
        retry_ = new QPushButton(QStringLiteral("Retry"));
        retry_->setObjectName(objectName() == QLatin1String("operations-center-station-config-dialog")
                                  ? QStringLiteral("operations-center-station-config-retry")
                                  : QStringLiteral("operations-center-authoritative-config-retry"));
        styleButton(retry_, ButtonKind::outlined, QStringLiteral("refresh"));
        // The returned task is dropped on purpose: the coroutine runs on by itself and checks
        // whether the dialog still exists.
        connect(retry_, &QPushButton::clicked, this, [this] { loadCatalog(); });
        column->addWidget(retry_, 0, Qt::AlignHCenter);
    } else {
        buildContent(column);
    }
    column->addStretch(1);
    body_->addWidget(content_);
    // Needs the new content in place, because it measures it.
    fitToForm();
    refreshApply();
    // Focus goes to the first picker, or to "Retry" after a failure.
    if (retry_) retry_->setFocus();
    else if (auto *first = content_->findChild<QComboBox *>()) first->setFocus();
}

// The form shows whole where the window it opens over has room, so no picker
// is cut at the dialog's foot; a lower window keeps the dialog inside it and
// the form scrolls.
void OperationsCenterConfigurationDialog::fitToForm() {
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    // Without an owner there is no limit, and the form shows at its full height.
    const int room = owner ? owner->height() - 2 * ownerInset : std::numeric_limits<int>::max();
    // The layout's minimum already includes the scroll area's, so the difference is what title,
    // buttons and margins need.
    const int chrome = layout()->minimumSize().height() - scroll_->minimumHeight();
    // Measured at the form's own width: its wrapped texts take more lines than a free hint assumes.
    const int form = content_->hasHeightForWidth() ? content_->heightForWidth(scroll_->width())
                                                   : content_->sizeHint().height();
    // With an owner 700 high, room is 652. If chrome is 150 and the form wants 600, it gets 502
    // and scrolls; a form wanting 90 still gets 140.
    const int shown = std::max(minimumFormHeight, std::min(form, room - chrome));
    if (shown == scroll_->minimumHeight()) return;
    const QRect before = geometry();
    scroll_->setMinimumHeight(shown);
    // Applies the new minimum now, so the resize below does not work against the old one.
    layout()->activate();
    // It only grows: a form that turns shorter (a retry's failure) leaves the dialog where it was.
    const int height = std::max(before.height(), chrome + shown);
    resize(width(), height);
    // Grown or shrunk about its middle, as it was placed, and kept inside its window.
    if (isVisible() && owner) {
        const QRect area = owner->geometry();
        // std::clamp() needs its upper bound at or above the lower one, hence the inner max: a
        // dialog taller than the window is held at the window's top. For a window from 100 to 799
        // and a height of 600, the top stays between 100 and 200.
        const int top = std::clamp(before.center().y() - height / 2, area.top(), std::max(area.top(), area.bottom() + 1 - height));
        move(before.x(), top);
    }
}

void OperationsCenterConfigurationDialog::refreshApply() { apply_->setEnabled(!loading_ && !error_ && canApply()); }

// Adds a label, a combo box and an optional helper line to the column and returns the combo box
// for the caller to fill and connect. The layout's widget becomes its owner.
QComboBox *OperationsCenterConfigurationDialog::picker(const QString &key, const QString &label, const QString &helper,
                                                       QVBoxLayout *body) {
    body->addWidget(formFieldLabel(label));
    body->addSpacing(4);
    auto *combo = new QComboBox;
    combo->setObjectName(key);
    combo->setAccessibleName(label);
    // Sized by a minimum of ten characters and not by its entries, so a long name cannot push the
    // form wider than its fixed width.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(10);
    body->addWidget(combo);
    if (!helper.isEmpty()) {
        body->addSpacing(4);
        auto *text = new ToneLabel(helper, uiFont(11.5), mutedTone());
        text->setWordWrap(true);
        body->addWidget(text);
    }
    return combo;
}

QWidget *OperationsCenterConfigurationDialog::noticeBox(const QString &text, bool bordered) {
    return new NoticeBox(text, bordered);
}

void OperationsCenterConfigurationDialog::applyAndClose() {
    if (!apply_->isEnabled()) return;
    const auto config = buildResult();
    // With no configuration the dialog stays open and result_ is untouched.
    if (!config) return;
    // Must be stored before closing, because ask() copies result() when the dialog reports its
    // end.
    result_ = config;
    closeWith(true);
}

} // namespace tovran
