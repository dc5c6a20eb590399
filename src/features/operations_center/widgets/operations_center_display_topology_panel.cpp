/*
 * Shows the connected displays as a panel: a header with a refresh button, a few summary lines and
 * one card for each display. The data lives in the controller; its changed signal triggers
 * render(), which switches the header between spinner and button and replaces everything below it.
 * The refresh button only starts work on the controller and never draws anything itself. While
 * building, render() also records what it shows, and lines() and cards() report from that record.
 */
#include "features/operations_center/widgets/operations_center_display_topology_panel.h"

#include "features/operations_center/controllers/operations_center_display_topology_controller.h"
#include "features/operations_center/widgets/operations_center_display_rules.h"
#include "features/operations_center/widgets/operations_center_icon_button.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tovran {

namespace {

Tone primaryTone() {
    return [](const AppUiTheme &ui) { return ui.primary; };
}

// Plain text is forced because some of these strings, such as display names, ids and error
// messages, come from outside the panel; a label left to detect the format could treat angle
// brackets in them as markup.
ToneLabel *line(const QString &text, const QFont &font, Tone tone) {
    auto *label = new ToneLabel(text, font, std::move(tone));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

OperationsCenterDisplayTopologyPanel::OperationsCenterDisplayTopologyPanel(
    QWidget *parent, OperationsCenterDisplayTopologyController *controller)
    : QWidget(parent),
      controller_(controller ? controller : new OperationsCenterDisplayTopologyController({}, this)) {
    // Ownership of a controller passed in moves to the panel, whatever parent it had before.
    controller_->setParent(this);
    setObjectName(QStringLiteral("operationsCenterDisplayTopologyPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(operationsCenterIcon(QStringLiteral("desktop_windows"), 22, primaryTone()));
    header->addWidget(line(QStringLiteral("Windows Display Topology"), uiFont(16, QFont::Bold), textTone()), 1);
    spinner_ = new BusySpinner(18);
    header->addWidget(spinner_);
    auto *refresh = new OperationsCenterIconButton(QStringLiteral("refresh"), primaryTone());
    refresh->setObjectName(QStringLiteral("operationsCenterDisplayRefresh"));
    refresh->setLabel(QStringLiteral("Refresh displays"));
    connect(refresh, &QToolButton::clicked, this, [this] {
        // The task handle can be dropped because the coroutine keeps running without it; progress
        // and outcome reach the panel through the changed signal.
        auto running = controller_->refresh();
        Q_UNUSED(running);
    });
    refresh_ = refresh;
    header->addWidget(refresh_);
    column->addLayout(header);

    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(body_);

    // The signal is connected and the first body built before start(), so a change reported during
    // the start already finds a complete panel to redraw.
    connect(controller_, &OperationsCenterDisplayTopologyController::changed, this,
            &OperationsCenterDisplayTopologyPanel::render);
    render();
    auto started = controller_->start();
    Q_UNUSED(started);
}

// Called here because the controller, a child of the panel, is still alive at this point and is
// deleted only afterwards.
OperationsCenterDisplayTopologyPanel::~OperationsCenterDisplayTopologyPanel() { controller_->dispose(); }

void OperationsCenterDisplayTopologyPanel::render() {
    const bool refreshing = controller_->isRefreshing();
    // Exactly one of the two is shown, so the button cannot be clicked again while a refresh is
    // running.
    spinner_->setVisible(refreshing);
    refresh_->setVisible(!refreshing);

    // The old body is hidden and leaves the layout at once, since its deletion waits for the event
    // loop.
    if (content_) {
        body_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    // lines_ holds pointers to labels in the old body and must be emptied before they are deleted;
    // cards_ holds copied texts and is cleared only to be filled again.
    lines_.clear();
    cards_.clear();
    content_ = new QWidget;
    auto *column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const auto add = [&](ToneLabel *label) {
        lines_ << label;
        column->addWidget(label);
    };

    const auto &displays = controller_->displays();
    add(line(operationsCenterDisplayCountLine(displays.size()), uiFont(13, QFont::DemiBold), textTone()));
    if (const auto &reason = controller_->lastReason()) {
        add(line(QStringLiteral("Last topology event: ") + *reason, uiFont(12.5), mutedTone()));
    }
    // An error does not remove the cards: displays the controller still lists are drawn below it.
    // The "none returned" line needs a finished refresh, an empty list and no error, so it appears
    // neither during loading nor beside an error. The count line above is shown in every case,
    // even as "0 displays detected".
    if (const auto &error = controller_->errorMessage()) add(line(*error, uiFont(12.5, QFont::DemiBold), dangerTone()));
    if (!refreshing && displays.isEmpty() && !controller_->errorMessage()) {
        add(line(QStringLiteral("No Windows displays were returned."), uiFont(12.5), mutedTone()));
    }

    for (int index = 0; index < displays.size(); ++index) {
        const auto &display = displays.at(index);
        const bool primary = display.isPrimary();
        // The tones are functions that are given a theme, so they may run after this loop step has
        // ended; primary is therefore captured by value.
        auto *card = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                                 [primary](const AppUiTheme &ui) { return primary ? ui.primary : ui.border; });
        card->setObjectName(QStringLiteral("operationsCenterDisplayCard"));
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(14, 12, 14, 12);
        cardColumn->setSpacing(6);
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(6);
        if (primary) titleRow->addWidget(operationsCenterIcon(QStringLiteral("star"), 16, primaryTone()));
        const QString title = operationsCenterDisplayTitle(index + 1, primary);
        titleRow->addWidget(line(title, uiFont(14, QFont::Bold), primary ? primaryTone() : textTone()), 1);
        cardColumn->addLayout(titleRow);
        cardColumn->addWidget(line(display.effectiveName(), uiFont(12.5), mutedTone()));

        // Captions and values in the order of the grid rows. A size of 1536 by 864 reads "1536 ×
        // 864", a fractional width such as 1706.67 reads "1706.7", and a missing scale factor
        // reads "Unknown".
        const QList<std::pair<QString, QString>> facts{
            {QStringLiteral("Logical size"), operationsCenterDisplayNumber(display.width()) + QStringLiteral(" \u00d7 ") +
                                                 operationsCenterDisplayNumber(display.height())},
            {QStringLiteral("Work area"), operationsCenterDisplayNumber(display.workAreaWidth()) +
                                              QStringLiteral(" \u00d7 ") +
                                              operationsCenterDisplayNumber(display.workAreaHeight())},
            {QStringLiteral("Desktop origin"), operationsCenterDisplayNumber(display.workAreaX()) + QStringLiteral(", ") +
                                                   operationsCenterDisplayNumber(display.workAreaY())},
            {QStringLiteral("Scale"), operationsCenterDisplayScale(display.scaleFactor())},
            {QStringLiteral("Display ID"), display.id()}};
        // The text record of the card: title, name, then one "caption: value" entry for each fact,
        // such as "Scale: 125%". With five facts that makes seven entries, and a new fact adds one
        // at its place in the list.
        QStringList texts{title, display.effectiveName()};
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(4);
        for (int row = 0; row < facts.size(); ++row) {
            auto *caption = line(facts.at(row).first, uiFont(12), mutedTone());
            // Captions stay on one line and the second column takes the spare width, so only long
            // values such as an id wrap.
            caption->setWordWrap(false);
            grid->addWidget(caption, row, 0);
            auto *value = line(facts.at(row).second, uiFont(12, QFont::DemiBold), textTone());
            // Lets the user select and copy a value, for instance the display id.
            value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            grid->addWidget(value, row, 1);
            texts << facts.at(row).first + QStringLiteral(": ") + facts.at(row).second;
        }
        grid->setColumnStretch(1, 1);
        cardColumn->addLayout(grid);
        column->addWidget(card);
        cards_ << texts;
    }
    body_->addWidget(content_);
}

QStringList OperationsCenterDisplayTopologyPanel::lines() const {
    QStringList texts;
    for (const auto *label : lines_) texts << label->text();
    return texts;
}

QList<QStringList> OperationsCenterDisplayTopologyPanel::cards() const { return cards_; }

// isHidden() reflects only the button's own setting from render(), so the answer is right even
// while the panel itself is not on screen; isVisible() would be false then.
bool OperationsCenterDisplayTopologyPanel::showsRefreshButton() const { return !refresh_->isHidden(); }

} // namespace tovran
