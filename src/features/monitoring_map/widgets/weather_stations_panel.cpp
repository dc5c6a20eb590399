/*
 * Shows the map's stations as a floating card with a total in the header and a placeholder when
 * there are none. The panel's setStations() fills the list model, and the tile delegate then reads
 * the stations straight from that model instead of through data(), so the two work as a pair. A
 * click or activation on a row is turned back into the station at that row and passed to
 * onStationTap, while the close button calls onClose; either callback may be left unset. Colours
 * come from the theme at paint time, and the panel's paintEvent() also restyles the scroll bar and
 * close icon.
 */
#include "features/monitoring_map/widgets/weather_stations_panel.h"

#include "features/monitoring_map/widgets/map_card_painting.h"
#include "features/monitoring_map/models/weather_layer_legend_content.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/theme/readable_color.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

using namespace MapCardPainting;

namespace {
// Numbered above Qt::UserRole so that it cannot collide with Qt's built-in roles.
constexpr int stationRole = Qt::UserRole + 1;

// The empty state's box, in the panel's muted tones.
class MutedBox : public QWidget {
public:
    explicit MutedBox(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const AppUiTheme ui = AppUiTheme::of(this);
        paintCard(painter, QRectF(rect()), ui.panelMuted, ui.border, 6);
    }
};
} // namespace

// Swaps the whole list inside a model reset, so attached views drop their selection and current
// item and must not keep old indexes.
void MapStationListModel::setStations(QList<MapStationModel> stations) {
    beginResetModel();
    stations_ = std::move(stations);
    endResetModel();
}

int MapStationListModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(stations_.size());
}

QVariant MapStationListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= stations_.size()) return {};
    const MapStationModel &station = stations_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return stationDisplayName(station);
    case Qt::ToolTipRole:
        return stationDisplayName(station) + QStringLiteral(" · ") + stationSubtitle(station) + QStringLiteral(" · ") +
               station.status;
    // Gives the row number, not the station itself.
    case stationRole: return QVariant::fromValue(index.row());
    default: return {};
    }
}

// Draws from the whole station record, which the roles of data() do not offer, so it needs the
// index to belong to a MapStationListModel. With another model, such as a proxy placed in between,
// nothing is drawn.
void WeatherStationStatusTile::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const {
    const auto *model = qobject_cast<const MapStationListModel *>(index.model());
    if (!model || index.row() >= model->stations().size()) return;
    // Clear of the scroll bar beside the list.
    const QRectF box(option.rect.x(), option.rect.y(), option.rect.width() - 8, tileHeight);
    // Selection and keyboard focus look the same: either one gives the tile the primary border.
    paintTile(*painter, box, model->stations().at(index.row()), option.widget,
              option.state.testFlag(QStyle::State_HasFocus) || option.state.testFlag(QStyle::State_Selected));
}

// The gap is part of the row below its tile, and the last row goes without it. Three stations take
// 82 + 82 + 70 = 234 pixels in height.
QSize WeatherStationStatusTile::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const bool last = index.row() + 1 == index.model()->rowCount();
    return QSize(option.rect.width(), tileHeight + (last ? 0 : gap));
}

