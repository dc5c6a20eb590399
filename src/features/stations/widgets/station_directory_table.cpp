/*
 * Shows stations as a list of rounded rows with a name, country, status pill and two buttons, and
 * turns clicks and keys into signals to pick, edit or delete. The model keeps the stations, a
 * status computed for each when the list was set, and the two rows taking part in the highlight
 * fade. The delegate draws from the model's roles, and its column geometry also serves hit
 * testing, so drawing and clicking must keep to the same sums. A click or key does not move the
 * highlight itself: the table emits a signal, and setSelectedStationId changes the selection and
 * runs the fade. The focused part of the current row lives in the table, and the delegate reads it
 * back while painting.
 */
#include "features/stations/widgets/station_directory_table.h"

#include "features/stations/controllers/station_status_helper.h"
#include "features/stations/widgets/station_dialog_frame.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/ui_font.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QCursor>

#include <tuple>

namespace tovran {

namespace {
// Painting, hit testing and buttonRect all place the buttons from these two sizes, so a change
// here moves them together.
constexpr int buttonSize = 32;
constexpr int buttonGap = 6;
// The keys beside the names: the buttons are reachable without the mouse.
QString editToolTip() { return QStringLiteral("Edit (F2)"); }
QString deleteToolTip() { return QStringLiteral("Delete (Del)"); }

// Mixes two colours channel by channel: alpha 1 gives top, 0 gives bottom, and 0.35 takes 35% of
// top and 65% of bottom. The result is opaque, as the alpha of the inputs is not read.
QColor blend(const QColor &top, qreal alpha, const QColor &bottom) {
    return QColor::fromRgbF(float(top.redF() * alpha + bottom.redF() * (1 - alpha)),
                            float(top.greenF() * alpha + bottom.greenF() * (1 - alpha)),
                            float(top.blueF() * alpha + bottom.blueF() * (1 - alpha)));
}

// The gap between rows is part of each item, at its bottom, so the visible box is shorter than the
// rectangle the view hands out. The columns are computed from this box, not from the item.
QRect rowBox(const QRect &itemRect) { return itemRect.adjusted(0, 0, -1, -StationDirectoryDelegate::rowGap); }

// The station cell: the sensor tile, a gap, the name and ID, and room at the end.
constexpr int stationTextLeft = 36 + 12;
// The two station cell values are used both to measure the width a name needs and to draw it; if
// the two uses differed, names would be cut although room was reserved.
constexpr int stationTextEnd = 8;
QFont nameFont() { return uiFont(14, QFont::Bold); }
QFont idFont() { return uiFont(12); }

QFont pillFont() { return uiFont(12, QFont::Bold); }

// What the other columns need at the least: the country code and its title,
// the widest status pill, and the two buttons.
constexpr int countryNeed = 64;
// Two buttons of 32, the gap of 6 and 4 pixels to spare make 74.
constexpr int actionsNeed = 2 * buttonSize + buttonGap + 4;
int statusNeed() {
    // Measured on the first call and kept for the rest of the run, because columns() asks for it
    // on each painted row.
    static const int need = [] {
        const QFontMetrics metrics(pillFont());
        int widest = 0;
        for (const char *status : {"online", "delayed", "inactive", "offline"})
            widest = std::max(widest, metrics.horizontalAdvance(StationStatusHelper::labelFor(QLatin1String(status))));
        // 24 is the pill's padding and 8 the space after it. Painting takes off the same 8 and
        // adds the same 24, so the widest label just fits a column of this width.
        return widest + 24 + 8;
    }();
    return need;
}
} // namespace

// Replaces the whole list. The statuses are worked out against the given time and do not age by
// themselves; they change when this is called again. The selected ID is kept, so the highlight
// returns if the new list still holds that station.
void StationDirectoryModel::setStations(const QList<StationManagementModel> &stations, const QDateTime &now) {
    beginResetModel();
    stations_ = stations;
    statuses_.clear();
    const QFontMetrics names(nameFont());
    const QFontMetrics ids(idFont());
    int widest = 0;
    for (const auto &station : stations_) {
        // One status per station in the same order, since data() looks both lists up by the same
        // row.
        statuses_ << StationStatusHelper::telemetryStatus(station, now);
        const QString title = station.stationName.isEmpty() ? station.stationId : station.stationName;
        // The name and the ID stand one above the other, so the wider of the two decides. With a
        // widest text of 150 the column needs 48 + 150 + 1 + 8 = 207.
        widest = std::max({widest, names.horizontalAdvance(title), ids.horizontalAdvance(station.stationId)});
    }
    // A pixel more: eliding measures the shaped text, which rounds up.
    stationColumnNeed_ = stations_.isEmpty() ? 0 : stationTextLeft + widest + 1 + stationTextEnd;
    endResetModel();
}

// Starts a change of highlight at progress 0, where the old row is still fully lit and the new one
// is not. The caller must then bring the progress to 1. Returns false when the ID is already
// selected, so that a running fade is not restarted.
bool StationDirectoryModel::setSelectedStationId(const std::optional<QString> &stationId) {
    if (selected_ == stationId) return false;
    // If a fade was still running, its outgoing row stops being the previous one and drops to
    // zero. It has to be repainted as well, or its last half-lit state would stay on screen.
    const std::optional<QString> fading = previous_;
    previous_ = selected_;
    selected_ = stationId;
    progress_ = 0.0;
    for (const auto &id : {fading, previous_, selected_}) changed(id, {selectedRole, highlightRole});
    return true;
}

void StationDirectoryModel::setHighlightProgress(qreal progress) {
    progress_ = progress;
    // Each step of the fade touches two rows: repainting every row for it
    // cost a few milliseconds a frame.
    for (const auto &id : {previous_, selected_}) changed(id, {highlightRole});
}

void StationDirectoryModel::changed(const std::optional<QString> &stationId, const QList<int> &roles) {
    if (!stationId) return;
    // An ID that is not in the list, for instance after the stations were replaced, has no row to
    // repaint.
    if (const int row = rowOf(*stationId); row >= 0) emit dataChanged(index(row), index(row), roles);
}

const StationManagementModel *StationDirectoryModel::stationAt(int row) const {
    return row >= 0 && row < stations_.size() ? &stations_.at(row) : nullptr;
}

// A linear search; if an ID occurs twice, the first row is the one found.
int StationDirectoryModel::rowOf(const QString &stationId) const {
    for (int row = 0; row < stations_.size(); ++row)
        if (stations_.at(row).stationId == stationId) return row;
    return -1;
}

int StationDirectoryModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: rows exist under the invalid root index, and a station has no children.
    return parent.isValid() ? 0 : int(stations_.size());
}

