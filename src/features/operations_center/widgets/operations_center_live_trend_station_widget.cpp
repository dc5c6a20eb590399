/*
 * Joins two sources in one measurement tile: the station's current value from the live data and
 * its history from the trend source. rebuild() reads both anew on a notice from either, lets the
 * tile rules choose state and message, and passes one Data to the content. There arrange() places
 * the child widgets and paintTexts() draws the texts around them, both from the same rectangles,
 * so a change of layout concerns both. For as long as the item asks for a history the tile keeps
 * its query active in the trend source, and each hold() needs its release().
 */
#include "features/operations_center/widgets/operations_center_live_trend_station_widget.h"

#include "features/operations_center/controllers/operations_center_data_sources.h"
#include "features/operations_center/models/operations_center_widget_registry.h"
#include "features/operations_center/widgets/operations_center_station_tile_rules.h"
#include "features/operations_center/widgets/operations_center_trend_line_chart.h"
#include "features/operations_center/widgets/operations_center_trend_tile_rules.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/kept_picture.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QPainter>
#include <QToolButton>

namespace tovran {

namespace {
// Measuring and painting both take their fonts from here; with different ones the child widgets
// would no longer line up with the painted texts.
QFont valueFont(bool compact) { return uiFont(compact ? 20 : 26, QFont::ExtraBold); }
QFont captionFont() { return uiFont(12, QFont::DemiBold); }
QFont smallFont() { return uiFont(11); }
QFont headerFont() { return uiFont(10, QFont::ExtraBold, 0.6); }
constexpr qreal padding = 12;
} // namespace

// The current value above the history. Texts are painted once per change; the
// chart keeps its own picture, so a new value does not repaint the chart.
class OperationsCenterTrendOperationalContent : public QWidget {
public:
    // The content's whole input, compared as one in setData(), so a notice that changes nothing
    // leads to no new layout or paint. Without `current` the history is still shown, below a line
    // that says the live value is unavailable.
    struct Data {
        OperationsCenterWidgetType type = OperationsCenterWidgetType::temperature;
        std::optional<OperationsCenterCurrentMeasurementText> current;
        OperationsCenterTrendHistoryView history;
        QDateTime windowStart;
        QDateTime windowEnd;
        bool hasHistoryRetry = false;

        bool operator==(const Data &) const = default;
    };

    explicit OperationsCenterTrendOperationalContent(QWidget *parent)
        : QWidget(parent), busy_(new BusySpinner(16, this)), refreshing_(new BusySpinner(12, this)),
          retry_(new QToolButton(this)), chart_(new OperationsCenterTrendLineChart(this)) {
        retry_->setToolTip(QStringLiteral("Retry station history"));
        retry_->setAutoRaise(true);
        retry_->setFixedSize(22, 22);
        retry_->setIconSize(QSize(16, 16));
        retry_->setCursor(Qt::PointingHandCursor);
        retry_->setIcon(MaterialIcon::icon(QStringLiteral("refresh"), 16, AppUiTheme::of(this).textMuted));
        connect(retry_, &QToolButton::clicked, this, [this] {
            if (onHistoryRetry) onHistoryRetry();
        });
        // Brings the children's visibility in line with the still empty Data before the first
        // setData().
        arrange();
    }

    // Looked up at the click, so the owner can set it after construction; while it is empty the
    // button does nothing.
    std::function<void()> onHistoryRetry;

    void setData(const Data &data) {
        if (data == data_) return;
        data_ = data;
        arrange();
        update();
    }

    OperationsCenterTrendLineChart *chart() const { return chart_; }
    // Asks whether the button itself was hidden, so the answer also holds while the whole tile is
    // off screen.
    bool offersHistoryRetry() const { return !retry_->isHidden(); }

protected:
    void resizeEvent(QResizeEvent *) override { arrange(); }