// Lays the tile out from both ends: the badge is fixed at the left, the pill at the right is sized
// to its status text, and the name and subtitle share what is left between them. The widget serves
// only to find the theme.
void WeatherStationStatusTile::paintTile(QPainter &painter, const QRectF &box, const MapStationModel &station,
                                         const QWidget *widget, bool focused) {
    const AppUiTheme ui = AppUiTheme::of(widget);
    paintCard(painter, box, ui.panelMuted, focused ? ui.primary : ui.border, 6);
    const QColor status = stationTileStatusColor(station.status);
    const QColor soft = stationTileStatusSoftColor(station.status);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // 14 + 42 + 14 equals tileHeight, so the badge is centred vertically only while the tile is 70
    // high. The inset of 11 leaves a 20 pixel icon.
    const QRectF badge(box.left() + 14, box.top() + 14, 42, 42);
    painter.setPen(Qt::NoPen);
    painter.setBrush(soft);
    painter.drawEllipse(badge);
    MaterialIcon::paint(&painter, badge.adjusted(11, 11, -11, -11), QStringLiteral("sensors"), status);

    const QFont pillFont = uiFont(11, QFont::ExtraBold);
    // The cap keeps a long status from squeezing out the station's name.
    const qreal pillTextWidth = std::min<qreal>(QFontMetricsF(pillFont).horizontalAdvance(station.status), 110);
    const qreal pillWidth = pillTextWidth + 20;
    const qreal pillHeight = lineHeight(pillFont) + 8;
    const QRectF pill(box.right() - 14 - pillWidth, box.center().y() - pillHeight / 2, pillWidth, pillHeight);
    painter.setBrush(soft);
    painter.drawRoundedRect(pill, pillHeight / 2, pillHeight / 2);
    // The status colour darkened where it would not read on its soft fill.
    paintLine(painter, pill.adjusted(10, 0, -10, 0), station.status, pillFont, readableOn(status, soft),
              Qt::AlignCenter);

    const QFont nameFont = uiFont(13, QFont::ExtraBold);
    const QFont subtitleFont = uiFont(12);
    const qreal textLeft = badge.right() + 12;
    // In a box 300 wide starting at 0, the badge ends at 56 and the text starts at 68. A status 50
    // wide makes a pill of 70 that starts at 216, which leaves 216 - 10 - 68 = 138 for the text.
    const qreal textWidth = pill.left() - 10 - textLeft;
    const qreal nameHeight = lineHeight(nameFont);
    const qreal subtitleHeight = lineHeight(subtitleFont);
    // Centres the two lines and the 4 pixels between them as one block.
    const qreal top = box.center().y() - (nameHeight + 4 + subtitleHeight) / 2;
    paintLine(painter, QRectF(textLeft, top, textWidth, nameHeight), stationDisplayName(station), nameFont, ui.text);
    paintLine(painter, QRectF(textLeft, top + nameHeight + 4, textWidth, subtitleHeight), stationSubtitle(station),
              subtitleFont, ui.textMuted);
    painter.restore();
}

