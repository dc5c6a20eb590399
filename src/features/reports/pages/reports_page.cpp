/*
 * Puts the Reports page together: a header of tabs and buttons, an error banner and a stack that
 * shows the first load, the templates, the builder or the generated reports. Actions change the
 * controller or the page's own state, and render() then brings the widgets in line with both.
 * Loading, archiving and downloading are coroutines that may outlive the page, so each checks a
 * guarded pointer after a wait before touching it again. The builder exists only while its tab is
 * open.
 */
#include "features/reports/pages/reports_page.h"

#include "features/reports/controllers/report_builder_run_controller.h"
#include "features/reports/controllers/reports_controller.h"
#include "features/reports/widgets/report_builder_workspace.h"
#include "features/reports/widgets/report_templates_workspace.h"
#include "features/reports/widgets/reports_workspace_parts.h"
#include "shared/platform/folder_opener.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/button_busy_indicator.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/kept_forms.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace tovran {

namespace {
// Milliseconds a message stays up; failures stay longest.
constexpr int archivedMessageMs = 5000;
constexpr int savedMessageMs = 6000;
constexpr int failureMessageMs = 8000;
} // namespace

// A tab of the header: its icon and label centred, the selected one filled
// with the selection colour and outlined in the primary colour.
class ReportsTabButton : public QPushButton {
public:
    ReportsTabButton(const ReportsTabDefinition &definition, QWidget *parent)
        : QPushButton(definition.label, parent), definition_(definition) {
        setObjectName(QStringLiteral("reports-tab-") + definition.key);
        setCheckable(true);
        setAutoDefault(false);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(40);
        setCompact(false);
    }
    // The width is fixed by the definition and not by the text, so paintEvent has to shorten a
    // label that does not fit.
    void setCompact(bool compact) { setFixedWidth(compact ? definition_.compactWidth : definition_.width); }
    ReportsTab tab() const { return definition_.tab; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppUiTheme ui = AppUiTheme::of(this);
        const bool selected = isChecked();
        QPainterPath shape;
        // Drawn one pixel inside the button, so the outline is not cut off at its edges.
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        QColor fill = selected ? ui.selected : ui.panel;
        // Hovering changes only an unselected tab; the selected one keeps its fill.
        if (underMouse() && !selected) fill = ui.panelMuted;
        painter.fillPath(shape, fill);
        // The border stays as it is under focus: the application's shared ring
        // shows it, and a wider border would be a second ring inside that one.
        painter.setPen(QPen(selected ? ui.primary : ui.border, 1));
        painter.drawPath(shape);
        const QColor foreground = selected ? ui.onSelected : ui.text;
        const QFont font = uiFont(13, selected ? QFont::Bold : QFont::DemiBold);
        const QFontMetrics metrics(font);
        const int iconSize = 18;
        const int gap = 6;
        // Leaves room for the icon, the gap and 16 pixels of margin: a button 150 wide gives the
        // label at most 150 - 18 - 6 - 16 = 110.
        const QString label = metrics.elidedText(text(), Qt::ElideRight, width() - iconSize - gap - 16);
        const int contentWidth = iconSize + gap + metrics.horizontalAdvance(label);
        // Icon and label are centred as one block: in a button 150 wide, a label of 76 makes a
        // block of 100, so the icon starts at 25 and the text at 49.
        const qreal left = (width() - contentWidth) / 2.0;
        MaterialIcon::paint(&painter, QRectF(left, (height() - iconSize) / 2.0, iconSize, iconSize), definition_.icon,
                            foreground);
        painter.setFont(font);
        painter.setPen(foreground);
        painter.drawText(QRectF(left + iconSize + gap, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    }

private:
    ReportsTabDefinition definition_;
};

ReportsPage::ReportsPage(QWidget *parent) : QWidget(parent), controller_(new ReportsController(nullptr, this)) {
    setObjectName(QStringLiteral("reportsPage"));
    // A window too small for the workspace scrolls the page as a whole: its
    // parts keep the room they need rather than running into each other.
    scroll_ = reportScrollArea();
    scroll_->setObjectName(QStringLiteral("reportsPageScroll"));
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scroll_);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    column->addWidget(buildBanner());

    body_ = new QStackedWidget;
    auto *spinner = new BusySpinner(28);
    auto *loadingBody = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loadingBody);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    firstLoad_ = new AppPanel(loadingBody, QMargins(16, 16, 16, 16));
    firstLoad_->setObjectName(QStringLiteral("reportsFirstLoad"));
    body_->addWidget(firstLoad_);
    templates_ = new ReportTemplatesWorkspace(controller_);
    connect(templates_, &ReportTemplatesWorkspace::buildNewReport, this, &ReportsPage::buildNewReport);
    body_->addWidget(templates_);
    builderHolder_ = new QWidget;
    auto *builderLayout = new QVBoxLayout(builderHolder_);
    builderLayout->setContentsMargins(0, 0, 0, 0);
    body_->addWidget(builderHolder_);
    generated_ = new GeneratedReportsWorkspace(controller_);
    connect(generated_, &GeneratedReportsWorkspace::buildNewReport, this, &ReportsPage::buildNewReport);
    // The returned task is dropped here and below: a QCoro task starts when called and runs on
    // without its handle. The report is taken by value, as the work goes on after this call
    // returns.
    generated_->onSetArchived = [this](GeneratedReportModel report, bool archive) {
        setReportArchived(std::move(report), archive);
    };
    generated_->onDownload = [this](GeneratedReportModel report) { downloadReport(std::move(report)); };
    generated_->onShowArchivedChanged = [this](bool archived) {
        // The choice between active and archived is kept by the page and handed back through
        // render(), because archiving and a finished run change it too.
        generatedState_.showArchived = archived;
        render();
    };
    body_->addWidget(generated_);
    column->addWidget(body_, 1);
    setScrolledContent(scroll_, content);

