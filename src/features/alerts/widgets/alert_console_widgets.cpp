/*
 * Builds the controls above the alert list: counter cards with a refresh card, a tab bar, and a
 * bar of search field, filter chips and Reset. They load and filter nothing themselves. User input
 * leaves as signals, and the owner answers by pushing the resulting state back through setSummary,
 * setSelectedTab or setState, which settle what is marked and shown. Pushing state emits none of
 * those signals, so the two directions cannot loop. The painted backgrounds read the theme at each
 * paint, while card accents and the chosen chip keep fixed colours.
 */
#include "features/alerts/widgets/alert_console_widgets.h"

#include "features/alerts/models/alert_time_formatter.h"
#include "features/alerts/widgets/alert_surface.h"
#include "shared/widgets/account_widgets.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/load_state.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/side_scroll_row.h"
#include "shared/widgets/theme_follower.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

namespace {

// What one counter card is made of. The label is also the key for counterText and the end of the
// value's object name, so a new wording changes both. Colours are 0xAARRGGBB; the leading FF makes
// them opaque.
struct CardSpec {
    const char *label;
    const char *icon;
    QRgb accent;
    QRgb surface;
};

// This order is the order of the cards on screen and also of the counts in setSummary, which are
// matched by index alone. A card added, removed or moved here needs the same change there.
constexpr CardSpec kCards[] = {{"Critical", "report", 0xFFDC2626, 0xFFFEE2E2},
                               {"Warnings", "warning", 0xFFD97706, 0xFFFEF3C7},
                               {"Stations", "sensors_off", 0xFF7C3AED, 0xFFEDE9FE},
                               {"Barangays", "map", 0xFF2563EB, 0xFFDBEAFE},
                               {"Incidents", "assignment", 0xFF0F766E, 0xFFCCFBF1}};

// Comes back without a parent; the layout it is added to gives it one. The colours are passed as
// functions of the theme, not as fixed values.
AlertSurface *panelSurface() {
    return new AlertSurface([](const AppUiTheme &ui) { return ui.panel; },
                            [](const AppUiTheme &ui) { return ui.border; });
}

// A 34 px tile on the card's surface colour holding the card's icon.
class CounterTile : public QWidget {
public:
    CounterTile(QString icon, QColor accent, QColor surface)
        : icon_(std::move(icon)), accent_(accent), surface_(surface) {
        setFixedSize(34, 34);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(path, surface_);
        // Centred in the tile: (34 - 18) / 2 = 8 px on each side.
        MaterialIcon::paint(&painter, QRectF(8, 8, 18, 18), icon_, accent_);
    }

private:
    QString icon_;
    QColor accent_;
    QColor surface_;
};

// One segment of the tab bar; Enter and Space choose it like a click.
class TabSegment : public QAbstractButton {
public:
    TabSegment(const QString &text, QWidget *parent) : QAbstractButton(parent) {
        setText(text);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text);
        setToolTip(text);
        // Ignored makes the layout disregard the text's width, so the segments share the bar
        // equally and a long title is cut instead of widening its segment. The tooltip keeps the
        // whole title.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return QSize(80, 30); }

protected:
    void keyPressEvent(QKeyEvent *event) override {
        // Return and the keypad's Enter become a click here. Other keys, Space among them, go on
        // to the base class, which has its own press and release handling.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppUiTheme ui = AppUiTheme::of(this);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        // The chosen fill wins over the hover fill. A segment that is neither gets no fill, so the
        // selector's muted background shows through.
        if (isChecked()) painter.fillPath(path, ui.selected);
        else if (underMouse()) painter.fillPath(path, ui.panelRaised);
        // Focus is the application's shared ring's to show: an outline of the
        // segment's own would draw a second ring inside it.
        const QFont font = uiFont(11, QFont::Black);
        painter.setFont(font);
        painter.setPen(isChecked() ? ui.onSelected : ui.textMuted);
        // A segment 120 px wide has a box of 119 px, which leaves 119 - 12 = 107 px before the
        // title is cut.
        const QRectF textBox = box.adjusted(6, 0, -6, 0);
        painter.drawText(textBox, Qt::AlignCenter,
                         QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textBox.width()));
    }
};

} // namespace

