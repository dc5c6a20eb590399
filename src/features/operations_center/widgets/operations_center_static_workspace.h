#pragma once

#include "features/operations_center/models/operations_center_canvas_geometry.h"
#include "features/operations_center/models/operations_center_canvas_gesture.h"
#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/widgets/operations_center_placeholder_widget.h"

#include <QAction>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tovran {

class OperationsCenterCanvasTile;

// What the workspace's host lets the canvas ask for; a missing action hides
// or disables the control that would call it.
struct OperationsCenterWorkspaceActions {
    std::function<void(const QString &id, int x, int y)> move;
    std::function<void(const QString &id, int x, int y, int width, int height)> resize;
    std::function<void(const QString &id)> select;
    std::function<void(const QString &id)> toggleLock;
    std::function<void(const QString &id)> unplace;
    std::function<void(const QString &id)> duplicate;
    std::function<void(const QString &id)> remove;
    std::function<void(const QString &id)> configure;
    std::function<void(const QString &id)> sendToDisplay;
};

// The twelve-column canvas of the workspace draft. It holds no part of the
// workspace, only the drag or resize in progress: tiles are dragged by their
// handle and resized from their corners with the mouse, or moved with the
// arrow keys and resized with Shift+arrows when focused, and every change is
// handed to the host once, as whole cells.
class OperationsCenterStaticWorkspace : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QList<OperationsCenterLayoutItem> items;
        bool editMode = false;
        std::optional<QString> selectedItemId;
        OperationsCenterWorkspaceActions actions;
    };

    explicit OperationsCenterStaticWorkspace(OperationsCenterTileSources sources, QWidget *parent = nullptr);
    ~OperationsCenterStaticWorkspace() override;

    // A new set of inputs keeps the gesture in progress.
    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return inputs_; }
    // The room the host gives; the canvas is at least 960 wide and as tall as
    // its rows, or `minimumHeight` when that is more.
    void setAvailableSize(int width, int minimumHeight);

    const OperationsCenterCanvasGeometry &geometry() const { return geometry_; }
    const OperationsCenterCanvasGesture &gesture() const { return gesture_; }
    int rows() const;
    // The tile widget of a key identifier (trimmed id, or the draft fallback).
    OperationsCenterCanvasTile *tileWidget(const QString &keyId) const;
    // The label of the drop preview while a drag runs, else empty.
    QString dragPreviewText() const;

    // Pointer gestures, by the tile's stored identifier.
    void beginDrag(const QString &id);
    void dragBy(const QString &id, QPointF delta);
    void endDrag(const QString &id);
    void beginResize(const QString &id, OperationsCenterResizeCorner corner);
    void resizeBy(const QString &id, QPointF delta);
    void endResize(const QString &id);
    // A pointer that went away (Escape, lost grab): nothing is committed.
    void cancelGesture();
    // A keyboard step: a move, or with `resize` a pull of the right and bottom edges.
    bool stepTile(const QString &id, int columns, int rows, bool resize);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class OperationsCenterCanvasTile;
    void applyInputs(Inputs inputs);
    const OperationsCenterLayoutItem *itemById(const QString &id) const;
    // Repaints what the gesture changed, or everything when asked.
    void relayout(bool repaintAll = false);
    void applySize();
    QRect dragPreviewRect() const;

    OperationsCenterTileSources sources_;
    Inputs inputs_;
    OperationsCenterCanvasGeometry geometry_{OperationsCenterCanvasGeometry::minimumWidth};
    OperationsCenterCanvasGesture gesture_;
    int availableWidth_ = -1;
    int minimumHeight_ = 0;
    QHash<QString, QPointer<OperationsCenterCanvasTile>> tiles_;
    // Inputs that arrived while others were being applied.
    std::optional<Inputs> pendingInputs_;
    bool applyingInputs_ = false;
    QRect paintedPreview_;
    QRect paintedResizePreview_;
    int paintedRows_ = -1;
    QImage gridRow_;
    QString gridRowLook_;
    bool paintedGesture_ = false;
    QWidget *emptyState_;
    QWidget *resizeOverlay_;
};

// One tile on the canvas: its content, its header controls, its resize
// corners and its selection outline.
class OperationsCenterCanvasTile : public QWidget {
    Q_OBJECT
public:
    OperationsCenterCanvasTile(OperationsCenterStaticWorkspace *canvas, const OperationsCenterLayoutItem &item,
                               const QString &keyId);

    const OperationsCenterLayoutItem &item() const { return item_; }
    QString keyId() const { return keyId_; }
    bool isSelected() const { return selected_; }
    QWidget *content() const { return content_; }
    // The header's controls (unplace, send, menu, lock, grip).
    QWidget *headerControls() const { return controls_; }
    // Whether the content must be made again for this item.
    bool needsNewContent(const OperationsCenterLayoutItem &item) const;
    void setItem(const OperationsCenterLayoutItem &item, bool selected);
    void placeAt(const QRect &rect);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void watch(QObject *object);
    void refreshControls();
    bool isGestureControl(QObject *object) const;

    OperationsCenterStaticWorkspace *canvas_;
    OperationsCenterLayoutItem item_;
    QString keyId_;
    bool selected_ = false;
    QWidget *content_ = nullptr;
    QWidget *controls_ = nullptr;
    QWidget *unplace_ = nullptr;
    QWidget *send_ = nullptr;
    QWidget *menu_ = nullptr;
    QWidget *lock_ = nullptr;
    QWidget *handle_ = nullptr;
    QWidget *lockedMark_ = nullptr;
    // The menu's entries for the header controls a narrow tile folds into it.
    QAction *unplaceEntry_ = nullptr;
    QAction *sendEntry_ = nullptr;
    QAction *lockEntry_ = nullptr;
    QList<QWidget *> corners_;
    QWidget *outline_ = nullptr;
};

} // namespace tovran
