/*
 * Shows one alert or incident in full and offers the workflow steps of an incident. A null item
 * switches to the empty page; any other fills the chips and rebuilds the scrolled body from
 * scratch, so texts in the body are never updated in place. The buttons depend on the item, the
 * action callback and the busy flag, which arrive separately, and are worked out again when one of
 * them changes while an item is shown. The panel alters no record: a click hands the wanted status
 * to the callback, and the result shows once the owner sets a fresh item.
 */
#include "features/alerts/widgets/alert_detail_panel.h"

#include "shared/widgets/account_widgets.h"
#include "features/alerts/models/alert_time_formatter.h"
#include "features/alerts/widgets/alert_status_chip.h"
#include "features/alerts/widgets/alert_surface.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

namespace {

// Dynamic property on each value label, holding the caption of its row. infoGrid writes it and
// rowValue searches by it.
const char *rowValueProperty = "alertRowValueOf";
// Marks the labels that evidenceLines collects, among them the sentence shown when there is no
// evidence.
const char *evidenceProperty = "alertEvidenceLine";

QString severityIcon(AlertSeverity severity) {
    switch (severity) {
    case AlertSeverity::critical: return QStringLiteral("report");
    case AlertSeverity::warning: return QStringLiteral("warning");
    case AlertSeverity::watch: return QStringLiteral("visibility");
    case AlertSeverity::normal: return QStringLiteral("check_circle");
    }
    // Reached just by a value outside the enum. The switch has no default, so compilers can warn
    // when a new severity has no icon.
    return QStringLiteral("visibility");
}

// For texts of unknown length: they wrap instead of widening the panel, and can be selected with
// the mouse for copying.
ToneLabel *wrapped(const QString &text, const QFont &font, Tone tone) {
    auto *label = new ToneLabel(text, font, std::move(tone));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A titled block on the muted panel colour.
QWidget *block(const QString &title, QWidget *content) {
    // The box takes over `content` through its layout, so the caller passes a fresh widget and
    // keeps no ownership.
    auto *box = new AlertSurface([](const AppUiTheme &ui) { return ui.panelMuted; },
                                 [](const AppUiTheme &ui) { return ui.border; });
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(11, 11, 11, 11);
    column->setSpacing(8);
    column->addWidget(new ToneLabel(title, uiFont(12.5, QFont::Black), textTone()));
    column->addWidget(content);
    return box;
}

// One line per pair, caption on the left and value on the right. An empty value still gets its
// row, so rowValue then finds an empty string and not nullopt.
QWidget *infoGrid(const QList<QPair<QString, QString>> &rows) {
    auto *grid = new QWidget;
    auto *column = new QVBoxLayout(grid);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const auto &[name, value] : rows) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 5, 0, 5);
        row->setSpacing(8);
        auto *caption = new ToneLabel(name, uiFont(11, QFont::ExtraBold), mutedTone());
        // The same width in each row lines the values up across all blocks, and the top alignment
        // keeps the caption beside the first line of a value that wraps.
        caption->setFixedWidth(96);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        row->addWidget(caption, 0, Qt::AlignTop);
        auto *text = wrapped(value, uiFont(11.5, QFont::ExtraBold), textTone());
        text->setProperty(rowValueProperty, name);
        row->addWidget(text, 1, Qt::AlignTop);
        column->addLayout(row);
    }
    return grid;
}

QWidget *evidenceList(const QStringList &evidence) {
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The list is never blank: without evidence this one sentence takes the place of the lines and
    // is tagged like them, so evidenceLines returns one entry and not zero.
    const QStringList lines = evidence.isEmpty() ? QStringList{QStringLiteral("No additional evidence attached yet.")}
                                                 : evidence;
    for (const QString &line : lines) {
        auto *row = new QHBoxLayout;
        row->setSpacing(7);
        row->addWidget(MaterialIcon::label(QStringLiteral("check_circle"), 15, QColor(0x15, 0x80, 0x3D)), 0,
                       Qt::AlignTop);
        auto *text = wrapped(line, uiFont(11.5, QFont::DemiBold), mutedTone());
        text->setProperty(evidenceProperty, true);
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    return list;
}

} // namespace

