#pragma once

#include "features/operations_center/models/operations_center_canvas_geometry.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace tovran {

// A change a finished gesture asks the workspace for.
struct OperationsCenterCanvasCommit {
    enum class Kind { move, resize };
    Kind kind = Kind::move;
    QString id;
    OperationsCenterCellRect rect;

    bool operator==(const OperationsCenterCanvasCommit &) const = default;
};

// The one drag or resize in progress on the canvas, by the tile's trimmed id.
// It outlives new inputs from the host, and is cleared before its commit is
// handed out, so the canvas redraws from the workspace's answer.
class OperationsCenterCanvasGesture {
public:
    bool isIdle() const { return draggingId_.isEmpty() && resizingId_.isEmpty(); }
    const QString &draggingId() const { return draggingId_; }
    QPointF dragOffset() const { return dragOffset_; }
    const QString &resizingId() const { return resizingId_; }
    std::optional<OperationsCenterResizeCorner> resizeCorner() const { return corner_; }
    const std::optional<OperationsCenterCellRect> &resizePreview() const { return preview_; }

    // Each refuses (false) while the other gesture runs.
    bool startDrag(const OperationsCenterLayoutItem &item);
    bool updateDrag(const OperationsCenterLayoutItem &item, QPointF delta);
    // The move to send, none when the tile would land where it is.
    std::optional<OperationsCenterCanvasCommit> finishDrag(const OperationsCenterCanvasGeometry &geometry,
                                                           const QList<OperationsCenterLayoutItem> &items,
                                                           const OperationsCenterLayoutItem &item);
    void cancelDrag();

    bool startResize(const OperationsCenterLayoutItem &item, OperationsCenterResizeCorner corner);
    // A candidate that would cover a locked tile keeps the last preview.
    bool updateResize(const OperationsCenterCanvasGeometry &geometry, const QList<OperationsCenterLayoutItem> &items,
                      const OperationsCenterLayoutItem &item, QPointF delta);
    std::optional<OperationsCenterCanvasCommit> finishResize(const OperationsCenterLayoutItem &item);
    void cancelResize();

    // Where the dragged tile would land now.
    std::optional<OperationsCenterDragTarget> dragTarget(const OperationsCenterCanvasGeometry &geometry,
                                                         const QList<OperationsCenterLayoutItem> &items) const;

private:
    QString draggingId_;
    QPointF dragOffset_;
    QString resizingId_;
    std::optional<OperationsCenterResizeCorner> corner_;
    QPointF resizeOffset_;
    std::optional<OperationsCenterCellRect> preview_;
};

} // namespace tovran
