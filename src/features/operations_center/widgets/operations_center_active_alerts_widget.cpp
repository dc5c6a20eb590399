/*
 * Shows open alerts as a scrolling list of painted cards inside the shared widget frame. rebuild()
 * is the path from data to screen: it takes the source's alerts, filters and sorts them by the
 * tile's options, turns them into rows of ready-made text and colour, and gives the frame a
 * description with state, message and notice. The rows go to a list model that resets only on a
 * real change, and a delegate paints them without child widgets. Construction, a new item and a
 * source update lead to rebuild(), while the frame's retry signal only asks the source to refresh.
 */
#include "features/operations_center/widgets/operations_center_active_alerts_widget.h"

#include "features/operations_center/controllers/operations_center_data_sources.h"
#include "features/operations_center/widgets/operations_center_alerts_tile_rules.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/ui_font.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace tovran {

namespace {

// What one card shows, already turned into text and colour, so the model and the delegate need to
// know nothing about alerts or their rules.
struct AlertRow {
    QString title;
    QString severity;
    QColor color;
    QString kind;
    QString detail;

    // Covers all fields, colour included. setRows() relies on it to tell an unchanged refresh from
    // a real one, and a new field joins the comparison by itself.
    bool operator==(const AlertRow &) const = default;
};

// Fixed card height in pixels. paint() stacks three text lines from 7 pixels below the card's top,
// so larger fonts below need a larger value here.
constexpr int rowHeight = 66;
constexpr int rowGap = 6;

// paint() measures and draws with these same fonts, which keeps eliding in step with what is
// drawn.
QFont rowTitleFont() { return uiFont(13, QFont::Bold); }
QFont rowSeverityFont() { return uiFont(11, QFont::Bold); }
QFont rowTextFont() { return uiFont(12); }

// Texts for tooltips and accessibility go through data(), while the delegate takes the whole
// AlertRow through row().
class AlertRowsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // An equal list returns early, because a reset makes the view discard its current item and
    // layout.
    void setRows(QList<AlertRow> rows) {
        if (rows == rows_) return;
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    // The index must be below rowCount(), and the reference holds only until the next setRows().
    const AlertRow &row(int index) const { return rows_.at(index); }

    // The list is flat: a valid parent is itself a row, and rows have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || index.row() >= rows_.size()) return {};
        const AlertRow &row = rows_.at(index.row());
        if (role == Qt::DisplayRole) return row.title;
        // The cards are only painted, so a screen reader has no labels to read and gets the four
        // texts from here, one per line.
        if (role == Qt::AccessibleTextRole)
            return QStringList{row.title, row.severity, row.kind, row.detail}.join(QLatin1Char('\n'));
        // Gives title and detail in full, since paint() may have cut both with an ellipsis.
        if (role == Qt::ToolTipRole) return row.title + QLatin1Char('\n') + row.detail;
        return {};
    }

private:
    QList<AlertRow> rows_;
};

// One alert as a small card: severity bar, title and severity, kind and
// status, detail line.
class AlertRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height is the same for each row, which the view's setUniformItemSizes(true) depends on.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
        return QSize(option.rect.width(), rowHeight);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // The cast holds because the view below uses an AlertRowsModel directly. A proxy model in
        // between would make it undefined behaviour.
        const auto *model = static_cast<const AlertRowsModel *>(index.model());
        const AlertRow &row = model->row(index.row());
        const AppUiTheme theme = AppUiTheme::of(option.widget);
        // The view hands the same painter to one row after another, so pen, brush, font and hints
        // are put back at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setRenderHint(QPainter::TextAntialiasing);
        // Half a pixel inwards puts the one-pixel outline on whole pixels. A row from 0 to 66
        // gives a card from 0.5 to 65.5.
        const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        p->setPen(QPen(theme.border, 1));
        p->setBrush(theme.panelMuted);
        p->drawRoundedRect(card, 4, 4);
        p->setPen(Qt::NoPen);
        p->setBrush(row.color);
        p->drawRoundedRect(QRectF(card.left() + 4, card.top() + 8, 4, card.height() - 16), 2, 2);

        const qreal left = card.left() + 16;
        const qreal right = card.right() - 10;
        const QFontMetricsF severityMetrics(rowSeverityFont());
        // The extra pixel leaves room for rounding in the measured width.
        const qreal severityWidth = severityMetrics.horizontalAdvance(row.severity) + 1;
        const QFontMetricsF titleMetrics(rowTitleFont());
        const QFontMetricsF textMetrics(rowTextFont());
        qreal y = card.top() + 7;
        p->setFont(rowSeverityFont());
        p->setPen(row.color);
        // Uses the title's line height, so the smaller severity text is centred against the title.
        p->drawText(QRectF(right - severityWidth, y, severityWidth, titleMetrics.height()),
                    Qt::AlignRight | Qt::AlignVCenter, row.severity);
        // The title gets what the severity leaves, less a gap of 8. In a row 300 wide with a
        // severity width of 60, that is 289.5 - 60 - 8 - 16.5 = 205. A very narrow row ends at 0
        // rather than below it.
        const qreal titleRoom = std::max<qreal>(0, right - severityWidth - 8 - left);
        p->setFont(rowTitleFont());
        p->setPen(theme.text);
        p->drawText(QRectF(left, y, titleRoom, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    titleMetrics.elidedText(row.title, Qt::ElideRight, titleRoom));
        y += titleMetrics.height() + 1;
        const qreal room = std::max<qreal>(0, right - left);
        p->setFont(rowTextFont());
        p->setPen(theme.text);
        p->drawText(QRectF(left, y, room, textMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    textMetrics.elidedText(row.kind, Qt::ElideRight, room));
        y += textMetrics.height();
        p->setPen(theme.textMuted);
        p->drawText(QRectF(left, y, room, textMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    textMetrics.elidedText(row.detail, Qt::ElideRight, room));
        p->restore();
    }
};

} // namespace

