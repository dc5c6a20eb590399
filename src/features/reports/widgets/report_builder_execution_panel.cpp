/*
 * Shows three option cards, a readiness line and the generate button, and keeps no choices of its
 * own: the chosen statistics, quality statuses, format and workbook grouping live in the run
 * controller. A click in one of the dialogs changes that controller, whose changed signal then
 * brings both the dialog's chips and the cards up to date. Changes of the builder controller are
 * not listened for here, so the owner of the panel calls render() after them. Generating passes
 * through a request check, a confirmation dialog, the run itself and then the onGenerated
 * hand-off.
 */
#include "features/reports/widgets/report_builder_execution_panel.h"

#include "features/reports/controllers/report_builder_controller.h"
#include "features/reports/controllers/report_builder_run_controller.h"
#include "features/reports/widgets/reports_view_rules.h"
#include "features/reports/widgets/reports_workspace_parts.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/button_busy_indicator.h"
#include "shared/widgets/confirmation_dialog.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tovran {

namespace {

// The holder has no parent yet: the layout it is added to takes it over, and the chips go with it.
QWidget *chipRow(QList<QPushButton *> chips) {
    auto *holder = new QWidget;
    auto *flow = new FlowLayout(holder, 6, 6);
    for (QPushButton *chip : chips) flow->addWidget(chip);
    return holder;
}

// A row of the final review: a muted label in a fixed column and its value.
QWidget *reviewRow(const QString &label, const QString &value) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(10);
    auto *name = new ToneLabel(label, uiFont(12.5, QFont::DemiBold), mutedTone());
    // The fixed 130 pixel column makes the values of all rows start at the same place, though each
    // row is a layout of its own.
    name->setFixedWidth(130);
    line->addWidget(name, 0, Qt::AlignTop);
    auto *text = new ToneLabel(value, uiFont(13), textTone());
    // Shown literally. A QLabel guesses the format by default, so a value that looks like HTML
    // would be drawn as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(text, 1);
    return row;
}

} // namespace

// Builds the widgets first and calls render() last, because render() writes to the cards, the
// readiness line and the button and expects them to exist. The controllers are held as QPointers
// and are not owned here, so they may go away before the panel does.
ReportBuilderExecutionPanel::ReportBuilderExecutionPanel(ReportBuilderController *builder,
                                                         ReportBuilderRunController *run, QWidget *parent)
    : QWidget(parent), builder_(builder), run_(run) {
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("report-builder-compact-options"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(MaterialIcon::label(QStringLiteral("settings"), 20, AppUiTheme::of(this).primary));
    heading->addWidget(new ToneLabel(QStringLiteral("Report Options"), uiFont(15, QFont::Bold), textTone()));
    auto *hint = new ElidedLabel(1, uiFont(12.5), mutedTone());
    hint->setText(QStringLiteral("Advanced settings are organized into simple dialogs."));
    heading->addWidget(hint, 1);
    column->addLayout(heading);

    cards_ = new QBoxLayout(QBoxLayout::LeftToRight);
    cards_->setSpacing(10);
    struct CardSpec {
        const char *key;
        const char *icon;
        const char *title;
    };
    // The key does three jobs: it is the card's object name, it is how render() and cardSummary()
    // find the card, and it decides which dialog Configure opens. A further card would need its
    // own branch in the click handler, since a key other than the first two opens the output
    // dialog.
    const CardSpec specs[] = {{"report-builder-statistics-card", "functions", "Statistics"},
                              {"report-builder-qc-card", "verified", "Quality Filter"},
                              {"report-builder-output-card", "output", "Output"}};
    for (const CardSpec &spec : specs) {
        auto *card = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                                 [](const AppUiTheme &ui) { return ui.border; });
        card->setObjectName(QString::fromLatin1(spec.key));
        auto *cardLayout = new QHBoxLayout(card);
        cardLayout->setContentsMargins(12, 10, 10, 10);
        cardLayout->setSpacing(10);
        cardLayout->addWidget(MaterialIcon::label(QString::fromLatin1(spec.icon), 20, AppUiTheme::of(this).primary));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new ToneLabel(QString::fromLatin1(spec.title), uiFont(13, QFont::Bold), textTone()));
        auto *summary = new ElidedLabel(1, uiFont(12), mutedTone());
        // The three summaries share this object name, so a lookup has to find the card by its key
        // first and then search inside that card.
        summary->setObjectName(QStringLiteral("summary"));
        texts->addWidget(summary);
        cardLayout->addLayout(texts, 1);
        auto *configure = new QPushButton(QStringLiteral("Configure"));
        styleButton(configure, ButtonKind::outlined);
        configure->setAutoDefault(false);
        // The three buttons carry the same text; the accessible name tells a screen reader which
        // card each one belongs to.
        configure->setAccessibleName(QStringLiteral("Configure ") + QString::fromLatin1(spec.title));
        cardLayout->addWidget(configure);
        // Captured by value below, because spec refers to a local array that is gone by the time
        // the button is clicked.
        const QString key = QString::fromLatin1(spec.key);
        // The returned task is dropped on purpose of the call: a QCoro task starts running at once
        // and carries on without its Task object.
        connect(configure, &QPushButton::clicked, this, [this, key] {
            if (key == QLatin1String("report-builder-statistics-card")) configureStatistics();
            else if (key == QLatin1String("report-builder-qc-card")) configureQualityFilter();
            else configureOutput();
        });
        // Kept because render() turns this one button off for raw data.
        if (key == QLatin1String("report-builder-statistics-card")) statisticsConfigure_ = configure;
        cards_->addWidget(card, 1);
    }
    column->addLayout(cards_);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    readinessIcon_ = new QLabel;
    readinessIcon_->setFixedSize(20, 20);
    bottom->addWidget(readinessIcon_, 0, Qt::AlignVCenter);
    readiness_ = new ElidedLabel(2, uiFont(13, QFont::DemiBold), textTone());
    readiness_->setObjectName(QStringLiteral("reportBuilderReadiness"));
    bottom->addWidget(readiness_, 1);
    generate_ = new QPushButton(QStringLiteral("Review and Generate"));
    generate_->setObjectName(QStringLiteral("report-builder-preview-generate"));
    styleButton(generate_, ButtonKind::filled, QStringLiteral("preview"));
    generate_->setAutoDefault(false);
    generate_->setFixedHeight(38);
    // Belongs to the button; render() finds it again as the button's child to switch it on and
    // off.
    new ButtonBusyIndicator(generate_);
    connect(generate_, &QPushButton::clicked, this, [this] { reviewAndGenerate(); });
    bottom->addWidget(generate_);
    column->addLayout(bottom);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppPanel(body, QMargins(14, 12, 14, 12)));
    connect(run_, &ReportBuilderRunController::changed, this, &ReportBuilderExecutionPanel::render);
    render();
}

