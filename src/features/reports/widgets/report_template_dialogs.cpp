/*
 * Builds the two modal forms for report templates, one that creates or edits a template and one
 * that names a copy, and runs each as a coroutine that a caller awaits through a static ask(). In
 * both, submit() checks the input and then either closes at once or, when a send function was set,
 * passes the values to deliver(). That coroutine locks the form through setSending(), awaits the
 * answer, and closes only if no refusal text came back; otherwise the dialog stays open with the
 * input intact. The flag sending_ ties these steps together, since it blocks both a second submit
 * and a dismissal while a request is out.
 */
#include "features/reports/widgets/report_template_dialogs.h"

#include "features/reports/widgets/reports_view_rules.h"
#include "features/reports/widgets/reports_workspace_parts.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/button_busy_indicator.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/form_failure_note.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/toggle_switch.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace tovran {

namespace {

// The name limit serves both dialogs. Name and category are capped by QLineEdit itself, while
// QPlainTextEdit has no such setting, so the description limit is applied by a textChanged handler
// in the editor.
constexpr int nameLimit = 180;
constexpr int descriptionLimit = 2000;
constexpr int categoryLimit = 80;

// The row is created without a parent and belongs to the column once addLayout takes it. The owner
// is used only to look up the theme for the icon colour.
QLabel *titleRow(const QString &icon, const QString &text, QVBoxLayout *column, QWidget *owner) {
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *iconLabel = MaterialIcon::label(icon, 22, AppUiTheme::of(owner).primary);
    row->addWidget(iconLabel);
    auto *title = new ToneLabel(text, uiFont(18, QFont::Bold), textTone());
    row->addWidget(title, 1);
    column->addLayout(row);
    return title;
}

// Word wrap makes the label's height depend on its width, which is why the editor measures its
// content at a given width before choosing its own size.
ToneLabel *wrappedText(const QString &text, const QFont &font, Tone tone) {
    auto *label = new ToneLabel(text, font, std::move(tone));
    label->setWordWrap(true);
    return label;
}

// Why the dialog could not save, in the dialog; "Sign in again" when the
// server refused the session.
FormFailureNote *dialogError() {
    auto *error = new FormFailureNote;
    error->setObjectName(QStringLiteral("reportTemplateDialogError"));
    return error;
}

// The leading stretch takes all spare width, so the two buttons sit together at the right edge
// with Cancel first.
QHBoxLayout *actionRow(QPushButton *cancel, QPushButton *confirm) {
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(confirm);
    return row;
}

// The dialog is also the context object of the connection, so the lambda is disconnected when the
// dialog is destroyed and cannot run on a dangling pointer.
QPushButton *cancelButton(ValueDialog *dialog) {
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    styleButton(cancel, ButtonKind::text);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->reject(); });
    return cancel;
}

} // namespace

