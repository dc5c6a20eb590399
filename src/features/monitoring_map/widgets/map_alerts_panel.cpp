/*
 * Draws a floating card that lists alerts, one tile each, under a header counting those whose
 * severity is not normal. setAlerts() stores the list and updates the header at once, but on a
 * hidden panel it just marks the tiles stale. rebuildTiles() then makes them when the panel is
 * shown, or earlier if heightAt() or tileCount() needs them. The tiles are widget trees put
 * together by the free functions below. Their colours travel as Tone functions of the theme rather
 * than as fixed values, so a box finds its colours when it paints.
 */
#include "features/monitoring_map/widgets/map_alerts_panel.h"

#include "features/monitoring_map/widgets/map_card_painting.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/readable_color.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

namespace {

// Opaque slate grey (the leading FF is the alpha), the foreground colour of the Notice style.
const QColor kMuted = QColor::fromRgba(0xFF64748B);

// Turns a member pointer into a Tone that reads that colour from whichever theme it is handed. It
// captures the pointer and no colour, so the same Tone gives the new colour after a theme change.
Tone tone(QColor AppUiTheme::*token) {
    return [token](const AppUiTheme &ui) { return ui.*token; };
}

// A box outlined in the theme's border colour.
class ThemedBox : public QWidget {
public:
    ThemedBox(Tone fill, Tone line, qreal radius, QWidget *parent = nullptr)
        : QWidget(parent), fill_(std::move(fill)), line_(std::move(line)), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const AppUiTheme ui = AppUiTheme::of(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(line_(ui), 1));
        painter.setBrush(fill_(ui));
        // Inset by half a pixel so that the 1-pixel pen, which is centred on the path, covers
        // whole pixels and stays inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }

private:
    Tone fill_;
    Tone line_;
    qreal radius_;
};

ToneLabel *label(const QString &text, const QFont &font, Tone color, bool wrap = false) {
    auto *l = new ToneLabel(text, font, std::move(color));
    l->setWordWrap(wrap);
    return l;
}

// A pill whose text colour also draws its outline, faintly. The severity
// colours are darkened where they would not read on their own tint.
QWidget *statusChip(const QString &text, Tone color, Tone background) {
    // The outline is the text tone at 20 % opacity, taken before readableOn() adjusts that tone
    // for the text.
    auto *chip = new ThemedBox(background, [color](const AppUiTheme &ui) {
        QColor outline = color(ui);
        outline.setAlphaF(0.2);
        return outline;
    }, 10);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 8, 3);
    row->addWidget(label(text, uiFont(10.5, QFont::Black), [color, background](const AppUiTheme &ui) {
        return readableOn(color(ui), background(ui));
    }));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

QWidget *metaText(const QString &icon, const QString &text) {
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new IconTile(icon, 13, 13, fixedTone(Qt::transparent), fixedTone(Qt::transparent),
                                tone(&AppUiTheme::textMuted)));
    auto *l = label(text, uiFont(11, QFont::Bold), tone(&AppUiTheme::textMuted));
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
    // The stretch takes up the spare width, so the parts stay packed to the left.
    row->addStretch(1);
    return holder;
}

