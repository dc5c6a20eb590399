/*
 * Shows generated reports as an overview panel with counts beside or above a panel that holds
 * either the report list or a state message. Data flows one way: render reads lists, counts and
 * load status from the controller, takes the chosen view and running actions from the page state,
 * and writes both into the widgets. User actions go the other way through callbacks, which change
 * nothing here by themselves; the result shows at the next render. One list widget serves both the
 * active and the archived view, so what is on top of the stack and which rows it holds must change
 * together.
 */
#include "features/reports/widgets/generated_reports_workspace.h"

#include "core/network/reply_on_worker.h"
#include "features/reports/controllers/reports_controller.h"
#include "features/reports/widgets/generated_report_list.h"
#include "features/reports/widgets/reports_view_rules.h"
#include "features/reports/widgets/reports_workspace_parts.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/load_state.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/ui_font.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>

namespace tovran {

namespace {

// A few rows.
constexpr int minimumListHeight = 200;

// Makes one half of the Active/Archived switch. The button has no parent until the caller adds it
// to a layout, and the key becomes its object name.
QPushButton *segment(const QString &text, const QString &icon, const QString &key) {
    auto *button = new QPushButton(text);
    button->setObjectName(key);
    button->setCheckable(true);
    // Keeps Enter from pressing this button by default when the page sits inside a dialog.
    button->setAutoDefault(false);
    styleButton(button, ButtonKind::outlined, icon);
    // Tinted when chosen, as the other view switches of the page.
    AppTheme::setRole(button, AppWidgetRole::chip);
    button->setFixedHeight(32);
    return button;
}

} // namespace

// Builds every child once; later renders only change their contents. The heading and note start
// blank because the closing render fills them. With a null controller that render returns at once,
// and the empty state, first in the stack, stays on top.
GeneratedReportsWorkspace::GeneratedReportsWorkspace(ReportsController *controller, QWidget *parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("generatedReportsWorkspace"));
    auto *layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The three labels fix the order of the values: render must hand over today, active and
    // archived counts in this same order.
    overview_ = new ReportOverviewPanel(
        QStringLiteral("folder_copy"), QStringLiteral("Generated Reports"),
        QStringLiteral("Generated artifacts are immutable. Archived reports remain recoverable for one year before "
                       "permanent removal."),
        {QStringLiteral("Today"), QStringLiteral("Active"), QStringLiteral("Archived")});
    connect(overview_, &ReportOverviewPanel::buildNewReport, this, &GeneratedReportsWorkspace::buildNewReport);
    layout->addWidget(overview_);

    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    heading_ = new ReportPanelHeading(QString(), QString());
    auto *toggle = new QWidget;
    toggle->setObjectName(QStringLiteral("generated-report-lifecycle-view"));
    auto *toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(0);
    activeSegment_ = segment(QStringLiteral("Active"), QStringLiteral("folder_open"),
                             QStringLiteral("generated-report-view-active"));
    archivedSegment_ = segment(QStringLiteral("Archived"), QStringLiteral("inventory"),
                               QStringLiteral("generated-report-view-archived"));
    // A click flips the button's own check mark before this runs, and the two buttons are not in
    // an exclusive group. Render sets both marks from the page state, which is what keeps exactly
    // one checked.
    connect(activeSegment_, &QPushButton::clicked, this, [this] {
        if (onShowArchivedChanged) onShowArchivedChanged(false);
    });
    connect(archivedSegment_, &QPushButton::clicked, this, [this] {
        if (onShowArchivedChanged) onShowArchivedChanged(true);
    });
    toggleRow->addWidget(activeSegment_);
    toggleRow->addWidget(archivedSegment_);
    heading_->setTrailing(toggle);
    column->addWidget(heading_);

    leftOutNote_ = new ToneLabel(QString(), uiFont(12.5, QFont::DemiBold), mutedTone());
    leftOutNote_->setObjectName(QStringLiteral("generatedReportsLeftOut"));
    // Without this the label would guess the format and could read the text as markup.
    leftOutNote_->setTextFormat(Qt::PlainText);
    leftOutNote_->setWordWrap(true);
    leftOutNote_->hide();
    column->addWidget(leftOutNote_);

    listStack_ = new QStackedWidget;
    emptyState_ = new StateView;
    emptyState_->setObjectName(QStringLiteral("generatedReportsState"));
    connect(emptyState_, &StateView::actionTriggered, this, [this] {
        if (controller_) controller_->loadReports();
    });
    listStack_->addWidget(emptyState_);
    list_ = new GeneratedReportList;
    list_->setObjectName(QStringLiteral("generatedReportsList"));
    // The page scrolls before the list shrinks below a few rows.
    list_->setMinimumHeight(minimumListHeight);
    // The second argument is the wanted state, not the current one: a report with isArchived true
    // is sent with false, which asks for a restore.
    connect(list_, &GeneratedReportList::archiveRequested, this, [this](const GeneratedReportModel &report) {
        if (onSetArchived) onSetArchived(report, !report.isArchived);
    });
    connect(list_, &GeneratedReportList::downloadRequested, this, [this](const GeneratedReportModel &report) {
        if (onDownload) onDownload(report);
    });
    listStack_->addWidget(list_);
    column->addWidget(listStack_, 1);
    listPanel_ = new AppPanel(list, QMargins(16, 16, 16, 16));
    layout->addWidget(listPanel_, 1);
    render({});
}

