/*
 * Lays out the report builder form: four numbered steps for template, period, scope and
 * resolution, with the execution panel under them. The choices live in the builder controller; the
 * widgets write to it, and its changed signal leads back to render(), which redraws each step and
 * then the panel. A stack shows a spinner, a failure with a retry, or the form, depending on
 * whether the catalog options have arrived. The period and the stations are chosen in awaited
 * dialogs, and resizing rearranges the steps and the two period buttons.
 */
#include "features/reports/widgets/report_builder_workspace.h"

#include "features/reports/controllers/report_builder_controller.h"
#include "features/reports/controllers/report_builder_run_controller.h"
#include "features/reports/widgets/report_builder_execution_panel.h"
#include "features/reports/widgets/reports_view_rules.h"
#include "features/reports/widgets/reports_workspace_parts.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/date_time_pickers.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/ui_font.h"
#include "shared/widgets/value_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tovran {

namespace {

// Both period pickers are limited to these two dates, whichever end of the period is being chosen.
const QDate firstSelectableDate(2000, 1, 1);
const QDate lastSelectableDate(2100, 1, 1);

// A numbered step: its number in a small badge, an icon, a bold title, a
// one-line muted subtitle, and the step's controls under them.
// What a step's card takes around its content, with the form's scroll bar.
constexpr int stepCardMargins = 48;

// Wraps a step's controls in a panel with a header. The subtitle starts empty and is filled
// through subtitleOf(): once for the fixed texts, and on each render of the form for the scope.
QWidget *stepCard(int number, const QString &icon, const QString &title, QWidget *content) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *badge = new ToneLabel(QString::number(number), uiFont(11, QFont::Bold),
                                [](const AppUiTheme &ui) { return ui.onSelected; });
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(22, 22);
    badge->setObjectName(QStringLiteral("reportBuilderStepBadge"));
    auto *badgeBox = new ToneBox([](const AppUiTheme &ui) { return ui.selected; },
                                 [](const AppUiTheme &ui) { return ui.selected; });
    auto *badgeLayout = new QHBoxLayout(badgeBox);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(badge);
    top->addWidget(badgeBox);
    top->addWidget(new IconTile(icon, 22, 18, [](const AppUiTheme &) { return QColor(Qt::transparent); },
                                [](const AppUiTheme &) { return QColor(Qt::transparent); },
                                [](const AppUiTheme &ui) { return ui.primary; }));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new ToneLabel(title, uiFont(14, QFont::Bold), textTone()));
    auto *sub = new ElidedLabel(1, uiFont(12), mutedTone());
    texts->addWidget(sub);
    top->addLayout(texts, 1);
    column->addLayout(top);
    column->addWidget(content);
    // Takes up spare height, so that a card stretched to match a taller neighbour in the grid
    // keeps its content at the top.
    column->addStretch(1);
    // Stored as a plain QObject pointer, a type QVariant carries without registration;
    // subtitleOf() casts it back.
    body->setProperty("subtitleLabel", QVariant::fromValue(static_cast<QObject *>(sub)));
    return new AppPanel(body, QMargins(14, 12, 14, 12));
}

// Works only on a card made by stepCard(): the casts rely on the panel's child being the body that
// carries this property.
ElidedLabel *subtitleOf(QWidget *card) {
    const auto *panel = static_cast<AppPanel *>(card);
    return static_cast<ElidedLabel *>(panel->child()->property("subtitleLabel").value<QObject *>());
}

// An outlined button with a small caption over its value.
QPushButton *captionedButton(const QString &key) {
    auto *button = new QPushButton;
    button->setObjectName(key);
    styleButton(button, ButtonKind::outlined, QStringLiteral("event"));
    button->setAutoDefault(false);
    // Leaves room for two lines, since render() sets a caption and the period's text with a line
    // break between them.
    button->setMinimumHeight(48);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 12px; }"));
    return button;
}

