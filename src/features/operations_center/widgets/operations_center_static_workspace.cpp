/*
 * Shows workspace items as tiles on a grid of 12 columns and lets the user select, move and resize
 * them by pointer or keys. The host hands in a complete set of inputs, and the canvas matches it
 * to its tiles by key, keeping, remaking or dropping them. Grips and corners feed one shared
 * gesture, whose state decides tile places, visible controls and painted previews; arrow keys skip
 * the gesture and ask for one step at a time. The canvas does not change an item itself: it calls
 * the host's action, and the result shows once new inputs arrive.
 */
#include "features/operations_center/widgets/operations_center_static_workspace.h"

#include "features/operations_center/models/operations_center_widget_registry.h"
#include "features/operations_center/widgets/operations_center_handler_call.h"
#include "features/operations_center/widgets/operations_center_icon_button.h"
#include "features/operations_center/widgets/operations_center_widget_frame_rules.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <utility>

namespace tovran {

namespace {

using Corner = OperationsCenterResizeCorner;

// Side of a resize corner in pixels. The tile's resizeEvent subtracts the same value to place the
// right and bottom corners, so size and position must go on sharing it.
constexpr int cornerSize = 18;

// Gives the key a tile is kept under between two sets of inputs: the trimmed id, or for a blank id
// one made from position and type, such as "draft-2-" and the type's wire value for the third
// item. A draft's key therefore changes with its position, and the tile is then built anew.
QString keyIdOf(const OperationsCenterLayoutItem &item, qsizetype position) {
    const QString id = item.id().trimmed();
    if (!id.isEmpty()) return id;
    return QStringLiteral("draft-%1-%2").arg(position).arg(operationsCenterWidgetTypeWireValue(item.type()));
}

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

// A bold label on a pill in the bottom-right corner of `box`.
void paintCornerLabel(QPainter &painter, const QRectF &box, const QString &text, const QColor &color,
                      const QColor &fill) {
    painter.setFont(uiFont(11, QFont::Bold));
    const QFontMetricsF metrics(painter.font());
    // The extra 16 and 6 are the padding of both sides together: a text 40 wide gets a pill 56
    // wide, with 8 left and right of it and 3 above and below.
    const QSizeF size(metrics.horizontalAdvance(text) + 16, metrics.height() + 6);
    // The pill is anchored to the right and bottom, 8 in from each, and grows to the left: with a
    // right edge at 200 and a width of 56 it starts at 136.
    const QRectF pill(box.right() - size.width() - 8, box.bottom() - size.height() - 8, size.width(), size.height());
    painter.setPen(QPen(color, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(pill, size.height() / 2, size.height() / 2);
    painter.drawText(pill, Qt::AlignCenter, text);
}

// The grip a tile is dragged by. The pointer is followed by its movements on
// the screen, so the tile moving under it does not disturb the sum.
class DragHandle : public QWidget {
public:
    // Made without a parent; the tile's control row adopts it when it is added there. The id is
    // kept as a copy, because the canvas is told it with each step of the drag.
    DragHandle(OperationsCenterStaticWorkspace *canvas, QString id) : canvas_(canvas), id_(std::move(id)) {
        setObjectName(QStringLiteral("operations-center-drag-handle-%1").arg(id_));
        setFixedSize(30, 30);
        setCursor(Qt::SizeAllCursor);
        setToolTip(QStringLiteral("Drag monitoring object"));
        setAccessibleName(toolTip());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        MaterialIcon::paint(&painter, QRectF(6, 6, 18, 18), QStringLiteral("drag_indicator"),
                            AppUiTheme::of(this).textMuted);
    }
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton) return;
        last_ = event->globalPosition();
        pressed_ = true;
        canvas_->beginDrag(id_);
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        if (!pressed_) return;
        // The movement since the last event, not since the press: a pointer going from 100 to 104
        // to 110 reports 4 and then 6. The gesture has to add these up, so last_ must advance with
        // every event.
        const QPointF delta = event->globalPosition() - last_;
        last_ = event->globalPosition();
        canvas_->dragBy(id_, delta);
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (!pressed_ || event->button() != Qt::LeftButton) return;
        pressed_ = false;
        // Canvas and id are copied to locals because this handle may go away during the call.
        // endDrag takes the id by reference, so it must not refer to a member of the handle, and
        // no member is touched afterwards.
        const QPointer<OperationsCenterStaticWorkspace> canvas(canvas_);
        const QString id = id_;
        // The host may rebuild the canvas inside this call.
        canvas->endDrag(id);
    }

private:
    OperationsCenterStaticWorkspace *canvas_;
    QString id_;
    QPointF last_;
    bool pressed_ = false;
};

// A grip in one corner of a tile. The canvas learns which corner is pulled at the press only; the
// movements that follow carry just the id and the distance since the last event.
class ResizeCorner : public QWidget {
public:
    ResizeCorner(OperationsCenterStaticWorkspace *canvas, QString id, Corner corner, QWidget *parent)
        : QWidget(parent), canvas_(canvas), id_(std::move(id)), corner_(corner) {
        setObjectName(QStringLiteral("operations-center-resize-corner-%1-%2")
                          .arg(operationsCenterResizeCornerKeyWord(corner), id_));
        setFixedSize(cornerSize, cornerSize);
        // The top left and bottom right corners lie on the diagonal that falls to the right and
        // share one cursor; the other two lie on the rising one.
        const bool falling = corner == Corner::topLeft || corner == Corner::bottomRight;
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    }
    Corner corner() const { return corner_; }

protected:
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton) return;
        last_ = event->globalPosition();
        pressed_ = true;
        canvas_->beginResize(id_, corner_);
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        if (!pressed_) return;
        const QPointF delta = event->globalPosition() - last_;
        last_ = event->globalPosition();
        canvas_->resizeBy(id_, delta);
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (!pressed_ || event->button() != Qt::LeftButton) return;
        pressed_ = false;
        canvas_->endResize(id_);
    }

private:
    OperationsCenterStaticWorkspace *canvas_;
    QString id_;
    Corner corner_;
    QPointF last_;
    bool pressed_ = false;
};

