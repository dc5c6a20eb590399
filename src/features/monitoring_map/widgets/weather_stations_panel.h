#pragma once

#include "core/services/map_station_model.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class QListView;
class QStackedWidget;
class QToolButton;

namespace tovran {

class PillLabel;
class ToneLabel;

// The stations of the map, one row each, for a list view.
class MapStationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setStations(QList<MapStationModel> stations);
    const QList<MapStationModel> &stations() const { return stations_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<MapStationModel> stations_;
};

// Paints one station as a status tile: a sensor badge, the name over the
// neighbourhood, and the status word as received.
class WeatherStationStatusTile : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int tileHeight = 70;
    static constexpr int gap = 12;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static void paintTile(QPainter &painter, const QRectF &box, const MapStationModel &station, const QWidget *widget,
                          bool focused);
};

// The floating panel of every station's status; taps open a station.
class WeatherStationsPanel : public QWidget {
    Q_OBJECT
public:
    explicit WeatherStationsPanel(QWidget *parent = nullptr);

    void setStations(const QList<MapStationModel> &stations);

    std::function<void()> onClose;
    QToolButton *closeButton() const { return close_; }
    std::function<void(const MapStationModel &)> onStationTap;

    QListView *listView() const { return list_; }
    QString totalText() const;
    bool isShowingEmptyState() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MapStationListModel *model_;
    ToneLabel *total_;
    QStackedWidget *body_;
    QListView *list_;
    QToolButton *close_;
    QColor closeIconColor_;
};

} // namespace tovran
