/*
 * Shows the barangay, temperature and rain as chips under a title, with a button that asks for a
 * refresh. The constructor builds everything and then calls setValues with nothing known, so the
 * card starts with placeholders. Later values come in through setValues too, which also switches
 * the button between its icon and a spinner. The card loads nothing itself: a click goes out as
 * refreshRequested, and the caller reports progress through the refreshing flag.
 */
#include "features/citizen/widgets/citizen_map_top_info_card.h"

#include "features/citizen/widgets/citizen_map_colors.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/theme_follower.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

namespace {

constexpr int pillTextWidth = 120;

// A rounded chip: an icon and a text cut at 120 pixels.
QWidget *pill(const QString &icon, ElidedLabel **text, const char *objectName) {
    auto *chip = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                             [](const AppUiTheme &ui) { return ui.border; });
    chip->setObjectName(QString::fromLatin1(objectName));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(5);
    row->addWidget(citizenMapAccentIcon(icon, 15));
    *text = new ElidedLabel(1, uiFont(12, QFont::DemiBold), textTone());
    (*text)->setMaximumWidth(pillTextWidth);
    row->addWidget(*text);
    chip->setFixedHeight(28);
    return chip;
}

} // namespace

CitizenMapTopInfoCard::CitizenMapTopInfoCard(QWidget *parent) : CitizenMapCard(18, parent) {
    setObjectName(QStringLiteral("citizenMapTopInfoCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 12, 14);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconTile(QStringLiteral("map"), 36, 20, citizenMapAccentSurface, nullptr, citizenMapAccent));
    auto *title = new ElidedLabel(1, uiFont(16, QFont::Bold), textTone());
    title->setText(QStringLiteral("Valmorant Weather Map"));
    header->addWidget(title, 1);
    refresh_ = new QToolButton;
    refresh_->setObjectName(QStringLiteral("citizenMapRefresh"));
    refresh_->setAccessibleName(QStringLiteral("Refresh weather layers"));
    refresh_->setToolTip(QStringLiteral("Refresh weather layers"));
    refresh_->setFixedSize(36, 36);
    refresh_->setIconSize(QSize(20, 20));
    refresh_->setCursor(Qt::PointingHandCursor);
    refresh_->setFocusPolicy(Qt::StrongFocus);
    // Only the icon and colours are set here, not the icon size, so a theme change during a
    // refresh does not bring the icon back under the spinner.
    followTheme(refresh_, [this](const AppUiTheme &ui) {
        refresh_->setIcon(MaterialIcon::icon(QStringLiteral("refresh"), 20, citizenMapAccent(ui)));
        refresh_->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:1px solid %2;border-radius:18px;}"
                                               "QToolButton:disabled{background:%1;}")
                                    .arg(ui.panelMuted.name(), ui.border.name()));
    });
    spinner_ = new BusySpinner(18, refresh_);
    // Centres the 18-pixel spinner in the 36-pixel button: (36 - 18) / 2 = 9. As the button's
    // child it moves along with it.
    spinner_->move(9, 9);
    spinner_->hide();
    connect(refresh_, &QToolButton::clicked, this, &CitizenMapTopInfoCard::refreshRequested);
    header->addWidget(refresh_);
    column->addLayout(header);

    auto *pills = new QWidget;
    auto *flow = new FlowLayout(pills, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(pill(QStringLiteral("home"), &barangay_, "barangayPill"));
    flow->addWidget(pill(QStringLiteral("thermostat"), &temperature_, "temperaturePill"));
    flow->addWidget(pill(QStringLiteral("water_drop"), &rain_, "rainPill"));
    column->addWidget(pills);
    // Needs the three labels, the button and the spinner, so it stays at the end.
    setValues(QString(), std::nullopt, std::nullopt, false);
}

QString CitizenMapTopInfoCard::temperatureText(std::optional<double> temperatureC) {
    if (!temperatureC) return QStringLiteral("--°C");
    return QString::number(*temperatureC, 'f', 1) + QStringLiteral("°C");
}

// Zero rain is a reading and gives "0.0 mm rain"; the dashes stand only for no value.
QString CitizenMapTopInfoCard::rainText(std::optional<double> rainMm) {
    if (!rainMm) return QStringLiteral("-- mm");
    return QString::number(*rainMm, 'f', 1) + QStringLiteral(" mm rain");
}

void CitizenMapTopInfoCard::setValues(const QString &barangayName, std::optional<double> temperatureC,
                                      std::optional<double> rainMm, bool refreshing) {
    barangay_->setText(barangayName);
    temperature_->setText(temperatureText(temperatureC));
    rain_->setText(rainText(rainMm));
    // A disabled button sends no clicks, so no second request can start from here while one is
    // running.
    refresh_->setEnabled(!refreshing);
    spinner_->setVisible(refreshing);
    // An icon size of zero hides the icon and leaves the spinner alone in the button, whose own
    // size is fixed.
    refresh_->setIconSize(refreshing ? QSize(0, 0) : QSize(20, 20));
    // The new texts may differ in width, so the chips' row is told to measure and place them
    // again.
    for (ElidedLabel *label : {barangay_, temperature_, rain_}) label->updateGeometry();
}

QString CitizenMapTopInfoCard::barangayText() const { return barangay_->text(); }
QString CitizenMapTopInfoCard::temperatureShown() const { return temperature_->text(); }
QString CitizenMapTopInfoCard::rainShown() const { return rain_->text(); }
// Asks whether the spinner itself was hidden, not whether it is on screen, so the answer also
// holds before the card is shown.
bool CitizenMapTopInfoCard::isRefreshShowingProgress() const { return !spinner_->isHidden(); }

} // namespace tovran