// Earlier typed input wins over the template being edited, and that wins over the defaults, for
// each field. The template still decides the mode: with a stored title "Heat" and a typed name
// "Heat 2", the window says "Edit Report Template" and the name field shows "Heat 2".
ReportTemplateEditorDialog::ReportTemplateEditorDialog(QStringList availableMetrics,
                                                       std::optional<ReportTemplateModel> editing, QWidget *parent,
                                                       std::optional<ReportTemplateUpsertPayload> typed)
    : ConfirmationDialog(parent), editing_(editing.has_value()) {
    setObjectName(QStringLiteral("reportTemplateEditorDialog"));
    setWindowTitle(editing_ ? QStringLiteral("Edit Report Template") : QStringLiteral("Create Report Template"));
    // The typed selection replaces the stored one and is not merged with it, so a variable the
    // user had already dropped does not come back when the form is reopened.
    if (typed) {
        for (const QString &metric : std::as_const(typed->metrics)) selected_.insert(metric);
        isPublic_ = typed->isPublic;
    } else if (editing_) {
        for (const QString &metric : editing->governance.definitionMetrics) selected_.insert(metric);
        isPublic_ = editing->governance.isPublic;
    }
    // The chosen ones are always listed, so a variable no longer offered can
    // still be seen and dropped.
    QSet<QString> all(availableMetrics.begin(), availableMetrics.end());
    // With A and B offered and C selected, the chips become A, B and C, with C checked. The set
    // also removes duplicates between the two lists.
    for (const QString &metric : std::as_const(selected_)) all.insert(metric);
    chipMetrics_ = QStringList(all.begin(), all.end());
    // QSet has no defined order, so without the sort the chips could change places between
    // openings. The order follows the metric keys, not the labels shown on the chips.
    std::sort(chipMetrics_.begin(), chipMetrics_.end());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 22, 24, 18);
    outer->setSpacing(14);
    titleRow(editing_ ? QStringLiteral("edit") : QStringLiteral("note_add"), windowTitle(), outer, this);

    // Everything added to this widget scrolls. The title row and the action row go straight into
    // the outer layout, so they stay visible in a small window.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(10);
    column->addWidget(wrappedText(
        editing_ ? QStringLiteral("Update the reusable weather-variable definition. Run-time period, station scope, "
                                  "aggregation, QC, statistics, and output format are selected when the report is run.")
                 : QStringLiteral("Create a reusable weather-variable definition. Run-time report choices are "
                                  "intentionally not stored in the template."),
        uiFont(13), mutedTone()));

    column->addWidget(formFieldLabel(QStringLiteral("Template name")));
    name_ = new QLineEdit(typed ? typed->name : editing_ ? editing->title : QString());
    name_->setObjectName(QStringLiteral("report-template-name"));
    name_->setPlaceholderText(QStringLiteral("Example: Monthly Heat Monitoring"));
    // Besides stopping further typing, this cuts text already in the field to the limit, because
    // the initial value was set first.
    name_->setMaxLength(nameLimit);
    column->addWidget(name_);

    column->addWidget(formFieldLabel(QStringLiteral("Description")));
    description_ = new QPlainTextEdit(typed ? typed->description : editing_ ? editing->description : QString());
    description_->setObjectName(QStringLiteral("report-template-description"));
    description_->setPlaceholderText(QStringLiteral("Explain when this template should be used."));
    // Tab moves on to the next field instead of inserting a tab character into the text.
    description_->setTabChangesFocus(true);
    // The field's height is held between two and three lines of its own font plus 16 pixels. With
    // a line spacing of 17 that is 50 to 67 pixels, and longer text scrolls inside the field.
    const int line = description_->fontMetrics().lineSpacing();
    description_->setMinimumHeight(2 * line + 16);
    description_->setMaximumHeight(3 * line + 16);
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        // The limit stops further typing, as a one-line field's does.
        const QString text = description_->toPlainText();
        // A text of exactly 2000 passes; one of 2001 goes on to be cut. The count is in UTF-16
        // units, as QString measures it.
        if (text.size() <= descriptionLimit) return;
        // Replacing the text would emit textChanged again and re-enter this handler.
        QSignalBlocker block(description_);
        // The cut is made at the end, so pasting into the middle of a full description keeps the
        // paste and pushes out the tail.
        description_->setPlainText(text.left(descriptionLimit));
        // setPlainText puts the cursor back at the start, where the next keystroke would otherwise
        // land.
        description_->moveCursor(QTextCursor::End);
    });
    column->addWidget(description_);

    column->addWidget(formFieldLabel(QStringLiteral("Category")));
    // A new template starts with "Custom". submit() does not check this field, so an emptied
    // category is sent as it is.
    category_ = new QLineEdit(typed ? typed->category : editing_ ? editing->category : QStringLiteral("Custom"));
    category_->setObjectName(QStringLiteral("report-template-category"));
    category_->setPlaceholderText(QStringLiteral("Example: Heat, Rainfall, Operations"));
    category_->setMaxLength(categoryLimit);
    column->addWidget(category_);

    column->addSpacing(4);
    column->addWidget(new ToneLabel(QStringLiteral("Weather variables"), uiFont(14, QFont::Bold), textTone()));
    column->addWidget(wrappedText(QStringLiteral("These are the only analytical variables stored in the template. "
                                                 "The server validates the final definition."),
                                  uiFont(12.5), mutedTone()));
    // The same condition keeps the save button disabled, both below and in setSending(), so this
    // note and a usable button do not appear together.
    if (chipMetrics_.isEmpty()) {
        auto *note = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                                 [](const AppUiTheme &ui) { return ui.border; });
        auto *noteLayout = new QVBoxLayout(note);
        noteLayout->setContentsMargins(12, 10, 12, 10);
        noteLayout->addWidget(wrappedText(QStringLiteral("No weather-variable catalog is currently available. Refresh "
                                                         "the Reports workspace before creating a template."),
                                          uiFont(12.5), mutedTone()));
        column->addWidget(note);
    } else {
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(chips, 6, 6);
        for (const QString &metric : std::as_const(chipMetrics_)) {
            // The object name is a lookup key: metricChip() builds the same prefix and metric to
            // find the chip again, so both places must change together.
            auto *chip = reportChip(metricLabel(metric), QStringLiteral("report-template-metric-") + metric);
            chip->setChecked(selected_.contains(metric));
            // The metric is captured by value because the lambda outlives the loop. Listening to
            // clicked and not to toggled matters too: toggleMetric() calls setChecked, which does
            // not emit clicked, so there is no loop back.
            connect(chip, &QPushButton::clicked, this, [this, metric] { toggleMetric(metric); });
            flow->addWidget(chip);
            // Chips and the sharing switch are collected here so that setSending() can disable
            // them as one group; an input left out would stay editable during a request.
            inputs_ << chip;
        }
        column->addWidget(chips);
    }

    // When editing there is no switch, but isPublic_ was filled above and typed() still puts it in
    // the payload, so the visibility goes out unchanged.
    if (editing_) {
        auto *note = new QHBoxLayout;
        note->setSpacing(8);
        note->addWidget(MaterialIcon::label(QStringLiteral("lock"), 16, AppUiTheme::of(this).textMuted), 0,
                        Qt::AlignTop);
        note->addWidget(wrappedText(QStringLiteral("Visibility is changed separately from editing so a normal template "
                                                   "edit cannot silently alter sharing."),
                                    uiFont(12.5), mutedTone()),
                        1);
        column->addLayout(note);
    } else {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new ToneLabel(QStringLiteral("Share with TOVRAN users"), uiFont(13.5, QFont::DemiBold),
                                       textTone()));
        texts->addWidget(wrappedText(QStringLiteral("Public means shared only inside authenticated TOVRAN Admin/Staff "
                                                    "access. It is not public internet access."),
                                     uiFont(12), mutedTone()));
        row->addLayout(texts, 1);
        auto *toggle = new ToggleSwitch;
        toggle->setObjectName(QStringLiteral("report-template-public-switch"));
        toggle->setAccessibleName(QStringLiteral("Share with TOVRAN users"));
        toggle->setChecked(isPublic_);
        connect(toggle, &ToggleSwitch::toggled, this, [this](bool on) { isPublic_ = on; });
        inputs_ << toggle;
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        column->addLayout(row);
    }
    error_ = dialogError();
    column->addWidget(error_);
    // Takes any spare height, so the fields stay together at the top of the scroll area.
    column->addStretch(1);

    auto *scroll = reportScrollArea(content);
    outer->addWidget(scroll, 1);

    submit_ = new QPushButton(editing_ ? QStringLiteral("Save Changes") : QStringLiteral("Create Template"));
    submit_->setObjectName(QStringLiteral("report-template-save"));
    styleButton(submit_, ButtonKind::filled, editing_ ? QStringLiteral("save") : QStringLiteral("add"));
    // Nothing could be chosen, so nothing could be saved.
    submit_->setEnabled(!chipMetrics_.isEmpty());
    connect(submit_, &QPushButton::clicked, this, &ReportTemplateEditorDialog::submit);
    busy_ = new ButtonBusyIndicator(submit_);
    auto *cancel = cancelButton(this);
    cancel_ = cancel;
    outer->addLayout(actionRow(cancel, submit_));
    setAnswerButtons(submit_, cancel, Kind::ordinary);
    // Enter walks name, description and category, then saves; in the
    // description it starts a new line as a text area should.
    connect(name_, &QLineEdit::returnPressed, description_, [this] { description_->setFocus(Qt::TabFocusReason); });
    chainEnter({category_}, pressing(submit_));
    focusOnFirstShow(this, name_);

    // 720 wide, and as high as the content up to 620; a smaller window scrolls it.
    // The content's height at the width it gets, with the chips wrapped
    // there: its plain size hint lays every chip on one line and would leave
    // the last rows below the dialog's edge.
    const QSize screen = parent ? parent->window()->size() : QSize(1366, 768);
    // The 48 is the outer layout's left and right margins, 24 each. A window 1366 wide gives 768,
    // one 600 wide gives 560, and one 400 wide gives 420, the lower bound, even though that is
    // wider than the window.
    const int width = qMin(720 + 48, qMax(420, screen.width() - 40));
    // The scroll bar's width is always set aside. Text and chips may wrap into more rows in the
    // narrower space, so leaving it out could make the measured height too small.
    const int contentWidth = width - 48 - scroll->verticalScrollBar()->sizeHint().width();
    const int wrappedHeight = content->layout()->hasHeightForWidth() ? content->layout()->totalHeightForWidth(contentWidth)
                                                                     : content->sizeHint().height();
    const int contentHeight = qMin(620, wrappedHeight);
    // Height of all that does not scroll: the vertical margins, the two gaps between the three
    // outer items, the title row (item 0) and the button. With a title of 28 and a button of 36
    // that is 40 + 28 + 28 + 36 = 132. Another row in the outer layout would have to be counted
    // here.
    const int chrome = outer->contentsMargins().top() + outer->contentsMargins().bottom() + 2 * outer->spacing() +
                       outer->itemAt(0)->sizeHint().height() + submit_->sizeHint().height();
    // With 620 of content and 132 around it the dialog asks for 756. In a window 768 high the cap
    // is 728, so the content scrolls. The cap itself does not fall below 360.
    resize(width, qMin(contentHeight + chrome + 4, qMax(360, screen.height() - 40)));
}

