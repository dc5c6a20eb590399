/*
 * Picks and builds the content of an operations center tile. The placeholder's constructor derives
 * a content kind from the item's type and the sources at hand, has the factory create the matching
 * widget, and lets it fill the whole area. When no source serves the type, the content is a
 * pending tile that paints its own frame, header and message. The trailing controls go to
 * whichever content is built. The pending tile's painting reads the position of those controls
 * from the layout its constructor set up, so the two must be changed together.
 */
#include "features/operations_center/widgets/operations_center_placeholder_widget.h"

#include "features/operations_center/controllers/operations_center_alert_data_controller.h"
#include "features/operations_center/controllers/operations_center_live_data_controller.h"
#include "features/operations_center/controllers/operations_center_trend_controller.h"
#include "features/operations_center/models/operations_center_widget_registry.h"
#include "features/operations_center/widgets/operations_center_active_alerts_widget.h"
#include "features/operations_center/widgets/operations_center_live_monitoring_map_widget.h"
#include "features/operations_center/widgets/operations_center_live_station_widget.h"
#include "features/operations_center/widgets/operations_center_live_trend_station_widget.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tovran {

namespace {

// Places both the divider and the top of the body. The painted title and subtitle end at y = 40,
// so a smaller value would run the divider into them.
constexpr int headerHeight = 44;

// A configured station wins over the type: a map tile limited to one station shows that id instead
// of "All registered stations". The id is returned as stored, without trimming.
QString subtitleOf(const OperationsCenterLayoutItem &item) {
    if (const auto &station = item.config().stationId()) return *station;
    switch (item.type()) {
    case OperationsCenterWidgetType::liveMonitoringMap: return QStringLiteral("All registered stations");
    case OperationsCenterWidgetType::activeAlerts: return QStringLiteral("All active alerts");
    default: return QStringLiteral("No station selected");
    }
}

// The factory builds the pending tile only for the kind none, which leaves the switch and gets the
// last text. The other texts apply when a pending tile is constructed directly with another kind.
QString bodyOf(OperationsCenterTileContentKind kind) {
    switch (kind) {
    case OperationsCenterTileContentKind::liveTrendStation: return QStringLiteral("Live reading and trend");
    case OperationsCenterTileContentKind::liveStation: return QStringLiteral("Live reading");
    case OperationsCenterTileContentKind::liveMonitoringMap: return QStringLiteral("Live station map");
    case OperationsCenterTileContentKind::activeAlerts: return QStringLiteral("Active operational alerts");
    case OperationsCenterTileContentKind::none: break;
    }
    return QStringLiteral("No live data source");
}

} // namespace

// The names are drawn by MaterialIcon::paint. The switch has no default, so a compiler that warns
// about unhandled enumerators can point out a new type, which would get "widgets" until it has a
// case.
QString operationsCenterWidgetTypeIcon(OperationsCenterWidgetType type) {
    switch (type) {
    case OperationsCenterWidgetType::stationStatus: return QStringLiteral("sensors");
    case OperationsCenterWidgetType::temperature: return QStringLiteral("thermostat");
    case OperationsCenterWidgetType::humidity: return QStringLiteral("water_drop");
    case OperationsCenterWidgetType::wind: return QStringLiteral("air");
    case OperationsCenterWidgetType::pressure: return QStringLiteral("speed");
    case OperationsCenterWidgetType::rainfall: return QStringLiteral("grain");
    case OperationsCenterWidgetType::liveMonitoringMap: return QStringLiteral("map");
    case OperationsCenterWidgetType::activeAlerts: return QStringLiteral("notification_important");
    }
    return QStringLiteral("widgets");
}

// The new widget has no parent, so the caller must take ownership, as the placeholder does by
// adding it to its layout. The trailing widget may be null.
QWidget *createOperationsCenterTileContent(OperationsCenterTileContentKind kind, const OperationsCenterLayoutItem &item,
                                           const OperationsCenterTileSources &sources, QWidget *trailing) {
    // The base type lets one setTrailing call below serve all four live tiles. The pending tile is
    // a plain QWidget, so it takes the controls through its constructor and returns early.
    OperationsCenterWidgetFrame *tile = nullptr;
    switch (kind) {
    case OperationsCenterTileContentKind::liveTrendStation:
        tile = new OperationsCenterLiveTrendStationWidget(item, sources.liveData, sources.trends);
        break;
    case OperationsCenterTileContentKind::liveStation:
        tile = new OperationsCenterLiveStationWidget(item, sources.liveData);
        break;
    case OperationsCenterTileContentKind::liveMonitoringMap:
        tile = new OperationsCenterLiveMonitoringMapWidget(item, sources.liveData);
        break;
    case OperationsCenterTileContentKind::activeAlerts:
        tile = new OperationsCenterActiveAlertsWidget(item, sources.alerts);
        break;
    case OperationsCenterTileContentKind::none:
        // No data source serves this type here: the tile keeps its header.
        return new OperationsCenterPendingTileContent(item, kind, trailing);
    }
    if (trailing) tile->setTrailing(trailing);
    return tile;
}