// Applies the same rule as the workspace does to its step cards, but to the panel's own width, so
// the two can change over at slightly different window sizes.
void ReportBuilderExecutionPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    cards_->setDirection(reportsBuilderAbreast(event->size().width()) ? QBoxLayout::LeftToRight
                                                                      : QBoxLayout::TopToBottom);
}

// Reads back the text on show through the same lookup as render(). An unknown key gives an empty
// string.
QString ReportBuilderExecutionPanel::cardSummary(const QString &cardKey) const {
    auto *card = findChild<QWidget *>(cardKey);
    auto *summary = card ? card->findChild<ElidedLabel *>(QStringLiteral("summary")) : nullptr;
    return summary ? summary->text() : QString();
}

QString ReportBuilderExecutionPanel::readinessText() const { return readiness_->text(); }

// Draws everything afresh from the two controllers, so it can be called repeatedly. It does
// nothing once either of them is gone.
void ReportBuilderExecutionPanel::render() {
    if (!builder_ || !run_) return;
    // Has to come first: the summaries, the validation message and the button state below are all
    // read from the run controller, and would otherwise be fitted to the builder's previous
    // choice.
    run_->synchronize(*builder_);
    const QString aggregation = builder_->aggregation();
    const auto setSummary = [this](const QString &key, const QString &text) {
        // Expects one of the constructor's three keys, since the card is used as found.
        auto *card = findChild<QWidget *>(key);
        if (auto *summary = card->findChild<ElidedLabel *>(QStringLiteral("summary"))) summary->setText(text);
    };
    setSummary(QStringLiteral("report-builder-statistics-card"),
               statisticsCardSummary(aggregation, int(run_->templateMetrics(*builder_).size())));
    setSummary(QStringLiteral("report-builder-qc-card"), qualityCardSummary(int(run_->qcFilter().size())));
    setSummary(QStringLiteral("report-builder-output-card"), outputCardSummary(run_->format(), run_->xlsxSheetGrouping()));
    statisticsConfigure_->setEnabled(aggregation != QLatin1String("raw"));

    const auto validation = run_->validationMessage(*builder_);
    // The run's error and the validation message are merged into one line, whose kind picks the
    // look. An error gets the danger colour, a pending line the primary colour with an info icon,
    // and the remaining case keeps the success colour and check mark set as starting values.
    const ReadinessLine line = readinessLine(run_->error(), validation);
    readiness_->setText(line.text);
    const AppUiTheme ui = AppUiTheme::of(this);
    QColor colour = ui.success;
    QString icon = QStringLiteral("check_circle");
    if (line.kind == ReadinessLine::Kind::error) {
        colour = ui.danger;
        icon = QStringLiteral("error");
    } else if (line.kind == ReadinessLine::Kind::pending) {
        colour = ui.primary;
        icon = QStringLiteral("info");
    }
    readiness_->setTone(fixedTone(colour));
    MaterialIcon::setOn(readinessIcon_, icon, 20, colour);

    // One flag drives the button's text, its busy mark and, together with the validation message,
    // whether it can be pressed.
    const bool generating = run_->isGenerating();
    generate_->setText(generating ? QStringLiteral("Generating...") : QStringLiteral("Review and Generate"));
    if (auto *busy = generate_->findChild<ButtonBusyIndicator *>()) busy->setBusy(generating);
    generate_->setEnabled(generateEnabled(validation, generating));
}

