/*
 * Shows alert-center entries as a scrolling list of painted cards under a title, subtitle and
 * count chip, with an empty-state page when there are none. Entries passed to the section go into
 * a flat list model, and a delegate paints each card by fetching the entry for its row from that
 * model. Choosing a card by click, key or a move of the current row only emits a signal; the
 * highlight moves when the next setItems names the selected entry. While setItems runs, an
 * updating flag silences that signal for current-row changes made by the code itself. Card ages
 * are worked out on request against one clock held by the model.
 */
#include "features/alerts/widgets/alert_items_section.h"

#include "shared/widgets/elided_text.h"

#include "features/alerts/models/alert_time_formatter.h"
#include "features/alerts/widgets/alert_status_chip.h"
#include "features/alerts/widgets/alert_surface.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tovran {

namespace {

const QColor categoryText = QColor(0x1D, 0x4E, 0xD8);
const QColor categoryFill = QColor(0xDB, 0xEA, 0xFE);

QString operationalIcon(OperationalAlertType type) {
    switch (type) {
    case OperationalAlertType::rainfall: return QStringLiteral("water_drop");
    case OperationalAlertType::heatIndex: return QStringLiteral("thermostat");
    case OperationalAlertType::wind: return QStringLiteral("air");
    case OperationalAlertType::stationOffline: return QStringLiteral("sensors_off");
    case OperationalAlertType::stationDelayed: return QStringLiteral("schedule");
    case OperationalAlertType::sensorQuality: return QStringLiteral("fact_check");
    case OperationalAlertType::system: return QStringLiteral("settings_suggest");
    }
    // The switch has no default, so a compiler can warn when an enumerator gains no icon; this
    // return covers a value outside the enumeration.
    return QStringLiteral("settings_suggest");
}

QString incidentIcon(IncidentType type) {
    switch (type) {
    case IncidentType::flooding: return QStringLiteral("water_damage");
    case IncidentType::riverOverflow: return QStringLiteral("waves");
    case IncidentType::landslide: return QStringLiteral("terrain");
    case IncidentType::fallenTree: return QStringLiteral("forest");
    case IncidentType::roadBlockage: return QStringLiteral("traffic");
    case IncidentType::damagedStructure: return QStringLiteral("home_work");
    case IncidentType::powerConcern: return QStringLiteral("power");
    case IncidentType::evacuationConcern: return QStringLiteral("health_and_safety");
    case IncidentType::medicalAssistance: return QStringLiteral("volunteer_activism");
    case IncidentType::fireIncident: return QStringLiteral("local_fire_department");
    case IncidentType::weatherDamage: return QStringLiteral("thunderstorm");
    case IncidentType::other: return QStringLiteral("report");
    }
    return QStringLiteral("report");
}

// One third of the meta line: icon and text, or nothing for a blank text.
void paintMeta(QPainter &painter, const QRectF &box, const QString &icon, const QString &text, const QColor &color) {
    if (text.trimmed().isEmpty()) return;
    // The icon is 12.5 square and starts half of that, 6.25, above the box's centre, so it lines
    // up with the vertically centred text.
    MaterialIcon::paint(&painter, QRectF(box.left(), box.center().y() - 6.25, 12.5, 12.5), icon, color);
    const QFont font = uiFont(10.5, QFont::ExtraBold);
    painter.setFont(font);
    painter.setPen(color);
    // The text starts 15.5 in, which is the 12.5 icon plus a gap of 3, and the same amount comes
    // off its width so that the ellipsis falls inside the box.
    const QRectF textBox(box.left() + 15.5, box.top(), box.width() - 15.5, box.height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font).elidedText(text, Qt::ElideRight, textBox.width()));
}

} // namespace

// The category comes from the concrete entry type, found by dynamic_cast; an entry that is neither
// an operational alert nor an incident report gets the plain word.
QString alertCategoryLabel(const AlertCenterItem &item) {
    if (const auto *alert = dynamic_cast<const OperationalAlertModel *>(&item)) return label(alert->type);
    if (const auto *report = dynamic_cast<const IncidentReportModel *>(&item)) return label(report->type);
    return QStringLiteral("Alert");
}