OperationsCenterPlaceholderWidget::OperationsCenterPlaceholderWidget(const OperationsCenterLayoutItem &item,
                                                                     const OperationsCenterTileSources &sources,
                                                                     QWidget *trailing, QWidget *parent)
    : QWidget(parent),
      kind_(operationsCenterTileContentKind(item.type(), sources.liveData, sources.trends, sources.alerts)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Uses the kind already set in the initializer list, so the stored kind and the widget built
    // cannot differ. Adding the content to the layout makes it a child of the placeholder, which
    // then deletes it.
    content_ = createOperationsCenterTileContent(kind_, item, sources, trailing);
    column->addWidget(content_);
}

// The texts and the icon are worked out once and stored, so painting needs neither the item nor
// the registry.
OperationsCenterPendingTileContent::OperationsCenterPendingTileContent(const OperationsCenterLayoutItem &item,
                                                                       OperationsCenterTileContentKind kind,
                                                                       QWidget *trailing, QWidget *parent)
    : QWidget(parent), title_(OperationsCenterWidgetRegistry::resolve(item.type()).title), subtitle_(subtitleOf(item)),
      body_(bodyOf(kind)), icon_(operationsCenterWidgetTypeIcon(item.type())) {
    setObjectName(QStringLiteral("operationsCenterPendingTile"));
    // The title is painted rather than held in a label, so assistive tools learn it through the
    // accessible name.
    setAccessibleName(title_);
    setMinimumSize(60, 60);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 7, 8, 0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the controls to the right and takes index 0, so they sit at index 1.
    // paintEvent relies on this order and on the header being the first item of the column.
    header->addStretch(1);
    if (trailing) header->addWidget(trailing, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(header);
    // Takes up the remaining height, which keeps the controls at the top beside the painted title.
    column->addStretch(1);
}

void OperationsCenterPendingTileContent::paintEvent(QPaintEvent *) {
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of half a pixel centres the one pixel border on the outermost pixels: at a width
    // of 100 the frame runs from 0.5 to 99.5 and is not cut off at the edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(box, 6, 6);
    painter.fillPath(frame, ui.panel);
    painter.setPen(QPen(ui.border, 1));
    painter.drawPath(frame);

    // The header's texts leave room for the controls laid out at its right.
    const QLayoutItem *controls = layout()->itemAt(0)->layout()->count() > 1
                                      ? layout()->itemAt(0)->layout()->itemAt(1)
                                      : nullptr;
    // Controls starting at x = 200 end the texts at 192, which leaves 154 for the title. Without
    // controls a tile 240 wide ends them at 230.
    const int textRight = controls ? controls->geometry().left() - 8 : width() - 10;
    MaterialIcon::paint(&painter, QRectF(12, 13, 18, 18), icon_, ui.primary);
    // In a narrow tile the controls can start left of the texts; the width then stops at 0 instead
    // of going negative.
    const QRectF titleBox(38, 6, qMax(0, textRight - 38), 18);
    painter.setPen(ui.text);
    // The font must be set before the text is shortened, because fontMetrics() measures with the
    // painter's current font. The same holds for the subtitle.
    painter.setFont(uiFont(13, QFont::Bold));
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(title_, Qt::ElideRight, int(titleBox.width())));
    const QRectF subtitleBox(38, 24, titleBox.width(), 16);
    painter.setPen(ui.textMuted);
    painter.setFont(uiFont(11.5));
    painter.drawText(subtitleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(subtitle_, Qt::ElideRight, int(subtitleBox.width())));
    painter.setPen(QPen(ui.border, 1));
    painter.drawLine(QPointF(1, headerHeight + 0.5), QPointF(width() - 1, headerHeight + 0.5));
    // Keeps 8 pixels free below the divider and at the bottom: a tile 160 high gets a body from 52
    // to 152, in which the message is centred and wrapped.
    const QRectF bodyBox(12, headerHeight + 8, width() - 24, height() - headerHeight - 16);
    painter.setPen(ui.textMuted);
    painter.setFont(uiFont(12.5));
    painter.drawText(bodyBox, Qt::AlignCenter | Qt::TextWordWrap, body_);
}

} // namespace tovran