    // Connected before the first load starts, so what the load changes is drawn.
    connect(controller_, &ReportsController::changed, this, &ReportsPage::render);
    applyStyles();
    render();
    // Put off until the event loop runs, so loading begins after the constructor has returned.
    QTimer::singleShot(0, this, [this] { loadFirst(); });
    // A template form its user left to sign in again opens again with what
    // was typed, over the templates it was opened on.
    KeptForms::reopenOnFirstShow(this, [this] {
        // The page may be shown before the first load is over. The wish is then only noted, and
        // loadFirst() carries it out once the load has finished.
        if (firstLoadDone_) reopenKeptForm();
        else reopenAfterFirstLoad_ = true;
    });
}

ReportsPage::~ReportsPage() {
    // The builder's controllers first, then the page's: no answer still in
    // flight may reach a half-destroyed page.
    delete builder_.data();
    // As a child the controller is destroyed only later, by the base class; disposing of it here
    // stops it while the page's members still exist.
    controller_->dispose();
}

ReportBuilderWorkspace *ReportsPage::builderWorkspace() const { return builder_.data(); }

QWidget *ReportsPage::buildHeader() {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The tabs go on two lines where the window is too narrow for one.
    auto *tabs = new QWidget(row);
    auto *tabFlow = new FlowLayout(tabs, 6, 6);
    for (const ReportsTabDefinition &definition : reportsTabs()) {
        auto *button = new ReportsTabButton(definition, tabs);
        // Copied for the click handler, which runs long after the loop.
        const ReportsTab tab = definition.tab;
        connect(button, &QPushButton::clicked, this, [this, tab] { changeSection(tab); });
        tabFlow->addWidget(button);
        tabButtons_ << button;
    }
    layout->addWidget(tabs, 1, Qt::AlignTop);
    refresh_ = new QPushButton(QStringLiteral("Refresh"), row);
    refresh_->setObjectName(QStringLiteral("reports-refresh"));
    refresh_->setAutoDefault(false);
    refresh_->setFixedHeight(36);
    // Not kept in a member: render() finds it again among the button's children.
    new ButtonBusyIndicator(refresh_);
    connect(refresh_, &QPushButton::clicked, this, [this] { refreshReports(); });
    layout->addWidget(refresh_, 0, Qt::AlignTop);
    layout->addSpacing(2);
    buildNew_ = new QPushButton(QStringLiteral("Build New Report"), row);
    buildNew_->setObjectName(QStringLiteral("reports-build-new-report"));
    buildNew_->setAutoDefault(false);
    buildNew_->setFixedHeight(36);
    connect(buildNew_, &QPushButton::clicked, this, &ReportsPage::buildNewReport);
    layout->addWidget(buildNew_, 0, Qt::AlignTop);
    header_ = new AppPanel(row, QMargins(10, 8, 10, 8));
    // The header's own width decides the compact form, so its resizes are watched rather than the
    // page's.
    header_->installEventFilter(this);
    return header_;
}

