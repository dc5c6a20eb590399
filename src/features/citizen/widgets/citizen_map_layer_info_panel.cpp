/*
 * Builds the guide panel once and refills it whenever another layer is chosen. The constructor
 * lays out the header, the texts, an empty column for the levels and a fixed note, then calls
 * setLayer to fill them for the default layer. From then on setLayer swaps the icon and texts in
 * place, but throws the level rows away and makes new ones, as their number depends on the guide.
 */
#include "features/citizen/widgets/citizen_map_layer_info_panel.h"

#include "features/citizen/models/citizen_map_layer_guide.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

namespace {

QWidget *levelRow(const CitizenMapLayerGuide::Level &level) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 1, 0, 1);
    line->setSpacing(8);
    // A square, as on a printed legend, whatever the theme.
    auto *swatch = new QLabel;
    swatch->setFixedSize(13, 13);
    // The border is the swatch's own colour made darker by a factor of 1.2, so a brightness of 240
    // becomes 200 and pale colours keep a visible edge.
    swatch->setStyleSheet(QStringLiteral("QLabel{background:%1;border:1px solid %2;border-radius:3px;}")
                              .arg(level.swatch.name(), level.swatch.darker(120).name()));
    line->addWidget(swatch);
    auto *label = new ElidedLabel(1, uiFont(12, QFont::DemiBold), textTone());
    label->setText(level.label);
    // The label takes the spare width and is cut when short of it, which keeps the ranges lined up
    // at the right edge.
    line->addWidget(label, 1);
    auto *range = new ToneLabel(level.range, uiFont(12), mutedTone());
    range->setObjectName(QStringLiteral("guideRange"));
    line->addWidget(range);
    return row;
}

} // namespace

CitizenMapLayerInfoPanel::CitizenMapLayerInfoPanel(QWidget *parent) : CitizenMapCard(16, parent) {
    setObjectName(QStringLiteral("citizenMapLayerInfoPanel"));
    setFixedWidth(panelWidth);
    auto *column = new QVBoxLayout(this);
    // Of the panel's 278 pixels these margins leave 254 for the body, the width at which its
    // wrapped texts fold and its height is worked out.
    column->setContentsMargins(14, 10, 10, 14);
    column->setSpacing(6);

    icon_ = citizenMapAccentIcon(CitizenMapLayerTypeX::icon(layer_), 20);
    title_ = new ElidedLabel(1, uiFont(14, QFont::Bold), textTone());
    close_ = addCitizenMapPanelHeader(column, icon_, title_, QStringLiteral("Close layer guide"), this);
    // The panel only passes the click on; hiding it is left to whoever listens.
    connect(close_, &QAbstractButton::clicked, this, &CitizenMapLayerInfoPanel::closeRequested);
    QVBoxLayout *body = addCitizenMapPanelBody(column, 6);

    basis_ = new ToneLabel(QString(), uiFont(12, QFont::Bold), textTone());
    basis_->setWordWrap(true);
    body->addWidget(basis_);
    description_ = new ToneLabel(QString(), uiFont(12), mutedTone());
    description_->setWordWrap(true);
    body->addWidget(description_);
    // The levels have a column of their own, so setLayer can empty it without touching the texts
    // above or the note below.
    levels_ = new QVBoxLayout;
    levels_->setSpacing(3);
    body->addSpacing(2);
    body->addLayout(levels_);

    auto *note = new ToneLabel(QStringLiteral("Citizen map shows barangay-level public weather visualization only. "
                                              "Exact station locations are hidden."),
                               uiFont(11), mutedTone());
    note->setWordWrap(true);
    auto *noteBox = new QWidget;
    auto *noteLayout = new QVBoxLayout(noteBox);
    noteLayout->setContentsMargins(10, 8, 10, 8);
    noteLayout->addWidget(note);
    auto *boxed = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                              [](const AppUiTheme &ui) { return ui.border; });
    auto *boxedLayout = new QVBoxLayout(boxed);
    boxedLayout->setContentsMargins(0, 0, 0, 0);
    boxedLayout->addWidget(noteBox);
    body->addSpacing(4);
    body->addWidget(boxed);

    // Must come last, because it writes to the labels and the levels column created above.
    setLayer(layer_);
}

QString CitizenMapLayerInfoPanel::title() const { return title_->text(); }

void CitizenMapLayerInfoPanel::setLayer(CitizenMapLayerType layer) {
    // The check for existing rows lets the constructor's call through: it passes the layer already
    // stored, while the column is still empty.
    if (layer == layer_ && levels_->count() > 0) return;
    layer_ = layer;
    setCitizenMapAccentIcon(icon_, CitizenMapLayerTypeX::icon(layer));
    const CitizenMapLayerGuide guide = CitizenMapLayerGuide::of(layer);
    title_->setText(CitizenMapLayerTypeX::name(layer) + QStringLiteral(" Guide"));
    basis_->setText(guide.basis);
    description_->setText(guide.description);
    // An item taken out belongs to the caller, and deleting it does not delete its widget, so the
    // row goes first, while the item can still name it. The loop ends when takeAt returns null.
    while (QLayoutItem *item = levels_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &level : guide.levels) levels_->addWidget(levelRow(level));
}

} // namespace tovran