// The station choice: every catalog station with a tick, the count, "Clear
// All" and "Done". The choices go to the controller as they are made.
class StationDialog : public ReportChoicesDialog {
public:
    // The catalog must be loaded, as options() is dereferenced here; chooseStations() checks that
    // before it makes the dialog. The rows are made once, and render() afterwards changes only the
    // ticks, the count and Clear All.
    StationDialog(ReportBuilderController *controller, QWidget *parent)
        : ReportChoicesDialog(QStringLiteral("Choose Weather Stations"), parent), controller_(controller) {
        setObjectName(QStringLiteral("reportBuilderStationDialog"));
        resize(700, 500);
        auto *top = new QHBoxLayout;
        count_ = new ToneLabel(QString(), uiFont(13, QFont::Bold), textTone());
        top->addWidget(count_, 1);
        clear_ = new QPushButton(QStringLiteral("Clear All"));
        styleButton(clear_, ButtonKind::text);
        clear_->setAutoDefault(false);
        // Hidden while nothing is chosen, in a place kept for it: the list
        // must not move under the pointer when the first tick shows it.
        QSizePolicy keepsPlace = clear_->sizePolicy();
        keepsPlace.setRetainSizeWhenHidden(true);
        clear_->setSizePolicy(keepsPlace);
        connect(clear_, &QPushButton::clicked, this, [this] {
            if (controller_) controller_->clearStationIds();
        });
        top->addWidget(clear_);
        header()->addLayout(top);
        auto *list = new QWidget;
        list->setObjectName(QStringLiteral("report-builder-stations"));
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        const auto &options = *controller->options();
        for (const auto &station : options.weatherStations) {
            // boxes_ doubles as the test for the first row: it is still empty for the first
            // station, which gets no divider above it.
            if (!boxes_.isEmpty()) {
                auto *line = new QFrame;
                AppTheme::setRole(line, AppWidgetRole::divider);
                rows->addWidget(line);
            }
            auto *row = new QHBoxLayout;
            row->setContentsMargins(4, 6, 4, 6);
            row->setSpacing(10);
            auto *box = new RowCheckBox(station.displayName());
            box->setObjectName(QStringLiteral("report-builder-station-") + QString::number(station.id));
            const qint64 id = station.id;
            // Connected to clicked and not to toggled: render() calls setChecked(), which can emit
            // toggled but not clicked, so redrawing the ticks cannot toggle a station back in the
            // controller.
            connect(box, &QCheckBox::clicked, this, [this, id] {
                if (controller_) controller_->toggleStationId(id);
            });
            // Inactive stations are offered too, told apart by the history icon.
            row->addWidget(MaterialIcon::label(station.isActive ? QStringLiteral("sensors") : QStringLiteral("history"),
                                               18, AppUiTheme::of(parent).textMuted));
            auto *texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(box);
            if (station.barangayName) {
                auto *barangay = new ToneLabel(*station.barangayName, uiFont(12), mutedTone());
                barangay->setTextFormat(Qt::PlainText);
                barangay->setContentsMargins(26, 0, 0, 0);
                texts->addWidget(barangay);
            }
            row->addLayout(texts, 1);
            rows->addLayout(row);
            boxes_.insert(id, box);
        }
        body()->addWidget(list);
        body()->addStretch(1);
        connect(controller, &ReportBuilderController::changed, this, &StationDialog::render);
        render();
    }

private:
    // With 2 of 5 stations chosen, the count reads "2 station(s) selected", Clear All is shown and
    // the boxes of those two ids are ticked. With none chosen the count starts with 0 and Clear
    // All is hidden.
    void render() {
        if (!controller_) return;
        const auto chosen = controller_->weatherStationIds();
        count_->setText(QString::number(chosen.size()) + QStringLiteral(" station(s) selected"));
        clear_->setVisible(!chosen.isEmpty());
        for (auto it = boxes_.begin(); it != boxes_.end(); ++it) it.value()->setChecked(chosen.contains(it.key()));
    }

    // Turns null when the controller is destroyed, so the click handlers and render() check it
    // before use.
    QPointer<ReportBuilderController> controller_;
    QLabel *count_;
    QPushButton *clear_;
    // Keyed by station id, so that render() can look up each box's id among the chosen ones.
    QMap<qint64, QCheckBox *> boxes_;
};

} // namespace

