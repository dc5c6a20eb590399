#include "features/reports/widgets/generated_reports_workspace.h"

#include "core/network/reply_on_worker.h"
#include "features/reports/controllers/reports_controller.h"
#include "features/reports/widgets/reports_view_rules.h"
#include "features/reports/widgets/reports_workspace_parts.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/button_busy_indicator.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/load_state.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/ui_font.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QScrollArea>
#include <QStackedWidget>

namespace tovran {

namespace {

QPushButton *segment(const QString &text, const QString &icon, const QString &key) {
    auto *button = new QPushButton(text);
    button->setObjectName(key);
    button->setCheckable(true);
    button->setAutoDefault(false);
    styleButton(button, ButtonKind::outlined, icon);
    // Tinted when chosen, as the other view switches of the page.
    AppTheme::setRole(button, AppWidgetRole::chip);
    button->setFixedHeight(32);
    return button;
}

QString rowsKey(const QList<GeneratedReportModel> &reports, const GeneratedReportsWorkspace::PageState &state) {
    QStringList parts{QString::number(state.showArchived), QString::number(state.downloadingId.value_or(-1)),
                      QString::number(state.archivingId.value_or(-1))};
    for (const auto &report : reports) {
        parts << QString::number(report.id) << report.reportNumber << report.title << report.scope() << report.format
              << report.status
              << QString::number(int(report.isArchived) | int(report.downloadAvailable()) << 1 | int(report.archiveAvailable()) << 2)
              << (report.purgeAt ? report.purgeAt->toString(Qt::ISODate) : QString());
    }
    return parts.join(QChar(0x1f));
}

} // namespace

GeneratedReportsWorkspace::GeneratedReportsWorkspace(ReportsController *controller, QWidget *parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("generatedReportsWorkspace"));
    auto *layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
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
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    heading_ = new ReportPanelHeading(QString(), QString());
    header->addWidget(heading_, 1);
    auto *toggle = new QWidget;
    toggle->setObjectName(QStringLiteral("generated-report-lifecycle-view"));
    auto *toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(0);
    activeSegment_ = segment(QStringLiteral("Active"), QStringLiteral("folder_open"),
                             QStringLiteral("generated-report-view-active"));
    archivedSegment_ = segment(QStringLiteral("Archived"), QStringLiteral("inventory"),
                               QStringLiteral("generated-report-view-archived"));
    connect(activeSegment_, &QPushButton::clicked, this, [this] {
        if (onShowArchivedChanged) onShowArchivedChanged(false);
    });
    connect(archivedSegment_, &QPushButton::clicked, this, [this] {
        if (onShowArchivedChanged) onShowArchivedChanged(true);
    });
    toggleRow->addWidget(activeSegment_);
    toggleRow->addWidget(archivedSegment_);
    header->addWidget(toggle, 0, Qt::AlignTop);
    column->addLayout(header);

    leftOutNote_ = new ToneLabel(QString(), uiFont(12.5, QFont::DemiBold), mutedTone());
    leftOutNote_->setObjectName(QStringLiteral("generatedReportsLeftOut"));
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
    rowsScroll_ = reportScrollArea();
    listStack_->addWidget(rowsScroll_);
    column->addWidget(listStack_, 1);
    listPanel_ = new AppPanel(list, QMargins(16, 16, 16, 16));
    layout->addWidget(listPanel_, 1);
    render({});
}

bool GeneratedReportsWorkspace::showsLoadFailure() const {
    return listStack_->currentWidget() == emptyState_ && emptyState_->kind() == StateView::Kind::failed;
}

void GeneratedReportsWorkspace::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    auto *layout = static_cast<QBoxLayout *>(this->layout());
    if (reportsOverviewBeside(event->size().width())) {
        layout->setDirection(QBoxLayout::LeftToRight);
        overview_->setFixedWidth(330);
        overview_->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        layout->setDirection(QBoxLayout::TopToBottom);
        overview_->setMinimumWidth(0);
        overview_->setMaximumWidth(QWIDGETSIZE_MAX);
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
    const auto note = listLeftOutText(qsizetype(maxListEntriesKept),
                                      state.showArchived ? leftOut.archivedReports : leftOut.recentReports,
                                      QStringLiteral("reports"));
    leftOutNote_->setText(note.value_or(QString()));
    leftOutNote_->setVisible(note.has_value());
    heading_->setTexts(state.showArchived ? QStringLiteral("Archived Generated Reports")
                                          : QStringLiteral("Active Generated Reports"),
                       state.showArchived ? QStringLiteral("Restore a report before its one-year removal deadline.")
                                          : QStringLiteral("Download or archive current immutable report artifacts."));
    activeSegment_->setChecked(!state.showArchived);
    archivedSegment_->setChecked(state.showArchived);

    const auto &reports = state.showArchived ? archived : active;
    if (reports.isEmpty()) {
        shownKey_.clear();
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
        listStack_->setCurrentWidget(emptyState_);
        return;
    }
    listStack_->setCurrentWidget(rowsScroll_);
    const QString key = rowsKey(reports, state);
    if (key == shownKey_) return;
    shownKey_ = key;
    auto *holder = new QWidget;
    auto *rows = new QVBoxLayout(holder);
    rows->setContentsMargins(0, 0, 6, 0);
    rows->setSpacing(8);
    for (const auto &report : reports) rows->addWidget(buildRow(report, state));
    rows->addStretch(1);
    // Keep the keyboard where it was: the rows are built again around it.
    QString focusedKey;
    if (QWidget *focused = focusWidget(); focused && rowsScroll_->isAncestorOf(focused))
        focusedKey = focused->objectName();
    const int scrolled = rowsScroll_->verticalScrollBar() ? rowsScroll_->verticalScrollBar()->value() : 0;
    setScrolledContent(rowsScroll_, holder);
    if (rowsScroll_->verticalScrollBar()) rowsScroll_->verticalScrollBar()->setValue(scrolled);
    if (!focusedKey.isEmpty()) {
        if (auto *again = holder->findChild<QWidget *>(focusedKey); again && again->isEnabled())
            again->setFocus(Qt::OtherFocusReason);
    }
}

