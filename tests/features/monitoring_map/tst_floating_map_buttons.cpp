/*
 * Tests the buttons, chips and control bar that float over the map by comparing rendered pixels.
 * frameOf draws a widget into an image, and the tests compare frames taken before and after a
 * state or focus change. Two tables hold functions instead of plain values: one makes a control
 * and names its card colour, the other changes the bar. Focus alters the picture, so windows are
 * activated first and stray focus is cleared before the reference frame is taken.
 */
#include "features/monitoring_map/widgets/floating_map_buttons.h"
#include "features/monitoring_map/widgets/map_floating_controls.h"
#include "features/monitoring_map/pages/monitoring_map_page.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/focus_ring.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <functional>

using namespace tovran;

namespace {
// White is filled in first so that see-through parts have a known colour and equal widget states
// give equal images. The image has one pixel per unit of widget size, which lets the ring test use
// widget coordinates directly.
QImage frameOf(QWidget &widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

using BarChange = std::function<void(MapFloatingControls &, MapFloatingControls::State &)>;
// A raised control over the map, and the fill of its card.
using RaisedControl = std::function<std::pair<QWidget *, QColor>(QWidget *parent)>;

// The rows of a column of an image whose pixels have the given colour: first and last.
std::pair<int, int> rowsOf(const QImage &image, int x, QRgb color) {
    // The scan runs to the bottom, because icon or text pixels may break the run of the card
    // colour. A colour that does not occur gives -1 for both rows.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) != color) continue;
        if (first < 0) first = y;
        last = y;
    }
    return {first, last};
}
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
        // Activating the window may have given the button focus, and the first frame has to be
        // without it.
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
        // One painting for switching on and one for switching back. The focused frame in between
        // adds none, and the off picture is painted afresh rather than kept.
        QCOMPARE(button.picture().paintCount(), painted + 2);
    }

    // Focus rings the card the user sees, as far below it as above, not the
    // strip kept under it for its shadow.
    void focusRing_goesRoundTheCardNotItsShadow_data() {
        QTest::addColumn<RaisedControl>("make");
        // The rows below capture this lambda by value, as the functions in the table are called
        // after this one has returned.
        const auto panel = [](QWidget *w) { return AppUiTheme::of(w).panelRaised; };
        QTest::newRow("square action button") << RaisedControl([panel](QWidget *parent) {
            auto *button = new FloatingMapActionButton(QStringLiteral("layers"), QString(), QStringLiteral("Legend"),
                                                       Qt::white, QColor(0x25, 0x63, 0xEB), parent);
            return std::pair<QWidget *, QColor>(button, panel(button));
        });
        QTest::newRow("labelled action button") << RaisedControl([panel](QWidget *parent) {
            auto *button = new FloatingMapActionButton(QStringLiteral("campaign"), QStringLiteral("Post Advisory"),
                                                       QStringLiteral("Post Advisory"), Qt::white,
                                                       QColor(0x25, 0x63, 0xEB), parent);
            return std::pair<QWidget *, QColor>(button, panel(button));
        });
        QTest::newRow("weather layer button") << RaisedControl([panel](QWidget *parent) {
            WeatherLayerOptionModel layer;
            layer.id = QStringLiteral("rainfall");
            layer.label = QStringLiteral("Rainfall");
            layer.icon = QStringLiteral("water_drop");
            layer.color = QColor(0x0E, 0xA5, 0xE9);
            auto *button = new FloatingWeatherLayerButton(layer, parent);
            return std::pair<QWidget *, QColor>(button, panel(button));
        });
        QTest::newRow("failure chip") << RaisedControl([](QWidget *parent) {
            auto *chip = new MapChip(QStringLiteral("error"), false, parent);
            chip->setText(QStringLiteral("Update failed · last updated 4:42 PM"));
            chip->setDetail(QStringLiteral("The server is temporarily unavailable."));
            chip->setFocusPolicy(Qt::TabFocus);
            const QColor fill(0xFE, 0xE2, 0xE2);
            chip->setColors(fill, QColor(0xDC, 0x26, 0x26), QColor(0x99, 0x1B, 0x1B));
            return std::pair<QWidget *, QColor>(chip, fill);
        });
    }
    void focusRing_goesRoundTheCardNotItsShadow() {
        QFETCH(RaisedControl, make);
        FocusRing::install();
        QWidget window;
        // The theme is applied before the control is made, because three of the rows read their
        // fill from the theme as the control is created.
        AppTheme::apply(&window, AppTheme::lightTheme());
        const auto [control, fill] = make(&window);
        control->resize(control->sizeHint());
        // The control sits 20 in from the window's edges, which leaves room for a ring outside its
        // own bounds.
        control->move(20, 20);
        window.resize(control->width() + 40, control->height() + 40);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        control->clearFocus();
        const QImage plain = frameOf(window);
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(FocusRing::ringedWidget(), control);
        const QImage ringed = frameOf(window);

        const int x = control->geometry().center().x();
        const auto [cardTop, cardBottom] = rowsOf(plain, x, fill.rgb());
        // The card must begin below the top of the control, which also rules out the -1 that a
        // colour not found would give.
        QVERIFY(cardTop > control->y() && cardBottom > cardTop);
        int ringTop = -1, ringBottom = -1;
        for (int y = 0; y < plain.height(); ++y) {
            // Pixels that differ between the two frames belong to the ring, since focus is what
            // changed between them.
            if (plain.pixel(x, y) == ringed.pixel(x, y)) continue;
            if (ringTop < 0) ringTop = y;
            ringBottom = y;
        }
        QVERIFY(ringTop >= 0 && ringTop < cardTop);
        // With, say, a card on rows 24 to 60 and a ring on 21 to 63, both gaps are 3. A ring round
        // the shadow strip would reach further down and make the lower gap larger.
        QCOMPARE(ringBottom - cardBottom, cardTop - ringTop);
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
            // This row acts on the bar itself and leaves the state alone, so setState is later
            // called with equal values.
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
        // The first frame is taken without running the event loop, so a change put off until later
        // would fail here; the second shows that it lasts once events have been handled.
        QVERIFY(frameOf(bar) != before);
        QVERIFY(settledFrame() != before);

        // Clearing focus undoes the focus row and setState undoes the others, so the same steps
        // serve each row.
        if (QWidget *focused = QApplication::focusWidget()) focused->clearFocus();
        bar.setState(state);
        QCOMPARE(settledFrame(), before);
    }
};

QTEST_MAIN(TestFloatingMapButtons)
#include "tst_floating_map_buttons.moc"