// Builds one block per metric of the chosen template and writes each click to the run controller
// as it is made. The dialog's result is therefore not used, and closing it applies or undoes
// nothing. No line touches the panel after the await, so its destruction needs no check there.
QCoro::Task<void> ReportBuilderExecutionPanel::configureStatistics() {
    if (!builder_ || !run_ || !builder_->options()) co_return;
    auto *dialog = new ReportChoicesDialog(QStringLiteral("Configure Statistics"), this);
    dialog->resize(760, 500);
    const auto options = *builder_->options();
    const QStringList metrics = run_->templateMetrics(*builder_);
    QList<QPair<QString, QPushButton *>> chips;
    for (const QString &metric : metrics) {
        // A divider goes above each metric except the first, for which the body is still empty.
        if (dialog->body()->count() > 0) {
            auto *line = new QFrame;
            AppTheme::setRole(line, AppWidgetRole::divider);
            dialog->body()->addWidget(line);
        }
        // Null when the catalog does not know the metric. It is then listed under its raw key,
        // without unit or chips, rather than left out.
        const ReportBuilderMetricOption *catalogMetric = options.metric(metric);
        auto *label = new ToneLabel(catalogMetric ? catalogMetric->label : metric, uiFont(14, QFont::Bold), textTone());
        label->setTextFormat(Qt::PlainText);
        dialog->body()->addWidget(label);
        if (catalogMetric && catalogMetric->unit) {
            auto *unit = new ToneLabel(QStringLiteral("Unit: ") + *catalogMetric->unit, uiFont(12), mutedTone());
            unit->setTextFormat(Qt::PlainText);
            dialog->body()->addWidget(unit);
        }
        if (!catalogMetric) continue;
        QList<QPushButton *> row;
        for (const auto &statistic : catalogMetric->statistics) {
            auto *chip = reportChip(statistic.label,
                                    QStringLiteral("report-builder-statistic-") + metric + QLatin1Char('-') + statistic.key);
            const QString key = statistic.key;
            // The dialog is the connection's context, so the handler ends with it. run_ is checked
            // because the controller may be gone sooner.
            connect(chip, &QPushButton::clicked, dialog, [this, metric, key] {
                if (run_) run_->toggleStatistic(metric, key);
            });
            // Metric and statistic share one string, split by the control character 0x1f. With
            // metric "rain" and key "max", refresh gets "rain" back from section 0 and "max" from
            // section 1 onwards; a hyphen in either part does no harm.
            chips << qMakePair(metric + QChar(0x1f) + key, chip);
            row << chip;
        }
        dialog->body()->addWidget(chipRow(row));
    }
    dialog->body()->addStretch(1);
    // The chips follow the controller and not their own clicks: each changed signal sets them
    // again from statisticsFor(). setChecked() does not emit clicked, so this cannot loop back
    // into toggleStatistic().
    const auto refresh = [this, chips] {
        if (!run_) return;
        for (const auto &[id, chip] : chips) {
            const QString metric = id.section(QChar(0x1f), 0, 0);
            const QString key = id.section(QChar(0x1f), 1);
            chip->setChecked(run_->statisticsFor(metric).contains(key));
        }
    };
    connect(run_, &ReportBuilderRunController::changed, dialog, refresh);
    refresh();
    auto task = showModalAsync<bool>(dialog);
    co_await std::move(task);
}