QVariant StationDirectoryModel::data(const QModelIndex &index, int role) const {
    const StationManagementModel *station = stationAt(index.row());
    // An invalid index has row -1, for which stationAt returns null, so it gets an empty value for
    // each role.
    if (!station) return {};
    switch (role) {
    // The view's type-ahead search matches against the display text, so typing finds a station by
    // the title it shows.
    case Qt::DisplayRole:
    case titleRole: return station->stationName.isEmpty() ? station->stationId : station->stationName;
    case Qt::AccessibleTextRole:
        // All three texts go into one arg() call, so a name containing "%2" is not taken for a
        // place marker.
        return QStringLiteral("%1, %2, %3")
            .arg(data(index, titleRole).toString(), station->stationId,
                 StationStatusHelper::labelFor(statuses_.at(index.row())));
    case stationIdRole: return station->stationId;
    case countryRole: return station->countryCode.isEmpty() ? QStringLiteral("--") : station->countryCode;
    case statusRole: return statuses_.at(index.row());
    case selectedRole: return selected_ && *selected_ == station->stationId;
    // The two rows cross over: at progress 0.25 the newly selected one is lit 0.25 and the one
    // before it 0.75. Other rows stay at 0.
    case highlightRole:
        if (selected_ && *selected_ == station->stationId) return progress_;
        if (previous_ && *previous_ == station->stationId) return 1.0 - progress_;
        return 0.0;
    default: return {};
    }
}