    // The button's icon is a picture made in one colour and has to be made again for a new theme.
    // The painted texts need no such step, as the theme's key is part of their picture's look.
    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            retry_->setIcon(MaterialIcon::icon(QStringLiteral("refresh"), 16, AppUiTheme::of(this).textMuted));
        QWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override {
        const AppUiTheme theme = AppUiTheme::of(this);
        QPainter painter(this);
        // Compact mode changes fonts and rows, so it belongs to the look along with the theme and
        // the texts.
        picture_.draw(painter, this, theme.key() + accessibleName() + QString::number(compact()),
                      [&](QPainter &p) { paintTexts(p, theme); });
    }

private:
    bool compact() const { return operationsCenterTrendContentIsCompact(QSizeF(size())); }

    // The height of the block above the history. It is 40 px without a value or in compact mode,
    // else 44 px and the small lines: with a line height of 14 that makes 44 + 14 + 4 = 62, or 78
    // with a detail line.
    qreal currentHeight() const {
        if (!data_.current) return 40;
        if (compact()) return 40;
        qreal height = 44 + QFontMetricsF(smallFont()).height() + 4;
        if (!data_.current->detail.isEmpty()) height += QFontMetricsF(smallFont()).height() + 2;
        return height;
    }

    // The area below the current value, with 12 px at the sides, 4 px above and 8 px below. With a
    // block of 62 px in a tile 200 px high it starts at 66 and is 126 px high. In a tile too small
    // for it the size stops at zero instead of turning negative.
    QRectF historyRect() const {
        const qreal top = currentHeight() + 4;
        return QRectF(padding, top, std::max<qreal>(0, width() - 2 * padding),
                      std::max<qreal>(0, height() - top - 8));
    }

    // Used for both layout and painting, so the space kept free above the chart matches the lines
    // that are drawn there.
    QStringList messageLines() const {
        return elidedLines(data_.history.message, smallFont(), historyRect().width(), 2);
    }

    // Runs for new data and for each new size, as both move the rectangles. The history takes one
    // of two forms: a compact text in place of the chart, or a header, message lines and the
    // chart. The children of the form not in use are hidden.
    void arrange() {
        const QRectF history = historyRect();
        const auto &view = data_.history;
        const bool chartShown = !view.compactText.has_value();
        chart_->setVisible(chartShown);
        busy_->setVisible(!chartShown && view.busy);
        refreshing_->setVisible(chartShown && view.isRefreshing);
        retry_->setVisible(chartShown && data_.hasHistoryRetry);
        QStringList texts;
        if (!data_.current) {
            texts << QStringLiteral("Current live value unavailable");
        } else {
            texts << data_.current->value << data_.current->caption;
            // Compact mode paints neither the detail nor the age, so the accessible name leaves
            // them out too.
            if (!compact()) {
                if (!data_.current->detail.isEmpty()) texts << data_.current->detail;
                texts << data_.current->qcAge;
            }
        }
        if (!chartShown) {
            texts << *view.compactText;
            const QFontMetricsF metrics(smallFont());
            const qreal textWidth = std::min(metrics.horizontalAdvance(*view.compactText), history.width());
            // Spinner and text are centred as one group, with 24 px for the spinner and its gap.
            // In a history 300 px wide a text of 100 px puts the spinner at (300 - 124) / 2 = 88
            // and the text at 112; paintTexts() repeats this sum and must stay in step with it.
            const qreal left = history.left() + (history.width() - textWidth - (view.busy ? 24 : 0)) / 2;
            busy_->move(QPointF(left, history.center().y() - 8).toPoint());
        } else {
            texts << view.header;
            const QFontMetricsF headerMetrics(headerFont());
            const qreal headerRight = history.left() + headerMetrics.horizontalAdvance(view.header);
            refreshing_->move(QPointF(headerRight + 8, history.top() + 3).toPoint());
            retry_->move(QPointF(history.right() - retry_->width(), history.top() - 3).toPoint());
            const QStringList lines = messageLines();
            if (!view.message.isEmpty()) texts << view.message;
            // The chart starts below the header's 20 px and the message lines, the same offsets
            // that paintTexts() draws them at. Two lines with a spacing of 14 px put it 48 px
            // below the top of the history.
            const qreal chartTop = history.top() + 20 + lines.size() * QFontMetricsF(smallFont()).lineSpacing();
            const QRectF chartRect(history.left() - 4, chartTop, history.width() + 8,
                                   std::max<qreal>(0, history.bottom() - chartTop));
            chart_->setGeometry(chartRect.toRect());
            OperationsCenterTrendLineChart::Inputs inputs;
            inputs.windowStart = data_.windowStart;
            inputs.windowEnd = data_.windowEnd;
            inputs.series = view.series;
            inputs.valueDecimals = operationsCenterTrendValueDecimals(data_.type);
            // The legend depends on the size of the history as well as on the number of series, so
            // the chart's inputs are set again on a resize.
            inputs.showLegend = operationsCenterTrendLegendShown(int(view.series.size()), history.size());
            chart_->setInputs(inputs);
        }
        setAccessibleName(texts.join(QLatin1Char('\n')));
    }