// True only while the failure message is what the user sees. If a reload fails while the chosen
// view still has rows, the list stays on top and this returns false.
bool GeneratedReportsWorkspace::showsLoadFailure() const {
    return listStack_->currentWidget() == emptyState_ && emptyState_->kind() == StateView::Kind::failed;
}

// Each branch must undo the limits the other one set, since the same panel passes between both
// layouts as the width changes. The cast holds because the constructor installs a QBoxLayout.
void GeneratedReportsWorkspace::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    auto *layout = static_cast<QBoxLayout *>(this->layout());
    if (reportsOverviewBeside(event->size().width())) {
        layout->setDirection(QBoxLayout::LeftToRight);
        // Fixes minimum and maximum width alike, so the other branch has to release both. Side by
        // side at a width of 1200, the list panel gets 1200 - 330 - 12 = 858.
        overview_->setFixedWidth(330);
        overview_->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        layout->setDirection(QBoxLayout::TopToBottom);
        overview_->setMinimumWidth(0);
        overview_->setMaximumWidth(QWIDGETSIZE_MAX);
        // Stacked, the overview takes no more than its preferred height and leaves the rest to the
        // list.
        overview_->setMaximumHeight(overview_->sizeHint().height());
    }
}

void GeneratedReportsWorkspace::render(const PageState &state) {
    if (!controller_) return;
    const auto active = controller_->recentReports();
    const auto archived = controller_->archivedReports();
    const auto &summary = controller_->summary();
    // Before the first load went through the counts are unknown, not zero.
    const bool loaded = summary.has_value();
    const auto &leftOut = controller_->leftOut();
    // The server's counts, as "Today" is: a list cut to what a page keeps
    // still counts every report the server holds.
    overview_->setMetricValues({countText(summary ? summary->generatedToday : 0, loaded),
                                listCountText(active.size(), leftOut.recentReports, loaded),
                                listCountText(archived.size(), leftOut.archivedReports, loaded)});
    // The note covers the chosen view only, while the counts above cover both. No value means
    // nothing to tell, and the label then takes no room.
    const auto note = listLeftOutText(qsizetype(maxListEntriesKept),
                                      state.showArchived ? leftOut.archivedReports : leftOut.recentReports,
                                      QStringLiteral("reports"));
    leftOutNote_->setText(note.value_or(QString()));
    leftOutNote_->setVisible(note.has_value());
    heading_->setTexts(state.showArchived ? QStringLiteral("Archived Generated Reports")
                                          : QStringLiteral("Active Generated Reports"),
                       state.showArchived ? QStringLiteral("Restore a report before its one-year removal deadline.")
                                          : QStringLiteral("Download or archive current immutable report artifacts."));
    // setChecked does not emit clicked, so updating the marks here cannot call back into
    // onShowArchivedChanged.
    activeSegment_->setChecked(!state.showArchived);
    archivedSegment_->setChecked(state.showArchived);

    const auto &reports = state.showArchived ? archived : active;
    if (reports.isEmpty()) {
        // Held data is judged over both lists: with 3 active reports and an empty archive, the
        // archived view still reports that something is loaded. Only a failed result replaces the
        // plain empty wording.
        const LoadPresentation load = presentLoad(
            loadFacts(controller_->isLoading(), !active.isEmpty() || !archived.isEmpty(), controller_->loadFailure()));
        if (load.kind == LoadPresentation::Kind::failed) {
            emptyState_->showFailure(load, QStringLiteral("Generated reports could not be loaded"));
        } else if (state.showArchived) {
            emptyState_->setState(StateView::Kind::empty, QStringLiteral("No archived reports"),
                                  QStringLiteral("Archived reports will appear here until restored or permanently "
                                                 "removed."),
                                  QString(), QStringLiteral("inventory"));
        } else {
            emptyState_->setState(StateView::Kind::empty, QStringLiteral("No active generated reports"),
                                  QStringLiteral("Build a report to create the first immutable artifact."), QString(),
                                  QStringLiteral("folder_open"));
        }
        // Drops the rows of the view shown before, so the hidden list does not keep active reports
        // while the archive is chosen.
        list_->setReports({});
        listStack_->setCurrentWidget(emptyState_);
        return;
    }
    list_->setReports(reports);
    list_->setActivity(state.downloadingId, state.archivingId);
    listStack_->setCurrentWidget(list_);
}

// Call it after the render that shows the report's view. It returns false without touching the
// focus when the state message is on top, and also when the list does not hold the id.
bool GeneratedReportsWorkspace::focusReport(qint64 reportId) {
    return listStack_->currentWidget() == list_ && list_->focusReport(reportId);
}

// Moves only the keyboard focus; the chosen view and the check marks stay as they are.
void GeneratedReportsWorkspace::focusLifecycleView(bool archived) {
    (archived ? archivedSegment_ : activeSegment_)->setFocus(Qt::OtherFocusReason);
}

} // namespace tovran
