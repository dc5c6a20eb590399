/*
 * Builds a small card with an icon on the left and a count above its caption. The constructor
 * fixes the icon, colours and caption, and afterwards setValue changes the number, keeping the
 * visible text and the accessible description the same.
 */
#include "features/stations/widgets/station_stat_card.h"

#include "shared/widgets/form_widgets.h"
#include "shared/widgets/load_state.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tovran {

StationStatCard::StationStatCard(const QString &label, const QString &icon, QColor accent, QColor tile,
                                 QWidget *parent)
    : ToneBox([](const AppUiTheme &ui) { return ui.panel; }, [](const AppUiTheme &ui) { return ui.border; }, parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    row->addWidget(new IconTile(icon, 36, 19, fixedTone(tile), fixedTone(tile), fixedTone(accent)), 0,
                   Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    value_ = new ElidedLabel(1, uiFont(24, QFont::Black), [](const AppUiTheme &ui) { return ui.text; });
    // Stands until the first setValue call, which is also what first sets the accessible
    // description.
    value_->setText(QStringLiteral("0"));
    texts->addWidget(value_);
    label_ = new ElidedLabel(1, uiFont(12.5, QFont::DemiBold), [](const AppUiTheme &ui) { return ui.textMuted; });
    label_->setText(label);
    texts->addWidget(label_);
    row->addLayout(texts, 1);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StationStatCard::setValue(std::optional<int> value) {
    // Widens the int for countText while keeping an absent value absent, so that it is not turned
    // into a count of 0.
    const QString text = countText(value ? std::optional<qint64>(*value) : std::nullopt);
    value_->setText(text);
    setAccessibleDescription(text);
}

QString StationStatCard::valueText() const { return value_->text(); }
QString StationStatCard::label() const { return label_->text(); }

} // namespace tovran