// Lays out one card per kCards entry and then the refresh card. Until the first setSummary the
// counters read "0", the age is blank and the refresh button has no icon, so the owner has to call
// it once to show a real state.
AlertSummaryStrip::AlertSummaryStrip(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("alertSummaryStrip"));
    setFixedHeight(64);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    for (const CardSpec &spec : kCards) {
        auto *card = panelSurface();
        card->setFixedHeight(56);
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        auto *cardRow = new QHBoxLayout(card);
        cardRow->setContentsMargins(10, 8, 10, 8);
        cardRow->setSpacing(0);
        // The tile has no parent yet; adding it to the card's layout makes the card its owner.
        cardRow->addWidget(new CounterTile(QLatin1String(spec.icon), QColor::fromRgba(spec.accent),
                                           QColor::fromRgba(spec.surface)));
        cardRow->addSpacing(9);
        const QFont nameFont = uiFont(11, QFont::Black);
        auto *name = new ElidedLabel(1, nameFont, mutedTone());
        name->setText(QLatin1String(spec.label));
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // A few letters of the name stay, cut with an ellipsis and whole in the tooltip.
        name->setMinimumWidth(QFontMetrics(nameFont).horizontalAdvance(QStringLiteral("Warn\u2026")));
        cardRow->addWidget(name, 1);
        cardRow->addSpacing(6);
        auto *value = new ToneLabel(QStringLiteral("0"), uiFont(21, QFont::Black),
                                    [](const AppUiTheme &ui) { return ui.text; });
        value->setObjectName(QStringLiteral("alertCounter%1").arg(QLatin1String(spec.label)));
        // Room for a count of three digits beside the tile; the name gives way
        // first, down to its first letters, and a narrower page scrolls.
        value->setMinimumWidth(QFontMetrics(value->font()).horizontalAdvance(QStringLiteral("888")));
        cardRow->addWidget(value);
        card->setAccessibleName(QLatin1String(spec.label));
        values_ << qMakePair(QString::fromLatin1(spec.label), value);
        // Has to follow the last addWidget. With an Ignored width policy the strip's layout does
        // not ask the card for its content's size, so the minimum is set from the finished row: 10
        // + 34 + 9 + 6 + 10 = 69 px plus the minimums of the name and the value.
        card->setMinimumWidth(cardRow->minimumSize().width());
        row->addWidget(card, 1);
    }
    auto *refreshCard = panelSurface();
    // The fixed width leaves 160 - 2 * 8 - 34 - 4 = 106 px for the "Updated" text, which wraps
    // inside it.
    refreshCard->setFixedSize(160, 56);
    auto *refreshRow = new QHBoxLayout(refreshCard);
    refreshRow->setContentsMargins(8, 0, 8, 0);
    refreshRow->setSpacing(4);
    refresh_ = new QToolButton;
    refresh_->setObjectName(QStringLiteral("alertRefreshButton"));
    refresh_->setToolTip(QStringLiteral("Refresh alert center"));
    refresh_->setAccessibleName(QStringLiteral("Refresh alert center"));
    refresh_->setAutoRaise(true);
    refresh_->setFixedSize(34, 34);
    refresh_->setIconSize(QSize(20, 20));
    refresh_->setCursor(Qt::PointingHandCursor);
    connect(refresh_, &QToolButton::clicked, this, &AlertSummaryStrip::refreshRequested);
    // A child of the button but in no layout, so it is placed by hand: (34 - 16) / 2 = 9 px from
    // the left and the top.
    spinner_ = new BusySpinner(16, refresh_);
    spinner_->move(9, 9);
    spinner_->hide();
    refreshRow->addWidget(refresh_);
    updated_ = new ToneLabel(QString(), uiFont(10.5, QFont::ExtraBold), mutedTone());
    updated_->setObjectName(QStringLiteral("alertUpdatedText"));
    updated_->setWordWrap(true);
    refreshRow->addWidget(updated_, 1);
    row->addWidget(refreshCard);
}

// Everything shown is replaced on each call. The age is worked out against `now` once and does not
// grow by itself, so the caller calls again to keep it counting.
void AlertSummaryStrip::setSummary(const std::optional<AlertCenterSummaryModel> &summary, bool refreshing,
                                   const QDateTime &now) {
    // Takes a pointer to the field, so the missing summary is dealt with in one place. A loaded
    // count of 0 reaches countText as a value, apart from nullopt for nothing loaded.
    const auto count = [&summary](qint64 AlertCenterSummaryModel::*field) {
        return countText(summary ? std::optional((*summary).*field) : std::nullopt);
    };
    const QString counts[] = {count(&AlertCenterSummaryModel::criticalAlerts), count(&AlertCenterSummaryModel::warnings),
                              count(&AlertCenterSummaryModel::stationIssues),
                              count(&AlertCenterSummaryModel::barangaysAffected),
                              count(&AlertCenterSummaryModel::incidentReports)};
    for (int i = 0; i < values_.size(); ++i) values_[i].second->setText(counts[i]);
    refresh_->setEnabled(!refreshing);
    // The icon is emptied while refreshing because the spinner lies on top of it. Afterwards it is
    // drawn again in the muted colour of the theme in force at this call.
    refresh_->setIcon(refreshing ? QIcon()
                                 : MaterialIcon::icon(QStringLiteral("refresh"), 20, AppUiTheme::of(this).textMuted));
    spinner_->setVisible(refreshing);
    updated_->setText(QStringLiteral("Updated\n") +
                      (summary ? AlertTimeFormatter::timeAgo(summary->lastUpdatedAt, now) : countText(std::nullopt)));
}