    // Draws what is not a child widget. It changes no state, and its branches follow those of
    // arrange(): first the current value or its absence, then the form of the history.
    void paintTexts(QPainter &p, const AppUiTheme &theme) const {
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal room = std::max<qreal>(0, width() - 2 * padding);
        if (!data_.current) {
            p.setFont(smallFont());
            p.setPen(theme.textMuted);
            p.drawText(QRectF(padding, 8, room, 28), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Current live value unavailable"));
        } else {
            const bool small = compact();
            const QFont value = valueFont(small);
            const QFontMetricsF valueMetrics(value);
            const qreal rowTop = small ? 6 : 8;
            const qreal rowHeight = valueMetrics.height();
            const qreal valueWidth = std::min(valueMetrics.horizontalAdvance(data_.current->value) + 1, room);
            p.setFont(value);
            p.setPen(theme.text);
            p.drawText(QRectF(padding, rowTop, valueWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       valueMetrics.elidedText(data_.current->value, Qt::ElideRight, room));
            const QFontMetricsF captionMetrics(captionFont());
            // The value takes its width first, and the caption is elided into what is left. With
            // 276 px of room and a value 90 px wide it has 178 px; beside a value that fills the
            // row it has none.
            const qreal captionRoom = std::max<qreal>(0, room - valueWidth - 8);
            p.setFont(captionFont());
            p.setPen(theme.textMuted);
            p.drawText(QRectF(padding + room - captionRoom, rowTop, captionRoom, rowHeight),
                       Qt::AlignRight | Qt::AlignVCenter,
                       captionMetrics.elidedText(data_.current->caption, Qt::ElideRight, captionRoom));
            if (!small) {
                const QFontMetricsF metrics(smallFont());
                qreal y = rowTop + rowHeight + 2;
                p.setFont(smallFont());
                if (!data_.current->detail.isEmpty()) {
                    p.setPen(theme.text);
                    p.drawText(QRectF(padding, y, room, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                               metrics.elidedText(data_.current->detail, Qt::ElideRight, room));
                    y += metrics.height() + 2;
                }
                p.setPen(theme.textMuted);
                p.drawText(QRectF(padding, y, room, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                           metrics.elidedText(data_.current->qcAge, Qt::ElideRight, room));
            }
        }
        const QRectF history = historyRect();
        const auto &view = data_.history;
        const QFontMetricsF metrics(smallFont());
        // The compact form stands alone, without header or message lines, hence the return at its
        // end.
        if (view.compactText) {
            const qreal textWidth = std::min(metrics.horizontalAdvance(*view.compactText) + 1, history.width());
            const qreal offset = view.busy ? 24 : 0;
            const qreal left = history.left() + (history.width() - textWidth - offset) / 2 + offset;
            p.setFont(smallFont());
            p.setPen(theme.textMuted);
            p.drawText(QRectF(left, history.top(), textWidth, history.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(*view.compactText, Qt::ElideRight, history.width() - offset));
            return;
        }
        p.setFont(headerFont());
        p.setPen(theme.textMuted);
        p.drawText(QRectF(history.left(), history.top(), history.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                   view.header);
        p.setFont(smallFont());
        const QStringList lines = messageLines();
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QRectF(history.left(), history.top() + 20 + i * metrics.lineSpacing(), history.width(),
                              metrics.lineSpacing()),
                       Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
    }

    Data data_;
    BusySpinner *busy_;
    BusySpinner *refreshing_;
    QToolButton *retry_;
    OperationsCenterTrendLineChart *chart_;
    KeptPicture picture_;
};

OperationsCenterLiveTrendStationWidget::OperationsCenterLiveTrendStationWidget(OperationsCenterLayoutItem item,
                                                                               OperationsCenterLiveDataSource *liveData,
                                                                               OperationsCenterTrendSource *trends,
                                                                               QWidget *parent)
    : OperationsCenterWidgetFrame(parent), item_(std::move(item)), liveData_(liveData), trends_(trends),
      content_(new OperationsCenterTrendOperationalContent(this)) {
    setContent(content_);
    // The button beside the history asks for the history alone, while the frame's retry below
    // refreshes the live data too. Both read item_ when they are pressed, so they follow a station
    // or window changed since construction.
    content_->onHistoryRetry = [this] {
        const auto stationId = operationsCenterConfiguredStationId(item_);
        if (stationId && trends_) trends_->requestQueryRefresh(*stationId, operationsCenterConfiguredTrendWindow(item_));
    };
    connect(this, &OperationsCenterWidgetFrame::retryRequested, this, [this] {
        const auto stationId = operationsCenterConfiguredStationId(item_);
        if (liveData_) liveData_->requestRefresh();
        if (stationId && trends_) trends_->requestQueryRefresh(*stationId, operationsCenterConfiguredTrendWindow(item_));
    });
    // The query is activated before rebuild() first reads its snapshot.
    hold();
    rebuild();
}

// Hands the query back, so it does not stay active on behalf of a tile that is gone.
OperationsCenterLiveTrendStationWidget::~OperationsCenterLiveTrendStationWidget() { release(); }

OperationsCenterTrendLineChart *OperationsCenterLiveTrendStationWidget::chart() const { return content_->chart(); }

bool OperationsCenterLiveTrendStationWidget::offersHistoryRetry() const { return content_->offersHistoryRetry(); }

// Activates the history query of the present item. Without a source or a station, or for a type
// that is no measurement, it leaves the key empty, and release() then has nothing to hand back. A
// second call without a release() between them would lose the first key.
void OperationsCenterLiveTrendStationWidget::hold() {
    const auto stationId = operationsCenterConfiguredStationId(item_);
    if (!trends_ || !stationId || !operationsCenterIsMeasurementType(item_.type())) return;
    heldKey_ = trends_->activateQuery(*stationId, operationsCenterConfiguredTrendWindow(item_));
    heldWith_ = trends_;
}

// Uses the key given at activation and does not work it out from item_, which setItem() has
// already replaced by this time. Clearing both members makes a further call do nothing.
void OperationsCenterLiveTrendStationWidget::release() {
    if (heldWith_ && heldKey_) heldWith_->deactivateQuery(*heldKey_);
    heldWith_ = nullptr;
    heldKey_.reset();
}

void OperationsCenterLiveTrendStationWidget::setItem(const OperationsCenterLayoutItem &item) {
    if (item == item_) return;
    // Case and outer blanks in the ID make no new query: " st-01" and "ST-01" count as the same
    // station.
    auto normalized = [](const OperationsCenterLayoutItem &one) {
        return one.config().stationId().value_or(QString()).trimmed().toUpper();
    };
    // Type, station and window decide the query. If the item differs in something else, the query
    // stays active and the tile is just rebuilt, with no gap in its history.
    const bool sameQuery = item.type() == item_.type() && normalized(item) == normalized(item_) &&
                           operationsCenterConfiguredTrendWindow(item) == operationsCenterConfiguredTrendWindow(item_);
    item_ = item;
    if (!sameQuery) {
        // The old query goes first, since hold() overwrites the key that release() needs.
        release();
        hold();
    }
    rebuild();
}

void OperationsCenterLiveTrendStationWidget::rebuild() {
    const auto stationId = operationsCenterConfiguredStationId(item_);
    // Without a station or one of the sources there is nothing to show or listen to. Dropping the
    // connections also makes them test false, so the lines below subscribe again once a station is
    // chosen.
    if (!stationId || !liveData_ || !trends_) {
        QObject::disconnect(liveSubscription_);
        QObject::disconnect(trendSubscription_);
        setDescription(operationsCenterPendingStationFrame(item_.type()));
        return;
    }
    if (!liveSubscription_) liveSubscription_ = liveData_->subscribe(this, [this] { rebuild(); });
    if (!trendSubscription_) trendSubscription_ = trends_->subscribe(this, [this] { rebuild(); });

    const auto window = operationsCenterConfiguredTrendWindow(item_);
    const auto station = liveData_->stationById(*stationId);
    // `trend` points to what this snapshot holds, so the snapshot has to live until the end of the
    // function, and the pointer must not be kept beyond it.
    const auto snapshot = trends_->snapshotFor(*stationId, window);
    const OperationsCenterStationTrend *trend = snapshot.trend.get();
    // The facts of both sources are gathered side by side, so state and message are chosen from
    // the same set and cannot rest on different moments.
    OperationsCenterTrendTileFacts facts;
    facts.hasTrend = trend != nullptr;
    facts.hasStation = station.has_value();
    facts.isTrendLoading = snapshot.isLoading;
    facts.hasTrendError = snapshot.error.has_value();
    if (snapshot.error) facts.trendErrorCode = snapshot.error->statusCode();
    facts.trendState = trends_->stateFor(*stationId, window);
    facts.liveState = liveData_->stateForStation(*stationId);
    facts.trendMessage = trends_->messageFor(*stationId, window);
    facts.liveMessage = liveData_->messageForStation(*stationId);

    OperationsCenterWidgetFrameDescription frame;
    frame.title = OperationsCenterWidgetRegistry::resolve(item_.type()).title;
    frame.state = operationsCenterTrendTileState(facts);
    frame.message = operationsCenterTrendTileMessage(facts);
    // The live name comes first, then the trend's unless it is blank, and last the bare ID, as in
    // "Station ST-01". The tile thus names its station even when neither source knows it.
    if (station) frame.subtitle = station->displayName();
    else if (trend && !trend->station.stationName.trimmed().isEmpty()) frame.subtitle = trend->station.stationName;
    else frame.subtitle = QStringLiteral("Station ") + *stationId;
    frame.hasRetry = operationsCenterStateInvitesRetry(frame.state);
    // Either source is enough: a value without a history, or a history without a value, is still
    // worth keeping on screen.
    frame.keepChildWhenDegraded = station.has_value() || trend != nullptr;

    OperationsCenterTrendOperationalContent::Data data;
    data.type = item_.type();
    if (station) data.current = operationsCenterCurrentMeasurement(item_.type(), *station);
    data.history =
        operationsCenterTrendHistory(item_.type(), trend, snapshot.isLoading, snapshot.isRefreshing, facts.trendMessage);
    // Without a trend both ends of the window stay null.
    if (trend) {
        data.windowStart = trend->windowStart;
        data.windowEnd = trend->windowEnd;
    }
    // The small button appears for errors that concern the history alone. An error that speaks for
    // the whole tile is left to the frame and its own retry.
    data.hasHistoryRetry = snapshot.error && !operationsCenterTrendErrorSpeaksForTile(facts.trendErrorCode);
    // One age on the tile: over data that is not current the notice gives
    // the reading's, and the current value's line none of its own.
    frame.notice = operationsCenterNotCurrentNotice(QStringLiteral("station"), liveData_->dataAge(),
                                                    station ? station->minutesSinceLastReading : std::nullopt);
    if (frame.notice && station) data.current->qcAge = operationsCenterQcAgeText(station->qcStatus, std::nullopt);
    content_->setData(data);
    setDescription(frame);
}

} // namespace tovran
