/*
 * Lays out a fixed, centred notice with a disabled button, and paints the page background itself;
 * nothing here loads data or changes after construction.
 */
#include "features/citizen/pages/citizen_incident_report_page.h"

#include "features/citizen/widgets/citizen_card.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovran {

CitizenIncidentReportPage::CitizenIncidentReportPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("citizenIncidentReportPage"));
    auto *outer = new QVBoxLayout(this);
    // The equal stretches above and below centre the column in what the margins leave. The bottom
    // margin is 86 pixels larger than the top one, so the notice sits 43 pixels above the page's
    // true middle.
    outer->setContentsMargins(24, 24, 24, 110);
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    column->addWidget(new IconTile(QStringLiteral("warning_amber"), 84, 64, nullptr, nullptr,
                                   [](const AppUiTheme &ui) { return ui.primary; }),
                      0, Qt::AlignHCenter);
    auto *title = new ToneLabel(QStringLiteral("Report an Incident"), uiFont(22, QFont::Bold), textTone());
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto *text = new ToneLabel(QStringLiteral("Citizens will be able to send public incident reports here. This needs "
                                              "a dedicated citizen-safe backend endpoint before final submission is "
                                              "connected."),
                               uiFont(13.5), mutedTone());
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    // Keeps the wrapped lines short on a wide window; the label itself is then centred in the
    // column.
    text->setMaximumWidth(460);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    button_ = new QPushButton(QStringLiteral("Coming soon"));
    button_->setMinimumHeight(42);
    styleButton(button_, ButtonKind::filled, QStringLiteral("edit_note"));
    // No click handler is connected here, so enabling the button alone would not make it do
    // anything.
    button_->setEnabled(false);
    column->addWidget(button_, 0, Qt::AlignHCenter);
    outer->addLayout(column);
    outer->addStretch(1);
}

void CitizenIncidentReportPage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The theme is read at each paint, so a repaint after a theme change uses the new colour.
    painter.fillRect(rect(), citizenPageColor(AppUiTheme::of(this)));
}

} // namespace tovran