WeatherStationsPanel::WeatherStationsPanel(QWidget *parent)
    : QWidget(parent), model_(new MapStationListModel(this)) {
    setObjectName(QStringLiteral("weatherStationsPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *title = new ToneLabel(QStringLiteral("Weather Stations"), uiFont(18, QFont::ExtraBold),
                                [](const AppUiTheme &ui) { return ui.text; });
    header->addWidget(title, 1);
    total_ = new ToneLabel(QString(), uiFont(12, QFont::Bold), [](const AppUiTheme &ui) { return ui.textMuted; });
    total_->setObjectName(QStringLiteral("weatherStationsTotal"));
    total_->setContentsMargins(8, 3, 8, 3);
    total_->setAutoFillBackground(false);
    header->addWidget(total_);
    close_ = new QToolButton;
    close_->setObjectName(QStringLiteral("weatherStationsClose"));
    close_->setToolTip(QStringLiteral("Hide panel"));
    close_->setAccessibleName(QStringLiteral("Hide panel"));
    close_->setIconSize(QSize(20, 20));
    close_->setAutoRaise(true);
    // The callback is looked up at click time, so it can be set or replaced after construction.
    connect(close_, &QToolButton::clicked, this, [this] {
        if (onClose) onClose();
    });
    header->addWidget(close_);
    column->addLayout(header);

    body_ = new QStackedWidget;
    auto *empty = new MutedBox;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(14, 14, 14, 14);
    auto *emptyText = new ToneLabel(QStringLiteral("No registered stations found."), uiFont(13, QFont::DemiBold),
                                    [](const AppUiTheme &ui) { return ui.textMuted; });
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    emptyColumn->addWidget(emptyText);
    // A stacked page fills the whole body; the holder's stretch takes up the spare height so that
    // the muted box stays compact at the top.
    auto *emptyHolder = new QWidget;
    auto *emptyHolderColumn = new QVBoxLayout(emptyHolder);
    emptyHolderColumn->setContentsMargins(0, 0, 0, 0);
    emptyHolderColumn->addWidget(empty);
    emptyHolderColumn->addStretch(1);
    // This must stay page 0 and the list page 1: setStations() and isShowingEmptyState() go by
    // these numbers.
    body_->addWidget(emptyHolder);

    list_ = new QListView;
    list_->setObjectName(QStringLiteral("weatherStationsList"));
    list_->setModel(model_);
    list_->setItemDelegate(new WeatherStationStatusTile(list_));
    list_->setFrameShape(QFrame::NoFrame);
    // An always present bar keeps the row width the same whatever the number of stations.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The last row is shorter than the others, so the view has to ask for each row's height.
    list_->setUniformItemSizes(false);
    list_->setMouseTracking(true);
    list_->viewport()->setCursor(Qt::PointingHandCursor);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    // The row is checked again before use. The station is passed by reference into the model's
    // list, so a receiver that needs it after the next setStations() has to copy it.
    const auto open = [this](const QModelIndex &index) {
        if (onStationTap && index.isValid() && index.row() < model_->stations().size())
            onStationTap(model_->stations().at(index.row()));
    };
    connect(list_, &QListView::clicked, this, open);
    connect(list_, &QListView::activated, this, open);
    body_->addWidget(list_);
    column->addWidget(body_, 1);
    // Has to come last, since it uses the list, the total and the body. It starts the panel on "0
    // Total" and the empty page.
    setStations({});
}

void WeatherStationsPanel::setStations(const QList<MapStationModel> &stations) {
    // The list keeps its scroll position across refreshes of the same panel.
    const int scroll = list_->verticalScrollBar()->value();
    model_->setStations(stations);
    // The scroll bar limits the value to its range, so an offset beyond the end of a shorter list
    // is cut back.
    list_->verticalScrollBar()->setValue(scroll);
    total_->setText(QString::number(stations.size()) + QStringLiteral(" Total"));
    body_->setCurrentIndex(stations.isEmpty() ? 0 : 1);
}

QString WeatherStationsPanel::totalText() const { return total_->text(); }

bool WeatherStationsPanel::isShowingEmptyState() const { return body_->currentIndex() == 0; }

void WeatherStationsPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppUiTheme ui = AppUiTheme::of(this);
    paintCard(painter, QRectF(rect()), ui.panelRaised, ui.border, 6);
    // The count pill behind its label.
    const QRectF pill = QRectF(total_->geometry());
    // The label is a direct child of the panel, so its geometry is already in the coordinates
    // painted here, and the label then draws its text on top.
    paintCard(painter, pill, ui.panelMuted, ui.border, 4);
    // Setting a style sheet or icon causes another repaint, so this runs only when the theme's
    // text colour differs from the one last applied. The stored colour starts out invalid, which
    // makes the first paint apply the styling.
    if (closeIconColor_ != ui.text) {
        closeIconColor_ = ui.text;
        // A slim, always visible bar with a rounded thumb in the theme's tones.
        list_->setStyleSheet(
            QStringLiteral("QListView { background: transparent; border: none; }"
                           "QScrollBar:vertical { background: %1; width: 8px; margin: 0 0 0 0; border-radius: 4px; }"
                           "QScrollBar::handle:vertical { background: %2; min-height: 28px; border-radius: 4px; }"
                           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                           "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                .arg(ui.panelMuted.name(), ui.borderStrong.name()));
        close_->setIcon(MaterialIcon::icon(QStringLiteral("close"), 20, ui.text));
    }
}

} // namespace tovran