// Splits a row box into station, country, status and actions. By default they take 4, 2 and 2
// tenths and the rest. When the station texts need more, that column grows at the cost of the
// space the others can spare, but does not shrink below its 4 tenths in a narrow row.
QList<QRect> StationDirectoryDelegate::columns(const QRect &rowRect, int stationNeed) {
    const QRect inner = rowRect.adjusted(12, 0, -10, 0);
    const int unit = inner.width() / 10;
    QList<int> widths{unit * 4, unit * 2, unit * 2};
    const int othersNeed = countryNeed + statusNeed() + actionsNeed;
    if (stationNeed > widths[0]) {
        // The others keep what they need and share what is left beyond it.
        widths[0] = std::max(widths[0], std::min(stationNeed, inner.width() - othersNeed));
        // Example: an inner width of 500, a station need of 260 and a status need of 90. The
        // others need 64 + 90 + 74 = 228, so 260 fits and 12 are spare. Country gets 68, status
        // 94, and the actions the remaining 78.
        const int spare = std::max(0, inner.width() - widths[0] - othersNeed);
        widths[1] = countryNeed + spare / 3;
        widths[2] = statusNeed() + spare / 3;
    }
    QList<QRect> boxes;
    int x = inner.left();
    for (const int width : widths) {
        boxes << QRect(x, inner.top(), width, inner.height());
        x += width;
    }
    // The last column runs to the inner right edge and so takes up what the integer divisions
    // leave over. The buttons are placed from that edge.
    boxes << QRect(x, inner.top(), inner.right() - x + 1, inner.height());
    return boxes;
}

// Takes the item rectangle, not the row box, and repeats the width sum of paint(), so it returns
// the title exactly as drawn, with an ellipsis if it was cut.
QString StationDirectoryDelegate::shownTitle(const QString &title, const QRect &rowRect, int stationNeed) {
    const QRect station = columns(rowBox(rowRect), stationNeed).at(0);
    const int textWidth = station.width() - stationTextLeft - stationTextEnd;
    return QFontMetrics(nameFont()).elidedText(title, Qt::ElideRight, textWidth);
}

StationDirectoryDelegate::Hit StationDirectoryDelegate::hitAt(const QRect &itemRect, const QPoint &point) {
    const QRect row = rowBox(itemRect);
    if (!row.contains(point)) return Hit::none;
    // No station need is passed here: it shifts the column borders but not the right edge of the
    // last column, from which the buttons are placed. They are therefore found where paint() draws
    // them.
    const QRect actions = columns(row).at(3);
    const int top = row.center().y() - buttonSize / 2;
    // The +1 is there because right() is the last pixel inside a QRect. With right() at 500,
    // delete covers 469 to 500 and edit 431 to 462; a click in the 6 pixels between them counts as
    // the row.
    const QRect remove(actions.right() - buttonSize + 1, top, buttonSize, buttonSize);
    const QRect edit(remove.left() - buttonGap - buttonSize, top, buttonSize, buttonSize);
    if (remove.contains(point)) return Hit::remove;
    if (edit.contains(point)) return Hit::edit;
    return Hit::row;
}

QSize StationDirectoryDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
    // The size does not depend on the station, which the table's uniform item sizes rely on.
    return {400, rowHeight + rowGap};
}

void StationDirectoryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const {
    const AppUiTheme ui = AppUiTheme::of(option.widget);
    const bool selected = index.data(StationDirectoryModel::selectedRole).toBool();
    // Runs from 0 to 1 during a fade and drives the fill, border, tile and icon colours below, so
    // they change in step.
    const qreal lit = index.data(StationDirectoryModel::highlightRole).toReal();
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool focused = (option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus();
    const QRect row = rowBox(option.rect);

    // The view uses one painter for all items, so pen, brush, font and render hints must be put
    // back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The border is at most 1.4 wide, and half of it lies outside the path. The inset of 0.7 keeps
    // that half within the row box.
    const QRectF box = QRectF(row).adjusted(0.7, 0.7, -0.7, -0.7);
    shape.addRoundedRect(box, 8, 8);
    // The hover tint is left out on the selected row, where it would show through while the
    // highlight fades in.
    const QColor base = hovered && !selected ? ui.panelMuted : ui.panel;
    painter->fillPath(shape, blend(blend(ui.selected, 0.35, ui.panel), lit, base));
    painter->setPen(QPen(blend(QColor::fromRgba(0xFF2563EB), lit, ui.borderStrong), 1 + 0.4 * lit));
    painter->drawPath(shape);
    const auto *table = qobject_cast<const StationDirectoryTable *>(option.widget);
    // In a view that is not the station table there is no focused button to ask for, so the focus
    // ring goes around the row.
    const Hit focusedPart = focused && table ? table->focusedPart() : Hit::row;
    if (focused && focusedPart == Hit::row) {
        QPen ring(ui.primary, 2);
        ring.setStyle(Qt::DotLine);
        painter->setPen(ring);
        painter->drawRoundedRect(box.adjusted(3, 3, -3, -3), 6, 6);
    }

    const auto *model = qobject_cast<const StationDirectoryModel *>(index.model());
    // With another model type the need is 0, and the columns keep their plain tenths.
    const QList<QRect> cols = columns(row, model ? model->stationColumnNeed() : 0);
    // Station: tile, name over ID.
    const QRect tile(cols[0].left(), row.center().y() - 18, 36, 36);
    QPainterPath tileShape;
    tileShape.addRoundedRect(QRectF(tile), 8, 8);
    painter->fillPath(tileShape, blend(ui.primary, lit, ui.panelMuted));
    const QColor onPrimary = ui.isDark ? QColor::fromRgb(0x0B, 0x1B, 0x3F) : Qt::white;
    MaterialIcon::paint(painter, QRectF(tile).adjusted(8, 8, -8, -8), QStringLiteral("sensors"),
                        blend(onPrimary, lit, ui.primary));
    const int textLeft = cols[0].left() + stationTextLeft;
    const int textWidth = cols[0].width() - stationTextLeft - stationTextEnd;
    painter->setFont(nameFont());
    painter->setPen(ui.text);
    const QString title = index.data(StationDirectoryModel::titleRole).toString();
    painter->drawText(QRect(textLeft, row.top() + 12, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont()).elidedText(title, Qt::ElideRight, textWidth));
    painter->setFont(idFont());
    painter->setPen(ui.textMuted);
    const QString stationId = index.data(StationDirectoryModel::stationIdRole).toString();
    painter->drawText(QRect(textLeft, row.top() + 33, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(idFont()).elidedText(stationId, Qt::ElideRight, textWidth));

    // Country.
    const QFont countryFont = uiFont(13, QFont::DemiBold);
    painter->setFont(countryFont);
    painter->setPen(ui.text);
    painter->drawText(cols[1].adjusted(0, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(countryFont).elidedText(index.data(StationDirectoryModel::countryRole).toString(),
                                                           Qt::ElideRight, cols[1].width() - 8));

    // Status pill.
    const QString status = index.data(StationDirectoryModel::statusRole).toString();
    const QString label = StationStatusHelper::labelFor(status);
    // In a column too narrow for the label the pill stops 8 pixels before the next column, and its
    // text is elided below.
    const int pillWidth = qMin(cols[2].width() - 8, QFontMetrics(pillFont()).horizontalAdvance(label) + 24);
    const QRectF pill(cols[2].left(), row.center().y() - 12, pillWidth, 24);
    painter->setPen(Qt::NoPen);
    painter->setBrush(StationStatusHelper::bgColorFor(status));
    painter->drawRoundedRect(pill, 12, 12);
    painter->setFont(pillFont());
    painter->setPen(StationStatusHelper::textColorFor(status));
    painter->drawText(pill, Qt::AlignCenter,
                      QFontMetrics(pillFont()).elidedText(label, Qt::ElideRight, int(pill.width()) - 12));

    // Actions.
    const QPoint mouse = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
    const int top = row.center().y() - buttonSize / 2;
    const QRect remove(cols[3].right() - buttonSize + 1, top, buttonSize, buttonSize);
    const QRect edit(remove.left() - buttonGap - buttonSize, top, buttonSize, buttonSize);
    for (const auto &[rect, icon, color, part] : {std::tuple{edit, QStringLiteral("edit"), ui.primary, Hit::edit},
                                                  std::tuple{remove, QStringLiteral("delete"), ui.danger, Hit::remove}}) {
        if (focused && focusedPart == part) {
            painter->setPen(QPen(ui.primary, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(rect).adjusted(-1, -1, 1, 1), 7, 7);
        }
        // Redrawing on pointer moves within a row is up to mouseMoveEvent, without which this wash
        // would lag behind the pointer.
        if (hovered && rect.contains(mouse)) {
            QColor wash = color;
            wash.setAlphaF(0.12f);
            painter->setPen(Qt::NoPen);
            painter->setBrush(wash);
            painter->drawRoundedRect(QRectF(rect), 6, 6);
        }
        MaterialIcon::paint(painter, QRectF(rect).adjusted(6, 6, -6, -6), icon, color);
    }
    painter->restore();
}

bool StationDirectoryDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) {
    switch (hitAt(option.rect, event->pos())) {
    case Hit::edit: showPlainToolTip(event->globalPos(), editToolTip(), view); return true;
    case Hit::remove: showPlainToolTip(event->globalPos(), deleteToolTip(), view); return true;
    default: break;
    }
    // Names and IDs that did not fit show in full.
    const QString title = index.data(StationDirectoryModel::titleRole).toString();
    const QString stationId = index.data(StationDirectoryModel::stationIdRole).toString();
    // A station without a name has its ID as title, which is then shown once instead of twice.
    showPlainToolTip(event->globalPos(), title == stationId ? title : title + QLatin1Char('\n') + stationId, view);
    return true;
}

StationDirectoryTable::StationDirectoryTable(QWidget *parent) : QListView(parent), model_(new StationDirectoryModel(this)) {
    // This also creates the selection model that the last connection in this constructor listens
    // to, so it has to come first. Setting a model again later would replace it and leave that
    // connection behind.
    setModel(model_);
    setItemDelegate(new StationDirectoryDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, move events arrive only while a button is pressed, and the button under
    // the pointer would not light up.
    setMouseTracking(true);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    QPalette clear = palette();
    // The rows are drawn as separate boxes; a clear base lets whatever lies behind the list show
    // between them.
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    verticalScrollBar()->setStyleSheet(StationDialogFrame::scrollBarStyle());
    setAccessibleName(QStringLiteral("Station directory"));
    highlight_.setStartValue(0.0);
    highlight_.setEndValue(1.0);
    highlight_.setEasingCurve(Motion::easeInOut());
    // Each animation step is passed to the model, which announces the affected rows, and the view
    // repaints those.
    connect(&highlight_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { model_->setHighlightProgress(value.toReal()); });
    // Moving to another row starts on the row, not on its buttons.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { setFocusedPart(StationDirectoryDelegate::Hit::row); });
}

// Moves the drawn highlight, which is separate from the view's current row that the keys work on.
// Emits no signal, so it can be called in answer to stationPicked.
void StationDirectoryTable::setSelectedStationId(const std::optional<QString> &stationId) {
    if (!model_->setSelectedStationId(stationId)) return;
    // An older fade must not go on feeding its progress into the new pair of rows.
    highlight_.stop();
    const int duration = Motion::duration(180);
    if (duration <= 0 || !isVisible()) {
        // The model has just reset the progress to 0. Without this jump to the end, the new row
        // would stay unlit and the old one lit when no animation runs.
        model_->setHighlightProgress(1.0);
        return;
    }
    highlight_.setDuration(duration);
    highlight_.start();
}

// Gives the place of a button in viewport coordinates by the same sums as hitAt. A part other than
// the two buttons gives the whole row box.
QRect StationDirectoryTable::buttonRect(int row, StationDirectoryDelegate::Hit hit) const {
    const QRect item = visualRect(model_->index(row));
    const QRect box = rowBox(item);
    const QRect actions = StationDirectoryDelegate::columns(box).at(3);
    const int top = box.center().y() - buttonSize / 2;
    const QRect remove(actions.right() - buttonSize + 1, top, buttonSize, buttonSize);
    if (hit == StationDirectoryDelegate::Hit::remove) return remove;
    if (hit == StationDirectoryDelegate::Hit::edit)
        return remove.translated(-buttonGap - buttonSize, 0);
    return box;
}

void StationDirectoryTable::mouseReleaseEvent(QMouseEvent *event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const StationManagementModel *station = model_->stationAt(index.row());
    // The base class handles the release first, so its own state is up to date when the signals go
    // out.
    QListView::mouseReleaseEvent(event);
    if (!station || event->button() != Qt::LeftButton) return;
    // A copy, because a receiver may replace the stations while the signal runs, and the pointer
    // leads into the model's list.
    const StationManagementModel picked = *station;
    switch (StationDirectoryDelegate::hitAt(visualRect(index), event->position().toPoint())) {
    case StationDirectoryDelegate::Hit::edit: emit editRequested(picked); break;
    case StationDirectoryDelegate::Hit::remove: emit deleteRequested(picked); break;
    case StationDirectoryDelegate::Hit::row: emit stationPicked(picked); break;
    case StationDirectoryDelegate::Hit::none: break;
    }
}

void StationDirectoryTable::mouseMoveEvent(QMouseEvent *event) {
    QListView::mouseMoveEvent(event);
    // Moving from one button to the other stays on the same item, which gives the view no reason
    // of its own to repaint. The wash under the pointer needs it.
    viewport()->update();
}

void StationDirectoryTable::leaveEvent(QEvent *event) {
    QListView::leaveEvent(event);
    // Clears the button wash that was drawn for the last pointer position.
    viewport()->update();
}

void StationDirectoryTable::setFocusedPart(StationDirectoryDelegate::Hit part) {
    if (part == focusedPart_) return;
    focusedPart_ = part;
    viewport()->update();
}

void StationDirectoryTable::focusInEvent(QFocusEvent *event) {
    // Coming back with Shift+Tab lands on the last stop of the row, as the
    // order in is row, edit, delete.
    const bool fromBehind = event->reason() == Qt::BacktabFocusReason && model_->stationAt(currentIndex().row());
    setFocusedPart(fromBehind ? StationDirectoryDelegate::Hit::remove : StationDirectoryDelegate::Hit::row);
    QListView::focusInEvent(event);
}

// Lets Tab and Shift+Tab walk through the parts of the current row before focus leaves the table.
// From edit, index 1, Tab goes to 2, delete. Another Tab gives 3, which is out of range, so the
// base class moves on to the next widget. Returning true tells Qt that the key was used here.
bool StationDirectoryTable::focusNextPrevChild(bool next) {
    using Hit = StationDirectoryDelegate::Hit;
    if (hasFocus() && model_->stationAt(currentIndex().row())) {
        const QList<Hit> stops{Hit::row, Hit::edit, Hit::remove};
        const int at = int(stops.indexOf(focusedPart_)) + (next ? 1 : -1);
        if (at >= 0 && at < stops.size()) {
            setFocusedPart(stops.at(at));
            return true;
        }
    }
    return QListView::focusNextPrevChild(next);
}

void StationDirectoryTable::keyPressEvent(QKeyEvent *event) {
    const StationManagementModel *station = model_->stationAt(currentIndex().row());
    if (station) {
        // Copied for the same reason as in mouseReleaseEvent: the receiver may change the list.
        const StationManagementModel current = *station;
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // Enter and Space act on the part that has the focus ring, while F2 and Delete below
            // work on the current row whichever part that is.
            if (focusedPart_ == StationDirectoryDelegate::Hit::edit) emit editRequested(current);
            else if (focusedPart_ == StationDirectoryDelegate::Hit::remove) emit deleteRequested(current);
            else emit stationPicked(current);
            return;
        case Qt::Key_F2: emit editRequested(current); return;
        case Qt::Key_Delete: emit deleteRequested(current); return;
        default: break;
        }
    }
    // The base class does the moving, so comparing the row before and after covers whatever key
    // led there. At the end of the list the row stays the same and nothing is picked again.
    const int before = currentIndex().row();
    QListView::keyPressEvent(event);
    // The row the keys move to is picked, as a click picks it: the highlight
    // and the console follow, and Tab goes on to that row's buttons.
    const int after = currentIndex().row();
    if (after != before) {
        if (const StationManagementModel *moved = model_->stationAt(after)) emit stationPicked(*moved);
    }
}

} // namespace tovran