// The one rule for the workflow buttons, used both to enable them and to check a click. A null
// item or a system alert fails the cast and gives false; an incident passes while its status is
// not closed, no request runs and there is an action to call.
bool AlertDetailPanel::workflowEnabled(const AlertCenterItem *item, bool hasAction, bool busy) {
    const auto *report = dynamic_cast<const IncidentReportModel *>(item);
    return report && !isClosedStatus(report->status) && !busy && hasAction;
}

// Uses the same label() as the status chip, so the remark names the status in the words the panel
// shows.
QString AlertDetailPanel::remarkFor(AlertStatus status) {
    return QStringLiteral("Status changed to %1 from Alert Command Center.").arg(label(status));
}

// Builds both pages once; later calls change their contents and switch between them. The order of
// the two addWidget calls on the stack matters: index 0 is the empty page and index 1 the details,
// and render and isShowingNoSelection rely on these numbers.
AlertDetailPanel::AlertDetailPanel(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("alertDetailPanel"));
    auto *frame = new AlertSurface([](const AppUiTheme &ui) { return ui.panel; },
                                   [](const AppUiTheme &ui) { return ui.border; });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto *frameColumn = new QVBoxLayout(frame);
    frameColumn->setContentsMargins(14, 14, 14, 14);
    stack_ = new QStackedWidget;
    frameColumn->addWidget(stack_);

    // No selection.
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("alertDetailNoSelection"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(18, 18, 18, 18);
    emptyColumn->setSpacing(0);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(MaterialIcon::label(QStringLiteral("assignment_late"), 38, QColor(0x94, 0xA3, 0xB8)), 0,
                           Qt::AlignHCenter);
    emptyColumn->addSpacing(10);
    auto *emptyTitle = new ToneLabel(QStringLiteral("No item selected"), uiFont(15, QFont::Black), textTone());
    emptyTitle->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(emptyTitle);
    emptyColumn->addSpacing(5);
    auto *emptyText = new ToneLabel(QStringLiteral("Select an alert or incident to review evidence and actions."),
                                    uiFont(11.5, QFont::DemiBold), mutedTone());
    emptyText->setAlignment(Qt::AlignHCenter);
    emptyText->setWordWrap(true);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    stack_->addWidget(empty);

    // Details.
    auto *details = new QWidget;
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget;
    header->setFixedHeight(42);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(6);
    severityChip_ = new AlertStatusChip(QString(), QColor(), QColor());
    statusChip_ = new AlertStatusChip(QString(), QColor(), QColor());
    headerRow->addWidget(severityChip_);
    headerRow->addWidget(statusChip_);
    headerRow->addStretch(1);
    close_ = new QToolButton;
    close_->setObjectName(QStringLiteral("alertDetailClose"));
    close_->setToolTip(QStringLiteral("Close details"));
    close_->setAccessibleName(QStringLiteral("Close details"));
    close_->setAutoRaise(true);
    close_->setIconSize(QSize(20, 20));
    close_->setFixedSize(34, 34);
    close_->setCursor(Qt::PointingHandCursor);
    connect(close_, &QToolButton::clicked, this, &AlertDetailPanel::closeRequested);
    headerRow->addWidget(close_);
    column->addWidget(header);
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setAutoFillBackground(false);
    // The area and its viewport both stay unfilled so that the frame's panel colour shows behind
    // the body.
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);
    column->addSpacing(10);
    note_ = new ToneLabel(QStringLiteral("Workflow actions are available after creating an incident report from this "
                                         "system alert."),
                          uiFont(11.5, QFont::Bold), mutedTone());
    note_->setObjectName(QStringLiteral("alertWorkflowNote"));
    note_->setWordWrap(true);
    column->addWidget(note_);
    column->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    verify_ = new QPushButton(QStringLiteral("Verify"));
    escalate_ = new QPushButton(QStringLiteral("Escalate"));
    resolve_ = new QPushButton(QStringLiteral("Resolve"));
    ButtonTones tones;
    tones.iconSize = 16;
    styleToneButton(verify_, ButtonKind::filled, QStringLiteral("fact_check"), tones);
    styleToneButton(escalate_, ButtonKind::outlined, QStringLiteral("campaign"), tones);
    styleToneButton(resolve_, ButtonKind::outlined, QStringLiteral("check_circle"), tones);
    // Sits on Verify whichever of the three steps is running.
    verifyBusy_ = new ButtonBusyIndicator(verify_, 14);
    const QList<QPair<QPushButton *, AlertStatus>> steps{
        {verify_, AlertStatus::verified}, {escalate_, AlertStatus::escalated}, {resolve_, AlertStatus::resolved}};
    for (const auto &[button, status] : steps) {
        button->setFixedHeight(38);
        button->setMinimumWidth(0);
        // With the width hint ignored and equal stretch, the three buttons get the same width
        // whatever their captions.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
        // The init capture makes a copy of the structured binding, which could not be captured by
        // plain name before C++20. The click outlives this loop, so it needs its own status.
        connect(button, &QPushButton::clicked, this, [this, status = status] {
            // Checks again at the click, against the item and busy flag of that moment. action_ is
            // tested first, which is why true can be passed for hasAction.
            if (action_ && workflowEnabled(item_.get(), true, busy_)) action_(status);
        });
    }
    column->addLayout(buttons);
    stack_->addWidget(details);
    // Runs last, as it needs the widgets made above. With no item set yet it shows the empty page.
    render();
}