// Searches the dialog's children by object name and gives null when no chip was built for the
// metric.
QPushButton *ReportTemplateEditorDialog::metricChip(const QString &metric) const {
    return findChild<QPushButton *>(QStringLiteral("report-template-metric-") + metric);
}

QString ReportTemplateEditorDialog::errorText() const { return error_->text(); }

void ReportTemplateEditorDialog::showError(const std::optional<QString> &message) {
    if (message) error_->showFailure(*message);
    else error_->clear();
}

// QSet::remove returns false when the metric was absent, so one line flips membership. The set is
// what typed() reads; the chip is then brought in line with it. Any error shown is cleared, since
// it may have been about the selection.
void ReportTemplateEditorDialog::toggleMetric(const QString &metric) {
    if (!selected_.remove(metric)) selected_.insert(metric);
    if (auto *chip = metricChip(metric)) chip->setChecked(selected_.contains(metric));
    showError(std::nullopt);
}

void ReportTemplateEditorDialog::reject() {
    // The request is out: its answer decides, not the Escape key.
    if (!sending_) ConfirmationDialog::reject();
}

// Text fields become read-only, not disabled, so their text can still be selected and copied
// during the request. The flag is what submit() and reject() test, so it has to change together
// with the widgets.
void ReportTemplateEditorDialog::setSending(bool sending) {
    sending_ = sending;
    name_->setReadOnly(sending);
    description_->setReadOnly(sending);
    category_->setReadOnly(sending);
    for (QWidget *input : std::as_const(inputs_)) input->setEnabled(!sending);
    cancel_->setEnabled(!sending);
    // Repeats the constructor's condition, so the end of a request cannot enable saving where
    // there is nothing to choose.
    submit_->setEnabled(!sending && !chipMetrics_.isEmpty());
    busy_->setBusy(sending);
}