QString alertLeadingIcon(const AlertCenterItem &item) {
    if (const auto *alert = dynamic_cast<const OperationalAlertModel *>(&item)) return operationalIcon(alert->type);
    if (const auto *report = dynamic_cast<const IncidentReportModel *>(&item)) return incidentIcon(report->type);
    return QStringLiteral("notifications_active");
}

// Compares ids row by row to choose the gentler update. The same ids in the same order, say a, b
// to a, b, swap the entries in place and keep the view's current row and scroll position; a, b to
// b, a or a changed length resets the model. The entries are dereferenced here, so none may be
// null.
void AlertItemListModel::setItems(QList<AlertCenterItemPtr> items) {
    bool sameRows = items.size() == items_.size();
    for (int i = 0; sameRows && i < items.size(); ++i) sameRows = items[i]->id == items_[i]->id;
    if (sameRows) {
        items_ = std::move(items);
        // With no rows there is no first or last index to report, so going from empty to empty
        // signals nothing.
        if (!items_.isEmpty()) emit dataChanged(index(0), index(int(items_.size()) - 1));
        return;
    }
    // A reset makes the view drop its current index, which is why the section looks up the
    // selected row again afterwards.
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

// A row out of range gives null, including the -1 of an invalid index, so callers test the result
// instead of the row.
AlertCenterItemPtr AlertItemListModel::item(int row) const {
    return row >= 0 && row < items_.size() ? items_[row] : nullptr;
}

// Gives the first row with this id, or -1, which the model's index() turns into an invalid index.
int AlertItemListModel::rowOf(const QString &id) const {
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i]->id == id) return i;
    return -1;
}

void AlertItemListModel::setNow(const QDateTime &now) {
    if (now == now_) return;
    now_ = now;
    // A new clock changes only the age texts, so only that role is announced.
    if (!items_.isEmpty()) emit dataChanged(index(0), index(int(items_.size()) - 1), {ageTextRole});
}

// A list has no children: a valid parent is itself a row and must report zero.
int AlertItemListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant AlertItemListModel::data(const QModelIndex &index, int role) const {
    const AlertCenterItemPtr entry = item(index.row());
    if (!entry) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // The four texts go into one arg call, which fills the places in a single pass; with
        // chained calls, a "%1" inside a title could be taken for a place to fill.
        return QStringLiteral("%1, %2, %3: %4").arg(label(entry->severity), label(entry->status),
                                                   alertCategoryLabel(*entry), entry->title);
    case Qt::ToolTipRole:
        // Plain text: the application shows every item view's tip as the characters it holds.
        return entry->description.isEmpty() ? entry->title : entry->title + QLatin1Char('\n') + entry->description;
    case ageTextRole:
        // Until setNow has supplied a valid time, the age is measured against the system clock at
        // the moment of the request.
        return AlertTimeFormatter::timeAgo(entry->createdAt, now_.isValid() ? now_ : QDateTime::currentDateTime());
    default: return {};
    }
}

// The model is borrowed, not owned, and must be alive whenever a card is painted.
AlertItemCardDelegate::AlertItemCardDelegate(const AlertItemListModel *model, QObject *parent)
    : QStyledItemDelegate(parent), model_(model) {}

// The height is the same for every row, which the view's uniform item sizes depend on. The width
// of 320 serves only when the option carries no laid-out width.
QSize AlertItemCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    return QSize(option.rect.width() > 0 ? option.rect.width() : 320, cardHeight + cardGap);
}

void AlertItemCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const {
    // The entry is looked up by row in the delegate's own model, so the delegate must serve a view
    // of that same model. Leaving here, before save(), keeps the painter's save and restore calls
    // paired.
    const AlertCenterItemPtr item = model_->item(index.row());
    if (!item) return;
    const AppUiTheme ui = AppUiTheme::of(qobject_cast<const QWidget *>(option.widget));
    // Matching by id instead of by pointer keeps the highlight when a refresh brings a new object
    // for the same entry.
    const bool selected = selectedId_ && *selectedId_ == item->id;
    const bool focused = (option.state & QStyle::State_HasFocus) != 0;
    const QColor accent = severityAccent(item->severity);
    const QColor surface = severitySurface(item->severity);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The row's height includes the gap to the next card, so the gap comes off the bottom. The
    // further pixel on each side makes room for the outline, whose pen reaches 0.8 beyond the path
    // at its widest, 1.6.
    const QRectF card = QRectF(option.rect.adjusted(1, 1, -1, -cardGap - 1));
    QPainterPath shape;
    shape.addRoundedRect(card, 6, 6);
    painter->fillPath(shape, ui.panel);
    painter->setPen(selected ? QPen(accent, 1.6) : QPen(ui.border, 1));
    painter->drawPath(shape);
    if (focused) {
        // The keyboard's place, distinct from the chosen card's severity edge.
        QPainterPath ring;
        ring.addRoundedRect(card.adjusted(-0.5, -0.5, 0.5, 0.5), 7, 7);
        QPen pen(ui.primary, 2);
        pen.setStyle(Qt::DashLine);
        painter->setPen(pen);
        painter->drawPath(ring);
    }

    const QRectF inner = card.adjusted(11, 11, -11, -11);
    const QRectF tile(inner.left(), inner.top(), 36, 36);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 13, 13);
    painter->fillPath(tilePath, surface);
    MaterialIcon::paint(painter, QRectF(tile.center().x() - 9.5, tile.center().y() - 9.5, 19, 19),
                        alertLeadingIcon(*item), accent);

    const qreal left = tile.right() + 10;
    const qreal width = inner.right() - left;
    // Chips are not shortened, so the clip cuts whatever runs past the text column. The inner save
    // and restore keep that clip from affecting the lines below.
    painter->save();
    painter->setClipRect(QRectF(left, inner.top(), width, AlertStatusChip::chipHeight));
    qreal x = left;
    x += AlertStatusChip::paint(*painter, QPointF(x, inner.top()), label(item->severity), severityText(item->severity),
                                surface) + 6;
    x += AlertStatusChip::paint(*painter, QPointF(x, inner.top()), label(item->status), ui.textMuted, ui.panelMuted) + 6;
    AlertStatusChip::paint(*painter, QPointF(x, inner.top()), alertCategoryLabel(*item), categoryText, categoryFill);
    painter->restore();

    qreal y = inner.top() + AlertStatusChip::chipHeight + 6;
    const QFont titleFont = uiFont(13.5, QFont::Black);
    painter->setFont(titleFont);
    painter->setPen(ui.text);
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    painter->drawText(QRectF(left, y, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(titleFont).elidedText(item->title, Qt::ElideRight, width));
    y += titleHeight + 2;
    const QFont bodyFont = uiFont(11, QFont::DemiBold);
    painter->setFont(bodyFont);
    painter->setPen(ui.textMuted);
    const qreal bodyHeight = QFontMetricsF(bodyFont).height();
    painter->drawText(QRectF(left, y, width, bodyHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(bodyFont).elidedText(item->description, Qt::ElideRight, width));
    y += bodyHeight + 7;
    // Two gaps of 8 are taken off before dividing. A width of 316 gives thirds of 100, starting at
    // 0, 108 and 216 and ending exactly at 316.
    const qreal third = (width - 16) / 3;
    const qreal metaHeight = 16;
    paintMeta(*painter, QRectF(left, y, third, metaHeight), QStringLiteral("location_on"), item->barangay, ui.textMuted);
    paintMeta(*painter, QRectF(left + third + 8, y, third, metaHeight), QStringLiteral("speed"), item->valueLabel,
              ui.textMuted);
    // The age is read through the index, not from the entry, because it depends on the clock the
    // model holds.
    paintMeta(*painter, QRectF(left + 2 * (third + 8), y, third, metaHeight), QStringLiteral("schedule"),
              index.data(AlertItemListModel::ageTextRole).toString(), ui.textMuted);
    painter->restore();
}

namespace {

// Enter chooses the card under the keyboard, like a click.
class AlertListView : public QListView {
public:
    using QListView::QListView;
    // Called with the current index, which is valid at that point; while it is unset, the keys go
    // to QListView as usual.
    std::function<void(const QModelIndex &)> onEnter;

protected:
    void keyPressEvent(QKeyEvent *event) override {
        // Key_Return is the main key and Key_Enter the one on the keypad. Choosing again matters
        // on a row that is already current, where no current change would be signalled.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
            currentIndex().isValid() && onEnter) {
            onEnter(currentIndex());
            return;
        }
        QListView::keyPressEvent(event);
    }
};

// Builds the page and hands its sentence label back through the pointer, so the section can reword
// it later. The box has no parent until the caller adds it to a stack, which then owns it.
QWidget *emptyState(ToneLabel **sentence) {
    auto *box = new AlertSurface([](const AppUiTheme &ui) { return ui.panel; },
                                 [](const AppUiTheme &ui) { return ui.border; });
    box->setObjectName(QStringLiteral("alertItemsEmptyState"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(MaterialIcon::label(QStringLiteral("check_circle_outline"), 32, QColor(0x15, 0x80, 0x3D)), 0,
                      Qt::AlignHCenter);
    column->addSpacing(8);
    auto *title = new ToneLabel(QStringLiteral("No matching records."), uiFont(14, QFont::Black),
                                [](const AppUiTheme &ui) { return ui.text; });
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(3);
    auto *text = new ToneLabel(AlertItemsSection::emptySentence(true), uiFont(11.5, QFont::DemiBold),
                               [](const AppUiTheme &ui) { return ui.textMuted; });
    text->setObjectName(QStringLiteral("alertItemsEmptyText"));
    *sentence = text;
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    return box;
}

} // namespace

// Only exactly one is singular: 0 gives "0 items", 1 gives "1 item".
QString AlertItemsSection::countLabel(int count) {
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("item") : QStringLiteral("items"));
}

AlertItemsSection::AlertItemsSection(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("alertItemsSection"));
    auto *frame = new AlertSurface([](const AppUiTheme &ui) { return ui.panelMuted; },
                                   [](const AppUiTheme &ui) { return ui.border; });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(5);

    auto *header = new QWidget;
    header->setFixedHeight(32);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    title_ = new ToneLabel(QString(), uiFont(16, QFont::Black), [](const AppUiTheme &ui) { return ui.text; });
    title_->setObjectName(QStringLiteral("alertItemsTitle"));
    row->addWidget(title_);
    auto *dot = new QWidget;
    dot->setFixedSize(4, 4);
    dot->setStyleSheet(QStringLiteral("background: #94A3B8; border-radius: 2px;"));
    row->addWidget(dot, 0, Qt::AlignVCenter);
    subtitle_ = new ToneLabel(QString(), uiFont(11, QFont::Bold), [](const AppUiTheme &ui) { return ui.textMuted; });
    subtitle_->setObjectName(QStringLiteral("alertItemsSubtitle"));
    subtitle_->setMinimumWidth(0);
    // Ignoring the text's own width keeps the layout from following it; otherwise cutting the text
    // could change the very width it is cut to.
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // It takes the width the title leaves and is cut with an ellipsis there.
    subtitle_->installEventFilter(this);
    row->addWidget(subtitle_, 1);
    count_ = new AlertStatusChip(countLabel(0), QColor(0x1D, 0x4E, 0xD8), QColor(0xDB, 0xEA, 0xFE));
    count_->setObjectName(QStringLiteral("alertItemsCount"));
    row->addWidget(count_, 0, Qt::AlignVCenter);
    column->addWidget(header);

    body_ = new QStackedWidget;
    // The page order is fixed: the empty state is page 0 and the list page 1, as setItems and
    // isShowingEmptyState assume. Page 0 is also what shows before the first setItems.
    body_->addWidget(emptyState(&emptyText_));
    auto *view = new AlertListView;
    view_ = view;
    view_->setObjectName(QStringLiteral("alertItemsList"));
    view_->setFrameShape(QFrame::NoFrame);
    // Qt's selection is unused; the delegate highlights by the id the host passes in. The current
    // index still moves with the keyboard.
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setUniformItemSizes(true);
    view_->setMouseTracking(true);
    view_->viewport()->setAutoFillBackground(false);
    view_->setAccessibleName(QStringLiteral("Alert list"));
    model_ = new AlertItemListModel(this);
    delegate_ = new AlertItemCardDelegate(model_, this);
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    view->onEnter = [this](const QModelIndex &index) { choose(index); };
    // Needed besides the current change below, since a click on the row that is already current
    // changes nothing there. A click on another row can reach choose through both, so listeners
    // must accept the same entry twice.
    connect(view_, &QListView::clicked, this, [this](const QModelIndex &index) { choose(index); });
    // This must follow setModel, which gives the view a new selection model; a connection made
    // earlier would be to the old one.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (!updating_ && current.isValid()) choose(current);
            });
    body_->addWidget(view_);
    column->addWidget(body_, 1);
}