QWidget *GeneratedReportsWorkspace::buildRow(const GeneratedReportModel &report, const PageState &state) {
    auto *card = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                             [](const AppUiTheme &ui) { return ui.border; });
    card->setObjectName(QStringLiteral("generated-report-row-") + QString::number(report.id));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(new IconTile(QStringLiteral("description"), 36, 20, [](const AppUiTheme &ui) { return ui.panel; },
                                [](const AppUiTheme &ui) { return ui.border; },
                                [](const AppUiTheme &ui) { return ui.primary; }),
                   0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *title = new ElidedLabel(1, uiFont(13, QFont::Bold), textTone());
    title->setText(report.title);
    texts->addWidget(title);
    auto *number = new ElidedLabel(1, uiFont(12.5), mutedTone());
    number->setText(report.reportNumber + QStringLiteral(" | ") + report.scope());
    texts->addWidget(number);
    if (report.isArchived && report.purgeAt) {
        auto *purge = new ToneLabel(QStringLiteral("Scheduled removal: ") + formatLifecycleTimestamp(*report.purgeAt),
                                    uiFont(12), mutedTone());
        purge->setObjectName(QStringLiteral("generated-report-purge-") + QString::number(report.id));
        texts->addWidget(purge);
    }
    row->addLayout(texts, 1);
    row->addWidget(reportSmallTag(report.format.toUpper()));
    row->addWidget(reportSmallTag(generatedReportStatusLabel(report.status)));
    if (report.isArchived) row->addWidget(reportSmallTag(QStringLiteral("Archived")));

    GeneratedReportRowFacts facts;
    facts.isArchived = report.isArchived;
    facts.canArchive = report.archiveAvailable();
    facts.downloadReady = report.downloadAvailable();
    facts.downloading = state.downloadingId == report.id;
    facts.archiving = state.archivingId == report.id;
    facts.pageBusy = state.downloadingId.has_value() || state.archivingId.has_value();
    const GeneratedReportButtons buttons = generatedReportButtons(facts);
    if (buttons.showsArchive) {
        auto *archive = new QPushButton(buttons.archiveLabel);
        archive->setObjectName((report.isArchived ? QStringLiteral("generated-report-restore-")
                                                  : QStringLiteral("generated-report-archive-")) +
                               QString::number(report.id));
        styleButton(archive, ButtonKind::outlined,
                    report.isArchived ? QStringLiteral("restore") : QStringLiteral("inventory"));
        archive->setFixedHeight(32);
        archive->setAutoDefault(false);
        archive->setEnabled(buttons.archiveEnabled);
        if (buttons.archiveBusy) (new ButtonBusyIndicator(archive))->setBusy(true);
        const bool toArchive = !report.isArchived;
        connect(archive, &QPushButton::clicked, this, [this, report, toArchive] {
            if (onSetArchived) onSetArchived(report, toArchive);
        });
        row->addWidget(archive);
    }
    auto *download = new QPushButton(buttons.downloadLabel);
    download->setObjectName(QStringLiteral("generated-report-download-") + QString::number(report.id));
    styleButton(download, ButtonKind::outlined, buttons.downloadIcon);
    download->setFixedHeight(32);
    download->setAutoDefault(false);
    download->setToolTip(buttons.downloadToolTip);
    download->setEnabled(buttons.downloadEnabled);
    if (buttons.downloadBusy) (new ButtonBusyIndicator(download))->setBusy(true);
    connect(download, &QPushButton::clicked, this, [this, report] {
        if (onDownload) onDownload(report);
    });
    row->addWidget(download);
    return card;
}

} // namespace tovran
