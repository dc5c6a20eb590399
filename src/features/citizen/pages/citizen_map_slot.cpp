#include "features/citizen/pages/citizen_map_slot.h"

#include "features/citizen/widgets/citizen_card.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QVBoxLayout>

namespace tovran {

// STAND-IN: a marked placeholder until the barangay weather map lands here.
QWidget *createCitizenMapPage(CitizenHomeController *weatherController, QWidget *parent) {
    Q_UNUSED(weatherController);
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("citizenMapStandIn"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 110);
    column->addStretch(1);
    column->addWidget(new IconTile(QStringLiteral("map"), 64, 36, [](const AppUiTheme &ui) { return ui.selected; },
                                   nullptr, [](const AppUiTheme &ui) { return ui.onSelected; }),
                      0, Qt::AlignHCenter);
    auto *title = new ToneLabel(QStringLiteral("Barangay weather map"), uiFont(18, QFont::Bold), textTone());
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto *text = new ToneLabel(QStringLiteral("Stand-in: the map is not part of this build yet."), uiFont(13),
                               mutedTone());
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    return page;
}

} // namespace tovran
