#pragma once

#include "features/stations/models/station_management_model.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QListView>
#include <QStyledItemDelegate>
#include <QVariantAnimation>

namespace tovran {

// The stations the directory shows, in its order, with the status of each
// worked out once per refresh.
class StationDirectoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    // highlightRole: how far the row's selection highlight has faded in, 0..1.
    enum Role { stationIdRole = Qt::UserRole + 1, titleRole, countryRole, statusRole, selectedRole, highlightRole };

    using QAbstractListModel::QAbstractListModel;

    void setStations(const QList<StationManagementModel> &stations, const QDateTime &now);
    // The width the station column needs to show every name and ID shown in
    // full: its sensor tile, the widest of them and their gaps.
    int stationColumnNeed() const { return stationColumnNeed_; }
    // True when the selection moved to another station.
    bool setSelectedStationId(const std::optional<QString> &stationId);
    // Progress of the change of highlight from the previous selection to the current one.
    void setHighlightProgress(qreal progress);
    const QList<StationManagementModel> &stations() const { return stations_; }
    const StationManagementModel *stationAt(int row) const;
    int rowOf(const QString &stationId) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void changed(const std::optional<QString> &stationId, const QList<int> &roles);
    QList<StationManagementModel> stations_;
    QStringList statuses_;
    int stationColumnNeed_ = 0;
    std::optional<QString> selected_;
    std::optional<QString> previous_;
    qreal progress_ = 1.0;
};

// Paints one station row: sensor tile with name and ID, country, status
// pill, and the edit and delete buttons.
class StationDirectoryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Hit { none, row, edit, remove };

    static constexpr int rowHeight = 64;
    static constexpr int rowGap = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    static Hit hitAt(const QRect &rowRect, const QPoint &point);
    // The four column boxes of a row, widths 4 : 2 : 2 : 2. A station column
    // that needs more (`stationNeed`, see StationDirectoryModel) takes it from
    // the others down to what they need themselves, so a name is cut only
    // when the row truly has no room for it.
    static QList<QRect> columns(const QRect &rowRect, int stationNeed = 0);
    // The name as a row of this width shows it: whole, or cut with an ellipsis.
    static QString shownTitle(const QString &title, const QRect &rowRect, int stationNeed);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

// The directory's list: click a row to pick it, its buttons to edit or
// delete; Up and Down (and the other moving keys) pick the row they move to,
// F2 edits and Delete deletes the current row. Tab goes
// from the current row to its edit and delete buttons before leaving the list,
// where Enter or Space presses the one with the focus.
class StationDirectoryTable : public QListView {
    Q_OBJECT
public:
    explicit StationDirectoryTable(QWidget *parent = nullptr);

    StationDirectoryModel *stationModel() const { return model_; }
    // Highlights the row of this station, fading the change in.
    void setSelectedStationId(const std::optional<QString> &stationId);
    // The rectangle of the button in a row, for tests and accessibility.
    QRect buttonRect(int row, StationDirectoryDelegate::Hit hit) const;
    // The part of the current row that has the keyboard focus: the row itself
    // or one of its buttons.
    StationDirectoryDelegate::Hit focusedPart() const { return focusedPart_; }

signals:
    void stationPicked(const tovran::StationManagementModel &station);
    void editRequested(const tovran::StationManagementModel &station);
    void deleteRequested(const tovran::StationManagementModel &station);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    StationDirectoryModel *model_;
    QVariantAnimation highlight_;
    StationDirectoryDelegate::Hit focusedPart_ = StationDirectoryDelegate::Hit::row;
    void setFocusedPart(StationDirectoryDelegate::Hit part);
};

} // namespace tovran