// The selection outline and the keyboard focus ring, over the content and
// never in the pointer's way.
class TileOutline : public QWidget {
public:
    // Keeps no state of its own: selection and focus are read from the tile while painting, so the
    // tile has to call update() here whenever one of them changes.
    TileOutline(OperationsCenterCanvasTile *tile, QString keyId) : QWidget(tile), tile_(tile) {
        setObjectName(QStringLiteral("operations-center-selection-outline-%1").arg(keyId));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppUiTheme ui = AppUiTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        if (tile_->isSelected()) {
            painter.setPen(QPen(ui.primary, 2));
            // A pen 2 wide runs half on each side of its path, so the inset of 1 keeps the whole
            // line inside the widget instead of having its outer half cut off.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
        // True when the tile itself has the focus, which is when the arrow keys act on it, and not
        // when a button inside it has.
        if (tile_->hasFocus()) {
            QPen ring(ui.primary, 2, Qt::DashLine);
            painter.setPen(ring);
            // Inset by 4, the ring covers the pixels from 3 to 5 and stays clear of the selection
            // line, which covers 0 to 2, so both can be seen at once.
            painter.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 4, 4);
        }
    }

private:
    OperationsCenterCanvasTile *tile_;
};

// Centred on the canvas when no tile is placed.
QWidget *emptyWorkspace(QWidget *parent) {
    // The panel is in no layout of the canvas: applySize gives it its place, and applyInputs shows
    // it only while the list of items is empty.
    auto *panel = new ToneBox([](const AppUiTheme &ui) { return ui.panel; },
                              [](const AppUiTheme &ui) { return ui.border; }, parent);
    panel->setObjectName(QStringLiteral("operationsCenterEmptyWorkspace"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(10);
    column->addWidget(operationsCenterIcon(QStringLiteral("grid_view"), 42, [](const AppUiTheme &ui) { return ui.primary; }),
                      0, Qt::AlignHCenter);
    auto *title = new ToneLabel(QStringLiteral("No monitoring objects placed yet."), uiFont(18, QFont::ExtraBold), textTone());
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *text = new ToneLabel(QStringLiteral("Choose a monitoring object from the library to add it to this workspace. "
                                              "Movement and resizing are available in Edit Mode."),
                               uiFont(13), mutedTone());
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    return panel;
}

// Draws the resize preview over every tile.
class ResizeOverlay : public QWidget {
public:
    // One overlay serves the whole canvas. applySize stretches it over the full area, and relayout
    // shows it while a tile is being resized and raises it above the tiles.
    explicit ResizeOverlay(OperationsCenterStaticWorkspace *canvas) : QWidget(canvas), canvas_(canvas) {
        setObjectName(QStringLiteral("operations-center-resize-preview"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const auto &preview = canvas_->gesture().resizePreview();
        // Visibility follows the id being resized alone, so the overlay can be asked to paint
        // while there is no preview.
        if (!preview) return;
        const AppUiTheme ui = AppUiTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The overlay starts at the canvas's own origin, so a cell rectangle of the canvas can be
        // used here without mapping it.
        const QRectF box = canvas_->geometry().cellRect(preview->x, preview->y, preview->width, preview->height);
        painter.setPen(QPen(ui.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 6, 6);
        paintCornerLabel(painter, box, operations_center_canvas::resizePreviewLabel(preview->width, preview->height),
                         ui.primary, ui.panel);
    }

private:
    OperationsCenterStaticWorkspace *canvas_;
};

} // namespace

// ---------------------------------------------------------------- tile

OperationsCenterCanvasTile::OperationsCenterCanvasTile(OperationsCenterStaticWorkspace *canvas,
                                                       const OperationsCenterLayoutItem &item, const QString &keyId)
    : QWidget(canvas), canvas_(canvas), item_(item), keyId_(keyId) {
    // The constructor builds each control once, whether or not it is needed now. What shows and
    // what is enabled is settled in refreshControls, first reached through setItem, which
    // applyInputs calls right after making a tile.
    setObjectName(QStringLiteral("operations-center-grid-item-%1").arg(keyId));
    // Takes the focus by Tab and by click alike; without it the arrow keys would not reach
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setProperty("ownFocusIndicator", true);
    setAccessibleName(OperationsCenterWidgetRegistry::resolve(item.type()).title);

    // The id is fixed in the handlers and object names made below. That holds because
    // needsNewContent asks for a new tile as soon as the id differs.
    const QString id = item.id();
    // Made without a parent, since the row is handed to the tile content further down, which takes
    // it into its header and owns it from then on.
    controls_ = new QWidget;
    auto *row = new QHBoxLayout(controls_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    QPointer<OperationsCenterStaticWorkspace> host(canvas);
    // Binds a click to a member of the action set, not to the handler it holds now. The handler is
    // looked up at click time, so new inputs take effect without connecting again, and the guarded
    // pointer turns the click into nothing once the canvas is gone.
    auto act = [host, id](std::function<void(const QString &)> OperationsCenterWorkspaceActions::*member) {
        return [host, id, member] {
            if (host) callHandler(host->inputs().actions.*member, id);
        };
    };

    auto *unplace = new OperationsCenterIconButton(QStringLiteral("inventory_2"), mutedTone());
    unplace->setObjectName(QStringLiteral("operations-center-unplace-%1").arg(id));
    unplace->setLabel(QStringLiteral("Move to Unplaced Objects"));
    connect(unplace, &QToolButton::clicked, this, act(&OperationsCenterWorkspaceActions::unplace));
    unplace_ = unplace;

    auto *send = new OperationsCenterIconButton(QStringLiteral("screen_share"),
                                                [](const AppUiTheme &ui) { return ui.primary; });
    send->setObjectName(QStringLiteral("operations-center-send-to-display-%1").arg(id));
    send->setLabel(QStringLiteral("Send to display"));
    connect(send, &QToolButton::clicked, this, act(&OperationsCenterWorkspaceActions::sendToDisplay));
    send_ = send;

    auto *menuButton = new OperationsCenterIconButton(QStringLiteral("more_vert"), mutedTone(), 30, 18);
    menuButton->setObjectName(QStringLiteral("operations-center-lifecycle-menu-%1").arg(id));
    menuButton->setLabel(QStringLiteral("Monitoring object actions"));
    auto *menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("operations-center-lifecycle-menu-popup-%1").arg(id));
    // The local helpers capture by reference and may do so because they run only inside this
    // constructor; the slots that outlive it come from act, which copies what it needs.
    const auto addEntry = [&](const QString &key, const QString &icon, const QString &label,
                              std::function<void(const QString &)> OperationsCenterWorkspaceActions::*member) {
        QAction *entry = menu->addAction(MaterialIcon::icon(icon, 18, AppUiTheme::of(canvas).textMuted), label);
        entry->setObjectName(key.arg(id));
        connect(entry, &QAction::triggered, this, act(member));
    };
    // These three entries must stay first and in this order: refreshControls reaches them as
    // actions 0, 1 and 2 of the menu.
    addEntry(QStringLiteral("operations-center-configure-%1"), QStringLiteral("tune"), QStringLiteral("Configure"),
             &OperationsCenterWorkspaceActions::configure);
    addEntry(QStringLiteral("operations-center-duplicate-%1"), QStringLiteral("content_copy"),
             QStringLiteral("Duplicate"), &OperationsCenterWorkspaceActions::duplicate);
    addEntry(QStringLiteral("operations-center-remove-permanently-%1"), QStringLiteral("delete"),
             QStringLiteral("Remove permanently"), &OperationsCenterWorkspaceActions::remove);
    menu->addSeparator();
    // Adds the menu twin of a header button, hidden at first. refreshControls shows it exactly
    // when the button had to give up its place, so an action is not offered twice.
    const auto addFolded = [&](const QString &key, const QString &icon, const QString &label,
                               std::function<void(const QString &)> OperationsCenterWorkspaceActions::*member) {
        QAction *entry = menu->addAction(MaterialIcon::icon(icon, 18, AppUiTheme::of(canvas).textMuted), label);
        entry->setObjectName(key.arg(id));
        entry->setVisible(false);
        connect(entry, &QAction::triggered, this, act(member));
        return entry;
    };
    unplaceEntry_ = addFolded(QStringLiteral("operations-center-menu-unplace-%1"), QStringLiteral("inventory_2"),
                              QStringLiteral("Move to Unplaced Objects"), &OperationsCenterWorkspaceActions::unplace);
    sendEntry_ = addFolded(QStringLiteral("operations-center-menu-send-to-display-%1"), QStringLiteral("screen_share"),
                           QStringLiteral("Send to display"), &OperationsCenterWorkspaceActions::sendToDisplay);
    lockEntry_ = addFolded(QStringLiteral("operations-center-menu-lock-toggle-%1"), QStringLiteral("lock"),
                           QStringLiteral("Lock monitoring object"), &OperationsCenterWorkspaceActions::toggleLock);
    // The entries are brought up to date just before the menu opens, so they match the inputs and
    // theme of that moment. popup() returns at once and leaves the event loop as it is.
    connect(menuButton, &QToolButton::clicked, this, [this, menuButton, menu] {
        refreshControls();
        menu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
    });
    menu_ = menuButton;

    auto *lock = new OperationsCenterIconButton(QStringLiteral("lock"), mutedTone());
    lock->setObjectName(QStringLiteral("operations-center-lock-toggle-%1").arg(id));
    connect(lock, &QToolButton::clicked, this, act(&OperationsCenterWorkspaceActions::toggleLock));
    lock_ = lock;

    handle_ = new DragHandle(canvas, id);

    auto *mark = operationsCenterIcon(QStringLiteral("lock"), 17, mutedTone());
    mark->setToolTip(QStringLiteral("Locked monitoring object"));
    mark->setAccessibleName(mark->toolTip());
    lockedMark_ = mark;

    for (QWidget *control : {unplace_, send_, menu_, lock_, handle_, lockedMark_}) row->addWidget(control);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The content is built from the item and the canvas's data sources once. setItem does not pass
    // later changes on to it, which is why a new type or configuration needs a new tile.
    content_ = new OperationsCenterPlaceholderWidget(item, canvas->sources_, controls_);
    column->addWidget(content_);

    // The corners are children of the tile and not of its content, so they can lie over it. They
    // have no layout; resizeEvent places them.
    for (Corner corner : {Corner::topLeft, Corner::topRight, Corner::bottomLeft, Corner::bottomRight})
        corners_ << new ResizeCorner(canvas, id, corner, this);
    outline_ = new TileOutline(this, keyId);
    // Comes after the content is built, so the walk finds the widgets it already has, the control
    // row among them. Those added later are picked up in eventFilter.
    watch(content_);
}

// Tells whether the tile can be kept. Type and configuration shape the content and the id is bound
// into the buttons; any other change, such as position or lock, goes through setItem and leaves
// the content as it is.
bool OperationsCenterCanvasTile::needsNewContent(const OperationsCenterLayoutItem &item) const {
    return item.type() != item_.type() || !(item.config() == item_.config()) || item.id() != item_.id();
}

// Also called with the tile's own unchanged item when a gesture starts or ends: its use then is to
// run refreshControls against the new gesture state.
void OperationsCenterCanvasTile::setItem(const OperationsCenterLayoutItem &item, bool selected) {
    const bool redraw = selected != selected_;
    item_ = item;
    selected_ = selected;
    refreshControls();
    if (redraw) outline_->update();
}

// Works out all the controls afresh from inputs, gesture and item. Each button first gets the
// visibility it would have with room enough, and only then are some folded into the menu; in this
// order a tile that is widened gets its buttons back.
void OperationsCenterCanvasTile::refreshControls() {
    const auto &inputs = canvas_->inputs();
    const auto &actions = inputs.actions;
    const auto &gesture = canvas_->gesture();
    const QString id = item_.id().trimmed();
    const bool resizing = gesture.resizingId() == id;
    const bool dragging = gesture.draggingId() == id;
    const bool locked = item_.isLocked();
    const auto &definition = OperationsCenterWidgetRegistry::resolve(item_.type());

    unplace_->setVisible(selected_ && !locked && !resizing && actions.unplace);
    // Unlike its neighbours this button does not depend on the selection, so it also shows on an
    // unselected tile when the host can send to a display.
    send_->setVisible(actions.sendToDisplay && !resizing);
    menu_->setVisible(selected_ && (actions.configure || actions.duplicate || actions.remove));
    lock_->setVisible(selected_ && actions.toggleLock);
    auto *lock = static_cast<OperationsCenterIconButton *>(lock_);
    if (locked) {
        lock->setIcon(QStringLiteral("lock_open"), [](const AppUiTheme &ui) { return ui.primary; });
        lock->setLabel(QStringLiteral("Unlock monitoring object"));
    } else {
        lock->setIcon(QStringLiteral("lock"), [](const AppUiTheme &ui) { return ui.textMuted; });
        lock->setLabel(QStringLiteral("Lock monitoring object"));
    }
    // The grip goes away during a resize and the corners during a drag, but not the other way
    // round: the one the pointer is holding has to stay.
    handle_->setVisible(!locked && actions.move && !resizing);
    // Mark and lock button exclude each other. A locked tile shows the button while it is selected
    // and the host can toggle the lock, and the plain mark otherwise.
    lockedMark_->setVisible(locked && (!selected_ || !actions.toggleLock));
    for (QWidget *corner : corners_) corner->setVisible(inputs.editMode && actions.resize && !locked && !dragging);

    // A narrow tile keeps its title readable: the controls that do not fit
    // beside it move into the menu, the lock first and sending last. The
    // menu and the grip stay.
    QList<std::pair<QWidget *, QAction *>> foldable;
    // The order of this list is the order of folding, since the loop below takes controls from the
    // front.
    for (const auto &control : {std::pair{lock_, lockEntry_}, std::pair{unplace_, unplaceEntry_}, std::pair{send_, sendEntry_}}) {
        control.second->setVisible(false);
        // isHidden() tells what was set on the button itself. isVisible() would be false for every
        // button while the tile or a parent is not shown yet, and nothing would be folded.
        if (!control.first->isHidden()) foldable.append(control);
    }
    if (!menu_->isHidden()) {
        // Counts what keeps its place: the menu button, plus one if the grip or the lock mark
        // shows. An unlocked tile that can be moved has 2, a locked one with its unlock button
        // showing has 1.
        const int kept = 1 + int(!handle_->isHidden() || !lockedMark_->isHidden());
        const int folded = operationsCenterFoldedHeaderControls(width(), int(foldable.size()), kept);
        // With lock, unplace and send in the list and a result of 2, lock and unplace move to the
        // menu and send stays in the header. The count must not exceed the list's size, as it is
        // used as an index.
        for (int i = 0; i < folded; ++i) {
            foldable.at(i).first->hide();
            foldable.at(i).second->setVisible(true);
        }
    }
    lockEntry_->setText(lock->toolTip());
    lockEntry_->setIcon(MaterialIcon::icon(locked ? QStringLiteral("lock_open") : QStringLiteral("lock"), 18,
                                           AppUiTheme::of(this).textMuted));

    // The menu is a child of its button, so it is found there. Entries that do not apply are
    // greyed out, not hidden; removing, for one, is barred while the tile is locked.
    if (auto *menu = menu_->findChild<QMenu *>()) {
        const auto entries = menu->actions();
        entries.at(0)->setEnabled(!definition.allowedConfigurationKeys.isEmpty() && bool(actions.configure));
        entries.at(1)->setEnabled(definition.allowsMultipleInstances && bool(actions.duplicate));
        entries.at(2)->setEnabled(!locked && bool(actions.remove));
    }
}

// relayout calls this for all tiles at every step of a gesture, so a tile that stays where it is
// must cost nothing.
void OperationsCenterCanvasTile::placeAt(const QRect &rect) {
    if (geometry() != rect) setGeometry(rect);
}

void OperationsCenterCanvasTile::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Folding depends on the width alone, so a change of height leaves the controls as they are.
    if (event->oldSize().width() != width()) refreshControls();
    // A tile of 300 by 200 puts its right corners at x 282 and its bottom corners at y 182, flush
    // with the edges.
    const int right = width() - cornerSize;
    const int bottom = height() - cornerSize;
    for (QWidget *widget : corners_) {
        switch (static_cast<ResizeCorner *>(widget)->corner()) {
        case Corner::topLeft: widget->move(0, 0); break;
        case Corner::topRight: widget->move(right, 0); break;
        case Corner::bottomLeft: widget->move(0, bottom); break;
        case Corner::bottomRight: widget->move(right, bottom); break;
        }
        widget->raise();
    }
    outline_->setGeometry(rect());
    // Raised last, the outline ends up above the corners too. They still get their presses,
    // because it lets the pointer through.
    outline_->raise();
}

// Every widget inside the tile reports its presses, so pressing anywhere on
// the tile selects it, whatever its content does with the press.
void OperationsCenterCanvasTile::watch(QObject *object) {
    // Installing the same filter again only moves it to the front, so a widget reached twice, by
    // this walk and by a ChildAdded event, still reports once per event.
    object->installEventFilter(this);
    for (QObject *child : object->children()) {
        if (child->isWidgetType()) watch(child);
    }
}

// Walks from the pressed object up to the tile, so a press on anything inside the grip or a corner
// counts as a press on it. Such a press starts a gesture and must not select as well.
bool OperationsCenterCanvasTile::isGestureControl(QObject *object) const {
    for (QObject *at = object; at && at != this; at = at->parent()) {
        if (at == handle_ || corners_.contains(static_cast<QWidget *>(at))) return true;
    }
    return false;
}

bool OperationsCenterCanvasTile::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::ChildAdded) {
        // A child may still be under construction when this event comes, so only its widget flag
        // is asked here. Children it gets afterwards announce themselves the same way, as it is
        // watched from now on.
        auto *added = static_cast<QChildEvent *>(event)->child();
        if (added->isWidgetType()) watch(added);
    } else if (event->type() == QEvent::MouseButtonPress && !isGestureControl(watched)) {
        const auto &inputs = canvas_->inputs();
        // Selecting is an addition to the press and does not replace it: the filter lets the event
        // through, so the button or list under the pointer still reacts.
        if (inputs.editMode && canvas_->gesture().isIdle()) callHandler(inputs.actions.select, item_.id());
    }
    return QWidget::eventFilter(watched, event);
}


void OperationsCenterCanvasTile::keyPressEvent(QKeyEvent *event) {
    // The arrow keys become a step in cells: Right is columns 1 and rows 0, Up is columns 0 and
    // rows -1. With Shift the same step changes the size instead of the position.
    int columns = 0;
    int rows = 0;
    switch (event->key()) {
    case Qt::Key_Left: columns = -1; break;
    case Qt::Key_Right: columns = 1; break;
    case Qt::Key_Up: rows = -1; break;
    case Qt::Key_Down: rows = 1; break;
    case Qt::Key_Escape:
        // Escape is used up only while a gesture runs. Otherwise it goes on to the parents, where
        // it may, for example, close a dialog.
        if (!canvas_->gesture().isIdle()) {
            canvas_->cancelGesture();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    const bool resize = event->modifiers().testFlag(Qt::ShiftModifier);
    // A key that cannot move the tile still belongs to it: the page must not scroll instead.
    event->accept();
    // The keys move only the tile shown selected: a focused tile that is not
    // (focus given by a press on its grip, say) is selected first.
    const auto &inputs = canvas_->inputs();
    // The key press that selects does no more than that; it takes another one to move the tile.
    if (!selected_) {
        if (inputs.editMode && inputs.actions.select && canvas_->gesture().isIdle()) inputs.actions.select(item_.id());
        return;
    }
    canvas_->stepTile(item_.id(), columns, rows, resize);
}

// The focused tile is the one the keys act on, so in edit mode it is the selected one too.
void OperationsCenterCanvasTile::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    const auto &inputs = canvas_->inputs();
    // The select handler may make the host replace this tile, so the pointer is checked before the
    // outline is touched.
    const QPointer<OperationsCenterCanvasTile> self(this);
    // Only focus the user moved by keyboard selects: a press selects by the
    // tile's own rule (never on the drag handle), and a window coming back
    // to the front must not change the selection.
    const bool byKeyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                            event->reason() == Qt::ShortcutFocusReason;
    if (byKeyboard && inputs.editMode && !selected_ && canvas_->gesture().isIdle())
        callHandler(inputs.actions.select, item_.id());
    if (self) outline_->update();
}

void OperationsCenterCanvasTile::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    outline_->update();
}

// ---------------------------------------------------------------- canvas

OperationsCenterStaticWorkspace::OperationsCenterStaticWorkspace(OperationsCenterTileSources sources, QWidget *parent)
    : QWidget(parent), sources_(sources) {
    setObjectName(QStringLiteral("operationsCenterStaticWorkspace"));
    // Empty panel and overlay have to exist before applySize, which sets the geometry of both.
    emptyState_ = emptyWorkspace(this);
    resizeOverlay_ = new ResizeOverlay(this);
    resizeOverlay_->hide();
    applySize();
}

OperationsCenterStaticWorkspace::~OperationsCenterStaticWorkspace() = default;

// The width decides how wide a column is, so the geometry is made anew and every tile placed
// again. A negative minimum height counts as 0.
void OperationsCenterStaticWorkspace::setAvailableSize(int width, int minimumHeight) {
    availableWidth_ = width;
    minimumHeight_ = std::max(0, minimumHeight);
    geometry_ = OperationsCenterCanvasGeometry(width);
    relayout(true);
}

// Ids are compared trimmed on both sides. The result points into inputs_.items and is good only
// until the inputs are replaced, so it must not be kept across a call that can bring new ones; it
// is null for an unknown id.
const OperationsCenterLayoutItem *OperationsCenterStaticWorkspace::itemById(const QString &id) const {
    const QString trimmed = id.trimmed();
    for (const auto &item : inputs_.items) {
        if (item.id().trimmed() == trimmed) return &item;
    }
    return nullptr;
}

// Null for a key that has no tile. Items without an id are found under their draft key.
OperationsCenterCanvasTile *OperationsCenterStaticWorkspace::tileWidget(const QString &keyId) const {
    return tiles_.value(keyId);
}

// Takes the running gesture into account as well as the items, so the canvas can gain rows while a
// tile is dragged or resized and lose them again afterwards.
int OperationsCenterStaticWorkspace::rows() const {
    return operations_center_canvas::rowsToShow(inputs_.items, gesture_.resizingId(), gesture_.resizePreview(),
                                                gesture_.draggingId(), gesture_.dragTarget(geometry_, inputs_.items));
}

QString OperationsCenterStaticWorkspace::dragPreviewText() const {
    const auto target = gesture_.dragTarget(geometry_, inputs_.items);
    const auto *item = itemById(gesture_.draggingId());
    if (!target || !item) return QString();
    return operations_center_canvas::dragPreviewLabel(*target, item->width(), item->height());
}

// If a call arrives while tiles are being changed, its inputs are only stored and the outer call's
// loop applies them next. If several arrive in one pass, the last one wins.
void OperationsCenterStaticWorkspace::setInputs(Inputs inputs) {
    // Hiding or focusing a tile moves the focus, and a tile that takes it
    // selects itself, which renders the host again: inputs that come in
    // that way wait for the pass under way instead of changing the tiles
    // beneath it.
    pendingInputs_ = std::move(inputs);
    if (applyingInputs_) return;
    QPointer<OperationsCenterStaticWorkspace> self(this);
    applyingInputs_ = true;
    // The limit ends an exchange that would not settle by itself, where each pass makes the host
    // send inputs again.
    for (int pass = 0; self && pendingInputs_ && pass < 16; ++pass) {
        Inputs next = std::move(*pendingInputs_);
        // Moving the value out leaves the optional filled, so it must be emptied before the pass.
        // Otherwise the loop would take the moved-from inputs for new ones, and a reset after the
        // pass would throw away those that came in during it.
        pendingInputs_.reset();
        applyInputs(std::move(next));
    }
    // A handler run during a pass can destroy the canvas; then even this flag must not be written.
    if (self) applyingInputs_ = false;
}

void OperationsCenterStaticWorkspace::applyInputs(Inputs inputs) {
    // Kept from the old inputs so that the end of this method can tell a real change of selection
    // from the same one sent again.
    const QString selectedBefore = inputs_.selectedItemId.value_or(QString()).trimmed();
    // Read before the tiles change: a control that hides (the old selection's
    // menu button) passes the focus on to whatever follows it.
    const QWidget *focusedBefore = window()->focusWidget();
    const bool focusInCanvas = focusedBefore && isAncestorOf(focusedBefore);
    inputs_ = std::move(inputs);
    const QString selected = inputs_.selectedItemId.value_or(QString()).trimmed();
    QPointer<OperationsCenterCanvasTile> madeSelected;
    QHash<QString, QPointer<OperationsCenterCanvasTile>> kept;
    for (qsizetype i = 0; i < inputs_.items.size(); ++i) {
        const auto &item = inputs_.items.at(i);
        const QString key = keyIdOf(item, i);
        // take() removes the entry, so whatever is left in tiles_ after the loop belongs to items
        // that are gone.
        QPointer<OperationsCenterCanvasTile> tile = tiles_.take(key);
        QPointer<OperationsCenterCanvasTile> replaced;
        // The old tile is set aside and not yet removed: the new one has to exist before the focus
        // can be handed over.
        if (tile && tile->needsNewContent(item)) replaced = std::exchange(tile, nullptr);
        if (!tile) {
            tile = new OperationsCenterCanvasTile(this, item, key);
            tile->show();
            // Only a tile for a new key counts. One that was merely rebuilt settles its focus with
            // its old self below.
            if (!replaced && !selected.isEmpty() && item.id().trimmed() == selected) madeSelected = tile;
        }
        if (replaced) {
            // A tile made anew (its configuration changed) keeps the focus
            // its old self had, also while a dialog holds the window's focus:
            // hidden first, the old one would pass it on to a neighbour.
            const QWidget *focused = window()->focusWidget();
            if (focused && (focused == replaced || replaced->isAncestorOf(focused)))
                tile->setFocus(Qt::OtherFocusReason);
            replaced->hide();
            // Deleted later because this can run inside an event of that very tile, such as a
            // click in its menu.
            replaced->deleteLater();
        }
        // Outside edit mode no tile is shown as selected, even if the inputs name one.
        tile->setItem(item, inputs_.editMode && !selected.isEmpty() && item.id().trimmed() == selected);
        // Raising in list order makes later items lie above earlier ones, also when a kept tile is
        // older than a new one.
        tile->raise();
        kept.insert(key, tile);
    }
    // The new set is in place before the old tiles are hidden, so anything that a focus change
    // sets off already finds the right tiles.
    const auto gone = std::exchange(tiles_, std::move(kept));
    for (const auto &tile : gone) {
        if (!tile) continue;
        tile->hide();
        tile->deleteLater();
    }
    emptyState_->setVisible(inputs_.items.isEmpty());
    relayout(true);
    // A tile made by an action on another tile (a duplicate) takes the focus
    // with the selection, so the keys act on what is shown selected.
    if (madeSelected && selected != selectedBefore && focusInCanvas) madeSelected->setFocus(Qt::OtherFocusReason);
}

void OperationsCenterStaticWorkspace::applySize() {
    // The canvas is as tall as its rows, but at least the minimum height: rows worth 480 with a
    // minimum of 600 give 600. Without items only the minimum counts.
    const int gridHeight = inputs_.items.isEmpty() ? 0 : OperationsCenterCanvasGeometry::heightForRows(rows());
    const QSize size(geometry_.width(), std::max(gridHeight, minimumHeight_));
    // Set only on a real change, because this runs at every step of a gesture and a new fixed size
    // makes the surrounding layout work again.
    if (minimumSize() != size || maximumSize() != size) setFixedSize(size);
    resizeOverlay_->setGeometry(QRect(QPoint(0, 0), size));
    // The panel is 460 wide and centred. On a canvas of 1000 by 600 with a hint 200 high it lands
    // at x 270 and y 200; a taller hint is cut to the canvas height and starts at 0.
    const QSize empty = emptyState_->sizeHint().boundedTo(QSize(460, size.height()));
    emptyState_->setGeometry(QRect(QPoint((size.width() - 460) / 2, std::max(0, (size.height() - empty.height()) / 2)),
                                   QSize(460, empty.height())));
}

// The area to repaint for the landing preview. It is rounded outwards and widened by 2 on each
// side for soft edges, and null when there is no target. The size is the item's own, since a drag
// changes only its position.
QRect OperationsCenterStaticWorkspace::dragPreviewRect() const {
    const auto target = gesture_.dragTarget(geometry_, inputs_.items);
    const auto *item = itemById(gesture_.draggingId());
    if (!target || !item) return QRect();
    return geometry_.cellRect(target->x, target->y, item->width(), item->height()).toAlignedRect().adjusted(-2, -2, 2, 2);
}

// Brings tiles, overlay and painted previews in line with inputs and gesture, and must follow
// every change of either. With repaintAll set, the whole canvas is repainted even if nothing seems
// to have changed.
void OperationsCenterStaticWorkspace::relayout(bool repaintAll) {
    applySize();
    const QString dragging = gesture_.draggingId();
    const QString resizing = gesture_.resizingId();
    for (const auto &tile : std::as_const(tiles_)) {
        if (!tile) continue;
        const auto &item = tile->item();
        const QString id = item.id().trimmed();
        QRectF box = geometry_.itemRect(item);
        // A resized tile takes the place of its preview, while a dragged one keeps its item's box
        // shifted by the pointer's distance. After the gesture both fall back to the item's box.
        if (!resizing.isEmpty() && id == resizing && gesture_.resizePreview()) {
            const auto &preview = *gesture_.resizePreview();
            box = geometry_.cellRect(preview.x, preview.y, preview.width, preview.height);
        }
        const bool dragged = !dragging.isEmpty() && id == dragging;
        if (dragged) box.translate(gesture_.dragOffset());
        tile->placeAt(box.toAlignedRect());
        // The dragged tile floats above the others, see-through enough to show where it lands.
        if (dragged && !tile->graphicsEffect()) {
            auto *effect = new QGraphicsOpacityEffect(tile);
            effect->setOpacity(0.88);
            tile->setGraphicsEffect(effect);
            tile->raise();
        } else if (!dragged && tile->graphicsEffect()) {
            // Passing null also deletes the old effect, which belongs to the widget.
            tile->setGraphicsEffect(nullptr);
        }
    }
    resizeOverlay_->setVisible(!resizing.isEmpty());
    // Tiles may have been raised since the last time, so the overlay has to come back on top.
    resizeOverlay_->raise();
    QRect resizePreview;
    if (const auto &cells = gesture_.resizePreview()) {
        resizePreview = geometry_.cellRect(cells->x, cells->y, cells->width, cells->height).toAlignedRect().adjusted(-2, -2, 2, 2);
    }
    if (resizePreview != paintedResizePreview_) {
        // The old area is repainted to wipe the former outline and the new one to draw the next.
        // At the first step the old area is empty and its update does nothing.
        resizeOverlay_->update(paintedResizePreview_);
        resizeOverlay_->update(resizePreview);
        paintedResizePreview_ = resizePreview;
    }
    // A drag step repaints only where its preview was and is: repainting the
    // whole canvas would repaint every tile on it, every frame.
    const bool gesture = !gesture_.isIdle();
    const int rowCount = rows();
    const QRect preview = dragPreviewRect();
    // Start and end of a gesture make the grid appear and vanish, and a new row count changes its
    // extent, so these need the whole canvas. Otherwise the old and new places of the preview are
    // enough.
    if (repaintAll || gesture != paintedGesture_ || rowCount != paintedRows_) {
        update();
    } else if (preview != paintedPreview_) {
        update(paintedPreview_);
        update(preview);
    }
    paintedGesture_ = gesture;
    paintedRows_ = rowCount;
    paintedPreview_ = preview;
}

void OperationsCenterStaticWorkspace::beginDrag(const QString &id) {
    const auto *item = itemById(id);
    // Without edit mode or a move handler no drag begins, and the gesture itself may still refuse
    // the item.
    if (!item || !inputs_.editMode || !inputs_.actions.move) return;
    if (!gesture_.startDrag(*item)) return;
    if (auto *tile = tiles_.value(item->id().trimmed()).data()) tile->setItem(*item, tile->isSelected());
    relayout();
}

void OperationsCenterStaticWorkspace::dragBy(const QString &id, QPointF delta) {
    const auto *item = itemById(id);
    if (!item || !gesture_.updateDrag(*item, delta)) return;
    relayout();
}

// The gesture is finished first, so the controls and layout after it no longer show a drag. The
// tile goes back to its item's place and takes the new one only when the host sends inputs with
// it.
void OperationsCenterStaticWorkspace::endDrag(const QString &id) {
    const auto *item = itemById(id);
    // New inputs can remove the item in the middle of a drag; then there is nothing to hand on,
    // and the gesture is dropped.
    if (!item) {
        cancelGesture();
        return;
    }
    const auto commit = gesture_.finishDrag(geometry_, inputs_.items, *item);
    // Copied because the call can replace inputs_, and with it the function that is running. For
    // the same reason the call comes last.
    const auto move = inputs_.actions.move;
    if (auto *tile = tiles_.value(item->id().trimmed()).data()) tile->setItem(*item, tile->isSelected());
    relayout();
    if (commit && move) move(commit->id, commit->rect.x, commit->rect.y);
}

void OperationsCenterStaticWorkspace::beginResize(const QString &id, OperationsCenterResizeCorner corner) {
    const auto *item = itemById(id);
    if (!item || !inputs_.editMode || !inputs_.actions.resize) return;
    if (!gesture_.startResize(*item, corner)) return;
    // Runs refreshControls, which now hides the grip and the unplace and send buttons for as long
    // as the resize lasts.
    if (auto *tile = tiles_.value(item->id().trimmed()).data()) tile->setItem(*item, tile->isSelected());
    relayout();
}

void OperationsCenterStaticWorkspace::resizeBy(const QString &id, QPointF delta) {
    const auto *item = itemById(id);
    if (!item || !gesture_.updateResize(geometry_, inputs_.items, *item, delta)) return;
    relayout();
}

void OperationsCenterStaticWorkspace::endResize(const QString &id) {
    const auto *item = itemById(id);
    if (!item) {
        cancelGesture();
        return;
    }
    const auto commit = gesture_.finishResize(*item);
    const auto resize = inputs_.actions.resize;
    if (auto *tile = tiles_.value(item->id().trimmed()).data()) tile->setItem(*item, tile->isSelected());
    relayout();
    // Position and size go together because a pull on the top left corner moves the origin as well
    // as changing the size.
    if (commit && resize) resize(commit->id, commit->rect.x, commit->rect.y, commit->rect.width, commit->rect.height);
}

void OperationsCenterStaticWorkspace::cancelGesture() {
    // Read before the cancelling below, after which the gesture may no longer name its tile, whose
    // controls still have to be restored. No action of the host is called.
    const QString id = !gesture_.draggingId().isEmpty() ? gesture_.draggingId() : gesture_.resizingId();
    gesture_.cancelDrag();
    gesture_.cancelResize();
    if (auto *tile = tiles_.value(id).data()) tile->setItem(tile->item(), tile->isSelected());
    relayout();
}

// Makes one step by keyboard and returns whether a handler was called for it. It bypasses the
// gesture, so edit mode and the lock are checked here, and a key pressed during a drag or resize
// does nothing.
bool OperationsCenterStaticWorkspace::stepTile(const QString &id, int columns, int rows, bool resize) {
    const auto *item = itemById(id);
    if (!item || !inputs_.editMode || item->isLocked() || !gesture_.isIdle()) return false;
    if (resize) {
        const auto rect = operations_center_canvas::keyboardResize(*item, columns, rows);
        if (!rect || !inputs_.actions.resize) return false;
        callHandler(inputs_.actions.resize, item->id(), rect->x, rect->y, rect->width, rect->height);
        return true;
    }
    const auto rect = operations_center_canvas::keyboardMove(*item, columns, rows);
    if (!rect || !inputs_.actions.move) return false;
    callHandler(inputs_.actions.move, item->id(), rect->x, rect->y);
    return true;
}

void OperationsCenterStaticWorkspace::paintEvent(QPaintEvent *event) {
    // The grid shows only during a gesture; at rest the canvas paints nothing of its own.
    if (gesture_.isIdle() || inputs_.items.isEmpty()) return;
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRegion(event->region());
    // The snap grid: every cell a tile can land on. Stroking a few hundred
    // rounded cells costs tens of milliseconds, far over a drag frame, so one
    // row of cells is drawn once per width and theme and repeated per row
    // (the row count changes as the drag target moves).
    const qreal ratio = devicePixelRatioF();
    // All that the cached row depends on, put into one string: width, pixel ratio and colour. A
    // change in any of them has the row drawn anew.
    const QString gridLook =
        QStringLiteral("%1 %2 %3").arg(geometry_.width()).arg(ratio).arg(ui.primary.name(QColor::HexArgb));
    if (gridRow_.isNull() || gridLook != gridRowLook_) {
        // The image is sized in device pixels, so a width of 1200 at a ratio of 2 gives 2400. With
        // the ratio set on it, painting goes on in the canvas's own units.
        gridRow_ = QImage((QSizeF(geometry_.width(), OperationsCenterCanvasGeometry::rowHeight) * ratio).toSize(),
                          QImage::Format_ARGB32_Premultiplied);
        gridRow_.setDevicePixelRatio(ratio);
        gridRow_.fill(Qt::transparent);
        QPainter row(&gridRow_);
        row.setRenderHint(QPainter::Antialiasing);
        row.setPen(QPen(withAlpha(ui.primary, 0.16), 1));
        row.setBrush(withAlpha(ui.primary, 0.025));
        for (int column = 0; column < 12; ++column) {
            row.drawRoundedRect(geometry_.cellRect(column, 0, 1, 1).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
        gridRowLook_ = gridLook;
    }
    const int rowCount = rows();
    for (int row = 0; row < rowCount; ++row) {
        const QRectF cells = geometry_.cellRect(0, row, 12, 1);
        // Rows outside the area to repaint are skipped, so a drag step draws only the few that its
        // preview touches.
        if (event->region().intersects(cells.toAlignedRect())) painter.drawImage(QPointF(0, cells.top()), gridRow_);
    }
    const auto target = gesture_.dragTarget(geometry_, inputs_.items);
    const auto *item = itemById(gesture_.draggingId());
    // A resize ends here with the grid alone, as its preview is drawn by the overlay above the
    // tiles. The landing place of a drag is painted below, on the canvas itself, and so lies
    // beneath the tiles.
    if (!target || !item) return;
    // A blocked target keeps its outline and label but turns to the danger colour, so the user
    // sees where the tile would go and that it cannot land there.
    const QColor color = target->blocked ? ui.danger : ui.primary;
    const QRectF box = geometry_.cellRect(target->x, target->y, item->width(), item->height());
    painter.setPen(QPen(color, 2));
    painter.setBrush(withAlpha(color, target->blocked ? 0.055 : 0.045));
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 6, 6);
    paintCornerLabel(painter, box, dragPreviewText(), color, target->blocked ? ui.dangerSurface : ui.panel);
}

} // namespace tovran