// Takes over both controllers, whether given or made here, by becoming their parent, so they are
// deleted with it. The order matters: build() comes first because render() needs the widgets, and
// the connection comes before setTemplates() and loadOptions() so that their changes are seen. The
// closing render() makes the first picture independent of whether either of them emits.
ReportBuilderWorkspace::ReportBuilderWorkspace(QList<ReportTemplateModel> templates, QWidget *parent,
                                               ReportBuilderController *controller,
                                               ReportBuilderRunController *runController)
    : QWidget(parent), controller_(controller ? controller : new ReportBuilderController(nullptr, {}, this)),
      runController_(runController ? runController : new ReportBuilderRunController(nullptr, this)) {
    setObjectName(QStringLiteral("report-builder-fixed-workspace"));
    controller_->setParent(this);
    runController_->setParent(this);
    build();
    connect(controller_, &ReportBuilderController::changed, this, &ReportBuilderWorkspace::render);
    controller_->setTemplates(templates);
    // A controller handed in with its catalog already loaded, or on its way, is not asked to load
    // again.
    if (!controller_->options() && !controller_->isLoading()) controller_->loadOptions();
    render();
}

ReportBuilderWorkspace::~ReportBuilderWorkspace() {
    // Both controllers are children, which Qt deletes only after this body has run, so the
    // pointers still hold here.
    runController_->dispose();
    controller_->dispose();
}

void ReportBuilderWorkspace::setTemplates(const QList<ReportTemplateModel> &templates) {
    controller_->setTemplates(templates);
}

void ReportBuilderWorkspace::build() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The pages are added in a fixed order: 0 loading, 1 unavailable, 2 form. render() selects the
    // last two by number, so inserting or moving a page means changing the numbers there as well.
    stack_ = new QStackedWidget;
    auto *loadingBody = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loadingBody);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new BusySpinner(28), 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    loading_ = loadingBody;
    stack_->addWidget(loading_);

    auto *unavailableHolder = new QWidget;
    auto *holderLayout = new QVBoxLayout(unavailableHolder);
    holderLayout->addStretch(1);
    unavailable_ = new StateView;
    unavailable_->setObjectName(QStringLiteral("reportBuilderUnavailable"));
    // Connected once here; render() only replaces the texts and the state shown.
    connect(unavailable_, &StateView::actionTriggered, this, [this] { controller_->loadOptions(true); });
    auto *panel = new AppPanel(unavailable_, QMargins(20, 20, 20, 20));
    panel->setMaximumWidth(520);
    holderLayout->addWidget(panel, 0, Qt::AlignHCenter);
    holderLayout->addStretch(1);
    stack_->addWidget(unavailableHolder);

    form_ = buildForm();
    auto *scroll = reportScrollArea(form_);
    stack_->addWidget(scroll);
    layout->addWidget(stack_);
}

