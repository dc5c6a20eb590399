/*
 * Builds a light card of operational alerts: a header with a badge, a count and a close button
 * above a scrolling list of tiles. setAlerts stores the list and updates the header at once, but
 * only marks the tiles stale. They are rebuilt when the panel is not hidden, is about to show, or
 * is measured through heightAt or tileCount. The stale flag makes repeated rebuild calls cheap,
 * and the scroll area is refitted to its content after a rebuild and on resize.
 */
#include "features/admin/desktop/widgets/monitoring_map/map_alerts_panel.h"

#include "features/admin/desktop/widgets/monitoring_map/map_card_painting.h"
#include "shared/auth/auth_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

namespace {

const QColor kInk = QColor::fromRgba(0xFF111827);
const QColor kMuted = QColor::fromRgba(0xFF64748B);
const QColor kCardFill = QColor::fromRgba(0xFFF8FAFC);
const QColor kCardLine = QColor::fromRgba(0xFFE5E7EB);

// A light box outlined in grey; the panel keeps its own light look in both themes.
class LightBox : public QWidget {
public:
    LightBox(QColor fill, QColor line, qreal radius, QWidget *parent = nullptr)
        : QWidget(parent), fill_(fill), line_(line), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(line_, 1));
        painter.setBrush(fill_);
        // Half a pixel of inset keeps the 1 px outline inside the widget, where it would otherwise
        // be clipped at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }

private:
    QColor fill_;
    QColor line_;
    qreal radius_;
};

// Returned without a parent; the layout that the caller adds it to provides one, and with it the
// ownership.
ToneLabel *label(const QString &text, const QFont &font, QColor color, bool wrap = false) {
    auto *l = new ToneLabel(text, font, fixedTone(color));
    l->setWordWrap(wrap);
    return l;
}

// A pill whose text colour also draws its outline, faintly.
QWidget *statusChip(const QString &text, QColor color, QColor background) {
    QColor outline = color;
    outline.setAlphaF(0.2);
    auto *chip = new LightBox(background, outline, 10);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 8, 3);
    row->addWidget(label(text, uiFont(10.5, QFont::Black), color));
    // Fixed in both directions so that the chip keeps its hinted size and spare room goes to the
    // layout around it.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

QWidget *metaText(const QString &icon, const QString &text) {
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(MaterialIcon::label(icon, 13, kMuted));
    auto *l = label(text, uiFont(11, QFont::Bold), kMuted);
    row->addWidget(l);
    return holder;
}

// A row that wraps its parts onto further lines when too narrow: kept simple,
// since the parts are few and short.
QWidget *flowRow(const QList<QWidget *> &parts) {
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QWidget *part : parts) row->addWidget(part);
    // The trailing stretch takes the spare width, which keeps the parts packed at the left.
    row->addStretch(1);
    return holder;
}

