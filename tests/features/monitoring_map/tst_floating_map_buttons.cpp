#include "features/monitoring_map/widgets/floating_map_buttons.h"
#include "features/monitoring_map/widgets/map_floating_controls.h"
#include "shared/widgets/focus_ring.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <functional>

using namespace tovran;

namespace {
QImage frameOf(QWidget &widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

using BarChange = std::function<void(MapFloatingControls &, MapFloatingControls::State &)>;
} // namespace

class TestFloatingMapButtons : public QObject {
    Q_OBJECT

private slots:
    // A layer button over the map shows its state at once, switched on and
    // back; focus, shown by the application's ring, leaves its picture be.
    void layerButton_followsItsState() {
        WeatherLayerOptionModel layer;
        layer.id = QStringLiteral("rainfall");
        layer.label = QStringLiteral("Rainfall");
        layer.icon = QStringLiteral("water_drop");
        layer.color = QColor(0x0E, 0xA5, 0xE9);
        FloatingWeatherLayerButton button(layer);
        button.show();
        button.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&button));
        button.clearFocus();
        const QImage off = frameOf(button);
        QCOMPARE(frameOf(button), off);
        const int painted = button.picture().paintCount();
        button.setActive(true);
        const QImage on = frameOf(button);
        QVERIFY(on != off);
        button.setFocus(Qt::TabFocusReason);
        QVERIFY(button.hasFocus());
        QCOMPARE(frameOf(button), on);
        button.clearFocus();
        button.setActive(false);
        QCOMPARE(frameOf(button), off);
        QCOMPARE(button.picture().paintCount(), painted + 2);
    }

    // The control bar paints its chips and controls from kept pictures: each
    // change shows at once, and going back shows the bar as it was.
    void controlBar_showsEachChangeAtOnce_data() {
        QTest::addColumn<BarChange>("change");
        QTest::newRow("city focus") << BarChange([](auto &, auto &state) { state.cityFocus = true; });
        QTest::newRow("labels") << BarChange([](auto &, auto &state) { state.showBarangayLabels = true; });
        QTest::newRow("barangay") << BarChange([](auto &, auto &state) { state.selectedBarangay = "Santa Cruz"; });
        QTest::newRow("station count") << BarChange([](auto &, auto &state) { state.stationCount = 20; });
        QTest::newRow("basemap") << BarChange([](auto &, auto &state) { state.basemap = "Dark"; });
        // Focus shows as the application's ring, drawn in the bar around the chip.
        QTest::newRow("focus on a chip") << BarChange([](auto &bar, auto &) {
            FocusRing::install();
            bar.labelsChip()->setFocus(Qt::TabFocusReason);
        });
    }

    void controlBar_showsEachChangeAtOnce() {
        QFETCH(BarChange, change);
        MapFloatingControls bar;
        MapFloatingControls::State state;
        state.basemap = QStringLiteral("Light");
        state.stationCount = 19;
        bar.setState(state);
        bar.resize(900, bar.heightForWidth(900));
        bar.show();
        bar.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&bar));
        if (QWidget *focused = QApplication::focusWidget()) focused->clearFocus();
        const auto settledFrame = [&] {
            QCoreApplication::processEvents();
            return frameOf(bar);
        };
        const QImage before = settledFrame();

        MapFloatingControls::State changed = state;
        change(bar, changed);
        bar.setState(changed);
        QVERIFY(frameOf(bar) != before);
        QVERIFY(settledFrame() != before);

        if (QWidget *focused = QApplication::focusWidget()) focused->clearFocus();
        bar.setState(state);
        QCOMPARE(settledFrame(), before);
    }
};

QTEST_MAIN(TestFloatingMapButtons)
#include "tst_floating_map_buttons.moc"