void AlertDetailPanel::setItem(AlertCenterItemPtr item) {
    // A refreshed copy of the same record keeps the reader's place.
    keepScroll_ = item && item_ && item->id == item_->id;
    item_ = std::move(item);
    render();
}

void AlertDetailPanel::setStatusChangeAction(StatusChangeAction action) {
    action_ = std::move(action);
    // The buttons stay disabled while no action is set, so setting or removing one has to refresh
    // them.
    renderActions();
}

void AlertDetailPanel::setBusy(bool busy) {
    // Busy touches just the buttons and the indicator. The body is not rebuilt, so scroll position
    // and selected text survive a running request.
    if (busy_ == busy) return;
    busy_ = busy;
    renderActions();
}

bool AlertDetailPanel::isShowingNoSelection() const { return stack_->currentIndex() == 0; }

// Reads the note's own hidden flag, not whether the panel is on screen. The answer means something
// just while an item is shown, as the empty page leaves the flag alone.
bool AlertDetailPanel::isWorkflowNoteVisible() const { return !note_->isHidden(); }

// Searches the body as it is built now and returns the first label tagged with this caption.
// Captions therefore have to differ across all blocks, as "Source" and "Source Station" do.
// nullopt means no item is shown or its kind has no such row.
std::optional<QString> AlertDetailPanel::rowValue(const QString &rowLabel) const {
    if (!scroll_->widget()) return std::nullopt;
    for (const QLabel *label : scroll_->widget()->findChildren<QLabel *>())
        if (label->property(rowValueProperty).toString() == rowLabel) return label->text();
    return std::nullopt;
}

QStringList AlertDetailPanel::evidenceLines() const {
    QStringList lines;
    if (!scroll_->widget()) return lines;
    for (const QLabel *label : scroll_->widget()->findChildren<QLabel *>())
        if (label->property(evidenceProperty).toBool()) lines << label->text();
    return lines;
}

