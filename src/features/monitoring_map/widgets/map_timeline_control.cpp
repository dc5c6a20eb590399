#include "features/monitoring_map/widgets/map_timeline_control.h"

#include "core/utils/app_time_formatter.h"
#include "features/monitoring_map/widgets/map_card_painting.h"
#include "features/monitoring_map/models/map_timeline_rules.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/date_time_pickers.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace tovran {

QString timelineHourLabel(int hour) {
    const int h = hour % 12;
    return QString::number(h == 0 ? 12 : h);
}

QString timelineDateLabel(const QDate &date) { return QLocale::c().toString(date, QStringLiteral("MMM d, yyyy")); }

QPoint clampTimelineOffset(const QPoint &offset) {
    return {std::clamp(offset.x(), -260, 260), std::clamp(offset.y(), -120, 40)};
}

namespace {
// One sheet for the bar's controls, set on the bar: a sheet of each
// control's own was parsed for each, and applied again as the control
// joined the bar, most of the bar's building time. The buttons show focus
// through the application's shared ring; the drop-downs, which that ring
// leaves to their own border like every drop-down, keep a white one.
const QString kControls = QStringLiteral(
    "#timelinePlay, #timelineDate { color: white; background: rgba(255,255,255,36); border: 1px solid transparent;"
    " border-radius: 8px; padding: 0 10px; font-weight: 700; }"
    "#timelineHour, #timelineMinute { color: white; background: rgba(255,255,255,36); border: 1px solid transparent;"
    " border-radius: 8px; padding: 0 6px; font-weight: 700; }"
    "#timelineHour:focus, #timelineMinute:focus { border: 1px solid white; }"
    "#timelineHour::drop-down, #timelineMinute::drop-down { width: 0; border: none; }"
    "#timelineHour::down-arrow, #timelineMinute::down-arrow { image: none; width: 0; height: 0; }"
    "#timelineHour QAbstractItemView, #timelineMinute QAbstractItemView { color: white; background: #334155;"
    " border: 1px solid rgba(255,255,255,40); outline: 0; }"
    "#timelineHour QAbstractItemView::item, #timelineMinute QAbstractItemView::item { color: white;"
    " min-height: 26px; padding: 0 10px; }"
    "#timelineHour QAbstractItemView::item:selected, #timelineMinute QAbstractItemView::item:selected {"
    " background: rgba(255,255,255,40); }"
    "#timelineHour QAbstractItemView::item:disabled, #timelineMinute QAbstractItemView::item:disabled {"
    " color: #94A3B8; }"
    "#timelineColon, #timelinePeriod { color: white; }");
} // namespace