// Builds a badge on the left and a text column on the right: title, chips, message, details and
// the recommendation in a box of its own. The tile has no parent yet; the layout it is added to
// takes it over.
QWidget *alertTile(const AlertItemModel &alert) {
    const auto style = MapAlertSeverityStyle::of(alert.severity);
    auto *tile = new ThemedBox(tone(&AppUiTheme::panelMuted), tone(&AppUiTheme::border), 8);
    // tileCount() finds the tiles by this name, so the two strings must stay equal.
    tile->setObjectName(QStringLiteral("mapAlertTile"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(11);
    auto *badge = new IconTile(style.icon, 34, 20, fixedTone(style.background), fixedTone(style.background),
                               fixedTone(style.color));
    row->addWidget(badge, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    // Zero spacing leaves the gaps to the addSpacing() calls, which differ from part to part.
    column->setSpacing(0);
    auto *title = label(alert.title, uiFont(13.5, QFont::Black), tone(&AppUiTheme::text), true);
    QList<QWidget *> heads{statusChip(style.label, fixedTone(style.color), fixedTone(style.background))};
    if (alert.value) heads << statusChip(*alert.value, tone(&AppUiTheme::text), tone(&AppUiTheme::panelRaised));
    column->addWidget(title);
    column->addSpacing(6);
    column->addWidget(flowRow(heads));
    column->addSpacing(6);
    column->addWidget(label(alert.message, uiFont(12, QFont::Medium), tone(&AppUiTheme::textMuted), true));
    column->addSpacing(8);

    QList<QWidget *> meta;
    if (alert.stationName) meta << metaText(QStringLiteral("sensors"), *alert.stationName);
    // A blank location is skipped like an absent one, so no symbol stands without text. The time
    // row is added without a test, so the details have at least one line.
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

    auto *advice = new ThemedBox(tone(&AppUiTheme::panelRaised), tone(&AppUiTheme::border), 6);
    auto *adviceColumn = new QVBoxLayout(advice);
    adviceColumn->setContentsMargins(10, 10, 10, 10);
    adviceColumn->addWidget(label(alert.recommendation, uiFont(11.5, QFont::DemiBold), tone(&AppUiTheme::text), true));
    column->addWidget(advice);
    row->addLayout(column, 1);
    return tile;
}

} // namespace

// Case does not matter: "Critical" and "critical" look alike. Other values, an empty one included,
// fall through to the Notice style, so callers get a usable look for every input.
MapAlertSeverityStyle MapAlertSeverityStyle::of(const QString &severity) {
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
    return {QStringLiteral("Notice"), QStringLiteral("notifications_active"), kMuted, QColor::fromRgba(0xFFF1F5F9)};
}

// Unknown severities count as active too: "normal", "Warning" and "other" give 2.
int countActiveMapAlerts(const QList<AlertItemModel> &alerts) {
    return int(std::count_if(alerts.begin(), alerts.end(),
                             [](const AlertItemModel &a) { return a.severity.toLower() != QLatin1String("normal"); }));
}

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
    // Both badges sit in the header and setAlerts() shows one at a time. The order of the names
    // matters: the first pass finds badge_ null and stores the normal badge there, the second
    // stores the warning badge in warningBadge_. This relies on both pointers starting as null.
    for (const char *severity : {"normal", "warning"}) {
        const auto look = MapAlertSeverityStyle::of(QString::fromLatin1(severity));
        auto *badge = new IconTile(look.icon, 38, 22, fixedTone(look.background), fixedTone(look.background),
                                   fixedTone(look.color));
        header->addWidget(badge, 0, Qt::AlignTop);
        (badge_ ? warningBadge_ : badge_) = badge;
    }
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(QStringLiteral("Operational Alerts"), uiFont(17, QFont::Black), tone(&AppUiTheme::text)));
    subtitle_ = label(QString(), uiFont(12, QFont::DemiBold), tone(&AppUiTheme::textMuted));
    subtitle_->setObjectName(QStringLiteral("mapAlertsSubtitle"));
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    close_ = new QToolButton;
    close_->setObjectName(QStringLiteral("mapAlertsClose"));
    close_->setToolTip(QStringLiteral("Hide panel"));
    close_->setAccessibleName(QStringLiteral("Hide panel"));
    close_->setAutoRaise(true);
    close_->setIconSize(QSize(20, 20));
    close_->setIcon(MaterialIcon::icon(QStringLiteral("close"), 20, AppUiTheme::of(this).text));
    // onClose is looked up at click time, so it may be set after construction or left empty. The
    // panel does not hide itself here.
    connect(close_, &QToolButton::clicked, this, [this] {
        if (onClose) onClose();
    });
    header->addWidget(close_, 0, Qt::AlignTop);
    column->addLayout(header);

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the scroll area and the list from covering the card that paintEvent() draws behind
    // them.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    list_ = new QWidget;
    // The layout is installed before setWidget(), as QScrollArea needs for its content to show.
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(10);
    scroll_->setWidget(list_);
    column->addWidget(scroll_);
    setAlerts({});
}