// The scrolling list of rows; a notice over it is the frame's.
class OperationsCenterActiveAlertsList : public QWidget {
public:
    explicit OperationsCenterActiveAlertsList(QWidget *parent)
        : QWidget(parent), model_(new AlertRowsModel(this)), view_(new QListView(this)) {
        view_->setModel(model_);
        view_->setItemDelegate(new AlertRowDelegate(view_));
        view_->setUniformItemSizes(true);
        view_->setSpacing(rowGap / 2);
        view_->setFrameShape(QFrame::NoFrame);
        view_->setSelectionMode(QAbstractItemView::NoSelection);
        view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // The view, its viewport and the style sheet all have to give up their background for the
        // frame's surface to show between the cards.
        view_->viewport()->setAutoFillBackground(false);
        view_->setAutoFillBackground(false);
        view_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    }

    void setRows(QList<AlertRow> rows) { model_->setRows(std::move(rows)); }

    QListView *view() const { return view_; }

protected:
    void resizeEvent(QResizeEvent *) override {
        // Leaves 5 pixels on each side, and stops at zero so a tile under 10 pixels gives no
        // negative size.
        view_->setGeometry(5, 5, std::max(0, width() - 10), std::max(0, height() - 10));
    }

private:
    AlertRowsModel *model_;
    QListView *view_;
};

// The source may be null: the tile then subscribes to nothing, retry does nothing, and rebuild()
// stays with the first-load frame.
OperationsCenterActiveAlertsWidget::OperationsCenterActiveAlertsWidget(OperationsCenterLayoutItem item,
                                                                       OperationsCenterAlertSource *alerts,
                                                                       QWidget *parent)
    : OperationsCenterWidgetFrame(parent), item_(std::move(item)), alerts_(alerts),
      list_(new OperationsCenterActiveAlertsList(this)) {
    setContent(list_);
    connect(this, &OperationsCenterWidgetFrame::retryRequested, this, [this] {
        if (alerts_) alerts_->requestRefresh();
    });
    if (alerts_) subscription_ = alerts_->subscribe(this, [this] { rebuild(); });
    // Gives the tile its first description without waiting for the source to report.
    rebuild();
}

void OperationsCenterActiveAlertsWidget::setItem(const OperationsCenterLayoutItem &item) {
    if (item == item_) return;
    item_ = item;
    rebuild();
}

QListView *OperationsCenterActiveAlertsWidget::listView() const { return list_->view(); }

QString OperationsCenterActiveAlertsWidget::bannerText() const { return noticeText(); }

void OperationsCenterActiveAlertsWidget::rebuild() {
    const QString title = QStringLiteral("Active Alerts");
    // Until the source has loaded once there is no list to show, so the frame describes loading or
    // the first failure instead.
    if (!alerts_ || !alerts_->hasLoaded()) {
        setDescription(operationsCenterFirstLoadFrame(
            title, alerts_ ? alerts_->error() : std::nullopt, QStringLiteral("Loading operational alerts"),
            QStringLiteral("Loading active operational alerts."), QStringLiteral("Alert Center unavailable")));
        return;
    }
    OperationsCenterWidgetFrameDescription frame;
    frame.title = title;
    const Json &options = item_.config().options();
    const auto barangayId = configuredOperationsCenterAlertBarangayId(options);
    const auto alertType = configuredOperationsCenterAlertType(options);
    const auto alerts = filterOperationsCenterActiveAlerts(alertType, alerts_->operationalAlerts(), barangayId);
    frame.subtitle = operationsCenterActiveAlertsSubtitle(alertType, barangayId);
    if (alerts.isEmpty()) {
        frame.state = OperationsCenterWidgetState::empty;
        frame.message = QStringLiteral("No active operational alerts match the configured filters.");
    } else {
        frame.state = OperationsCenterWidgetState::ready;
        QList<AlertRow> rows;
        rows.reserve(alerts.size());
        for (const auto &alert : alerts) {
            rows << AlertRow{alert.title, label(alert.severity), operationsCenterAlertSeverityColor(alert.severity),
                             operationsCenterAlertKindLine(alert), operationsCenterAlertDetailLine(alert)};
        }
        list_->setRows(std::move(rows));
    }
    // Set after both branches, so an empty result carries the same notice about data that is not
    // current as a filled list.
    frame.notice = operationsCenterNotCurrentNotice(QStringLiteral("alert"), alerts_->dataAge());
    setDescription(frame);
}

} // namespace tovran