QWidget *ReportsPage::buildBanner() {
    auto *banner = new ToneBox(
        [](const AppUiTheme &ui) { return ui.dangerSurface; },
        [](const AppUiTheme &ui) {
            QColor border = ui.danger;
            border.setAlphaF(0.45f);
            return border;
        });
    banner->setObjectName(QStringLiteral("reportsErrorBanner"));
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(new IconTile(QStringLiteral("error_outline"), 22, 20, [](const AppUiTheme &) { return QColor(Qt::transparent); },
                                [](const AppUiTheme &) { return QColor(Qt::transparent); },
                                [](const AppUiTheme &ui) { return ui.danger; }));
    bannerText_ = new ElidedLabel(2, uiFont(13, QFont::DemiBold), [](const AppUiTheme &ui) { return ui.danger; });
    bannerText_->setObjectName(QStringLiteral("reportsErrorText"));
    row->addWidget(bannerText_, 1);
    bannerAction_ = new QPushButton(QStringLiteral("Retry"));
    bannerAction_->setObjectName(QStringLiteral("reportsErrorRetry"));
    styleButton(bannerAction_, ButtonKind::text);
    bannerAction_->setAutoDefault(false);
    // One button does two jobs. render() sets the flag together with the button's text, so the
    // action matches what the button says.
    connect(bannerAction_, &QPushButton::clicked, this, [this] {
        if (bannerSignsIn_) {
            SignInAgain::run(this);
            return;
        }
        refreshReports();
    });
    row->addWidget(bannerAction_);
    banner_ = banner;
    banner_->hide();
    return banner_;
}

bool ReportsPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == header_ && event->type() == QEvent::Resize)
        applyCompact(reportsHeaderIsCompact(static_cast<QResizeEvent *>(event)->size().width()));
    // The resize is only observed; it still goes on to the header itself.
    return QWidget::eventFilter(watched, event);
}

void ReportsPage::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The buttons' styling is applied to them as it stands, so a new palette or style needs it
    // applied again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) applyStyles();
}

