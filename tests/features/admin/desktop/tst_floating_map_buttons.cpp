/*
 * Renders a weather layer button into images and compares them, to show that each change of state
 * is visible in the next frame and that an unchanged button is drawn from its kept picture.
 */
#include "features/admin/desktop/widgets/monitoring_map/floating_map_buttons.h"

#include <QImage>
#include <QTest>

using namespace tovran;

namespace {
QImage frameOf(QWidget &widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without a fixed background, transparent parts of the
    // button could make equal frames differ.
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}
} // namespace

class TestFloatingMapButtons : public QObject {
    Q_OBJECT

private slots:
    // A layer button over the map shows its state at once: switched on,
    // focused, and back.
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
        // Activating the window may have focused the button, which would spoil the "off" frame.
        button.clearFocus();
        const QImage off = frameOf(button);
        QCOMPARE(frameOf(button), off);
        const int painted = button.picture().paintCount();
        button.setActive(true);
        const QImage on = frameOf(button);
        QVERIFY(on != off);
        button.setFocus();
        QVERIFY(button.hasFocus());
        QVERIFY(frameOf(button) != on);
        button.clearFocus();
        button.setActive(false);
        QCOMPARE(frameOf(button), off);
        // One repaint each for active, focused and back to off; the repeated frame above cost
        // none.
        QCOMPARE(button.picture().paintCount(), painted + 3);
    }
};

QTEST_MAIN(TestFloatingMapButtons)
#include "tst_floating_map_buttons.moc"