// The payload is taken by value because the coroutine needs it after the await, when submit() has
// long returned. A QCoro task starts running when called and goes on if its task object is
// dropped, which is how submit() uses it.
QCoro::Task<void> ReportTemplateEditorDialog::deliver(ReportTemplateUpsertPayload payload) {
    QPointer<ReportTemplateEditorDialog> self(this);
    showError(std::nullopt);
    setSending(true);
    auto sending = send_(payload);
    const std::optional<QString> refusal = co_await std::move(sending);
    // The dialog can be destroyed while the answer is pending. No member may be touched between
    // the await and this check, and the local QPointer is what makes the test possible.
    if (!self || isBeingDestroyed()) co_return;
    setSending(false);
    // A value is the reason for the refusal and an empty optional means success. On refusal the
    // form is unlocked first, then keyboard focus goes back to the button, which had been disabled
    // and could not hold it.
    if (refusal) {
        showError(*refusal);
        submit_->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    // The payload is handed over before the dialog closes, because ask() reads it as soon as
    // closing resumes it.
    if (onSubmitted_) onSubmitted_(payload);
    closeWith(true);
}

// Gives the fields exactly as they stand, untrimmed and unchecked. submit() trims its own copy of
// the name, while the keep callback in ask() receives the raw input.
ReportTemplateUpsertPayload ReportTemplateEditorDialog::typed() const {
    ReportTemplateUpsertPayload payload;
    payload.name = name_->text();
    payload.description = description_->toPlainText();
    payload.category = category_->text();
    payload.metrics = QStringList(selected_.begin(), selected_.end());
    // Makes the list independent of the set's hash order, so the same selection always gives the
    // same payload.
    std::sort(payload.metrics.begin(), payload.metrics.end());
    payload.isPublic = isPublic_;
    return payload;
}

// Checks run in order and stop at the first failure, so one message shows at a time. A name of
// only spaces trims to empty and is refused. With a send function the dialog stays open until
// deliver() has its answer; without one the payload is handed over and the dialog closes at once.
void ReportTemplateEditorDialog::submit() {
    if (sending_) return;
    ReportTemplateUpsertPayload payload = typed();
    payload.name = payload.name.trimmed();
    if (payload.name.isEmpty()) {
        showError(QStringLiteral("Enter a template name."));
        return;
    }
    if (payload.metrics.isEmpty()) {
        showError(QStringLiteral("Select at least one weather variable."));
        return;
    }
    if (send_) {
        deliver(std::move(payload));
        return;
    }
    if (onSubmitted_) onSubmitted_(payload);
    closeWith(true);
}

QCoro::Task<std::optional<ReportTemplateUpsertPayload>> ReportTemplateEditorDialog::ask(
    QWidget *parent, QStringList availableMetrics, std::optional<ReportTemplateModel> editing, Send send,
    std::optional<ReportTemplateUpsertPayload> typed, Keep keep) {
    auto *dialog =
        new ReportTemplateEditorDialog(std::move(availableMetrics), std::move(editing), parent, std::move(typed));
    dialog->setSend(std::move(send));
    // The form is read when the callback runs, not now, so the caller gets what the user has typed
    // by then.
    if (keep) dialog->error_->setKeepForm([dialog, keep] { keep(dialog->typed()); });
    // The dialog itself closes with just a bool, so the payload travels through this shared slot,
    // owned jointly by the coroutine and the callback. If the user cancels, the callback has not
    // run and the slot is still empty, which is what the caller receives.
    auto result = std::make_shared<std::optional<ReportTemplateUpsertPayload>>();
    dialog->onSubmitted_ = [result](ReportTemplateUpsertPayload payload) { *result = std::move(payload); };
    auto task = showModalAsync<bool>(dialog);
    co_await std::move(task);
    co_return *result;
}

ReportTemplateCloneDialog::ReportTemplateCloneDialog(const ReportTemplateModel &source, QWidget *parent,
                                                     std::optional<QString> typedName)
    : ConfirmationDialog(parent) {
    setObjectName(QStringLiteral("reportTemplateCloneDialog"));
    setWindowTitle(QStringLiteral("Clone Report Template"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    titleRow(QStringLiteral("content_copy"), windowTitle(), column, this);
    auto *text = wrappedText(QStringLiteral("The clone becomes a new private template owned by you. The source "
                                            "template is not modified."),
                             uiFont(13), mutedTone());
    column->addWidget(text);
    column->addWidget(formFieldLabel(QStringLiteral("New template name")));
    // An earlier typed name wins over the suggestion. The prefix adds 8 characters, so a title of
    // 180 becomes 188 and the limit set below cuts its last 8.
    name_ = new QLineEdit(typedName.value_or(QStringLiteral("Copy of ") + source.title));
    name_->setObjectName(QStringLiteral("report-template-clone-name"));
    name_->setMaxLength(nameLimit);
    column->addWidget(name_);
    error_ = dialogError();
    column->addWidget(error_);
    confirm_ = new QPushButton(QStringLiteral("Create Copy"));
    confirm_->setObjectName(QStringLiteral("report-template-clone-confirm"));
    styleButton(confirm_, ButtonKind::filled, QStringLiteral("content_copy"));
    connect(confirm_, &QPushButton::clicked, this, &ReportTemplateCloneDialog::submit);
    busy_ = new ButtonBusyIndicator(confirm_);
    auto *cancel = cancelButton(this);
    cancel_ = cancel;
    column->addSpacing(6);
    column->addLayout(actionRow(cancel, confirm_));
    setAnswerButtons(confirm_, cancel, Kind::ordinary);
    chainEnter({name_}, pressing(confirm_));
    focusOnFirstShow(this, name_);
    // Only the width is fixed: 480 for the content plus the 24 margin on each side, 528 in all.
    // The height is left to the layout.
    setFixedWidth(480 + 48);
}

QString ReportTemplateCloneDialog::errorText() const { return error_->text(); }

// A dismissal during a request is ignored, since the server may already be making the copy. After
// a refusal setSending(false) makes it possible again.
void ReportTemplateCloneDialog::reject() {
    if (!sending_) ConfirmationDialog::reject();
}

void ReportTemplateCloneDialog::setSending(bool sending) {
    sending_ = sending;
    name_->setReadOnly(sending);
    cancel_->setEnabled(!sending);
    confirm_->setEnabled(!sending);
    busy_->setBusy(sending);
}

// Follows the same steps as the editor's deliver(), including the check for a destroyed dialog
// right after the await. The difference is that the name itself is the dialog's result, so no
// separate callback carries it.
QCoro::Task<void> ReportTemplateCloneDialog::deliver(QString name) {
    QPointer<ReportTemplateCloneDialog> self(this);
    error_->clear();
    setSending(true);
    auto sending = send_(name);
    const std::optional<QString> refusal = co_await std::move(sending);
    if (!self || isBeingDestroyed()) co_return;
    setSending(false);
    if (refusal) {
        error_->showFailure(*refusal);
        confirm_->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    closeWith(name);
}

// The trimmed name is what is checked, sent and returned: "  Heat  " becomes "Heat", and spaces
// alone are refused. The field keeps the text as typed.
void ReportTemplateCloneDialog::submit() {
    if (sending_) return;
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        error_->showFailure(QStringLiteral("Enter a name for the cloned template."));
        return;
    }
    if (send_) {
        deliver(name);
        return;
    }
    closeWith(name);
}

// The parameters are taken by value so that they live in the coroutine's frame and do not depend
// on the caller's objects. The send function and the keep callback are set before the dialog is
// shown, so they are in place for the first submit.
QCoro::Task<std::optional<QString>> ReportTemplateCloneDialog::ask(QWidget *parent, ReportTemplateModel source,
                                                                   Send send, std::optional<QString> typedName,
                                                                   Keep keep) {
    auto *dialog = new ReportTemplateCloneDialog(source, parent, std::move(typedName));
    dialog->setSend(std::move(send));
    if (keep) dialog->error_->setKeepForm([dialog, keep] { keep(dialog->name_->text()); });
    auto task = showModalAsync<QString>(dialog);
    co_return co_await std::move(task);
}

} // namespace tovran
