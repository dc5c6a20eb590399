/*
 * Lists stations with the rain they recorded on one date and lets the user pick another date. The
 * constructor builds a fixed frame once, with a date button, a layout for the rows and a message
 * for the empty case; setData then replaces the rows. Picking a date does not change the card by
 * itself: chooseDate hands the day to the dateChanged callback, and the card shows it when setData
 * is called with it. The texts of the rows are kept beside the widgets, and they also decide
 * whether the message is shown.
 */
#include "features/analytics/widgets/rainfall_station_rankings_card.h"

#include "features/analytics/widgets/analytics_card_parts.h"
#include "features/analytics/widgets/rainfall_card_texts.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/date_time_pickers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovran {

namespace {
// A short upright bar in the row's severity colour.
class SeverityBar : public QWidget {
public:
    explicit SeverityBar(QColor color) : color_(color) { setFixedSize(4, 30); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        // A radius of 2 is half the width of 4, so both ends come out fully round.
        painter.drawRoundedRect(rect(), 2, 2);
    }

private:
    QColor color_;
};

// Builds one row and hands its three shown texts back through texts, overwriting what was there.
// The widget has no parent on return; it gets one when the caller adds it to a layout.
QWidget *rankingRow(const RainfallStationRankingModel &row, QStringList &texts) {
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("rainfallRankingRow"));
    auto *line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(10);
    line->addWidget(new SeverityBar(RainfallCardText::severityColor(row.severity)));
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    const QString neighborhood = RainfallCardText::neighborhood(row.neighborhood);
    auto *name = new AnalyticsLine(QString(), 13, QFont::DemiBold, DashboardThemeColor::onSurface);
    name->setLineText(row.stationName);
    auto *place = new AnalyticsLine(QString(), 11.5, QFont::Normal, DashboardThemeColor::onSurfaceVariant);
    place->setLineText(neighborhood);
    names->addWidget(name);
    names->addWidget(place);
    // Only the names stretch, which pushes the amount to the right edge of the row.
    line->addLayout(names, 1);
    const QString amount = RainfallCardText::measurement(row.rainAccumulationMm, QStringLiteral("mm"));
    auto *value = new DashboardText(amount, 13, QFont::Bold, DashboardThemeColor::onSurface);
    line->addWidget(value, 0, Qt::AlignVCenter);
    texts = {row.stationName, neighborhood, amount};
    return widget;
}
} // namespace

// The dialog's own pick function is the default picker until setDatePicker replaces it. The today
// function must be callable, since chooseDate calls it unchecked, whereas dateChanged may be
// empty.
RainfallStationRankingsCard::RainfallStationRankingsCard(std::function<void(QDate)> dateChanged,
                                                         std::function<QDate()> today, QWidget *parent)
    : QWidget(parent), dateChanged_(std::move(dateChanged)), today_(std::move(today)), picker_(&DatePickerDialog::pick) {
    setObjectName(QStringLiteral("rainfallStationRankingsCard"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new AnalyticsLine(QStringLiteral("Station Rainfall Ranking"), 16, QFont::Bold,
                                        DashboardThemeColor::onSurface),
                      1);
    dateButton_ = new QPushButton;
    dateButton_->setObjectName(QStringLiteral("rainfallRankingDate"));
    dateButton_->setToolTip(QStringLiteral("Choose the ranking date"));
    styleButton(dateButton_, ButtonKind::outlined, QStringLiteral("calendar_today"));
    // The returned task is dropped on purpose of the flow: a QCoro task starts at once and runs on
    // without its handle, so the click handler returns while the answer is still pending.
    connect(dateButton_, &QPushButton::clicked, this, [this] { chooseDate(); });
    header->addWidget(dateButton_);
    column->addLayout(header);
    column->addSpacing(2);
    column->addWidget(new AnalyticsLine(QStringLiteral("Accumulated rain per station for the selected date"), 12.5,
                                        QFont::Normal, DashboardThemeColor::onSurfaceVariant));
    column->addSpacing(8);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(2);
    column->addLayout(rows_);
    empty_ = new DashboardText(QStringLiteral("No rainfall recorded for the selected date."), 13, QFont::Normal,
                               DashboardThemeColor::onSurfaceVariant);
    empty_->setObjectName(QStringLiteral("rainfallRankingEmpty"));
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignHCenter);
    column->addWidget(empty_, 1);
    column->addStretch();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppPanel(content, QMargins(16, 14, 16, 12)));
}

void RainfallStationRankingsCard::setData(const QList<RainfallStationRankingModel> &rankings, QDate rankingDate) {
    rankingDate_ = rankingDate;
    dateButton_->setText(RainfallCardText::rankingDateText(rankingDate));
    // takeAt only unlinks the item from the layout. The item and its widget must both be deleted
    // here, or the old rows would stay on the card as children of the content widget.
    while (QLayoutItem *item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rowTexts_.clear();
    for (const auto &row : RainfallCardText::rankedRows(rankings)) {
        QStringList texts;
        rows_->addWidget(rankingRow(row, texts));
        rowTexts_ << texts;
    }
    // Judged by the rows actually built, not by the size of the incoming list.
    empty_->setVisible(rowTexts_.isEmpty());
}

QList<QStringList> RainfallStationRankingsCard::rowTexts() const { return rowTexts_; }

// Asks for the message's own hidden flag. isVisible would also be false whenever the card or one
// of its parents is not on screen.
bool RainfallStationRankingsCard::showsNoRainfall() const { return !empty_->isHidden(); }

QCoro::Task<void> RainfallStationRankingsCard::chooseDate() {
    // The card may be destroyed while the picker is open, so the guard is taken before the wait,
    // and no member may be touched after it until self has been checked.
    QPointer<RainfallStationRankingsCard> self(this);
    // The last allowed day is asked for at each click rather than stored, so it does not go stale
    // while the card stays open.
    auto task = picker_(window(), rankingDate_, QDate(2024, 1, 1), today_());
    const std::optional<QDate> chosen = co_await std::move(task);
    // A cancelled pick ends here too, without a callback and with the card unchanged.
    if (!self || !chosen) co_return;
    if (dateChanged_) dateChanged_(*chosen);
}

} // namespace tovran