// The label must match exactly, case included. An unknown label gives a null string, while a known
// card without a summary gives the text countText has for no value.
QString AlertSummaryStrip::counterText(const QString &cardLabel) const {
    for (const auto &[name, value] : values_)
        if (name == cardLabel) return value->text();
    return QString();
}

// Includes the "Updated" caption and the line break before the age.
QString AlertSummaryStrip::updatedText() const { return updated_->text(); }

AlertFilterChip::AlertFilterChip(const QString &text, QWidget *parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    // Severity and status chips share one parent. Auto-exclusive, they would form a single group,
    // and choosing a status would clear the severity.
    setAutoExclusive(false);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
    // The size is taken once, from the text set above. A later setText would not widen the chip.
    setFixedSize(sizeHint());
}

QSize AlertFilterChip::sizeHint() const {
    // Must use the same font as paintEvent, or the text would not fit its box. The extra 26 px are
    // 13 on each side: a text of 60.7 px gives 60 + 26 = 86.
    const qreal textWidth = QFontMetricsF(uiFont(10.5, QFont::Black)).horizontalAdvance(text());
    return QSize(int(textWidth) + 26, 30);
}

void AlertFilterChip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    // Insetting by 1.5 puts the 1 px outline on the second pixel from the edge and leaves the
    // outermost pixel free.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    painter.fillPath(path, isChecked() ? QColor(0xDB, 0xEA, 0xFE) : ui.panelMuted);
    painter.setPen(QPen(isChecked() ? QColor(0x93, 0xC5, 0xFD) : ui.border, 1));
    // Focus is the application's shared ring's to show: an outline of the
    // chip's own would draw a second ring inside it.
    painter.drawPath(path);
    painter.setFont(uiFont(10.5, QFont::Black));
    painter.setPen(isChecked() ? QColor(0x1D, 0x4E, 0xD8) : ui.textMuted);
    painter.drawText(box, Qt::AlignCenter, text());
}

AlertTabSelector::AlertTabSelector(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("alertTabSelector"));
    setFixedHeight(38);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    for (AlertCenterTab tab : allAlertCenterTabs()) {
        auto *segment = new TabSegment(label(tab), this);
        // The click toggles just this segment's own mark; selected_ and the other segments stay as
        // they were. The listener therefore has to call setSelectedTab after tabChosen, also when
        // the tab is the one already open.
        connect(segment, &QAbstractButton::clicked, this, [this, tab] { emit tabChosen(tab); });
        segments_ << segment;
        row->addWidget(segment, 1);
    }
    setSelectedTab(AlertCenterTab::active);
}

void AlertTabSelector::setSelectedTab(AlertCenterTab tab) {
    selected_ = tab;
    // A segment is found by the tab's numeric value, so allAlertCenterTabs() has to list the tabs
    // in enum order, starting at 0. setChecked does not emit clicked, so no tabChosen follows.
    for (int i = 0; i < segments_.size(); ++i) segments_[i]->setChecked(i == int(tab));
    update();
}

// Gives nullptr when the tab's value has no segment.
QAbstractButton *AlertTabSelector::segment(AlertCenterTab tab) const { return segments_.value(int(tab)); }

void AlertTabSelector::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainterPath path;
    // Half a pixel in, the 1 px outline falls on whole pixels and stays sharp on its straight
    // sides.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(path, ui.panelMuted);
    painter.setPen(QPen(ui.border, 1));
    painter.drawPath(path);
}

// The order here is the order of the chips. A status left out can still arrive through setState;
// then no status chip is marked, not even "All Status".
QList<AlertStatus> AlertFilterBar::statusChoices() {
    return {AlertStatus::submitted, AlertStatus::newAlert,   AlertStatus::underReview, AlertStatus::verified,
            AlertStatus::escalated, AlertStatus::responding, AlertStatus::resolved};
}

