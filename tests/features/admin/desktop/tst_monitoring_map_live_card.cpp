#include "features/admin/desktop/widgets/monitoring_map/monitoring_map_live_card.h"
#include "shared/map/open_free_map_basemap_layer.h"

#include "core/map/map_view.h"
#include "core/map/polygon_layer.h"
#include "core/map/vector/vector_tile_layer.h"

#include <QImage>
#include <QPalette>
#include <QTest>

using namespace tovran;

namespace {
QImage frameOf(MonitoringMapLiveCard &card) {
    QImage image(card.mapView()->size(), QImage::Format_ARGB32_Premultiplied);
    card.mapView()->render(&image);
    return image;
}

// Darker colours give smaller sums.
int brightness(const QColor &color) { return color.red() + color.green() + color.blue(); }
} // namespace

class TestMonitoringMapLiveCard : public QObject {
    Q_OBJECT

private slots:
    // The city mask is kept as a picture between frames; a theme change, a
    // resize or a pan must never show the picture of before.
    void cityMask_followsTheme_resize_andPan() {
        MonitoringMapLiveCard card;
        // Without a basemap the test needs no style server.
        card.basemapLayer()->setVisible(false);
        card.resize(640, 480);
        card.show();
        QTRY_VERIFY(!card.isLoadingBoundaries());
        MonitoringMapLiveCardInputs inputs;
        inputs.cityFocus = true;
        card.setInputs(inputs);
        card.mapView()->setCamera({{14.196, 121.143}, 12, 0});
        QVERIFY(!card.maskLayer()->polygons().isEmpty());
        frameOf(card);
        const QColor lightCorner = frameOf(card).pixelColor(8, 8);

        QPalette dark = card.palette();
        dark.setColor(QPalette::Window, QColor(0x11, 0x18, 0x27));
        card.setPalette(dark);
        frameOf(card);
        const QColor darkCorner = frameOf(card).pixelColor(8, 8);
        QVERIFY2(brightness(darkCorner) < brightness(lightCorner) - 200,
                 qPrintable(darkCorner.name() + QLatin1Char(' ') + lightCorner.name()));

        // A pan reuses the picture: the corner keeps the new colour.
        const MapViewport view = card.mapView()->viewport();
        card.mapView()->setCamera({view.toLatLng(QPointF(320 + 25, 240 + 10)), 12, 0});
        QCOMPARE(frameOf(card).pixelColor(8, 8), darkCorner);

        // A larger card: the newly shown corners are masked too.
        card.resize(900, 700);
        frameOf(card);
        const QImage larger = frameOf(card);
        QCOMPARE(larger.size(), QSize(900, 700));
        QCOMPARE(larger.pixelColor(890, 8), darkCorner);
        QCOMPARE(larger.pixelColor(8, 690), darkCorner);
    }
};

QTEST_MAIN(TestMonitoringMapLiveCard)
#include "tst_monitoring_map_live_card.moc"
