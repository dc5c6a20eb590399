/*
 * Shows four equal cards in a row of fixed height, each with an icon badge and three lines of
 * text. The constructor builds the cards empty and keeps pointers to their parts; setSummary
 * writes the texts into them, stores the icon names and has applyIconColors draw the badges. The
 * names are stored because a theme change has to draw the badges again at a time when no summary
 * is at hand.
 */
#include "features/analytics/widgets/rainfall_summary_strip.h"

#include "features/analytics/widgets/analytics_card_parts.h"
#include "features/analytics/widgets/rainfall_card_texts.h"
#include "shared/theme/app_ui_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tovran {

RainfallSummaryStrip::RainfallSummaryStrip(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rainfallSummaryStrip"));
    setFixedHeight(102);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (int i = 0; i < 4; ++i) {
        auto *card = DashboardSurface::themedCard();
        auto *line = new QHBoxLayout(card);
        line->setContentsMargins(14, 12, 14, 12);
        line->setSpacing(12);
        Card parts;
        parts.icon = new DashboardIconBadge(44, QString(), 24, DashboardThemeColor::onSurface,
                                            DashboardThemeColor::surfaceContainerLow);
        parts.icon->setRadius(10);
        line->addWidget(parts.icon, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        parts.title = new AnalyticsLine(QString(), 12.5, QFont::DemiBold, DashboardThemeColor::onSurfaceVariant);
        parts.value = new AnalyticsLine(QString(), 22, QFont::Bold, DashboardThemeColor::onSurface);
        parts.caption = new AnalyticsLine(QString(), 12, QFont::Normal, DashboardThemeColor::onSurfaceVariant);
        texts->addStretch();
        texts->addWidget(parts.title);
        texts->addWidget(parts.value);
        texts->addWidget(parts.caption);
        texts->addStretch();
        line->addLayout(texts, 1);
        row->addWidget(card, 1);
        cards_ << parts;
    }
}

void RainfallSummaryStrip::setSummary(const RainfallSummaryModel &summary) {
    const auto texts = RainfallCardText::summaryCards(summary);
    // The loop below appends, so without clearing, a second call would leave the old names in
    // front and the badges would keep showing them.
    icons_.clear();
    // summaryCards must give at least one entry for each of the four cards, as texts is indexed
    // without a check.
    for (int i = 0; i < cards_.size(); ++i) {
        icons_ << texts[i].icon;
        cards_[i].title->setLineText(texts[i].title);
        cards_[i].value->setLineText(texts[i].value);
        cards_[i].caption->setLineText(texts[i].caption);
    }
    applyIconColors();
}

void RainfallSummaryStrip::applyIconColors() {
    // The badge takes fixed colours, so a theme switch paints them anew.
    const AppUiTheme ui = AppUiTheme::of(this);
    // Until the first setSummary there are cards but no icon names. The second bound makes an
    // early theme change do nothing instead of reading past the end of icons_.
    for (int i = 0; i < cards_.size() && i < icons_.size(); ++i) {
        cards_[i].icon->setFill(ui.selected);
        cards_[i].icon->setIcon(icons_[i], ui.onSelected);
    }
}

void RainfallSummaryStrip::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) applyIconColors();
}

// Reads the texts back from the widgets themselves. The index must be from 0 to 3, since QList::at
// does not handle others.
QStringList RainfallSummaryStrip::cardTexts(int card) const {
    const Card &c = cards_.at(card);
    return {c.title->text(), c.value->text(), c.caption->text()};
}

} // namespace tovran