void MapAlertsPanel::setAlerts(const QList<AlertItemModel> &alerts) {
    // The count test lets the constructor's empty list through: it equals the initial alerts_, but
    // the header still has to be filled in.
    if (alerts == alerts_ && listColumn_->count() > 0) return;
    alerts_ = alerts;
    const int count = countActiveMapAlerts(alerts);
    badge_->setVisible(count == 0);
    warningBadge_->setVisible(count > 0);
    subtitle_->setText(count == 0 ? QStringLiteral("No active trigger above alert threshold")
                                  : QString::number(count) + QStringLiteral(" active item(s) require monitoring"));
    // A large network can raise many alerts on every refresh, and a tile is a
    // handful of widgets: a closed panel builds them when it opens.
    tilesStale_ = true;
    // isHidden() rather than !isVisible(): a panel that is itself shown inside a hidden parent
    // builds its tiles now.
    if (!isHidden()) rebuildTiles();
}

void MapAlertsPanel::rebuildTiles() {
    if (!tilesStale_) return;
    tilesStale_ = false;
    // takeAt() gives up the item but does not delete its widget, so both are deleted. Deleting at
    // once, not with deleteLater(), keeps old tiles out of tileCount().
    while (auto *item = listColumn_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (alerts_.isEmpty()) {
        auto *empty = new ThemedBox(tone(&AppUiTheme::panelMuted), tone(&AppUiTheme::border), 8);
        auto *emptyColumn = new QVBoxLayout(empty);
        emptyColumn->setContentsMargins(14, 14, 14, 14);
        emptyColumn->addWidget(label(QStringLiteral("No active alerts to display."), uiFont(12),
                                     tone(&AppUiTheme::textMuted)));
        listColumn_->addWidget(empty);
    }
    for (const auto &alert : std::as_const(alerts_)) listColumn_->addWidget(alertTile(alert));
    // A layout counts a hidden widget as empty, and one added to a shown panel
    // is shown only later: shown now, the list's height is right at once.
    for (int i = 0; i < listColumn_->count(); ++i)
        if (QWidget *row = listColumn_->itemAt(i)->widget()) row->show();

    scroll_->setFixedHeight(listHeight(listColumn_, width()));
}

// show() and hide() go through this virtual method as well, so either way of opening the panel
// brings the tiles up to date.
void MapAlertsPanel::setVisible(bool visible) {
    // Built before showing, so that the tiles show with the panel and count
    // in its height at once.
    if (visible) rebuildTiles();
    QWidget::setVisible(visible);
}

// The list shrinks to its content, up to 340.
int MapAlertsPanel::listHeight(QLayout *list, int panelWidth) {
    // The list is narrower than the panel by two 16-pixel margins and a further 12. A panel of 400
    // gives 356; one of 150 would give 106 and is raised to 120, so text is not measured at a tiny
    // or negative width.
    const int inner = std::max(120, panelWidth - 32 - 12);
    // Wrapped labels make the height depend on the width; the plain size hint serves when no row
    // has such a label.
    const int content = list->hasHeightForWidth() ? list->heightForWidth(inner) : list->sizeHint().height();
    return std::min(340, content);
}

int MapAlertsPanel::heightAt(int width) {
    rebuildTiles();
    // Top margin, header (taken as its 38-pixel badge), spacing, list, bottom margin, and the 3
    // pixels that paintEvent() leaves below the card. A list at its full 340 gives 425.
    return 16 + 38 + 12 + listHeight(listColumn_, width) + 16 + 3;
}

void MapAlertsPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A new width wraps the texts differently, so the list's height is worked out again.
    scroll_->setFixedHeight(listHeight(listColumn_, width()));
}

QString MapAlertsPanel::subtitleText() const { return subtitle_->text(); }

// Building first makes the count match the last setAlerts() even on a hidden panel. The box for an
// empty list does not carry the tile name, so that case gives 0.
int MapAlertsPanel::tileCount() {
    rebuildTiles();
    return list_->findChildren<QWidget *>(QStringLiteral("mapAlertTile")).size(); }

void MapAlertsPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppUiTheme ui = AppUiTheme::of(this);
    QColor fill = ui.panelRaised;
    fill.setAlphaF(0.97);
    // The bottom 3 pixels stay free for the shadow of elevation 1; heightAt() counts them in.
    MapCardPainting::paintCard(painter, QRectF(rect()).adjusted(0, 0, 0, -3), fill, ui.border, 12, 1);
}

// The close icon was drawn in the text colour of an earlier theme, so it is made anew here, while
// the boxes look up their tones on each paint.
void MapAlertsPanel::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        close_->setIcon(MaterialIcon::icon(QStringLiteral("close"), 20, AppUiTheme::of(this).text));
}

} // namespace tovran
