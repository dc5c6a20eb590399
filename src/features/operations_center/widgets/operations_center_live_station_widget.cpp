/*
 * Shows the latest reading of one station. rebuild() asks the live data for the station, its state
 * and its message, lets the tile rules turn them into a reading and a frame description, and hands
 * these to the painted value and to the frame. It runs again on each notice from the source and on
 * a changed item. The value widget joins the reading's texts into its accessible name and uses
 * that same text to tell whether its kept picture still holds.
 */
#include "features/operations_center/widgets/operations_center_live_station_widget.h"

#include "features/operations_center/controllers/operations_center_data_sources.h"
#include "features/operations_center/widgets/operations_center_station_tile_rules.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/kept_picture.h"
#include "shared/widgets/ui_font.h"

#include <QPainter>

namespace tovran {

// The reading: the value large, its caption, detail lines and the QC and age
// footer at the bottom. Painted once per reading and size.
class OperationsCenterLiveStationValue : public QWidget {
public:
    explicit OperationsCenterLiveStationValue(QWidget *parent) : QWidget(parent) {}

    // The accessible name is more than a label here, as paintEvent() takes it as the picture's
    // key. A text that is painted but left out of it would stay on screen after it had changed.
    void setReading(const OperationsCenterLiveStationReading &reading) {
        if (reading == reading_) return;
        reading_ = reading;
        QStringList texts{reading_.primary, reading_.caption};
        texts << reading_.details << reading_.footer;
        setAccessibleName(texts.join(QLatin1Char('\n')));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppUiTheme theme = AppUiTheme::of(this);
        QPainter painter(this);
        const QString look = accessibleName() + theme.key();
        picture_.draw(painter, this, look, [&](QPainter &p) {
            p.setRenderHint(QPainter::TextAntialiasing);
            const qreal left = 14;
            const qreal room = std::max<qreal>(0, width() - 28);
            qreal y = 12;
            // Draws one elided line at `y` and moves `y` to its lower edge; gaps between lines are
            // added by the calls below.
            auto line = [&](const QString &text, const QFont &font, const QColor &color) {
                const QFontMetricsF metrics(font);
                p.setFont(font);
                p.setPen(color);
                p.drawText(QRectF(left, y, room, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                           metrics.elidedText(text, Qt::ElideRight, room));
                y += metrics.height();
            };
            line(reading_.primary, uiFont(height() < 120 ? 22 : 30, QFont::ExtraBold), theme.text);
            y += 2;
            line(reading_.caption, uiFont(12, QFont::DemiBold), theme.textMuted);
            y += 8;
            for (const QString &detail : reading_.details) {
                line(detail, uiFont(13), theme.text);
                y += 2;
            }
            const QFont footerFont = uiFont(11);
            const QFontMetricsF footerMetrics(footerFont);
            // The footer sits 10 px above the bottom, or right below the details if they reach
            // further. In a widget 200 px high with a 14 px footer it starts at 176; in a very low
            // one it runs past the bottom instead of over the details.
            y = std::max(y + 4, height() - 10 - footerMetrics.height());
            line(reading_.footer, footerFont, theme.textMuted);
        });
    }

private:
    OperationsCenterLiveStationReading reading_;
    KeptPicture picture_;
};

OperationsCenterLiveStationWidget::OperationsCenterLiveStationWidget(OperationsCenterLayoutItem item,
                                                                     OperationsCenterLiveDataSource *liveData,
                                                                     QWidget *parent)
    : OperationsCenterWidgetFrame(parent), item_(std::move(item)), liveData_(liveData),
      value_(new OperationsCenterLiveStationValue(this)) {
    setContent(value_);
    connect(this, &OperationsCenterWidgetFrame::retryRequested, this, [this] {
        if (liveData_) liveData_->requestRefresh();
    });
    rebuild();
}

void OperationsCenterLiveStationWidget::setItem(const OperationsCenterLayoutItem &item) {
    if (item == item_) return;
    item_ = item;
    rebuild();
}

void OperationsCenterLiveStationWidget::rebuild() {
    const auto stationId = operationsCenterConfiguredStationId(item_);
    if (!stationId || !liveData_) {
        // Nothing to listen to until a station is chosen.
        QObject::disconnect(subscription_);
        setDescription(operationsCenterPendingStationFrame(item_.type()));
        return;
    }
    // A dropped connection tests false, so a station chosen after a time without one subscribes
    // again, while further rebuilds keep the one they have.
    if (!subscription_) subscription_ = liveData_->subscribe(this, [this] { rebuild(); });
    const auto view = operationsCenterLiveStationView(item_.type(), *stationId, liveData_->stationById(*stationId),
                                                      liveData_->stateForStation(*stationId),
                                                      liveData_->messageForStation(*stationId), liveData_->dataAge());
    // Without a reading the value widget keeps its former one, and the frame's description alone
    // changes.
    if (view.reading) value_->setReading(*view.reading);
    setDescription(view.frame);
}

} // namespace tovran