// Makes the lasting widgets of the form. The chips, the combo box entries and the period texts are
// left to the render steps, because they depend on the controller's data.
QWidget *ReportBuilderWorkspace::buildForm() {
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(12);
    auto *intro = new QHBoxLayout;
    intro->setSpacing(8);
    intro->addWidget(MaterialIcon::label(QStringLiteral("route"), 18, AppUiTheme::of(this).primary));
    auto *introText = new ElidedLabel(1, uiFont(13), mutedTone());
    introText->setText(QStringLiteral("Define the report, confirm its coverage, then review before generation."));
    intro->addWidget(introText, 1);
    column->addLayout(intro);

    // 1: template.
    auto *templateContent = new QWidget;
    auto *templateLayout = new QVBoxLayout(templateContent);
    templateLayout->setContentsMargins(0, 0, 0, 0);
    templateLayout->setSpacing(6);
    templateLayout->addWidget(formFieldLabel(QStringLiteral("Template")));
    templateBox_ = new QComboBox;
    templateBox_->setObjectName(QStringLiteral("report-builder-template-select"));
    templateBox_->setAccessibleName(QStringLiteral("Template"));
    // Sized by the 12 characters set below instead of by the longest entry, so a long template
    // title cannot widen the card.
    templateBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    templateBox_->setMinimumContentsLength(12);
    // activated is sent only when the user picks an entry, so setting the index in
    // renderTemplateStep() does not write back to the controller.
    connect(templateBox_, &QComboBox::activated, this, [this](int index) {
        controller_->setTemplateId(templateBox_->itemData(index).toString());
    });
    templateLayout->addWidget(templateBox_);
    noTemplates_ = new QWidget;
    auto *noLayout = new QHBoxLayout(noTemplates_);
    noLayout->setContentsMargins(0, 0, 0, 0);
    noLayout->addWidget(new ToneLabel(QStringLiteral("No active templates available."), uiFont(13), mutedTone()), 1);
    auto *browse = new QPushButton(QStringLiteral("Browse"));
    styleButton(browse, ButtonKind::outlined, QStringLiteral("folder_open"));
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &ReportBuilderWorkspace::browseTemplates);
    noLayout->addWidget(browse);
    templateLayout->addWidget(noTemplates_);
    auto *templateCard = stepCard(1, QStringLiteral("description"), QStringLiteral("Report Template"),
                                  templateContent);
    subtitleOf(templateCard)->setText(QStringLiteral("Select the approved report definition."));

    // 2: period.
    auto *periodContent = new QWidget;
    // Kept as a field because resizeEvent() turns its direction to put End under Start in a narrow
    // card.
    periodLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, periodContent);
    auto *periodLayout = periodLayout_;
    periodLayout->setContentsMargins(0, 0, 0, 0);
    periodLayout->setSpacing(8);
    start_ = captionedButton(QStringLiteral("report-builder-start-at"));
    end_ = captionedButton(QStringLiteral("report-builder-end-at"));
    connect(start_, &QPushButton::clicked, this, [this] { choosePeriod(true); });
    connect(end_, &QPushButton::clicked, this, [this] { choosePeriod(false); });
    periodLayout->addWidget(start_);
    periodLayout->addWidget(end_);
    auto *periodCard = stepCard(2, QStringLiteral("date_range"), QStringLiteral("Official Period"),
                                periodContent);
    subtitleOf(periodCard)->setText(QStringLiteral("Asia/Manila start and end date/time."));

    // 3: scope.
    auto *scopeContent = new QWidget;
    auto *scopeLayout = new QVBoxLayout(scopeContent);
    scopeLayout->setContentsMargins(0, 0, 0, 0);
    scopeLayout->setSpacing(8);
    scopeChips_ = new QWidget;
    // The holder owns this layout, and renderScopeStep() reaches it again through the holder's
    // layout(), so no pointer is kept.
    new FlowLayout(scopeChips_, 6, 6);
    scopeLayout->addWidget(scopeChips_);
    barangayBox_ = new QComboBox;
    barangayBox_->setObjectName(QStringLiteral("report-builder-barangay-select"));
    barangayBox_->setAccessibleName(QStringLiteral("Barangay"));
    // Seen while the current index is -1, which renderScopeStep() sets when no barangay is chosen.
    barangayBox_->setPlaceholderText(QStringLiteral("Select barangay"));
    barangayBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    barangayBox_->setMinimumContentsLength(12);
    connect(barangayBox_, &QComboBox::activated, this, [this](int index) {
        controller_->setBarangayId(barangayBox_->itemData(index).toLongLong());
    });
    scopeLayout->addWidget(barangayBox_);
    stationsButton_ = new QPushButton;
    stationsButton_->setObjectName(QStringLiteral("report-builder-manage-stations"));
    styleButton(stationsButton_, ButtonKind::outlined, QStringLiteral("sensors"));
    stationsButton_->setAutoDefault(false);
    connect(stationsButton_, &QPushButton::clicked, this, [this] { chooseStations(); });
    scopeLayout->addWidget(stationsButton_, 0, Qt::AlignLeft);
    auto *scopeCard = stepCard(3, QStringLiteral("travel_explore"), QStringLiteral("Reporting Scope"),
                               scopeContent);
    // This card needs a name because its subtitle changes with the scope: renderScopeStep() finds
    // the card by it and rewrites the text.
    scopeCard->setObjectName(QStringLiteral("reportBuilderScopeCard"));

    // 4: resolution.
    aggregationChips_ = new QWidget;
    new FlowLayout(aggregationChips_, 6, 6);
    auto *aggregationCard = stepCard(4, QStringLiteral("tune"), QStringLiteral("Data Resolution"),
                                     aggregationChips_);
    subtitleOf(aggregationCard)->setText(QStringLiteral("Choose how stored observations are grouped."));

    steps_ = new QGridLayout;
    steps_->setSpacing(12);
    stepCards_ = {templateCard, periodCard, scopeCard, aggregationCard};
    // arrangeSteps() returns at once when the arrangement is unchanged. The flag is therefore set
    // to the opposite of the first call, or the cards would not be put into the grid here.
    stepsAbreast_ = false;
    arrangeSteps(true);
    column->addLayout(steps_);

    panel_ = new ReportBuilderExecutionPanel(controller_, runController_);
    // Looks at the workspace's onGenerated when a report is finished and not now, so the page can
    // set it after construction. No member is read after the await.
    panel_->onGenerated = [this](qint64 reportId) -> QCoro::Task<void> {
        if (!onGenerated) co_return;
        auto task = onGenerated(reportId);
        co_await std::move(task);
    };
    column->addWidget(panel_);
    column->addStretch(1);
    return form;
}