MapTimelineControl::MapTimelineControl(Clock clock, QWidget *parent) : QWidget(parent), clock_(std::move(clock)) {
    setObjectName(QStringLiteral("mapTimeline"));
    // Slate in both themes: the focus ring on it takes the dark theme's colours.
    AppTheme::keepDark(this);
    setStyleSheet(kControls);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);

    play_ = new QToolButton;
    play_->setObjectName(QStringLiteral("timelinePlay"));
    play_->setFixedSize(38, 38);
    play_->setIconSize(QSize(22, 22));
    connect(play_, &QToolButton::clicked, this, [this] {
        if (onPlayPause) onPlayPause();
    });
    row->addWidget(play_);

    date_ = new QPushButton;
    date_->setObjectName(QStringLiteral("timelineDate"));
    date_->setFixedHeight(38);
    date_->setIcon(MaterialIcon::icon(QStringLiteral("calendar_today"), 16, Qt::white));
    date_->setFont(uiFont(12, QFont::Bold));
    date_->setCursor(Qt::PointingHandCursor);
    connect(date_, &QPushButton::clicked, this, &MapTimelineControl::pickDate);
    row->addWidget(date_);

    hour_ = new QComboBox;
    hour_->setObjectName(QStringLiteral("timelineHour"));
    hour_->setAccessibleName(QStringLiteral("Hour"));
    for (int h = 0; h < 24; ++h) hour_->addItem(timelineHourLabel(h), h);
    minute_ = new QComboBox;
    minute_->setObjectName(QStringLiteral("timelineMinute"));
    minute_->setAccessibleName(QStringLiteral("Minute"));
    // Every minute, to show the moment of a live network as it is; only the
    // five-minute steps are listed and can be chosen.
    for (int m = 0; m < 60; ++m) minute_->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), m);
    if (auto *list = qobject_cast<QListView *>(minute_->view())) {
        auto *model = qobject_cast<QStandardItemModel *>(minute_->model());
        for (int m = 0; m < 60; ++m) {
            if (m % 5 == 0) continue;
            list->setRowHidden(m, true);
            if (QStandardItem *item = model ? model->item(m) : nullptr) item->setEnabled(false);
        }
    }
    for (QComboBox *box : {hour_, minute_}) {
        box->setFixedSize(48, 38);
        box->setFont(uiFont(12, QFont::Bold));
        // Item rules of the style sheet apply to a styled delegate's rows only.
        box->setItemDelegate(new QStyledItemDelegate(box));
    }
    connect(hour_, &QComboBox::activated, this, [this](int index) {
        if (onHour) onHour(hour_->itemData(index).toInt());
    });
    connect(minute_, &QComboBox::activated, this, [this](int index) {
        if (onMinute) onMinute(minute_->itemData(index).toInt());
    });
    row->addWidget(hour_);
    auto *colon = new QLabel(QStringLiteral(":"));
    colon->setObjectName(QStringLiteral("timelineColon"));
    colon->setFont(uiFont(14, QFont::ExtraBold));
    row->addWidget(colon);
    row->addWidget(minute_);
    period_ = new QLabel;
    period_->setTextFormat(Qt::PlainText);
    period_->setObjectName(QStringLiteral("timelinePeriod"));
    period_->setFont(uiFont(11, QFont::Bold));
    row->addWidget(period_);

    live_ = new QPushButton;
    live_->setObjectName(QStringLiteral("timelineLive"));
    live_->setFixedHeight(34);
    live_->setFont(uiFont(10.5, QFont::Black));
    live_->setCursor(Qt::PointingHandCursor);
    connect(live_, &QPushButton::clicked, this, [this] {
        if (onLive) onLive();
    });
    row->addWidget(live_);

    auto *handle = new QLabel;
    handle->setObjectName(QStringLiteral("timelineHandle"));
    handle->setFixedSize(28, 38);
    handle->setAlignment(Qt::AlignCenter);
    QColor faded(Qt::white);
    faded.setAlphaF(0.72);
    handle->setPixmap(MaterialIcon::pixmap(QStringLiteral("drag_indicator"), 22, faded));
    handle->setToolTip(QStringLiteral("Drag handle. Double tap to center."));
    handle->setCursor(Qt::SizeAllCursor);
    handle->installEventFilter(this);
    handle_ = handle;
    row->addWidget(handle_);
    for (QWidget *control : std::initializer_list<QWidget *>{play_, date_, hour_, colon, minute_, period_, live_, handle_})
        KeptControlLook::keep(control);
}

void MapTimelineControl::setState(bool isLive, bool isPlaying, const QDateTime &timelineTime, bool updatesFailing) {
    time_ = timelineTime;
    // The drop-downs follow every hand-over: a choice the page brought back
    // (a time after now) shows the time it kept. Entries turn choosable as
    // time passes, whatever else changed.
    hour_->setCurrentIndex(timelineTime.time().hour());
    minute_->setCurrentIndex(timelineTime.time().minute());
    offerOnlyThePast(timelineTime);
    // The page hands its state over on every change, twice in each refresh;
    // new icons and a style sheet restyle and repaint the bar.
    // Green says the network shown is current: never next to "Update failed".
    const bool lit = isLive && !updatesFailing;
    const Look look{isLive, lit, isPlaying, timelineTime.date(), timelineTime.time().hour()};
    if (look == look_) return;
    look_ = look;
    play_->setIcon(MaterialIcon::icon(isPlaying ? QStringLiteral("pause") : QStringLiteral("play_arrow"), 22,
                                      Qt::white));
    play_->setToolTip(isPlaying ? QStringLiteral("Pause") : QStringLiteral("Play"));
    period_->setText(timelineTime.time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    live_->setText(isLive ? QStringLiteral("LIVE") : QStringLiteral("HIST"));
    showDateAndLive();
    live_->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: %1; border: 1px solid transparent; border-radius: 17px;"
                       " padding: 0 12px; }")
            .arg(lit ? QStringLiteral("#15803D") : QStringLiteral("rgba(255,255,255,26)")));
    adjustSize();
}

