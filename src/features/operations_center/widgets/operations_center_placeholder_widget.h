#pragma once

#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/models/operations_center_workspace_rules.h"

#include <QPointer>
#include <QWidget>

namespace tovran {

class OperationsCenterAlertDataController;
class OperationsCenterLiveDataController;
class OperationsCenterTrendController;

// The data a window's tiles read from; any may be missing.
struct OperationsCenterTileSources {
    OperationsCenterLiveDataController *liveData = nullptr;
    OperationsCenterTrendController *trends = nullptr;
    OperationsCenterAlertDataController *alerts = nullptr;
};

// Makes the content of one tile: the one place where a kind of content
// becomes a widget. `trailing` (may be null) goes to the right end of the
// tile's header and belongs to the content from then on.
QWidget *createOperationsCenterTileContent(OperationsCenterTileContentKind kind, const OperationsCenterLayoutItem &item,
                                           const OperationsCenterTileSources &sources, QWidget *trailing);

// The tile content dispatcher: shows the live tile that a layout item's type
// calls for, with the data its host has.
class OperationsCenterPlaceholderWidget : public QWidget {
    Q_OBJECT
public:
    OperationsCenterPlaceholderWidget(const OperationsCenterLayoutItem &item, const OperationsCenterTileSources &sources,
                                      QWidget *trailing, QWidget *parent = nullptr);

    OperationsCenterTileContentKind kind() const { return kind_; }
    QWidget *content() const { return content_; }

private:
    OperationsCenterTileContentKind kind_;
    QPointer<QWidget> content_;
};

// What a tile shows when its window has no data for its type: the tile's
// header with its title, its station or filter and its controls, and a quiet
// body.
class OperationsCenterPendingTileContent : public QWidget {
    Q_OBJECT
public:
    OperationsCenterPendingTileContent(const OperationsCenterLayoutItem &item, OperationsCenterTileContentKind kind,
                                       QWidget *trailing, QWidget *parent = nullptr);

    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString title_;
    QString subtitle_;
    QString body_;
    QString icon_;
};

// The library's icon of a tile type.
QString operationsCenterWidgetTypeIcon(OperationsCenterWidgetType type);

} // namespace tovran
