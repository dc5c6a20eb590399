/*
 * Shows the report templates as a library with three views and runs the actions a user starts on
 * them. render() reads the controller's state into the counts, view buttons, notes and rows, and
 * renderRows() builds the row widgets again when their text key differs from the last one. The
 * buttons start coroutines that open a dialog, call the controller, then report in the snack bar
 * and move the keyboard focus. Both this widget and the controller can go away while a coroutine
 * waits, so they are tested again before further use. What was typed in a form can be kept per
 * account and opened again by reopenKeptForm().
 */
#include "features/reports/widgets/report_templates_workspace.h"

#include "core/network/reply_on_worker.h"
#include "features/reports/controllers/reports_controller.h"
#include "features/reports/widgets/report_template_dialogs.h"
#include "features/reports/widgets/reports_workspace_parts.h"
#include "shared/auth/auth_scope.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/kept_forms.h"
#include "shared/widgets/load_state.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tovran {

namespace {

// One library view as data: which view it is, its button's label and object name, and the icon and
// texts for an empty list. The strings are read with QString::fromLatin1, so they have to stay
// within Latin-1.
struct ViewDefinition {
    TemplateLibraryView view;
    const char *label;
    const char *icon;
    const char *key;
    const char *emptyTitle;
    const char *emptyHint;
};
// The order is part of the contract: renderRows() picks an entry by int(view_), while render()
// pairs entry i with viewButtons_[i] and counts[i]. A new or moved view needs the same position in
// the enum, in this table and in the arrays that render() fills.
const ViewDefinition viewDefinitions[] = {
    {TemplateLibraryView::active, "Active", "description", "reports-template-view-active", "No active templates",
     "Refresh the workspace or create a custom report template."},
    {TemplateLibraryView::archived, "Archived", "inventory", "reports-template-view-archived",
     "No archived templates", "Archived custom templates will appear here."},
    {TemplateLibraryView::trash, "Trash", "delete", "reports-template-view-trash", "Trash is empty",
     "Templates moved to Trash remain recoverable until the server's retention deadline."},
};

// Reduces a template to the flags that templateRowActions() decides with. A uuid made of blanks
// counts as absent, and being in the trash is read from the presence of a deletion date, not from
// a flag of its own.
TemplateRowFacts rowFacts(const ReportTemplateModel &model) {
    const auto &g = model.governance;
    TemplateRowFacts facts;
    facts.isSystem = g.system;
    facts.hasUuid = g.uuid && !g.uuid->trimmed().isEmpty();
    facts.isArchived = g.isArchived;
    facts.inTrash = g.deletedAt.has_value();
    facts.canEdit = g.canEdit;
    facts.canTogglePublic = g.canTogglePublic;
    facts.canArchive = g.canArchive;
    facts.canDelete = g.canDelete;
    return facts;
}

// Everything a row shows or decides with: rows are built again only when it changes.
QString rowKey(const ReportTemplateModel &model) {
    const auto &g = model.governance;
    // A missing date becomes an empty string, so a row that gains or loses a date gets another
    // key. ISODate has no fractions of a second, so two times within the same second look equal
    // here.
    const auto time = [](const std::optional<QDateTime> &t) { return t ? t->toString(Qt::ISODate) : QString(); };
    // The fields are joined with a control character that ordinary titles do not contain, so text
    // cannot slide from one field into the next and give the same key. The flags are packed into
    // one number, one bit each: an owned (2), shared (4) and editable (16) template gives 22, and
    // making it private gives 18.
    return QStringList{model.id,
                       model.title,
                       model.subtitle,
                       model.category,
                       model.frequency,
                       model.outputFormats.join(QLatin1Char(',')),
                       g.uuid.value_or(QString()),
                       QString::number(g.version),
                       QString::number(int(g.system) | int(g.isOwner) << 1 | int(g.isPublic) << 2 |
                                       int(g.isArchived) << 3 | int(g.canEdit) << 4 | int(g.canTogglePublic) << 5 |
                                       int(g.canArchive) << 6 | int(g.canDelete) << 7),
                       time(g.archivedAt),
                       time(g.deletedAt),
                       time(g.purgeAt)}
        .join(QChar(0x1f));
}

// Makes one text button for a row. `key` becomes the object name, by which the button can be
// found; the caller connects it and adds it to a layout.
QPushButton *actionButton(const QString &label, const QString &icon, const QString &key) {
    auto *button = new QPushButton(label);
    button->setObjectName(key);
    styleButton(button, ButtonKind::text, icon);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Builds the fixed frame once: the overview panel on the left, and the library with its heading,
// view buttons, progress line, note and list on the right. It connects to no signal of the
// controller, so render() has to be called again when the controller's state changes.
ReportTemplatesWorkspace::ReportTemplatesWorkspace(ReportsController *controller, QWidget *parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("reportTemplatesWorkspace"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    overview_ = new ReportOverviewPanel(
        QStringLiteral("description"), QStringLiteral("Report Templates"),
        QStringLiteral("Reusable report definitions keep weather variables and official calculation rules consistent "
                       "between runs."),
        {QStringLiteral("Available"), QStringLiteral("Loaded"), QStringLiteral("Visibility")});
    overview_->setFixedWidth(330);
    connect(overview_, &ReportOverviewPanel::buildNewReport, this, &ReportTemplatesWorkspace::buildNewReport);
    row->addWidget(overview_);

    auto *library = new QWidget;
    auto *column = new QVBoxLayout(library);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *heading = new ReportPanelHeading(QStringLiteral("Template Library"),
                                           QStringLiteral("System templates are immutable. Custom templates follow "
                                                          "the server's ownership, sharing, and version rules."));
    newTemplate_ = new QPushButton(QStringLiteral("New Template"));
    newTemplate_->setObjectName(QStringLiteral("reports-new-template"));
    styleButton(newTemplate_, ButtonKind::outlined, QStringLiteral("note_add"));
    connect(newTemplate_, &QPushButton::clicked, this, [this] { createTemplate(); });
    heading->setTrailing(newTemplate_);
    column->addWidget(heading);

    auto *views = new QWidget;
    auto *viewFlow = new FlowLayout(views, 6, 6);
    // The buttons are appended in table order, which lets render() and focusView() find a view's
    // button by its index.
    for (const ViewDefinition &definition : viewDefinitions) {
        auto *button = new QPushButton;
        button->setObjectName(QString::fromLatin1(definition.key));
        button->setCheckable(true);
        button->setAutoDefault(false);
        AppTheme::setRole(button, AppWidgetRole::chip);
        const TemplateLibraryView view = definition.view;
        // A checkable button flips its own state on a click, so clicking the view already shown
        // would uncheck it. setView() ends in render(), which sets the checked state from view_
        // again.
        connect(button, &QPushButton::clicked, this, [this, view] { setView(view); });
        viewFlow->addWidget(button);
        viewButtons_ << button;
    }
    column->addWidget(views);

    progress_ = new QProgressBar;
    // An equal minimum and maximum of 0 makes Qt draw a moving busy bar instead of a percentage,
    // as the length of the load is not known.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(2);
    column->addWidget(progress_);

    leftOutNote_ = new ToneLabel(QString(), uiFont(12.5, QFont::DemiBold), mutedTone());
    leftOutNote_->setObjectName(QStringLiteral("reportTemplatesLeftOut"));
    // Plain text keeps Qt from guessing that the note is rich text and reading parts of it as
    // markup.
    leftOutNote_->setTextFormat(Qt::PlainText);
    leftOutNote_->setWordWrap(true);
    leftOutNote_->hide();
    column->addWidget(leftOutNote_);

    listStack_ = new QStackedWidget;
    emptyState_ = new StateView;
    emptyState_->setObjectName(QStringLiteral("reportTemplatesState"));
    connect(emptyState_, &StateView::actionTriggered, this, [this] {
        if (!controller_) return;
        // The controller is passed as a parameter, not captured: a coroutine copies its parameters
        // into its own frame, while the captures of this temporary lambda would be gone after the
        // first wait.
        [](QPointer<ReportsController> c) -> QCoro::Task<void> {
            auto load = c->loadReports();
            co_await std::move(load);
            // The controller may have been destroyed or disposed of during the first load. The
            // archived and trash lists are asked for after that load has ended, and nobody waits
            // for them here.
            if (c && !c->isDisposed()) c->loadTemplateLifecycle();
        }(controller_);
    });
    listStack_->addWidget(emptyState_);
    rowsScroll_ = reportScrollArea();
    // The page scrolls before the list shrinks below a few rows.
    rowsScroll_->setMinimumHeight(200);
    listStack_->addWidget(rowsScroll_);
    column->addWidget(listStack_, 1);
    row->addWidget(new AppPanel(library, QMargins(16, 16, 16, 16)), 1);
    // Has to come last, as render() uses the widgets created above without testing them.
    render();
}

// Hides the overview panel when the new width leaves no room for it beside the list. Its numbers
// are still updated by render() while it is hidden, so it is current when it comes back.
void ReportTemplatesWorkspace::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    overview_->setVisible(reportsOverviewBeside(event->size().width()));
}

// True while a template is being changed or the archived and trash lists load; the controls are
// locked for that time. An ordinary load of the reports does not count, and without a controller
// the workspace is idle.
bool ReportTemplatesWorkspace::isBusy() const {
    return controller_ && (controller_->isMutatingTemplate() || controller_->isLoadingTemplateLifecycle());
}

QList<ReportTemplateModel> ReportTemplatesWorkspace::visibleTemplates() const {
    if (!controller_) return {};
    switch (view_) {
    case TemplateLibraryView::active: return controller_->templates();
    case TemplateLibraryView::archived: return controller_->archivedTemplates();
    case TemplateLibraryView::trash: return controller_->templateTrash();
    }
    // Reached only if view_ holds a value outside the three cases. The switch has no default, so a
    // compiler can warn when a new view is not handled.
    return {};
}

// A request made while busy is dropped, not queued. Callers cannot count on the view having
// changed, which is why focusTemplateRow() still tests whether it finds its row.
void ReportTemplatesWorkspace::setView(TemplateLibraryView view) {
    if (isBusy()) return;
    view_ = view;
    render();
}

// Collects the weather variables to offer in the editor from the active templates, whichever view
// is shown, as there is no separate list of them here. With defaults "rain, wind" in one template
// and a definition of "temp, wind" in another, the result is "rain, temp, wind". It is empty when
// no active template is loaded.
QStringList ReportTemplatesWorkspace::availableMetrics() const {
    QSet<QString> metrics;
    if (controller_) {
        for (const auto &model : controller_->templates()) {
            for (const QString &metric : model.governance.defaultMetrics) metrics.insert(metric);
            for (const QString &metric : model.governance.definitionMetrics) metrics.insert(metric);
        }
    }
    QStringList sorted(metrics.begin(), metrics.end());
    // QSet has no stable order, so without sorting the choices could change places from one call
    // to the next. The comparison is case-sensitive: capitals come before small letters.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Brings the whole workspace in line with the controller and view_, and can be called as often as
// needed. The test for a controller also covers renderRows(), which uses it without a test of its
// own.
void ReportTemplatesWorkspace::render() {
    if (!controller_) return;
    const bool busy = isBusy();
    const auto active = controller_->templates();
    const auto &summary = controller_->summary();
    // Before the first load went through the counts are unknown, not zero.
    const bool loaded = summary.has_value();
    // The archived and trash lists come from a load of their own, so their counts become known at
    // another moment than the summary's.
    const bool lifecycle = controller_->hasTemplateLifecycle();
    // "Available" takes the total from the summary and "Loaded" the length of the list held here,
    // so the two can differ: with 40 in the summary and 25 in the list they show 40 and 25.
    overview_->setMetricValues({countText(summary ? summary->templatesCount : active.size(), loaded),
                                countText(active.size(), loaded), QStringLiteral("Controlled")});
    newTemplate_->setVisible(view_ == TemplateLibraryView::active);
    newTemplate_->setEnabled(!busy);
    // Same order as viewDefinitions. The active count is known once either load went through; the
    // other two need the lifecycle load, whatever the summary says.
    const QString counts[] = {countText(active.size(), loaded || lifecycle),
                              countText(controller_->archivedTemplates().size(), lifecycle),
                              countText(controller_->templateTrash().size(), lifecycle)};
    const auto &leftOut = controller_->leftOut();
    // Also ordered by the enum's values, as it is indexed with int(view_): the note speaks of the
    // entries left out of the shown list, not of the other two.
    const qsizetype viewLeftOut[] = {leftOut.templates, leftOut.archivedTemplates, leftOut.templateTrash};
    const auto note = listLeftOutText(qsizetype(maxListEntriesKept), viewLeftOut[int(view_)], QStringLiteral("templates"));
    leftOutNote_->setText(note.value_or(QString()));
    // Without a note the label is hidden, not just emptied, so that it leaves no blank line above
    // the list.
    leftOutNote_->setVisible(note.has_value());
    for (int i = 0; i < viewButtons_.size(); ++i) {
        viewButtons_[i]->setText(QString::fromLatin1(viewDefinitions[i].label) + QStringLiteral("  ") + counts[i]);
        viewButtons_[i]->setChecked(viewDefinitions[i].view == view_);
        viewButtons_[i]->setEnabled(!busy);
    }
    progress_->setVisible(controller_->isLoadingTemplateLifecycle());
    renderRows();
    // renderRows() leaves the existing row widgets alone when their key is unchanged, and the busy
    // state is not part of that key. Without this loop the buttons of such rows would keep the
    // state they had when they were built.
    for (QPushButton *button : std::as_const(rowButtons_)) button->setEnabled(!busy);
}

// Both tests are needed: emptyState_ keeps its last kind while the stack shows the rows, so after
// a recovered failure the kind alone would still say failed.
bool ReportTemplatesWorkspace::showsLoadFailure() const {
    return listStack_->currentWidget() == emptyState_ && emptyState_->kind() == StateView::Kind::failed;
}

// Shows either the rows of the current view or the state page. Its order matters: the empty case
// is settled first, then the key decides whether the rows on screen can stay.
void ReportTemplatesWorkspace::renderRows() {
    const auto rows = visibleTemplates();
    // An outage must not read as an empty library.
    const LoadPresentation load =
        presentLoad(loadFacts(controller_->isLoading(), !controller_->templates().isEmpty(),
                              controller_->loadFailure()));
    if (rows.isEmpty()) {
        // Forgets the key, so the rows are built anew when the list fills again. The old row
        // widgets stay inside rowsScroll_ until then, which keeps the pointers in rowButtons_
        // valid for the loop at the end of render().
        shownRowsKey_.clear();
        if (load.kind == LoadPresentation::Kind::failed) {
            emptyState_->showFailure(load, QStringLiteral("Report templates could not be loaded"));
        } else {
            const ViewDefinition &definition = viewDefinitions[int(view_)];
            emptyState_->setState(StateView::Kind::empty, QString::fromLatin1(definition.emptyTitle),
                                  QString::fromLatin1(definition.emptyHint), QString(),
                                  QString::fromLatin1(definition.icon));
        }
        listStack_->setCurrentWidget(emptyState_);
        return;
    }
    // The view is part of the key because templateRowActions() depends on it: the same templates
    // may need other buttons in another view. Each row is set apart by a different control
    // character than the one between its fields.
    QString key = QString::number(int(view_));
    for (const auto &model : rows) key += QChar(0x1e) + rowKey(model);
    listStack_->setCurrentWidget(rowsScroll_);
    // Keeping the widgets also keeps the scroll position and the keyboard focus, which a rebuild
    // on each render() would lose.
    if (key == shownRowsKey_) return;
    shownRowsKey_ = key;
    // Emptied before the new content replaces the old, so that the list holds no pointers to
    // buttons of rows that are going away. buildRow() fills it again.
    rowButtons_.clear();
    auto *holder = new QWidget;
    rowsLayout_ = new QVBoxLayout(holder);
    rowsLayout_->setContentsMargins(0, 0, 6, 0);
    rowsLayout_->setSpacing(8);
    for (const auto &model : rows) rowsLayout_->addWidget(buildRow(model));
    // Takes up the spare height, so that a few rows stay at the top instead of being spread over
    // the area.
    rowsLayout_->addStretch(1);
    setScrolledContent(rowsScroll_, holder);
}

// Builds the card for one template: icon, title and tags, dates, then the actions allowed in the
// current view. It also adds the buttons it makes to rowButtons_, so it belongs to the rebuild in
// renderRows(), which empties that list first.
QWidget *ReportTemplatesWorkspace::buildRow(const ReportTemplateModel &model) {
    const auto &g = model.governance;
    auto *card = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                             [](const AppUiTheme &ui) { return ui.border; });
    // templateRow() looks the card up by this name, so the prefix has to be the same in both
    // places.
    card->setObjectName(QStringLiteral("reports-template-row-") + model.id);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 10);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    const bool amber = model.iconIsWarning();
    top->addWidget(new IconTile(model.icon, 36, 20, [](const AppUiTheme &ui) { return ui.panel; },
                                [](const AppUiTheme &ui) { return ui.border; },
                                [amber](const AppUiTheme &ui) { return amber ? ui.warning : ui.primary; }),
                   0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    auto *title = new ElidedLabel(1, uiFont(13, QFont::Bold), textTone());
    title->setText(model.title);
    titleLine->addWidget(title, 1);
    titleLine->addWidget(reportSmallTag(templateOwnershipTag(g.system, g.isOwner, g.isPublic)));
    texts->addLayout(titleLine);
    if (!model.subtitle.trimmed().isEmpty()) {
        auto *subtitle = new ElidedLabel(2, uiFont(12.5), mutedTone());
        subtitle->setText(model.subtitle);
        texts->addWidget(subtitle);
    }
    auto *tags = new QWidget;
    auto *tagFlow = new FlowLayout(tags, 6, 6);
    QStringList tagTexts{model.category, model.frequency};
    // Sharing and version are tagged on custom templates only; for a system template the ownership
    // tag beside the title has to do.
    if (!g.system) {
        tagTexts << (g.isPublic ? QStringLiteral("Shared") : QStringLiteral("Private"))
                 << QStringLiteral("v") + QString::number(g.version);
    }
    if (g.isArchived) tagTexts << QStringLiteral("Archived");
    if (g.deletedAt) tagTexts << QStringLiteral("Trash");
    tagTexts << outputFormatTags(model.outputFormats);
    for (const QString &text : std::as_const(tagTexts)) tagFlow->addWidget(reportSmallTag(text));
    texts->addWidget(tags);
    if (g.isArchived && g.archivedAt) {
        auto *line = new ToneLabel(QStringLiteral("Archived ") + formatLifecycleTimestamp(*g.archivedAt),
                                   uiFont(12), mutedTone());
        texts->addWidget(line);
    }
    if (g.deletedAt) {
        // The deletion date alone decides whether this line appears. A trashed template without a
        // purge date still gets one, saying that the deadline is unknown.
        auto *line = new ToneLabel(g.purgeAt ? QStringLiteral("Recoverable until ") + formatLifecycleTimestamp(*g.purgeAt)
                                             : QStringLiteral("Purge deadline not provided by the server."),
                                   uiFont(12), mutedTone());
        line->setObjectName(QStringLiteral("reports-template-purge-") + model.id);
        texts->addWidget(line);
    }
    top->addLayout(texts, 1);
    column->addLayout(top);

    const auto actions = templateRowActions(rowFacts(model), view_);
    if (!actions.isEmpty()) {
        auto *line = new QFrame;
        AppTheme::setRole(line, AppWidgetRole::divider);
        column->addWidget(line);
        // Right-aligned, wrapping where the row is narrow.
        auto *stripHolder = new QWidget;
        auto *strip = new FlowLayout(stripHolder, 6, 6);
        strip->setAlignment(Qt::AlignRight);
        for (TemplateRowAction action : actions) {
            QPushButton *button = nullptr;
            // Each case has to set `button`, as the lines after the switch use it without a test.
            // A new action therefore needs its own case here.
            switch (action) {
            case TemplateRowAction::edit:
                button = actionButton(QStringLiteral("Edit"), QStringLiteral("edit"),
                                      QStringLiteral("reports-template-edit-") + model.id);
                // The handler holds its own copy of the model, so it acts on the template as this
                // row showed it, even if the controller's lists have changed since. The returned
                // task is dropped: a QCoro task starts at once and runs on without its handle.
                connect(button, &QPushButton::clicked, this, [this, model] { editTemplate(model); });
                break;
            case TemplateRowAction::clone:
                button = actionButton(QStringLiteral("Clone"), QStringLiteral("content_copy"),
                                      QStringLiteral("reports-template-clone-") + model.id);
                connect(button, &QPushButton::clicked, this, [this, model] { cloneTemplate(model); });
                break;
            case TemplateRowAction::visibility:
                // Label and icon name what the click will do, not the present state: a shared
                // template offers "Make Private". changeVisibility() derives its direction from
                // the same flag.
                button = actionButton(g.isPublic ? QStringLiteral("Make Private") : QStringLiteral("Share"),
                                      g.isPublic ? QStringLiteral("lock") : QStringLiteral("groups"),
                                      QStringLiteral("reports-template-visibility-") + model.id);
                connect(button, &QPushButton::clicked, this, [this, model] { changeVisibility(model); });
                break;
            case TemplateRowAction::archive:
                button = actionButton(g.isArchived ? QStringLiteral("Return to Active") : QStringLiteral("Archive"),
                                      g.isArchived ? QStringLiteral("unarchive") : QStringLiteral("inventory"),
                                      QStringLiteral("reports-template-archive-") + model.id);
                connect(button, &QPushButton::clicked, this, [this, model] { changeArchiveState(model); });
                break;
            case TemplateRowAction::trash:
                button = actionButton(QStringLiteral("Move to Trash"), QStringLiteral("delete"),
                                      QStringLiteral("reports-template-trash-") + model.id);
                connect(button, &QPushButton::clicked, this, [this, model] { moveTemplateToTrash(model); });
                break;
            case TemplateRowAction::restore:
                button = actionButton(QStringLiteral("Restore"), QStringLiteral("restore"),
                                      QStringLiteral("reports-template-restore-") + model.id);
                connect(button, &QPushButton::clicked, this, [this, model] { restoreTemplateFromTrash(model); });
                break;
            }
            // Covers rows built while a change is under way; render() sets the state again on its
            // later passes.
            button->setEnabled(!isBusy());
            rowButtons_ << button;
            strip->addWidget(button);
        }
        column->addWidget(stripHolder);
    }
    return card;
}

// Finds a row's card by its object name, or gives null when no rows were built yet or none has
// this id.
QWidget *ReportTemplatesWorkspace::templateRow(const QString &templateId) const {
    QWidget *holder = rowsScroll_->widget();
    return holder ? holder->findChild<QWidget *>(QStringLiteral("reports-template-row-") + templateId) : nullptr;
}

// Brings the keyboard to a template that was just saved, switching to the active view if needed.
// If the switch was refused or the list does not hold the template, it leaves the focus where it
// is.
void ReportTemplatesWorkspace::focusTemplateRow(const ReportTemplateModel &model) {
    if (view_ != TemplateLibraryView::active) setView(TemplateLibraryView::active);
    QWidget *row = templateRow(model.id);
    if (!row) return;
    // The rows were just built again: place them before scrolling to one.
    if (QWidget *holder = rowsScroll_->widget(); holder && holder->layout()) {
        const int viewportHeight = rowsScroll_->viewport()->height();
        // Gives the holder the size it will have in the scroll area: at least the viewport's
        // height, or more if the rows need it. With a viewport of 400, rows needing 900 get 900
        // and rows needing 150 get 400. Without this, the positions used for scrolling below would
        // be those from before the layout.
        holder->resize(rowsScroll_->viewport()->width(), qMax(holder->sizeHint().height(), viewportHeight));
        holder->layout()->activate();
    }
    QWidget *target = row;
    // Takes the first button that is enabled and reachable with Tab, so that the user can go on
    // from the row by keyboard.
    for (QPushButton *button : row->findChildren<QPushButton *>()) {
        if (button->isEnabled() && button->focusPolicy() & Qt::TabFocus) {
            target = button;
            break;
        }
    }
    // With no such button the card itself takes the focus. ClickFocus does not put it into the Tab
    // order.
    if (target == row) row->setFocusPolicy(Qt::ClickFocus);
    target->setFocus(Qt::OtherFocusReason);
    // Scrolls to the whole card, not just to the focused button at its bottom, and leaves 12
    // pixels above or below it.
    rowsScroll_->ensureWidgetVisible(row, 0, 12);
}

// Moves the focus only; view_ stays as it is, so the user remains in the list they were working
// in.
void ReportTemplatesWorkspace::focusView(TemplateLibraryView view) {
    // The row left the view shown: the keyboard goes to the view that holds
    // it now (its count grew), never to a neighbour's row.
    viewButtons_.value(int(view))->setFocus(Qt::OtherFocusReason);
}

// Shows one of the two texts in the snack bar, in the colour that fits the outcome; without a host
// the message is dropped. Callers that know the outcome beforehand pass an empty string for the
// text that cannot be shown.
void ReportTemplatesWorkspace::showOperationResult(bool succeeded, const QString &success, const QString &failure) {
    auto *host = SnackBarHost::of(this);
    if (!host) return;
    // Takes away the message still on screen first, so the result shown belongs to the latest
    // action.
    host->hideCurrent();
    host->show(succeeded ? success : failure,
               succeeded ? SnackBarHost::successColor : SnackBarHost::failureColor, SnackBarHost::defaultDurationMs);
}

namespace {

using SavedTemplate = std::shared_ptr<std::optional<ReportTemplateModel>>;

// Runs one change for an open dialog: none when saved (kept in `saved`),
// else the sentence the dialog shows: the controller's reason (a refusal, or
// that a lost answer may have saved it), or `fallback`.
QCoro::Task<std::optional<QString>> sendTemplateChange(
    QPointer<ReportsController> controller, std::function<QCoro::Task<std::optional<ReportTemplateModel>>()> call,
    SavedTemplate saved, QString fallback) {
    if (!controller || controller->isDisposed()) co_return fallback;
    // `call` is a parameter and so lives in this coroutine's frame until the end, together with
    // the controller and payload it captured. The test just above lets it use the controller
    // without one of its own.
    auto task = call();
    auto result = co_await std::move(task);
    if (result) {
        *saved = std::move(result);
        co_return std::nullopt;
    }
    // Tested again because the controller may have gone during the wait, and its error is read
    // next.
    if (!controller || controller->isDisposed()) co_return fallback;
    co_return controller->error().value_or(fallback);
}

// A template form its user left to sign in again: which form, on which
// template, and what was typed in it (a clone's form holds its name only).
struct KeptTemplateForm {
    // Tells reopenKeptForm() which dialog to open. `source` stays empty for a new template, while
    // edit and clone cannot be reopened without it.
    enum class Form { create, edit, clone };
    Form form = Form::create;
    std::optional<ReportTemplateModel> source;
    ReportTemplateUpsertPayload typed;
};
// Used for keeping as well as for taking back, so both have to go through this one constant. The
// three forms share the name and are told apart by KeptTemplateForm::form.
const QString keptFormName = QStringLiteral("reports/template-form");

// Makes the function a dialog calls to keep its input. The account is fixed when the dialog opens,
// not when the input is kept, so the text stays with the user who typed it even if nobody is
// signed in by then.
std::function<void(ReportTemplateUpsertPayload)> keepingTyped(qint64 account, KeptTemplateForm::Form form,
                                                              std::optional<ReportTemplateModel> source) {
    return [account, form, source](ReportTemplateUpsertPayload typed) {
        KeptForms::keep(keptFormName, account, KeptTemplateForm{form, source, std::move(typed)});
    };
}

} // namespace

// Opens the form that was kept for the account now signed in, filled as it was left; with nothing
// kept for that account it does nothing. An edit or clone continues on the template as it was when
// its dialog opened, not on a newly loaded one.
void ReportTemplatesWorkspace::reopenKeptForm() {
    auto kept = KeptForms::take<KeptTemplateForm>(keptFormName, AuthScope::signedInAccount(this));
    if (!kept) return;
    switch (kept->form) {
    case KeptTemplateForm::Form::create: createTemplate(std::move(kept->typed)); break;
    case KeptTemplateForm::Form::edit:
        if (kept->source) editTemplate(std::move(*kept->source), std::move(kept->typed));
        break;
    case KeptTemplateForm::Form::clone:
        if (kept->source) cloneTemplate(std::move(*kept->source), std::move(kept->typed.name));
        break;
    }
}

// Opens the editor for a new template, blank or filled with `typed`. The request to the controller
// is made by the dialog through `send`, so this coroutine waits for the dialog to close and then
// looks in `saved` for the outcome.
QCoro::Task<void> ReportTemplatesWorkspace::createTemplate(std::optional<ReportTemplateUpsertPayload> typed) {
    QPointer<ReportTemplatesWorkspace> self(this);
    const QStringList metrics = availableMetrics();
    // Variables chosen before are offered again even without the catalog.
    if (metrics.isEmpty() && (!typed || typed->metrics.isEmpty())) {
        showOperationResult(false, QString(),
                            QStringLiteral("No weather-variable catalog is currently available. Refresh the workspace "
                                           "and try again."));
        co_return;
    }
    // Shared between this coroutine and the send action, which is copied into the dialog: the
    // controller's result comes in there and is read here after the dialog closes.
    auto saved = std::make_shared<std::optional<ReportTemplateModel>>();
    QPointer<ReportsController> controller = controller_;
    // Captures the controller and not this widget, so that a request can still finish when the
    // workspace is gone.
    auto send = [controller, saved](ReportTemplateUpsertPayload payload) {
        return sendTemplateChange(
            controller,
            [controller, payload] { return controller->createTemplate(payload); }, saved,
            QStringLiteral("The report template could not be created. Review the workspace error and try again."));
    };
    auto dialog = ReportTemplateEditorDialog::ask(
        this, metrics, std::nullopt, send, std::move(typed),
        keepingTyped(AuthScope::signedInAccount(this), KeptTemplateForm::Form::create, std::nullopt));
    co_await std::move(dialog);
    // Runs after a cancel as well as after a save, and before the test of `self`, as it needs the
    // controller only.
    if (controller) controller->endTemplateAction();
    // An empty `saved` means that the user gave up. No message follows, since refusals were
    // already shown in the dialog.
    if (!self || !*saved) co_return;
    showOperationResult(true, QStringLiteral("Report template created."), QString());
    focusTemplateRow(**saved);
}

// Takes the model by value because the coroutine outlives the click: the row whose handler passed
// it may be rebuilt while the dialog is open, and a reference into it would then dangle.
QCoro::Task<void> ReportTemplatesWorkspace::editTemplate(ReportTemplateModel model,
                                                         std::optional<ReportTemplateUpsertPayload> typed) {
    if (!model.governance.canEdit) co_return;
    QPointer<ReportTemplatesWorkspace> self(this);
    auto saved = std::make_shared<std::optional<ReportTemplateModel>>();
    QPointer<ReportsController> controller = controller_;
    // Carries the model as it was when the dialog opened, so a retry after a refusal is again
    // based on that same state.
    auto send = [controller, saved, model](ReportTemplateUpsertPayload payload) {
        return sendTemplateChange(
            controller,
            [controller, model, payload] { return controller->updateTemplate(model, payload); }, saved,
            QStringLiteral("The report template could not be updated. It may have changed after it was loaded."));
    };
    auto dialog = ReportTemplateEditorDialog::ask(
        this, availableMetrics(), model, send, std::move(typed),
        keepingTyped(AuthScope::signedInAccount(this), KeptTemplateForm::Form::edit, model));
    co_await std::move(dialog);
    if (!self || !*saved) co_return;
    showOperationResult(true, QStringLiteral("Report template updated."), QString());
    focusTemplateRow(**saved);
}

// Asks for a name and has the controller make the copy. System templates and those without a uuid
// are turned away before a dialog opens.
QCoro::Task<void> ReportTemplatesWorkspace::cloneTemplate(ReportTemplateModel model, std::optional<QString> typedName) {
    if (model.governance.system || !model.governance.uuid) co_return;
    QPointer<ReportTemplatesWorkspace> self(this);
    auto saved = std::make_shared<std::optional<ReportTemplateModel>>();
    QPointer<ReportsController> controller = controller_;
    auto send = [controller, saved, model](QString name) {
        return sendTemplateChange(
            controller, [controller, model, name] { return controller->cloneTemplate(model, name); }, saved,
            QStringLiteral("The report template could not be cloned."));
    };
    // Fits the name-only dialog to the common way of keeping a form: the name goes into an
    // otherwise default payload, and reopenKeptForm() reads just that name back.
    auto keepName = [keep = keepingTyped(AuthScope::signedInAccount(this), KeptTemplateForm::Form::clone, model)](
                        QString name) {
        ReportTemplateUpsertPayload typed;
        typed.name = std::move(name);
        keep(std::move(typed));
    };
    auto dialog = ReportTemplateCloneDialog::ask(this, model, send, std::move(typedName), keepName);
    co_await std::move(dialog);
    if (controller) controller->endTemplateAction();
    if (!self || !*saved) co_return;
    showOperationResult(true, QStringLiteral("Private template copy created."), QString());
    focusTemplateRow(**saved);
}

// Asks, then sets the opposite of the sharing state the row showed. The target is fixed before the
// question, so the text the user agrees to and the request sent cannot differ.
QCoro::Task<void> ReportTemplatesWorkspace::changeVisibility(ReportTemplateModel model) {
    if (!model.governance.canTogglePublic) co_return;
    QPointer<ReportTemplatesWorkspace> self(this);
    const bool makePublic = !model.governance.isPublic;
    ReportQuestion question;
    if (makePublic) {
        question = {QStringLiteral("Share Report Template?"),
                    QStringLiteral("This will make the template visible to authenticated TOVRAN Admin and Staff users. "
                                   "It will not be exposed to citizens or the public internet."),
                    QStringLiteral("Share Template"), QStringLiteral("groups"),
                    QStringLiteral("report-template-visibility-confirm")};
    } else {
        question = {QStringLiteral("Make Template Private?"),
                    QStringLiteral("This will remove shared access. The template will remain available to its owner "
                                   "and administrators according to the server's authorization rules."),
                    QStringLiteral("Make Private"), QStringLiteral("lock"),
                    QStringLiteral("report-template-visibility-confirm")};
    }
    auto ask = askReportQuestion(this, question);
    const bool confirmed = co_await std::move(ask);
    // `self` has to be tested first: controller_ is a member, and reading it after this widget was
    // destroyed would be invalid.
    if (!self || !confirmed || !controller_) co_return;
    auto call = controller_->setTemplateVisibility(model, makePublic);
    const auto saved = co_await std::move(call);
    if (!self) co_return;
    showOperationResult(saved.has_value(),
                        makePublic ? QStringLiteral("Template shared with TOVRAN users.")
                                   : QStringLiteral("Template is now private."),
                        QStringLiteral("Template visibility could not be changed."));
}

// Has three outcomes: false when the user owns the template and needs no override, true when an
// override was confirmed, and none when it was declined. Callers must test the optional itself; an
// owner's false means go on, not stop.
QCoro::Task<std::optional<bool>> ReportTemplatesWorkspace::resolveAdministrativeOverride(ReportTemplateModel model,
                                                                                          QString verb) {
    if (model.governance.isOwner) co_return false;
    const QString owner = templateOwnerForOverride(model.governance.ownerName);
    auto ask = askReportQuestion(this, {QStringLiteral("Administrative Override Required"),
                                        administrativeOverrideText(owner, verb),
                                        QStringLiteral("Request Administrative Override"),
                                        QStringLiteral("admin_panel_settings"),
                                        QStringLiteral("report-template-admin-override-confirm")});
    // Nothing after this wait touches a member, so no test of `this` is needed here; the callers
    // test their own `self` when they resume. Code added below that uses the widget would need
    // such a test.
    const bool confirmed = co_await std::move(ask);
    if (!confirmed) co_return std::nullopt;
    co_return true;
}

// Moves a template into the archive or back, depending on the state its row showed. Someone who is
// not the owner answers two questions: the action itself, then the override.
QCoro::Task<void> ReportTemplatesWorkspace::changeArchiveState(ReportTemplateModel model) {
    // Refers to this coroutine's own copy of the model, so it stays valid across the waits below.
    const auto &g = model.governance;
    if (g.system || !g.canArchive || g.deletedAt) co_return;
    QPointer<ReportTemplatesWorkspace> self(this);
    const bool archive = !g.isArchived;
    const ReportQuestion question =
        archive ? ReportQuestion{QStringLiteral("Archive Report Template?"),
                                 QStringLiteral("Archiving removes this template from the active library without "
                                                "deleting it. It can be returned to the active library later."),
                                 QStringLiteral("Archive"), QStringLiteral("inventory"),
                                 QStringLiteral("report-template-archive-confirm")}
                : ReportQuestion{QStringLiteral("Return Template to Active Library?"),
                                 QStringLiteral("This will return the archived template to the active template "
                                                "library. Its saved definition and version history remain "
                                                "authoritative on the server."),
                                 QStringLiteral("Return to Active"), QStringLiteral("unarchive"),
                                 QStringLiteral("report-template-unarchive-confirm")};
    auto ask = askReportQuestion(this, question);
    const bool confirmed = co_await std::move(ask);
    if (!self || !confirmed) co_return;
    auto overrideTask = resolveAdministrativeOverride(model, archive ? QStringLiteral("archive") : QStringLiteral("unarchive"));
    const auto administrativeOverride = co_await std::move(overrideTask);
    // `!administrativeOverride` is true only when the override was declined. The value inside,
    // false for an owner, is handed on to the controller in the next call.
    if (!self || !administrativeOverride || !controller_) co_return;
    auto call = controller_->setTemplateArchived(model, archive, *administrativeOverride);
    const auto saved = co_await std::move(call);
    if (!self) co_return;
    if (archive) {
        showOperationResult(saved.has_value(), QStringLiteral("Report template archived."),
                            QStringLiteral("The report template could not be archived."));
        // After archiving, the focus goes to a view button, as the template is no longer in the
        // active list; after a return, focusTemplateRow() can go to the row itself.
        if (saved) focusView(TemplateLibraryView::archived);
    } else {
        showOperationResult(saved.has_value(), QStringLiteral("Report template returned to the active library."),
                            QStringLiteral("The report template could not be returned to the active library."));
        if (saved) focusTemplateRow(*saved);
    }
}

// Asks, settles the override and moves the template to the trash. System templates, those the user
// may not delete and those already in the trash are turned away without a question.
QCoro::Task<void> ReportTemplatesWorkspace::moveTemplateToTrash(ReportTemplateModel model) {
    const auto &g = model.governance;
    if (g.system || !g.canDelete || g.deletedAt) co_return;
    QPointer<ReportTemplatesWorkspace> self(this);
    auto ask = askReportQuestion(
        this, {QStringLiteral("Move Report Template to Trash?"),
               QStringLiteral("This does not permanently delete the template. The server will move it to Trash under the "
                              "configured retention policy. It can be restored before its purge deadline."),
               QStringLiteral("Move to Trash"), QStringLiteral("delete"), QStringLiteral("report-template-trash-confirm"),
               true});
    const bool confirmed = co_await std::move(ask);
    if (!self || !confirmed) co_return;
    auto overrideTask = resolveAdministrativeOverride(model, QStringLiteral("move to Trash"));
    const auto administrativeOverride = co_await std::move(overrideTask);
    if (!self || !administrativeOverride || !controller_) co_return;
    auto call = controller_->trashTemplate(model, *administrativeOverride);
    const auto trashed = co_await std::move(call);
    if (!self) co_return;
    // The controller's answer can be empty as well as false; value_or treats both as a failure, so
    // success is reported on a clear true only.
    showOperationResult(trashed.value_or(false), QStringLiteral("Report template moved to Trash."),
                        QStringLiteral("The report template could not be moved to Trash."));
    if (trashed.value_or(false)) focusView(TemplateLibraryView::trash);
}

// Brings a template back from the trash and then shows it in the active view. The question is
// given the purge date, which may be missing, so its text has to cope with both cases.
QCoro::Task<void> ReportTemplatesWorkspace::restoreTemplateFromTrash(ReportTemplateModel model) {
    const auto &g = model.governance;
    if (g.system || !g.deletedAt) co_return;
    QPointer<ReportTemplatesWorkspace> self(this);
    auto ask = askReportQuestion(this, {QStringLiteral("Restore Report Template?"), restoreTemplateText(g.purgeAt),
                                        QStringLiteral("Restore Template"), QStringLiteral("restore"),
                                        QStringLiteral("report-template-restore-confirm")});
    const bool confirmed = co_await std::move(ask);
    if (!self || !confirmed) co_return;
    auto overrideTask = resolveAdministrativeOverride(model, QStringLiteral("restore"));
    const auto administrativeOverride = co_await std::move(overrideTask);
    if (!self || !administrativeOverride || !controller_) co_return;
    auto call = controller_->restoreTemplate(model, *administrativeOverride);
    const auto restored = co_await std::move(call);
    if (!self) co_return;
    showOperationResult(restored.has_value(), QStringLiteral("Report template restored."),
                        QStringLiteral("The report template could not be restored."));
    // Uses the model the controller returned, not the one from the trash row. focusTemplateRow()
    // leaves the trash view for the active one before it looks for the row.
    if (restored) focusTemplateRow(*restored);
}

} // namespace tovran