// Abreast, cards 0 to 3 go to cells (0,0), (0,1), (1,0) and (1,1), so the steps read 1 2 over 3 4.
// Stacked, they take rows 0 to 3 of the first column.
void ReportBuilderWorkspace::arrangeSteps(bool abreast) {
    if (abreast == stepsAbreast_) return;
    stepsAbreast_ = abreast;
    // This takes the cards out of the grid without deleting them; they are placed again just
    // below.
    for (QWidget *card : std::as_const(stepCards_)) steps_->removeWidget(card);
    for (int i = 0; i < stepCards_.size(); ++i) {
        if (abreast) steps_->addWidget(stepCards_[i], i / 2, i % 2);
        else steps_->addWidget(stepCards_[i], i, 0);
    }
    steps_->setColumnStretch(0, 1);
    // Stacked, the second column is empty and gets no share of the width.
    steps_->setColumnStretch(1, abreast ? 1 : 0);
}

void ReportBuilderWorkspace::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    const bool abreast = reportsBuilderAbreast(width);
    arrangeSteps(abreast);
    // Start and End go one under the other where the period's card is too
    // narrow for both side by side (the card's own margins taken off).
    const int card = (abreast ? (width - steps_->horizontalSpacing()) / 2 : width) - stepCardMargins;
    // Say each button asks for 200 pixels: with the spacing of 8 they need 408. A width of 1000
    // with the steps abreast leaves (1000 - 12) / 2 - 48 = 446, so they stay side by side. A width
    // of 400 with the steps stacked leaves 352, and End goes under Start.
    const int both = start_->sizeHint().width() + end_->sizeHint().width() + periodLayout_->spacing();
    periodLayout_->setDirection(card < both ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// Options that are already there win over a running load, so loading again keeps the form on
// screen. Without options the spinner is shown during a load and the failure page otherwise.
void ReportBuilderWorkspace::render() {
    const bool hasOptions = controller_->options().has_value();
    if (!hasOptions && controller_->isLoading()) {
        stack_->setCurrentWidget(loading_);
        return;
    }
    if (!hasOptions) {
        unavailable_->setState(StateView::Kind::failed, QStringLiteral("Report Builder unavailable"),
                               controller_->error().value_or(QStringLiteral("Report Builder configuration is unavailable.")),
                               QStringLiteral("Retry"), QStringLiteral("error_outline"));
        stack_->setCurrentIndex(1);
        return;
    }
    stack_->setCurrentIndex(2);
    renderTemplateStep();
    start_->setText(QStringLiteral("Start\n") + builderPeriodText(controller_->periodStartAt()));
    end_->setText(QStringLiteral("End\n") + builderPeriodText(controller_->periodEndAt()));
    // Has to run before renderAggregationStep(): it makes the chips of both steps, while the other
    // only ticks them.
    renderScopeStep();
    renderAggregationStep();
    // Called on each render of the form, because the panel fits the run's options to the builder's
    // choices but does not listen to the builder itself.
    panel_->render();
}

void ReportBuilderWorkspace::renderTemplateStep() {
    const auto templates = controller_->templates();
    templateBox_->setVisible(!templates.isEmpty());
    noTemplates_->setVisible(templates.isEmpty());
    // Keeps the refill and the index change below from being signalled as if they were choices.
    QSignalBlocker block(templateBox_);
    // The box is refilled only when an id or a text differs, compared position by position. The
    // count is tested first, so the loop can take both lists to be equally long.
    if (templateBox_->count() != templates.size() ||
        [&] {
            for (int i = 0; i < templates.size(); ++i)
                if (templateBox_->itemData(i).toString() != templates[i].id ||
                    templateBox_->itemText(i) != templates[i].title + QStringLiteral(" | ") + templates[i].category)
                    return true;
            return false;
        }()) {
        templateBox_->clear();
        for (const auto &model : templates)
            templateBox_->addItem(model.title + QStringLiteral(" | ") + model.category, model.id);
    }
    // No choice, or a chosen id that is not in the list, gives -1, which leaves the box without a
    // selection. The index is set on each render because a refill loses the earlier one.
    const int chosen = controller_->selectedTemplateId() ? templateBox_->findData(*controller_->selectedTemplateId())
                                                         : -1;
    templateBox_->setCurrentIndex(chosen);
}

void ReportBuilderWorkspace::renderScopeStep() {
    // Needs loaded options; render() returns before this step when there are none.
    const auto &options = *controller_->options();
    const QString scope = controller_->scope();
    // The chips are built again only when the catalog's choices change.
    QString key;
    // The choices are flattened into one string, for example
    // "barangay=Barangay;stations=Stations;", so a changed key, label or order makes a different
    // string.
    for (const auto &option : options.scopes) key += option.key + QLatin1Char('=') + option.label + QLatin1Char(';');
    for (const auto &option : options.aggregations)
        key += option.key + QLatin1Char('=') + option.label + QLatin1Char(';');
    // This test also matters for clicks: a chip's handler comes back here through render(), and a
    // rebuild at that moment would delete the button whose click is still being handled.
    if (key != chipsKey_) {
        chipsKey_ = key;
        for (QWidget *holder : {scopeChips_, aggregationChips_}) {
            // takeAt() hands over the layout item, and deleting that does not delete its widget,
            // so both are deleted here.
            while (QLayoutItem *item = holder->layout()->takeAt(0)) {
                delete item->widget();
                delete item;
            }
        }
        for (const auto &option : options.scopes) {
            auto *chip = reportChip(option.label, QStringLiteral("report-builder-scope-") + option.key);
            const QString optionKey = option.key;
            connect(chip, &QPushButton::clicked, this, [this, optionKey] {
                controller_->setScope(optionKey);
                // Drawn again without waiting for a changed signal: a click on the chip already
                // chosen may have unticked it, and this sets the tick back from the controller.
                render();
            });
            scopeChips_->layout()->addWidget(chip);
        }
        for (const auto &option : options.aggregations) {
            auto *chip = reportChip(option.label, QStringLiteral("report-builder-aggregation-") + option.key);
            const QString optionKey = option.key;
            connect(chip, &QPushButton::clicked, this, [this, optionKey] {
                controller_->setAggregation(optionKey);
                render();
            });
            aggregationChips_->layout()->addWidget(chip);
        }
        // Chips made anew join the end of the window's Tab order: put them back
        // where they stand, after the period and before the report options.
        QWidget *previous = end_;
        // Puts next behind previous and moves on, which gives the chain End, scope chips, barangay
        // box, stations button, aggregation chips.
        const auto follow = [&previous](QWidget *next) {
            QWidget::setTabOrder(previous, next);
            previous = next;
        };
        for (QWidget *chip : scopeChips_->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) follow(chip);
        follow(barangayBox_);
        follow(stationsButton_);
        for (QWidget *chip : aggregationChips_->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) follow(chip);
        // Clearing and filling can move the current index. The blocker keeps that quiet, and the
        // right index is set further down.
        QSignalBlocker block(barangayBox_);
        barangayBox_->clear();
        for (const auto &barangay : options.barangays) barangayBox_->addItem(barangay.name, barangay.id);
    }
    // Compares whole object names, so the scope "stations" ticks only the chip named
    // "report-builder-scope-stations".
    for (auto *chip : scopeChips_->findChildren<QPushButton *>())
        chip->setChecked(chip->objectName() == QStringLiteral("report-builder-scope-") + scope);

    // Stays empty when no barangay is chosen or when the catalog holds none with that id.
    std::optional<QString> barangayName;
    if (const auto id = controller_->barangayId()) {
        for (const auto &barangay : options.barangays)
            if (barangay.id == *id) barangayName = barangay.name;
    }
    const int stationCount = int(controller_->weatherStationIds().size());
    auto *card = findChild<QWidget *>(QStringLiteral("reportBuilderScopeCard"));
    subtitleOf(card)->setText(builderScopeSubtitle(scope, barangayName, stationCount));
    // Two scopes need a further choice, "barangay" here and "stations" below; under another scope
    // both controls are hidden.
    barangayBox_->setVisible(scope == QLatin1String("barangay"));
    {
        QSignalBlocker block(barangayBox_);
        barangayBox_->setCurrentIndex(controller_->barangayId() ? barangayBox_->findData(*controller_->barangayId())
                                                                : -1);
    }
    stationsButton_->setVisible(scope == QLatin1String("stations"));
    stationsButton_->setText(builderStationButtonText(stationCount));
}

void ReportBuilderWorkspace::renderAggregationStep() {
    const QString aggregation = controller_->aggregation();
    // The prefix has to match the one renderScopeStep() uses when it makes these chips, as the
    // name is the only link between chip and key.
    for (auto *chip : aggregationChips_->findChildren<QPushButton *>())
        chip->setChecked(chip->objectName() == QStringLiteral("report-builder-aggregation-") + aggregation);
}

// Asks for a date and then a time, each starting from the current value. The controller is written
// to only when both are given, so cancelling either one leaves the period as it was.
QCoro::Task<void> ReportBuilderWorkspace::choosePeriod(bool start) {
    QPointer<ReportBuilderWorkspace> self(this);
    const QDateTime current = start ? controller_->periodStartAt() : controller_->periodEndAt();
    auto datePick = DatePickerDialog::pickFor(start ? QStringLiteral("Report start date") : QStringLiteral("Report end date"),
                                              this, current.date(), firstSelectableDate, lastSelectableDate);
    const auto date = co_await std::move(datePick);
    // Tested before this is used again as the parent of the time picker, since the workspace may
    // be destroyed while the date dialog is open.
    if (!self || !date) co_return;
    auto timePick = TimePickerDialog::pickFor(start ? QStringLiteral("Report start time") : QStringLiteral("Report end time"),
                                              this, current.time());
    const auto time = co_await std::move(timePick);
    if (!self || !time) co_return;
    // Only the hour and minute are taken over, so a picked 14:35 is passed on with zero seconds.
    const QDateTime value = ReportBuilderController::cityDateTime(*date, QTime(time->hour(), time->minute()));
    if (start) {
        controller_->setPeriodStartAt(value);
        co_return;
    }
    // An equal time is refused too: with a start at 08:00, an end at 08:00 is turned down and one
    // at 08:01 on the same day passes. A refused end leaves the stored one unchanged.
    if (value <= controller_->periodStartAt()) {
        if (auto *host = SnackBarHost::of(this))
            host->show(QStringLiteral("End date/time must be after the report start date/time."), std::nullopt,
                       SnackBarHost::defaultDurationMs);
        co_return;
    }
    controller_->setPeriodEndAt(value);
}

QCoro::Task<void> ReportBuilderWorkspace::chooseStations() {
    if (!controller_->options()) co_return;
    // The choices have already gone to the controller when the dialog closes, so its result is not
    // looked at.
    auto task = showModalAsync<bool>(new StationDialog(controller_, this));
    co_await std::move(task);
}

} // namespace tovran