AlertFilterBar::AlertFilterBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("alertFilterBar"));
    setFixedHeight(54);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("alertSearchField"));
    search_->setPlaceholderText(QStringLiteral("Search alerts, incidents, barangays..."));
    search_->setAccessibleName(QStringLiteral("Search alerts"));
    search_->setClearButtonEnabled(true);
    search_->setFont(uiFont(12, QFont::Bold));
    search_->setMaximumWidth(330);
    search_->setMinimumWidth(200);
    search_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Dense: the field fills the bar's row, its padding only across. Taller,
    // it was squeezed below its own height and its icon sat low.
    search_->setFixedHeight(54 - 2 * 8);
    // Starts empty; the theme callback below supplies the picture, since its colour depends on the
    // theme.
    QAction *searchIcon = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
    followTheme(search_, [this, searchIcon](const AppUiTheme &ui) {
        searchIcon->setIcon(MaterialIcon::icon(QStringLiteral("search"), 19, ui.textMuted));
        search_->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; border: 1px solid %2; "
                                              "border-radius: 6px; padding: 0px 10px; }"
                                              "QLineEdit:focus { border-color: %3; }")
                                   .arg(ui.panelMuted.name(), ui.border.name(), ui.primary.name()));
    });
    // textEdited reports the user's edits and not setText, so text written by setState does not
    // come back as searchChanged.
    connect(search_, &QLineEdit::textEdited, this, &AlertFilterBar::searchChanged);
    // Shares the width 3 to 5 with the chips, but stops growing at 330 px; beyond that the chips
    // take the rest.
    row->addWidget(search_, 3);

    auto *chips = new QWidget;
    chips->setAutoFillBackground(false);
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    // The outer lambda captures by reference and runs just inside this constructor. The inner one
    // lives as long as the connection, so it copies the chip pointer and the value.
    const auto addSeverity = [&](std::optional<AlertSeverity> severity, const QString &text) {
        auto *chip = new AlertFilterChip(text);
        connect(chip, &QAbstractButton::clicked, this, [this, chip, severity] {
            // A click toggles the chip, so clicking the chosen one would clear it; this puts the
            // mark back. The chip chosen before keeps its mark until the owner calls setState.
            chip->setChecked(true);
            emit severityChosen(severity);
        });
        severityChips_ << qMakePair(severity, chip);
        chipRow->addWidget(chip);
    };
    // nullopt stands for no filter, and this chip sends it like any other choice.
    addSeverity(std::nullopt, QStringLiteral("All Severity"));
    for (AlertSeverity severity : allAlertSeverities()) addSeverity(severity, label(severity));
    chipRow->addSpacing(8);
    const auto addStatus = [&](std::optional<AlertStatus> status, const QString &text) {
        auto *chip = new AlertFilterChip(text);
        connect(chip, &QAbstractButton::clicked, this, [this, chip, status] {
            chip->setChecked(true);
            emit statusChosen(status);
        });
        statusChips_ << qMakePair(status, chip);
        chipRow->addWidget(chip);
    };
    addStatus(std::nullopt, QStringLiteral("All Status"));
    for (AlertStatus status : statusChoices()) addStatus(status, label(status));
    chipsArea_ = new SideScrollRow(chips);
    chipsArea_->setObjectName(QStringLiteral("alertFilterChips"));
    row->addWidget(chipsArea_, 5);

    reset_ = new QPushButton(QStringLiteral("Reset"));
    reset_->setObjectName(QStringLiteral("alertResetButton"));
    styleButton(reset_, ButtonKind::text, QStringLiteral("restart_alt"));
    // Inside a dialog, Enter pressed in another field must not trigger Reset.
    reset_->setAutoDefault(false);
    connect(reset_, &QPushButton::clicked, this, [this] {
        // Cleared before the signal, so listeners find the field empty. clear() does not emit
        // textEdited, so resetRequested is the one signal sent; the chips follow with the next
        // setState.
        search_->clear();
        emit resetRequested();
    });
    row->addWidget(reset_);
    // Runs last because it touches the field and both chip lists. It marks the two "All" chips.
    setState(QString(), std::nullopt, std::nullopt);
}

void AlertFilterBar::setState(const QString &searchText, std::optional<AlertSeverity> severity,
                              std::optional<AlertStatus> status) {
    if (search_->text() != searchText) search_->setText(searchText);
    // Two empty optionals compare equal and an empty one never equals a value. With no severity
    // the "All Severity" chip is marked; with critical given, just the critical chip is.
    for (const auto &[value, chip] : severityChips_) chip->setChecked(value == severity);
    for (const auto &[value, chip] : statusChips_) chip->setChecked(value == status);
}

// nullopt finds the "All Severity" chip; nullptr means that no chip carries the value.
AlertFilterChip *AlertFilterBar::severityChip(std::optional<AlertSeverity> severity) const {
    for (const auto &[value, chip] : severityChips_)
        if (value == severity) return chip;
    return nullptr;
}

// Gives nullptr for a status that statusChoices does not offer, and the "All Status" chip for
// nullopt.
AlertFilterChip *AlertFilterBar::statusChip(std::optional<AlertStatus> status) const {
    for (const auto &[value, chip] : statusChips_)
        if (value == status) return chip;
    return nullptr;
}

void AlertFilterBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(path, ui.panel);
    painter.setPen(QPen(ui.border, 1));
    painter.drawPath(path);
}

} // namespace tovran