// Makes a new body without a parent, which the scroll area takes over in render. The texts are
// fixed at this point; a later change in the record shows only after another setItem.
QWidget *AlertDetailPanel::buildBody(const AlertCenterItem &item) {
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(0);
    auto *title = wrapped(item.title, uiFont(19, QFont::Black), textTone());
    title->setObjectName(QStringLiteral("alertDetailTitle"));
    column->addWidget(title);
    column->addSpacing(6);
    column->addWidget(wrapped(item.description, uiFont(12.5, QFont::DemiBold), mutedTone()));
    column->addSpacing(12);
    column->addWidget(block(QStringLiteral("Summary"),
                            infoGrid({{QStringLiteral("Source"), label(item.source)},
                                      {QStringLiteral("Barangay"), item.barangay},
                                      {QStringLiteral("Location"), item.location},
                                      {QStringLiteral("Value / Type"), item.valueLabel},
                                      {QStringLiteral("Created"), AlertTimeFormatter::dateTime(item.createdAt)}})));
    // The block in the middle depends on the item's actual class. An item of neither class gets
    // just the common blocks before and after it.
    if (const auto *alert = dynamic_cast<const OperationalAlertModel *>(&item)) {
        column->addSpacing(10);
        column->addWidget(block(QStringLiteral("Operational Evidence"),
                                infoGrid({{QStringLiteral("Alert Type"), label(alert->type)},
                                          {QStringLiteral("Trigger"), alert->trigger},
                                          {QStringLiteral("Source Station"), alert->sourceStationName},
                                          {QStringLiteral("Assigned To"), alert->assignedTo}})));
    } else if (const auto *report = dynamic_cast<const IncidentReportModel *>(&item)) {
        column->addSpacing(10);
        column->addWidget(
            block(QStringLiteral("Incident Details"),
                  infoGrid({{QStringLiteral("Incident Type"), label(report->type)},
                            {QStringLiteral("Reported By"), report->reporterName},
                            {QStringLiteral("Contact"), report->reporterContactNumber},
                            {QStringLiteral("Observed"), AlertTimeFormatter::dateTime(report->observedAt)},
                            {QStringLiteral("Coordinates"), report->coordinateLabel}})));
    }
    column->addSpacing(10);
    column->addWidget(block(QStringLiteral("Recommended Action"),
                            wrapped(item.recommendedAction, uiFont(12, QFont::Bold), mutedTone())));
    column->addSpacing(10);
    column->addWidget(block(QStringLiteral("Evidence / Notes"), evidenceList(item.evidence)));
    // Takes the spare height, so a short body stays at the top instead of spreading its blocks.
    column->addStretch(1);
    return body;
}

// Brings the page in line with item_. The close icon comes first because its colour depends on the
// theme, and this part runs with or without an item.
void AlertDetailPanel::render() {
    const AppUiTheme ui = AppUiTheme::of(this);
    close_->setIcon(MaterialIcon::icon(QStringLiteral("close"), 20, ui.textMuted));
    if (!item_) {
        stack_->setCurrentIndex(0);
        // Removing the body makes rowValue and evidenceLines report nothing. The chips and buttons
        // keep their last values, out of sight on the other page.
        if (QWidget *old = scroll_->takeWidget()) old->deleteLater();
        return;
    }
    stack_->setCurrentIndex(1);
    severityChip_->set(label(item_->severity), severityText(item_->severity), severitySurface(item_->severity),
                       severityIcon(item_->severity));
    statusChip_->set(label(item_->status), ui.textMuted, ui.panelMuted);
    // Read before the swap, because setWidget puts the scroll bars back to 0. A refreshed copy of
    // a record scrolled to 240 asks for 240 again; another record starts at 0.
    const int scrollY = keepScroll_ ? scroll_->verticalScrollBar()->value() : 0;
    // Deleted later and not at once, so a call that started from an event inside the old body does
    // not destroy it while that event is still being handled.
    if (QWidget *old = scroll_->takeWidget()) old->deleteLater();
    scroll_->setWidget(buildBody(*item_));
    // Must come after setWidget, which turns the body's background fill on; the setting made in
    // buildBody does not survive it.
    scroll_->widget()->setAutoFillBackground(false);
    scroll_->verticalScrollBar()->setValue(scrollY);
    renderActions();
}

// Also runs without an item, when the action or the busy flag changes: the cast of a null pointer
// gives null, so the buttons end up disabled.
void AlertDetailPanel::renderActions() {
    const bool isIncident = dynamic_cast<const IncidentReportModel *>(item_.get()) != nullptr;
    // The note explains why a system alert has no usable buttons. An incident hides it even when
    // its buttons are off because it is closed or a request is running.
    note_->setHidden(isIncident);
    const bool enabled = workflowEnabled(item_.get(), bool(action_), busy_);
    for (QPushButton *button : {verify_, escalate_, resolve_}) button->setEnabled(enabled);
    verifyBusy_->setBusy(busy_);
}

} // namespace tovran