void ReportsPage::applyCompact(bool compact) {
    // Nothing is done when the form has not changed, except on the first call: the "styled" mark
    // is not set yet then, so the widths and texts are applied whatever compact_ started as.
    if (compact == compact_ && refresh_->property("styled").toBool()) return;
    compact_ = compact;
    refresh_->setProperty("styled", true);
    for (ReportsTabButton *button : std::as_const(tabButtons_)) button->setCompact(compact);
    // The object name changes with the form, so a lookup by name has to know which form is shown.
    refresh_->setObjectName(compact ? QStringLiteral("reports-refresh-compact") : QStringLiteral("reports-refresh"));
    refresh_->setText(compact ? QString() : QStringLiteral("Refresh"));
    refresh_->setToolTip(compact ? QStringLiteral("Refresh") : QString());
    // The compact form empties the text, so the name for assistive tools is set apart from it.
    refresh_->setAccessibleName(QStringLiteral("Refresh"));
    buildNew_->setText(compact ? QString() : QStringLiteral("Build New Report"));
    buildNew_->setToolTip(compact ? QStringLiteral("Build New Report") : QString());
    buildNew_->setAccessibleName(QStringLiteral("Build New Report"));
    if (compact) {
        refresh_->setFixedWidth(36);
        buildNew_->setFixedWidth(36);
    } else {
        // A fixed width sets both the least and the greatest width; both have to be released for
        // the button to fit its text again.
        refresh_->setMinimumWidth(0);
        refresh_->setMaximumWidth(QWIDGETSIZE_MAX);
        buildNew_->setMinimumWidth(0);
        buildNew_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    applyStyles();
}

void ReportsPage::applyStyles() {
    // A palette or style change can arrive before the header is built. Both buttons are made in
    // buildHeader(), so one check stands for the two.
    if (!refresh_) return;
    styleButton(refresh_, ButtonKind::outlined, QStringLiteral("refresh"));
    styleButton(buildNew_, ButtonKind::filled, QStringLiteral("add"));
}

void ReportsPage::render() {
    // Checking a button in code does not emit clicked, so this does not lead back into
    // changeSection().
    for (ReportsTabButton *button : std::as_const(tabButtons_)) button->setChecked(button->tab() == tab_);
    const bool loading = controller_->isLoading();
    // Refresh cannot be pressed again while a load is running; the busy mark follows the same
    // flag.
    refresh_->setEnabled(!loading);
    if (auto *busy = refresh_->findChild<ButtonBusyIndicator *>()) busy->setBusy(loading);

    // The first-load view takes the place of whichever tab is chosen; tab_ keeps the choice, so
    // the right body appears once this ends.
    const bool firstLoad = reportsBodyShowsFirstLoad(loading, controller_->summary().has_value(),
                                                     !controller_->templates().isEmpty(),
                                                     !controller_->recentReports().isEmpty());
    QWidget *shown = generated_;
    if (firstLoad) {
        shown = firstLoad_;
    } else {
        switch (tab_) {
        case ReportsTab::templates: shown = templates_; break;
        case ReportsTab::builder: shown = builderHolder_; break;
        case ReportsTab::generatedReports: shown = generated_; break;
        }
    }
    // Only the tab shown claims room: a hidden one's least size must not make
    // the page scroll.
    for (int i = 0; i < body_->count(); ++i) {
        const auto policy = body_->widget(i) == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        body_->widget(i)->setSizePolicy(policy, policy);
    }
    body_->setCurrentWidget(shown);
    templates_->render();
    generated_->render(generatedState_);
    // An open builder gets the current templates too, since they may have been reloaded after it
    // was made.
    if (builder_) builder_->setTemplates(controller_->templates());

    const auto &error = controller_->error();
    // True when the list on screen already tells of this very failure. An error that differs from
    // the load failure, such as one left by a failed archive, does not count, nor does a list on a
    // hidden tab. It reads the current widget, so it has to come after the stack was switched.
    const bool listShowsFailure =
        error == controller_->loadFailure() &&
        ((body_->currentWidget() == templates_ && templates_->showsLoadFailure()) ||
         (body_->currentWidget() == generated_ && generated_->showsLoadFailure()));
    const bool bannerShown = reportsShowsErrorBanner(error, listShowsFailure);
    banner_->setVisible(bannerShown);
    if (bannerShown) {
        // The error is read without a check of its own, so the banner must be shown only when
        // there is one.
        bannerText_->setText(error->trimmed());
        const LoadPresentation view = presentLoad(loadFacts(false, true, error));
        bannerSignsIn_ = view.signInAgain;
        bannerAction_->setText(bannerSignsIn_ ? view.actionText : QStringLiteral("Retry"));
    }
}

void ReportsPage::changeSection(ReportsTab tab) {
    // Leaves before the builder is touched, so asking for the builder while it is open keeps the
    // choices made in it.
    if (tab == tab_) return;
    tab_ = tab;
    // The builder lives while its tab is open: each visit starts afresh.
    if (tab_ == ReportsTab::builder && !builder_) {
        builder_ = new ReportBuilderWorkspace(controller_->templates(), builderHolder_);
        builderHolder_->layout()->addWidget(builder_);
        connect(builder_, &ReportBuilderWorkspace::browseTemplates, this,
                [this] { changeSection(ReportsTab::templates); });
        // The guarded pointer covers a run that ends after the page is gone. Nothing captured is
        // used after the wait: handling the report leaves the builder's tab, which sets the
        // builder holding this callback for deletion.
        builder_->onGenerated = [self = QPointer<ReportsPage>(this)](qint64 reportId) -> QCoro::Task<void> {
            if (!self) co_return;
            auto task = self->handleReportGenerated(reportId);
            co_await std::move(task);
        };
    } else if (tab_ != ReportsTab::builder && builder_) {
        // A run still out finishes unseen: its report then shows in the lists.
        builder_->runController()->setFinishedUnseen(
            [self = QPointer<ReportsPage>(this)](const std::optional<GeneratedReportModel> &report) {
                // Only a run that produced a report reloads the lists; one that ended without a
                // report changes nothing here.
                if (self && report) self->refreshReports();
            });
        // Deletion is put off because this can be reached from the builder's own signal or
        // callback, where deleting it at once would destroy an object still in use. It is hidden
        // meanwhile, and clearing the pointer lets the next visit make a new one.
        builder_->deleteLater();
        builder_->hide();
        builder_ = nullptr;
    }
    render();
}

QCoro::Task<void> ReportsPage::refreshReports() {
    // This pointer lives in the coroutine's frame, so it can be tested after the page has been
    // destroyed; a member could not.
    QPointer<ReportsPage> self(this);
    auto load = controller_->loadReports();
    co_await std::move(load);
    if (!self) co_return;
    // Starts only after the reports have loaded, so the two loads of one refresh do not overlap.
    auto lifecycle = controller_->loadTemplateLifecycle();
    co_await std::move(lifecycle);
}

QCoro::Task<void> ReportsPage::loadFirst() {
    QPointer<ReportsPage> self(this);
    auto load = refreshReports();
    co_await std::move(load);
    if (!self) co_return;
    // refreshReports() hands back no outcome, so a load that ended without data counts as done as
    // well.
    firstLoadDone_ = true;
    // The flag is cleared as it is read, so the form is reopened once.
    if (std::exchange(reopenAfterFirstLoad_, false)) reopenKeptForm();
}

void ReportsPage::reopenKeptForm() {
    // The tab is switched first, so that the form opens over the templates and not over another
    // section.
    changeSection(ReportsTab::templates);
    templates_->reopenKeptForm();
}

QCoro::Task<void> ReportsPage::handleReportGenerated(qint64 reportId) {
    QPointer<ReportsPage> self(this);
    // Loaded before the tab changes, so the new report can be in the list by the time its row is
    // given the focus.
    auto load = controller_->loadReports();
    co_await std::move(load);
    if (!self) co_return;
    // The new report is an active one: the list that holds it is shown, and
    // the keyboard is on it, where Space or Tab reaches its buttons. The
    // button that was pressed went with the builder.
    generatedState_.showArchived = false;
    changeSection(ReportsTab::generatedReports);
    generated_->focusReport(reportId);
}

void ReportsPage::showMessage(const QString &text, bool succeeded, int durationMs) {
    auto *host = SnackBarHost::of(this);
    // Without a host the message is dropped; the action it tells of is already over.
    if (!host) return;
    host->hideCurrent();
    host->show(text, succeeded ? SnackBarHost::successColor : SnackBarHost::failureColor, durationMs);
}

// Archives or restores one report, asking first only when archiving. The report is held by value
// in the coroutine's frame, as a reference into a list could be left dangling by a reload during a
// wait.
QCoro::Task<void> ReportsPage::setReportArchived(GeneratedReportModel report, bool archive) {
    // One change at a time: while an id is set, further requests are ignored.
    if (generatedState_.archivingId) co_return;
    QPointer<ReportsPage> self(this);
    if (archive) {
        auto ask = askReportQuestion(
            this, {QStringLiteral("Archive Generated Report?"),
                   QStringLiteral("Archive ") + report.reportNumber +
                       QStringLiteral("? It will be hidden from the active list and permanently removed after one "
                                      "year unless restored."),
                   QStringLiteral("Archive Report"), QStringLiteral("inventory"),
                   QStringLiteral("generated-report-confirm-archive-") + QString::number(report.id)});
        const bool confirmed = co_await std::move(ask);
        if (!self || !confirmed) co_return;
        // Checked again because the question may stay open for a while, and another report's
        // change may have started in that time.
        if (generatedState_.archivingId) co_return;
    }
    // Set before rendering, so the list learns which report is being changed while the request is
    // out.
    generatedState_.archivingId = report.id;
    render();
    auto change = controller_->setGeneratedReportArchived(report, archive);
    const bool done = co_await std::move(change);
    if (!self) co_return;
    // Cleared whether or not the change succeeded; left set, it would block later changes.
    generatedState_.archivingId.reset();
    // A restored report is in the active list now: that list shows, with the
    // keyboard on its row. An archived one has left the list shown: the
    // keyboard goes to the view that holds it, never to a neighbour's row.
    if (done && !archive) generatedState_.showArchived = false;
    // Rendered before the focus moves, so a restored report's row is looked for in the active
    // list.
    render();
    if (done) {
        if (archive) generated_->focusLifecycleView(true);
        else generated_->focusReport(report.id);
        showMessage(QStringLiteral("Report ") + report.reportNumber +
                        (archive ? QStringLiteral(" archived for one-year retention.")
                                 : QStringLiteral(" restored to Active reports.")),
                    true, archivedMessageMs);
    } else {
        // The controller's own error is preferred; the general sentence is used only when it holds
        // none.
        showMessage(controller_->error().value_or(QStringLiteral("The generated report lifecycle could not be updated.")),
                    false, failureMessageMs);
    }
}

QCoro::Task<void> ReportsPage::downloadReport(GeneratedReportModel report) {
    // Downloads have an id of their own, so one may run beside an archive change but not beside
    // another download.
    if (generatedState_.downloadingId) co_return;
    QPointer<ReportsPage> self(this);
    generatedState_.downloadingId = report.id;
    render();
    auto exporting = controller_->exportReport(report);
    const auto path = co_await std::move(exporting);
    if (!self) co_return;
    // Cleared before the host is looked up, so a page without one can still start the next
    // download.
    generatedState_.downloadingId.reset();
    render();
    auto *host = SnackBarHost::of(this);
    if (!host) co_return;
    host->hideCurrent();
    if (path) {
        // The folder is worked out now and copied into the action, which runs only if the user
        // presses it later: for "/home/u/RPT.pdf" it is "/home/u".
        const QString folder = QFileInfo(*path).absolutePath();
        host->show(QStringLiteral("Report ") + report.reportNumber + QStringLiteral(" saved to ") + *path,
                   SnackBarHost::successColor, savedMessageMs,
                   SnackBarHost::Action{QStringLiteral("Open Folder"), [folder] { FolderOpener::open(folder); }});
    } else {
        // No path means the export failed, and the message then offers no folder to open.
        host->show(controller_->error().value_or(QStringLiteral("The generated report artifact could not be downloaded.")),
                   SnackBarHost::failureColor, failureMessageMs);
    }
}

} // namespace tovran