QWidget *alertTile(const AlertItemModel &alert) {
    const auto style = MapAlertSeverityStyle::of(alert.severity);
    auto *tile = new LightBox(kCardFill, kCardLine, 8);
    tile->setObjectName(QStringLiteral("mapAlertTile"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(11);
    auto *badge = new IconTile(style.icon, 34, 20, fixedTone(style.background), fixedTone(style.background),
                               fixedTone(style.color));
    // Top alignment keeps the badge beside the title when wrapped text makes the tile taller.
    row->addWidget(badge, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    // The gaps between the sections differ, so the layout adds none of its own and each one is
    // inserted by hand below.
    column->setSpacing(0);
    auto *title = label(alert.title, uiFont(13.5, QFont::Black), kInk, true);
    QList<QWidget *> heads{statusChip(style.label, style.color, style.background)};
    if (alert.value) heads << statusChip(*alert.value, QColor::fromRgba(0xFF0F172A), Qt::white);
    column->addWidget(title);
    column->addSpacing(6);
    column->addWidget(flowRow(heads));
    column->addSpacing(6);
    column->addWidget(label(alert.message, uiFont(12, QFont::Medium), QColor::fromRgba(0xFF475569), true));
    column->addSpacing(8);

    QList<QWidget *> meta;
    if (alert.stationName) meta << metaText(QStringLiteral("sensors"), *alert.stationName);
    // Trimming serves only the blank test: a location of spaces gets no line, while any other is
    // shown exactly as it came.
    if (alert.location && !alert.location->trimmed().isEmpty())
        meta << metaText(QStringLiteral("place"), *alert.location);
    meta << metaText(QStringLiteral("schedule"), alert.timeLabel);
    // Station names can be long: one line each keeps them readable.
    auto *metaHolder = new QWidget;
    auto *metaColumn = new QVBoxLayout(metaHolder);
    metaColumn->setContentsMargins(0, 0, 0, 0);
    metaColumn->setSpacing(6);
    for (QWidget *m : meta) metaColumn->addWidget(m);
    column->addWidget(metaHolder);
    column->addSpacing(9);

    auto *advice = new LightBox(Qt::white, QColor::fromRgba(0xFFE2E8F0), 6);
    auto *adviceColumn = new QVBoxLayout(advice);
    adviceColumn->setContentsMargins(10, 10, 10, 10);
    adviceColumn->addWidget(label(alert.recommendation, uiFont(11.5, QFont::DemiBold), QColor::fromRgba(0xFF334155), true));
    column->addWidget(advice);
    // The stretch factor gives the text column all the width beside the badge, so the wrapping
    // labels break as late as possible.
    row->addLayout(column, 1);
    return tile;
}

} // namespace

MapAlertSeverityStyle MapAlertSeverityStyle::of(const QString &severity) {
    // Lower-casing first lets "Critical" and "CRITICAL" find the same style. The two list helpers
    // below fold case the same way and should stay in step with this.
    const QString s = severity.toLower();
    if (s == QLatin1String("critical"))
        return {QStringLiteral("Critical"), QStringLiteral("report"), QColor::fromRgba(0xFFDC2626),
                QColor::fromRgba(0xFFFEE2E2)};
    if (s == QLatin1String("warning"))
        return {QStringLiteral("Warning"), QStringLiteral("warning"), QColor::fromRgba(0xFFD97706),
                QColor::fromRgba(0xFFFEF3C7)};
    if (s == QLatin1String("watch"))
        return {QStringLiteral("Watch"), QStringLiteral("visibility"), QColor::fromRgba(0xFF2563EB),
                QColor::fromRgba(0xFFDBEAFE)};
    if (s == QLatin1String("normal"))
        return {QStringLiteral("Normal"), QStringLiteral("check_circle"), QColor::fromRgba(0xFF15803D),
                QColor::fromRgba(0xFFDCFCE7)};
    // Any other severity, an empty one included, gets this neutral look instead of failing.
    return {QStringLiteral("Notice"), QStringLiteral("notifications_active"), kMuted, QColor::fromRgba(0xFFF1F5F9)};
}

// Everything except "normal" counts, so a severity that the style table does not know is active
// too: "critical", "Normal" and "other" together give 2.
int countActiveMapAlerts(const QList<AlertItemModel> &alerts) {
    return int(std::count_if(alerts.begin(), alerts.end(),
                             [](const AlertItemModel &a) { return a.severity.toLower() != QLatin1String("normal"); }));
}

// An empty list gives false, and the search stops at the first match.
bool hasCriticalMapAlert(const QList<AlertItemModel> &alerts) {
    return std::any_of(alerts.begin(), alerts.end(),
                       [](const AlertItemModel &a) { return a.severity.toLower() == QLatin1String("critical"); });
}

MapAlertsPanel::MapAlertsPanel(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mapAlertsPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    // Both badges are made once and setAlerts later shows one of them. The order matters: the
    // first pass finds badge_ null and stores the normal look there, the second finds it set and
    // stores the warning look in warningBadge_. This relies on badge_ being null on entry.
    for (const char *severity : {"normal", "warning"}) {
        const auto look = MapAlertSeverityStyle::of(QString::fromLatin1(severity));
        auto *badge = new IconTile(look.icon, 38, 22, fixedTone(look.background), fixedTone(look.background),
                                   fixedTone(look.color));
        header->addWidget(badge, 0, Qt::AlignTop);
        (badge_ ? warningBadge_ : badge_) = badge;
    }
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(QStringLiteral("Operational Alerts"), uiFont(17, QFont::Black), kInk));
    subtitle_ = label(QString(), uiFont(12, QFont::DemiBold), kMuted);
    subtitle_->setObjectName(QStringLiteral("mapAlertsSubtitle"));
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    close_ = new QToolButton;
    close_->setObjectName(QStringLiteral("mapAlertsClose"));
    close_->setToolTip(QStringLiteral("Hide panel"));
    close_->setAccessibleName(QStringLiteral("Hide panel"));
    close_->setAutoRaise(true);
    close_->setIconSize(QSize(20, 20));
    close_->setIcon(MaterialIcon::icon(QStringLiteral("close"), 20, kInk));
    // onClose is read at the time of the click, so it can be set or replaced after construction,
    // and an empty one makes the button do nothing.
    connect(close_, &QToolButton::clicked, this, [this] {
        if (onClose) onClose();
    });
    header->addWidget(close_, 0, Qt::AlignTop);
    column->addLayout(header);

    scroll_ = new QScrollArea;
    // The list follows the viewport's width, so long texts wrap instead of needing the horizontal
    // bar that is switched off below.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent backgrounds let the card drawn in paintEvent show through behind the tiles.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    list_ = new QWidget;
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(10);
    scroll_->setWidget(list_);
    column->addWidget(scroll_);
    // Sets the initial subtitle and badge. It has to come last, since setAlerts uses the badges,
    // the subtitle and the list column created above.
    setAlerts({});
}

void MapAlertsPanel::setAlerts(const QList<AlertItemModel> &alerts) {
    // An unchanged list skips the work, but only once the column holds something. Without the
    // count test, the constructor's call with an empty list would return here and leave the header
    // unset.
    if (alerts == alerts_ && listColumn_->count() > 0) return;
    alerts_ = alerts;
    const int count = countActiveMapAlerts(alerts);
    // Exactly one badge shows at a time: the normal one for zero active alerts, the warning one
    // otherwise.
    badge_->setVisible(count == 0);
    warningBadge_->setVisible(count > 0);
    subtitle_->setText(count == 0 ? QStringLiteral("No active trigger above alert threshold")
                                  : QString::number(count) + QStringLiteral(" active item(s) require monitoring"));
    // A large network can raise many alerts on every refresh, and a tile is a
    // handful of widgets: a closed panel builds them when it opens.
    tilesStale_ = true;
    // isHidden() concerns the panel's own state, so a panel that is not hidden builds its tiles
    // even while the window around it is not yet on screen.
    if (!isHidden()) rebuildTiles();
}

void MapAlertsPanel::rebuildTiles() {
    if (!tilesStale_) return;
    tilesStale_ = false;
    // takeAt hands over the layout item but does not delete its widget, so both are deleted here.
    // Deleting the widget immediately also keeps old tiles out of the findChildren count in
    // tileCount.
    while (auto *item = listColumn_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (alerts_.isEmpty()) {
        auto *empty = new LightBox(kCardFill, kCardLine, 8);
        auto *emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setContentsMargins(14, 14, 14, 14);
        emptyColumn->addWidget(label(QStringLiteral("No active alerts to display."), uiFont(12),
                                     QColor::fromRgba(0xFF6B7280)));
        listColumn_->addWidget(empty);
    }
    for (const auto &alert : std::as_const(alerts_)) listColumn_->addWidget(alertTile(alert));
    // The height depends on the tiles just added, so this must follow the loop.
    scroll_->setFixedHeight(listHeight(listColumn_, width()));
}

void MapAlertsPanel::setVisible(bool visible) {
    // Built before showing, so that the tiles show with the panel and count
    // in its height at once.
    if (visible) rebuildTiles();
    QWidget::setVisible(visible);
}

// The list shrinks to its content, up to 340.
int MapAlertsPanel::listHeight(QLayout *list, int panelWidth) {
    // The 32 stands for the panel's side margins of 16 each. A panel 400 wide gives 356, and the
    // floor of 120 keeps the measurement usable while the panel is very narrow.
    const int inner = std::max(120, panelWidth - 32 - 12);
    // Wrapped labels grow taller as the width shrinks, so height-for-width is preferred over the
    // plain size hint.
    const int content = list->hasHeightForWidth() ? list->heightForWidth(inner) : list->sizeHint().height();
    return std::min(340, content);
}

// Tells the height the panel needs at a width without resizing it. Stale tiles are built first,
// even for a hidden panel, because the list is measured from them. The sum follows the
// constructor's layout: top margin 16, badge 38, spacing 12, list, bottom margin 16, and the 3 px
// that paintEvent leaves below the card. A list of 200 gives 285; changing a margin there means
// changing it here.
int MapAlertsPanel::heightAt(int width) {
    rebuildTiles();
    return 16 + 38 + 12 + listHeight(listColumn_, width) + 16 + 3;
}

void MapAlertsPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A new width changes how the tiles wrap, so the fixed height has to be worked out again.
    scroll_->setFixedHeight(listHeight(listColumn_, width()));
}

QString MapAlertsPanel::subtitleText() const { return subtitle_->text(); }

int MapAlertsPanel::tileCount() {
    rebuildTiles();
    // Finds tiles by the object name set in alertTile, so the two strings must match. The box for
    // an empty list has no such name and is not counted.
    return list_->findChildren<QWidget *>(QStringLiteral("mapAlertTile")).size(); }

void MapAlertsPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The card stops 3 px above the widget's bottom edge, the same 3 that heightAt adds.
    MapCardPainting::paintCard(painter, QRectF(rect()).adjusted(0, 0, 0, -3), QColor(255, 255, 255, 247), kCardLine,
                               12, 1);
}

} // namespace tovran