void MapTimelineControl::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    layout()->setContentsMargins(compact ? QMargins(6, 8, 6, 8) : QMargins(10, 8, 10, 8));
    layout()->setSpacing(compact ? 5 : 8);
    for (QComboBox *box : {hour_, minute_}) box->setFixedSize(compact ? 40 : 48, 38);
    handle_->setVisible(!compact);
    showDateAndLive();
    adjustSize();
}

void MapTimelineControl::showDateAndLive() {
    const QString date = timelineDateLabel(time_.date());
    date_->setText(compact_ ? QString() : date);
    date_->setToolTip(compact_ ? date : QString());
    date_->setAccessibleName(date);
    const bool live = look_ && look_->isLive;
    live_->setIcon(compact_ ? QIcon()
                            : MaterialIcon::icon(live ? QStringLiteral("fiber_manual_record") : QStringLiteral("history"),
                                                 14, Qt::white));
}

void MapTimelineControl::offerOnlyThePast(const QDateTime &timelineTime) {
    // There is no network of the future to show: entries past the latest
    // offered moment cannot be chosen.
    const QDateTime latest = latestTimelineChoice(clock_ ? clock_() : AppTimeFormatter::cityNow());
    const QDate date = timelineTime.date();
    // Each entry's moment is a date and time in a time zone, dear to build:
    // they are worked out again only when the day, the hour or the latest
    // moment on offer moved.
    const Offer offer{date, timelineTime.time().hour(), timelineTime.timeZone().id(), latest};
    if (offer == offered_) return;
    offered_ = offer;
    const auto enable = [&](QComboBox *box, int row, const QTime &time) {
        auto *model = qobject_cast<QStandardItemModel *>(box->model());
        if (QStandardItem *item = model ? model->item(row) : nullptr)
            item->setEnabled(QDateTime(date, time, timelineTime.timeZone()) <= latest);
    };
    for (int h = 0; h < 24; ++h) enable(hour_, h, QTime(h, 0));
    for (int m = 0; m < 60; m += 5) enable(minute_, m, QTime(timelineTime.time().hour(), m));
}

void MapTimelineControl::pickDate() {
    const QDateTime now = clock_ ? clock_() : AppTimeFormatter::cityNow();
    QPointer<MapTimelineControl> self(this);
    [](QPointer<MapTimelineControl> self, QDate initial, QDate first, QDate last) -> QCoro::Task<void> {
        auto task = DatePickerDialog::pick(self, initial, first, last);
        const auto chosen = co_await std::move(task);
        if (self && chosen && self->onDate) self->onDate(*chosen);
    }(self, time_.date(), now.addSecs(-31536000).date(), now.date());
}

bool MapTimelineControl::eventFilter(QObject *watched, QEvent *event) {
    if (watched == handle_) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            dragging_ = false;
            if (onCentre) onCentre();
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            dragging_ = true;
            dragFrom_ = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseMove && dragging_) {
            const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            const QPoint delta = at - dragFrom_;
            dragFrom_ = at;
            if (onDrag && !delta.isNull()) onDrag(delta);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            dragging_ = false;
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MapTimelineControl::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    card_.draw(painter, this, QString(), [this](QPainter &p) {
        QColor fill = QColor::fromRgba(0xFF334155);
        fill.setAlphaF(0.96);
        MapCardPainting::paintCard(p, QRectF(rect()).adjusted(0, 0, 0, -3), fill, QColor(255, 255, 255, 30), 12, 1);
    });
}

} // namespace tovran