// Only reports the choice and leaves the highlight alone. An index without an entry emits nothing.
void AlertItemsSection::choose(const QModelIndex &index) {
    if (const AlertCenterItemPtr item = model_->item(index.row())) emit itemSelected(item);
}

void AlertItemsSection::setHeader(const QString &title, const QString &subtitle) {
    title_->setText(title);
    // The full text is kept apart because the label holds the shortened one; a widening label
    // needs the whole text to cut from again.
    subtitleText_ = subtitle;
    elideSubtitle();
}

QString AlertItemsSection::shownSubtitle() const { return subtitle_->text(); }

void AlertItemsSection::elideSubtitle() {
    subtitle_->setText(elideWithToolTip(subtitle_, subtitleText_, QFontMetricsF(subtitle_->font()), subtitle_->width()));
}

// The label already has its new width or font when the event arrives, so it can be measured at
// once. The event is then passed on, not consumed, and the label still handles it.
bool AlertItemsSection::eventFilter(QObject *watched, QEvent *event) {
    if (watched == subtitle_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        elideSubtitle();
    return QWidget::eventFilter(watched, event);
}

void AlertItemsSection::setNow(const QDateTime &now) { model_->setNow(now); }

void AlertItemsSection::setItems(const QList<AlertCenterItemPtr> &items, const AlertCenterItemPtr &selected) {
    // Set before the model changes, so that moving the current row below does not emit
    // itemSelected and send the host its own selection back.
    updating_ = true;
    model_->setItems(items);
    delegate_->setSelectedId(selected ? std::optional<QString>(selected->id) : std::nullopt);
    count_->set(countLabel(int(items.size())), QColor(0x1D, 0x4E, 0xD8), QColor(0xDB, 0xEA, 0xFE));
    body_->setCurrentIndex(items.isEmpty() ? 0 : 1);
    if (selected) {
        // If the selected entry is not among the items, the index is invalid: no card is
        // highlighted and the list does not scroll.
        const QModelIndex index = model_->index(model_->rowOf(selected->id));
        // Scrolling happens only when the current row has to move, so a refresh with the same rows
        // leaves the user's scroll position alone.
        if (index.isValid() && index != view_->currentIndex()) {
            // NoUpdate moves the current index without touching the selection.
            view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            view_->scrollTo(index);
        }
    }
    // The model knows nothing of the selected id, so the repaint is what moves the highlight when
    // only the selection has changed.
    view_->viewport()->update();
    updating_ = false;
}

QString AlertItemsSection::countText() const { return count_->label(); }

bool AlertItemsSection::isShowingEmptyState() const { return body_->currentIndex() == 0; }

QString AlertItemsSection::emptySentence(bool filtered) {
    // Where no filter narrows the list, none can be adjusted.
    return filtered ? QStringLiteral("Try adjusting the filters or wait for the next refresh.")
                    : QStringLiteral("New records appear here at the next refresh.");
}

// Changes the wording only; which page shows depends on the items alone.
void AlertItemsSection::setFiltered(bool filtered) { emptyText_->setText(emptySentence(filtered)); }

QString AlertItemsSection::emptyText() const { return emptyText_->text(); }

} // namespace tovran