// Works like the statistics dialog: the statuses are independent ticks, written to the run
// controller at once, and the result of the dialog is ignored.
QCoro::Task<void> ReportBuilderExecutionPanel::configureQualityFilter() {
    if (!builder_ || !run_ || !builder_->options()) co_return;
    auto *dialog = new ReportChoicesDialog(QStringLiteral("Quality Control Filter"), this);
    dialog->resize(540, 320);
    auto *text = new ToneLabel(QStringLiteral("Choose which stored observations may be included before calculation."),
                               uiFont(13), mutedTone());
    text->setWordWrap(true);
    dialog->body()->addWidget(text);
    QList<QPair<qint64, QPushButton *>> chips;
    QList<QPushButton *> row;
    for (const auto &status : builder_->options()->qcStatuses) {
        auto *chip = reportChip(status.label, QStringLiteral("report-builder-qc-") + status.key);
        // The status key only names the chip; the numeric value is what is toggled and what the
        // filter holds.
        const qint64 value = status.value;
        connect(chip, &QPushButton::clicked, dialog, [this, value] {
            if (run_) run_->toggleQcStatus(value);
        });
        chips << qMakePair(value, chip);
        row << chip;
    }
    dialog->body()->addWidget(chipRow(row));
    dialog->body()->addStretch(1);
    const auto refresh = [this, chips] {
        if (!run_) return;
        const auto filter = run_->qcFilter();
        // With a filter holding 1 and 3, for example, the chips of those two values are ticked and
        // the others are unticked.
        for (const auto &[value, chip] : chips) chip->setChecked(filter.contains(value));
    };
    connect(run_, &ReportBuilderRunController::changed, dialog, refresh);
    refresh();
    auto task = showModalAsync<bool>(dialog);
    co_await std::move(task);
}

// Offers two single choices, format and workbook grouping. A chip is ticked when its key equals
// the controller's value, so picking one unticks the one before it at the next refresh.
QCoro::Task<void> ReportBuilderExecutionPanel::configureOutput() {
    if (!builder_ || !run_ || !builder_->options()) co_return;
    auto *dialog = new ReportChoicesDialog(QStringLiteral("Choose Output Format"), this);
    dialog->resize(560, 340);
    QList<QPair<QString, QPushButton *>> formats;
    QList<QPushButton *> formatRow;
    for (const auto &format : run_->availableFormats(*builder_)) {
        auto *chip = reportChip(format.label, QStringLiteral("report-builder-format-") + format.key);
        const QString key = format.key;
        connect(chip, &QPushButton::clicked, dialog, [this, key] {
            if (run_) run_->setFormat(key);
        });
        formats << qMakePair(key, chip);
        formatRow << chip;
    }
    dialog->body()->addWidget(chipRow(formatRow));
    // A widget of its own, so that the title and the grouping chips can be shown and hidden
    // together.
    auto *workbook = new QWidget;
    auto *workbookLayout = new QVBoxLayout(workbook);
    workbookLayout->setContentsMargins(0, 6, 0, 0);
    workbookLayout->setSpacing(8);
    workbookLayout->addWidget(new ToneLabel(QStringLiteral("Workbook grouping"), uiFont(14, QFont::Bold), textTone()));
    QList<QPair<QString, QPushButton *>> groupings;
    QList<QPushButton *> groupingRow;
    // Built whatever the current format is, because the format can be switched to xlsx while the
    // dialog is open.
    for (const auto &grouping : run_->availableSheetGroupings(*builder_)) {
        auto *chip = reportChip(grouping.label, QStringLiteral("report-builder-xlsx-grouping-") + grouping.key);
        const QString key = grouping.key;
        connect(chip, &QPushButton::clicked, dialog, [this, key] {
            if (run_) run_->setXlsxSheetGrouping(key);
        });
        groupings << qMakePair(key, chip);
        groupingRow << chip;
    }
    workbookLayout->addWidget(chipRow(groupingRow));
    dialog->body()->addWidget(workbook);
    dialog->body()->addStretch(1);
    const auto refresh = [this, formats, groupings, workbook] {
        if (!run_) return;
        for (const auto &[key, chip] : formats) chip->setChecked(run_->format() == key);
        for (const auto &[key, chip] : groupings) chip->setChecked(run_->xlsxSheetGrouping() == key);
        // Hiding the group does not reset it: the chosen grouping stays in the controller and is
        // ticked again when xlsx comes back.
        workbook->setVisible(run_->format() == QLatin1String("xlsx"));
    };
    connect(run_, &ReportBuilderRunController::changed, dialog, refresh);
    refresh();
    auto task = showModalAsync<bool>(dialog);
    co_await std::move(task);
}

// Ends without a message when the request cannot be built, the user does not confirm, or the panel
// is gone. Only the outcome of the run itself is announced in the snack bar.
QCoro::Task<void> ReportBuilderExecutionPanel::reviewAndGenerate() {
    if (!builder_ || !run_) co_return;
    // The panel can be destroyed while an await is pending. This pointer lives in the coroutine
    // and not in the panel, so it can still be asked afterwards.
    QPointer<ReportBuilderExecutionPanel> self(this);
    std::optional<ReportRunRequestModel> request;
    try {
        // Serves as the readiness check, by throwing, and as the source of the review rows. After
        // the confirmation generate() is handed the builder again, not this request.
        request = run_->buildRequest(*builder_);
    } catch (...) {
        // Not ready: the readiness line already names what is missing.
        co_return;
    }
    const auto chosen = builder_->selectedTemplate();

    auto *dialog = new ConfirmationDialog(this);
    dialog->setObjectName(QStringLiteral("reportBuilderReviewDialog"));
    dialog->setWindowTitle(QStringLiteral("Confirm Official Report"));
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(22, 20, 22, 16);
    outer->setSpacing(12);
    outer->addWidget(new ToneLabel(QStringLiteral("Confirm Official Report"), uiFont(18, QFont::Bold), textTone()));
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 8, 0);
    rows->setSpacing(6);
    auto *intro = new ToneLabel(QStringLiteral("Review the authoritative report specification before generation."),
                                uiFont(13), mutedTone());
    intro->setWordWrap(true);
    rows->addWidget(intro);
    for (const auto &[label, value] : reviewRows(*request, chosen ? std::optional(chosen->title) : std::nullopt))
        rows->addWidget(reviewRow(label, value));
    auto *warning = new ToneLabel(QStringLiteral("This action creates an immutable database record, snapshot, and "
                                                 "downloadable artifact."),
                                  uiFont(13, QFont::Bold), textTone());
    warning->setWordWrap(true);
    rows->addSpacing(6);
    rows->addWidget(warning);
    rows->addStretch(1);
    // Only the rows scroll. The title and the two buttons stay outside the scroll area and remain
    // in view however long the review is.
    auto *scroll = reportScrollArea(content);
    outer->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    styleButton(cancel, ButtonKind::text);
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(false); });
    buttons->addWidget(cancel);
    auto *confirm = new QPushButton(QStringLiteral("Generate Official Report"));
    confirm->setObjectName(QStringLiteral("report-builder-confirm-generation"));
    styleButton(confirm, ButtonKind::filled, QStringLiteral("verified"));
    connect(confirm, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(true); });
    buttons->addWidget(confirm);
    outer->addLayout(buttons);
    dialog->setAnswerButtons(confirm, cancel, ConfirmationDialog::Kind::ordinary);
    // Opens at 694 by 530. The 44 equals the layout's two side margins of 22, which leaves 650
    // across for the content.
    dialog->resize(650 + 44, 420 + 110);

    auto ask = showModalAsync<bool>(dialog);
    const auto answer = co_await std::move(ask);
    // self is tested first, as builder_ and run_ are members of the panel. A dialog closed without
    // an answer gives an empty optional, which counts as a refusal.
    if (!self || !answer.value_or(false) || !builder_ || !run_) co_return;

    auto generating = run_->generate(builder_.data());
    const auto report = co_await std::move(generating);
    // Tested before a member is read again. A run that ends after the panel has gone is neither
    // announced nor handed on here.
    if (!self) co_return;
    auto *host = SnackBarHost::of(this);
    if (!report) {
        // Without a host the failure is not announced. The run's own error text is preferred; the
        // fixed sentence stands in when there is none or the controller is gone.
        if (host)
            host->show(run_ ? run_->error().value_or(QStringLiteral("The official report could not be generated."))
                            : QStringLiteral("The official report could not be generated."),
                       SnackBarHost::failureColor, SnackBarHost::defaultDurationMs);
        co_return;
    }
    if (host)
        host->show(QStringLiteral("Official report ") + report->reportNumber +
                       QStringLiteral(" generated successfully."),
                   SnackBarHost::successColor, SnackBarHost::defaultDurationMs);
    // The hand-off is optional and comes last, so no member of the panel is read once it has been
    // awaited.
    if (onGenerated) {
        auto handOff = onGenerated(report->id);
        co_await std::move(handOff);
    }
}

} // namespace tovran
