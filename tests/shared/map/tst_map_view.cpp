#include "shared/map/map_view.h"
#include "shared/navigation/navigator.h"
#include "core/map/marker_layer.h"
#include "core/map/polygon_layer.h"
#include "core/map/tile_id.h"
#include "shared/theme/app_ui_theme.h"

#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTest>

#include <tuple>

using namespace tovran;

namespace {
MapMarker box(LatLng point, bool interactive, QString key, int *taps = nullptr) {
    MapMarker marker;
    marker.point = point;
    marker.size = {30, 30};
    marker.interactive = interactive;
    marker.key = key;
    marker.paint = [](QPainter &painter, const QRectF &rect) { painter.fillRect(rect, Qt::red); };
    if (taps) marker.onTap = [taps] { ++*taps; };
    return marker;
}
// Paints its colour and a disc at a fixed place, as its state and the
// viewport say; counts its paints.
class StateLayer : public MapLayer {
public:
    StateLayer(Kind kind, QColor color) : MapLayer(kind), color_(color) {}
    void setColor(QColor color) {
        color_ = color;
        emit changed();
    }
    void paint(QPainter &painter, const MapViewport &viewport) override {
        ++paints;
        if (kind() == Kind::basemap) painter.fillRect(QRectF(QPointF(0, 0), viewport.size()), color_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kind() == Kind::basemap ? color_.darker() : color_);
        painter.drawEllipse(viewport.toScreen({0.01, 0.01}), 30.5, 20.5);
    }
    bool coversViewport(const MapViewport &) const override { return kind() == Kind::basemap; }
    bool isPictureSteady() const override { return steady; }
    void prepareView(const MapViewport &viewport, qreal) override { prepared << viewport.camera(); }

    int paints = 0;
    QList<MapCamera> prepared;
    bool steady = true;

private:
    QColor color_;
};

// A basemap, boundaries over it and markers over both.
struct LayeredMap {
    MapView view;
    StateLayer *basemap = new StateLayer(MapLayer::Kind::basemap, QColor(200, 220, 240));
    StateLayer *boundaries = new StateLayer(MapLayer::Kind::polygons, QColor(40, 160, 90, 120));
    StateLayer *markers = new StateLayer(MapLayer::Kind::markers, QColor(220, 40, 40, 200));

    explicit LayeredMap(QSize size = {200, 150}) {
        view.resize(size);
        view.setCamera({{0, 0}, 10, 0});
        view.addLayer(basemap);
        view.addLayer(boundaries);
        view.addLayer(markers);
    }
};

// Boundaries that count their paints.
class CountedPolygons : public PolygonLayer {
public:
    void paint(QPainter &painter, const MapViewport &viewport) override {
        ++paints;
        PolygonLayer::paint(painter, viewport);
    }
    int paints = 0;
};

MapPolygon squareWithHole(QColor fill) {
    MapPolygon polygon;
    polygon.points = {{-0.08, -0.09}, {-0.08, 0.07}, {0.06, 0.07}, {0.06, -0.09}};
    polygon.holes = {{{-0.02, -0.03}, {-0.02, 0.01}, {0.01, 0.01}, {0.01, -0.03}}};
    polygon.fillColor = fill;
    polygon.borderColor = QColor(20, 20, 200);
    polygon.borderWidth = 1.5;
    return polygon;
}

QImage frameOf(MapView &view);

// A basemap, the boundary layer over it and markers over both, the view
// held still until the boundaries' picture of it is drawn and kept with the
// basemap's: the frames of a live map between refreshes.
struct BoundaryMap {
    MapView view;
    StateLayer *basemap = new StateLayer(MapLayer::Kind::basemap, QColor(200, 220, 240));
    CountedPolygons *boundaries = new CountedPolygons;
    StateLayer *markers = new StateLayer(MapLayer::Kind::markers, QColor(220, 40, 40, 200));

    BoundaryMap() {
        view.resize(240, 170);
        view.setCamera({{0, 0}, 10, 0});
        boundaries->setPolygons({squareWithHole(QColor(200, 30, 30, 120))});
        view.addLayer(basemap);
        view.addLayer(boundaries);
        view.addLayer(markers);
    }
    void markersChange() {
        static int step = 0;
        markers->setColor(QColor(220, 40 + 20 * (++step % 8), 40, 200));
    }
    // Frames, a marker change before each, until the boundaries show their
    // picture and the frame after that kept them.
    bool settle() {
        frameOf(view);
        if (!QTest::qWaitFor([&] {
                markersChange();
                frameOf(view);
                return boundaries->isPictureSteady() && !boundaries->isDrawingPicture();
            }, 10000))
            return false;
        markersChange();
        frameOf(view);
        return true;
    }
};

QImage frameOf(MapView &view) {
    QImage frame(view.size(), QImage::Format_RGB32);
    view.render(&frame, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return frame;
}

// The view's frame on a device of this pixel ratio, starting at this point of
// it (between device pixels where the ratio makes it so), on white.
QImage frameAt(MapView &view, qreal ratio, QPoint at) {
    QImage frame((QSizeF(view.size() + QSize(at.x(), at.y())) * ratio).toSize(), QImage::Format_RGB32);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::white);
    view.render(&frame, at, QRegion(), QWidget::DrawWindowBackground);
    return frame;
}

// The frame the layers give painted one after another.
QImage paintedAfresh(MapView &view) {
    QImage frame(view.size(), QImage::Format_RGB32);
    QPainter painter(&frame);
    for (MapLayer *layer : view.layers()) {
        painter.save();
        if (layer->isVisible()) layer->paint(painter, view.viewport());
        painter.restore();
    }
    return frame;
}
} // namespace

class TestMapView : public QObject {
    Q_OBJECT

private slots:
    void projection_roundTrips_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("bearing");
        QTest::newRow("city") << 14.2 << 121.15 << 13.0 << 0.0;
        QTest::newRow("fractional rotated") << 14.2 << 121.15 << 12.37 << 33.0;
        QTest::newRow("south west") << -33.9 << -70.6 << 4.5 << -120.0;
        QTest::newRow("origin") << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void projection_roundTrips() {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, zoom);
        QFETCH(double, bearing);
        const LatLng point{latitude, longitude};
        const LatLng back = WebMercator::unproject(WebMercator::project(point, zoom), zoom);
        QVERIFY(std::abs(back.latitude - latitude) < 1e-9 && std::abs(back.longitude - longitude) < 1e-9);

        const MapViewport viewport({{14.0, 121.0}, zoom, bearing}, QSizeF(800, 600));
        const QPointF screen = viewport.toScreen(point);
        const LatLng again = viewport.toLatLng(screen);
        QVERIFY(std::abs(again.latitude - latitude) < 1e-7 && std::abs(again.longitude - longitude) < 1e-7);
        // The camera centre is the middle of the viewport.
        QVERIFY(QLineF(viewport.toScreen({14.0, 121.0}), QPointF(400, 300)).length() < 1e-6);
    }

    void projection_knownValues() {
        QCOMPARE(WebMercator::project({0, 0}, 0), QPointF(128, 128));
        QCOMPARE(WebMercator::project({0, -180}, 1).x(), 0.0);
        QVERIFY(std::abs(WebMercator::project({WebMercator::maxLatitude, 0}, 0).y()) < 1e-6);
        // Bearing 90: east is up.
        const MapViewport viewport({{0, 0}, 3, 90}, QSizeF(200, 200));
        const QPointF east = viewport.toScreen({0, 1});
        QVERIFY(east.y() < 100 && std::abs(east.x() - 100) < 1e-6);
    }

    void fitBounds_geometry_data() {
        QTest::addColumn<QMarginsF>("padding");
        QTest::addColumn<double>("bearing");
        QTest::newRow("even padding") << QMarginsF(20, 20, 20, 20) << 0.0;
        QTest::newRow("uneven padding") << QMarginsF(300, 10, 10, 80) << 0.0;
        QTest::newRow("rotated") << QMarginsF(10, 10, 10, 10) << 40.0;
    }
    void fitBounds_geometry() {
        QFETCH(QMarginsF, padding);
        QFETCH(double, bearing);
        const LatLngBounds bounds{{14.10, 121.05}, {14.30, 121.25}};
        const QSizeF size(1000, 700);
        const auto camera = cameraFittingBounds(bounds, size, padding, bearing);
        QVERIFY(camera);
        const MapViewport viewport(*camera, size);
        const QRectF area = QRectF(QPointF(0, 0), size).marginsRemoved(padding);
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        for (const LatLng corner : {bounds.southWest, bounds.northEast, LatLng{14.10, 121.25}, LatLng{14.30, 121.05}}) {
            const QPointF p = viewport.toScreen(corner);
            QVERIFY2(area.adjusted(-0.01, -0.01, 0.01, 0.01).contains(p), "corner outside the padded area");
            left = std::min(left, p.x()), right = std::max(right, p.x());
            top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
        }
        const QRectF corners(QPointF(left, top), QPointF(right, bottom));
        // Tight on one axis and centred in the padded area.
        QVERIFY(std::abs(corners.width() - area.width()) < 0.01 || std::abs(corners.height() - area.height()) < 0.01);
        QVERIFY(QLineF(corners.center(), area.center()).length() < 0.01);
        QVERIFY(!cameraFittingBounds(bounds, QSizeF(0, 0), {}));
        QVERIFY(!cameraFittingBounds(bounds, QSizeF(30, 30), QMarginsF(20, 20, 20, 20)));
    }

    void fitBounds_beforeLayoutIgnored() {
        MapView view;
        QSignalSpy changes(&view, &MapView::cameraChanged);
        const MapCamera before = view.camera();
        QVERIFY(!view.fitBounds({{14.1, 121.0}, {14.3, 121.3}}, QMarginsF(10, 10, 10, 10)));
        QCOMPARE(view.camera(), before);
        view.resize(600, 400);
        QVERIFY(view.fitBounds({{14.1, 121.0}, {14.3, 121.3}}, QMarginsF(10, 10, 10, 10)));
        QVERIFY(std::abs(view.camera().center.latitude - 14.2) < 1e-3);
        QVERIFY(!changes.isEmpty());
    }

    void constraints_minZoomAndCentreBounds() {
        MapView view;
        view.resize(400, 300);
        QSignalSpy changes(&view, &MapView::cameraChanged);
        view.setMinZoom(10);
        view.setCenterBounds(LatLngBounds{{14.0, 121.0}, {14.4, 121.3}});
        view.setCamera({{20.0, 100.0}, 3, 0});
        QCOMPARE(view.camera().zoom, 10.0);
        QCOMPARE(view.camera().center, (LatLng{14.4, 121.0}));
        QCOMPARE(changes.last().first().value<MapCamera>().zoom, 10.0);
    }

    void input_dragWheelAndTaps() {
        MapView view;
        view.resize(400, 300);
        view.setCamera({{14.2, 121.15}, 14, 0});
        int interactiveTaps = 0;
        auto *markers = new MarkerLayer;
        markers->setMarkers({box({14.2, 121.15}, false, QStringLiteral("passive")),
                             box(view.viewport().toLatLng({300, 150}), true, QStringLiteral("station"), &interactiveTaps)});
        view.addLayer(markers);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy taps(&view, &MapView::tapped);

        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(300, 150));
        QCOMPARE(interactiveTaps, 1);
        QCOMPARE(taps.size(), 0);
        // The passive marker lets the tap through to the map.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(200, 150));
        QCOMPARE(taps.size(), 1);
        const LatLng tappedAt = taps.first().first().value<LatLng>();
        QVERIFY(std::abs(tappedAt.latitude - 14.2) < 1e-6);

        const LatLng under = view.viewport().toLatLng({100, 100});
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(&view, QPoint(110, 110));
        QTest::mouseMove(&view, QPoint(150, 130));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(150, 130), 500);
        const QPointF now = view.viewport().toScreen(under);
        QVERIFY2(QLineF(now, QPointF(150, 130)).length() < 1.0, "dragged point stays under the pointer");
        QCOMPARE(taps.size(), 1);

        const double zoom = view.camera().zoom;
        const LatLng anchor = view.viewport().toLatLng({50, 60});
        QWheelEvent wheel(QPointF(50, 60), view.mapToGlobal(QPointF(50, 60)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
        QCOMPARE(view.camera().zoom, zoom + 0.5);
        QVERIFY(QLineF(view.viewport().toScreen(anchor), QPointF(50, 60)).length() < 1e-6);
    }

    // With the focus, the arrows move the map by a fifth of its shorter side
    // (north stays up whatever the bearing), + and - step a whole zoom level
    // about the centre, and a key pressed during a zoom steps on from its goal.
    void keyboard_arrowsPanPlusMinusZoom_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QPointF>("moved");  // where the old centre is now, from the new centre
        QTest::newRow("left") << int(Qt::Key_Left) << QPointF(60, 0);
        QTest::newRow("right") << int(Qt::Key_Right) << QPointF(-60, 0);
        QTest::newRow("up") << int(Qt::Key_Up) << QPointF(0, 60);
        QTest::newRow("down") << int(Qt::Key_Down) << QPointF(0, -60);
    }
    void keyboard_arrowsPanPlusMinusZoom() {
        QFETCH(int, key);
        QFETCH(QPointF, moved);
        MapView view;
        view.resize(400, 300);
        view.setCamera({{14.2, 121.15}, 14, 0});
        view.show();
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.setFocus(Qt::TabFocusReason);
        const LatLng before = view.camera().center;
        QTest::keyClick(&view, Qt::Key(key));
        const QPointF now = view.viewport().toScreen(before) - QPointF(200, 150);
        QVERIFY2(QLineF(now, moved).length() < 1e-6, qPrintable(QStringLiteral("%1,%2").arg(now.x()).arg(now.y())));

        QSignalSpy finished(&view, &MapView::interactionFinished);
        QTest::keyClick(&view, Qt::Key_Plus);
        QTest::keyClick(&view, Qt::Key_Plus);
        QVERIFY(finished.wait());
        QCOMPARE(view.camera().zoom, 16.0);
        const LatLng centre = view.camera().center;
        view.setCamera({centre, 15.4, 0});
        QTest::keyClick(&view, Qt::Key_Minus);
        QVERIFY(finished.wait());
        QCOMPARE(view.camera().zoom, 15.0);
        QVERIFY(QLineF(view.viewport().toScreen(centre), QPointF(200, 150)).length() < 1e-6);
        // Keys it has no use for, and shortcuts, go on to the window.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&view, &tab);
        QVERIFY(!tab.isAccepted());
        QKeyEvent shortcut(QEvent::KeyPress, Qt::Key_Minus, Qt::ControlModifier);
        QApplication::sendEvent(&view, &shortcut);
        QVERIFY(!shortcut.isAccepted());
    }

    // A map shows keyboard focus with a ring inside its own edges, where a
    // map filling its parent keeps it visible; a click gives focus without one.
    void keyboardFocus_showsARingInsideTheView() {
        QWidget window;
        auto *before = new QPushButton(QStringLiteral("Before"), &window);
        auto &view = *new MapView(&window);
        view.setGeometry(0, 40, 200, 150);
        view.addLayer(new StateLayer(MapLayer::Kind::basemap, QColor(200, 220, 240)));
        window.resize(200, 190);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        const QImage plain = frameOf(view);
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(view.hasFocus());
        const QImage ringed = frameOf(view);
        QCOMPARE(ringed.pixelColor(2, 75), AppUiTheme::of(&view).primary);
        QCOMPARE(ringed.pixelColor(100, 75), plain.pixelColor(100, 75));
        before->setFocus();
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(100, 75));
        QVERIFY(view.hasFocus());
        QCOMPARE(frameOf(view).pixelColor(2, 75), plain.pixelColor(2, 75));
    }

    // With the focus in the map, Tab steps through the places of the stepped
    // layer in view, in reading order, and on past the last; the one reached
    // is ringed, Enter runs its tap, Escape lets it go. The arrows still pan.
    void keyboard_stepsThroughThePlacesInView() {
        QWidget window;
        auto *before = new QPushButton(QStringLiteral("Before"), &window);
        auto &view = *new MapView(&window);
        auto *after = new QPushButton(QStringLiteral("After"), &window);
        view.setGeometry(0, 40, 400, 300);
        after->move(0, 345);
        window.resize(400, 380);
        view.addLayer(new StateLayer(MapLayer::Kind::basemap, QColor(200, 220, 240)));
        const MapCamera camera{{14.2, 121.15}, 14, 0};
        view.setCamera(camera);
        const MapViewport viewport(camera, QSizeF(400, 300));
        const auto at = [&](QPointF screen) { return viewport.toLatLng(screen); };
        int tapsA = 0, tapsB = 0, tapsC = 0, tapsAway = 0;
        auto *markers = new MarkerLayer;
        markers->setMarkers({box(at({300, 200}), true, QStringLiteral("C"), &tapsC),
                             box(at({100, 60}), true, QStringLiteral("A"), &tapsA),
                             box(at({200, 150}), false, QStringLiteral("plain")),
                             box(at({250, 60}), true, QStringLiteral("B"), &tapsB),
                             box(at({900, 150}), true, QStringLiteral("away"), &tapsAway)});
        view.addLayer(markers);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Not stepped: Tab goes straight on.
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(view.hasFocus());
        QTest::keyClick(&view, Qt::Key_Tab);
        QVERIFY(after->hasFocus());

        view.setSteppedLayer(markers);
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(view.hasFocus());
        QCOMPARE(view.reachedKey(), std::nullopt);
        QStringList reached;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(&view, Qt::Key_Tab);
            QVERIFY(view.hasFocus());
            reached << view.reachedKey().value_or(QString());
        }
        QCOMPARE(reached, (QStringList{"A", "B", "C"}));
        const QImage ringed = frameOf(view);
        QCOMPARE(ringed.pixelColor(300, 200 - 18), AppUiTheme::of(&view).primary);
        QCOMPARE(ringed.pixelColor(250, 60 - 18), ringed.pixelColor(250, 60 - 40));

        QTest::keyClick(&view, Qt::Key_Return);
        QTest::keyClick(&view, Qt::Key_Space);
        QCOMPARE(tapsC, 2);
        QCOMPARE(tapsA + tapsB + tapsAway, 0);
        QTest::keyClick(&view, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(view.reachedKey(), std::optional<QString>(QStringLiteral("B")));

        // The arrows pan with a place reached; one panned out of view is no longer reached.
        QTest::keyClick(&view, Qt::Key_Left);
        QVERIFY(view.camera() != camera);
        QCOMPARE(view.reachedKey(), std::optional<QString>(QStringLiteral("B")));
        view.setCamera(camera);
        QTest::keyClick(&view, Qt::Key_Escape);
        QCOMPARE(view.reachedKey(), std::nullopt);
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(tapsA + tapsB, 0);

        // Past the last place the focus moves on; Shift+Tab from outside
        // rings the last place at once, and Enter opens it.
        for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(view.hasFocus());
        QCOMPARE(view.reachedKey(), std::optional<QString>(QStringLiteral("C")));
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(tapsC, 3);
        // Back past the first place the focus leaves the map.
        for (const char *key : {"B", "A"}) {
            QTest::keyClick(&view, Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(view.reachedKey(), std::optional<QString>(QString::fromLatin1(key)));
        }
        QTest::keyClick(&view, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(before->hasFocus());

        // A place under a control floating over the map is not in view.
        view.setCoveredRegion(QRegion(250, 160, 100, 100));
        after->setFocus();
        QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(view.reachedKey(), std::optional<QString>(QStringLiteral("B")));
    }

    // The window's own Escape (going back a screen) waits while a place is
    // ringed: Escape lets the place go first, and Enter then runs nothing.
    // With nothing ringed Escape goes back as before.
    void escape_letsARingedPlaceGo_beforeTheWindowTakesIt_data() {
        QTest::addColumn<bool>("ringed");
        QTest::newRow("a place ringed") << true;
        QTest::newRow("nothing ringed") << false;
    }
    void escape_letsARingedPlaceGo_beforeTheWindowTakesIt() {
        QFETCH(bool, ringed);
        Navigator navigator;
        navigator.setRoot(new QWidget);
        auto *view = new MapView;
        view->addLayer(new StateLayer(MapLayer::Kind::basemap, QColor(200, 220, 240)));
        const MapCamera camera{{14.2, 121.15}, 14, 0};
        view->setCamera(camera);
        int taps = 0;
        auto *markers = new MarkerLayer;
        markers->setMarkers({box(MapViewport(camera, QSizeF(400, 300)).toLatLng({200, 150}), true,
                                 QStringLiteral("A"), &taps)});
        view->addLayer(markers);
        view->setSteppedLayer(markers);
        navigator.push(view);
        navigator.resize(400, 300);
        navigator.show();
        QApplication::setActiveWindow(&navigator);
        QVERIFY(QTest::qWaitForWindowActive(&navigator));
        view->setFocus(Qt::TabFocusReason);
        if (ringed) QTest::keyClick(view, Qt::Key_Tab);
        QCOMPARE(view->reachedKey().has_value(), ringed);

        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(navigator.depth(), ringed ? 2 : 1);
        if (!ringed) return;
        QCOMPARE(view->reachedKey(), std::nullopt);
        QVERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(taps, 0);
    }

    // A quick drag glides on after release unless glides are off; with wheel
    // zoom off the wheel passes on untouched.
    void restrictedInput_noGlideNoWheel() {
        for (const bool fling : {true, false}) {
            MapView view;
            view.resize(400, 300);
            view.setCamera({{14.2, 121.15}, 14, 0});
            view.setFlingEnabled(fling);
            view.setWheelZoomEnabled(fling);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 150));
            for (int step = 1; step <= 4; ++step) {
                QTest::qWait(8);
                QTest::mouseMove(&view, QPoint(100 + 40 * step, 150));
            }
            QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(260, 150));
            QCOMPARE(view.isInteracting(), fling);

            const double zoom = view.camera().zoom;
            QWheelEvent wheel(QPointF(50, 60), view.mapToGlobal(QPointF(50, 60)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&view, &wheel);
            QCOMPARE(wheel.isAccepted(), fling);
            QCOMPARE(view.camera().zoom == zoom, !fling);
            // Ctrl with the wheel zooms either way.
            const double before = view.camera().zoom;
            QWheelEvent zoomWheel(QPointF(50, 60), view.mapToGlobal(QPointF(50, 60)), QPoint(), QPoint(0, 120),
                                  Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&view, &zoomWheel);
            QVERIFY(zoomWheel.isAccepted());
            QCOMPARE(view.camera().zoom, before + 0.5);
        }
    }

    // Moves bunched together (a flick, a busy machine) glide no further than
    // the fastest hand would: the map is not thrown across the world.
    void bunchedMoves_glideABoundedWay() {
        MapView view;
        view.resize(400, 300);
        const LatLng start{14.2, 121.15};
        view.setCamera({start, 14, 0});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(50, 150));
        QTest::qWait(1);
        QTest::mouseMove(&view, QPoint(60, 150));
        QTest::qWait(2);
        QTest::mouseMove(&view, QPoint(350, 150));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(350, 150));
        QTRY_VERIFY_WITH_TIMEOUT(!view.isInteracting(), 3000);
        // The drag itself, and at most the longest glide at the top speed.
        const double moved = view.viewport().toScreen(start).x() - 200;
        QVERIFY2(moved >= 299 && moved <= 300 + 8.0 * 900 / 3 + 1, qPrintable(QString::number(moved)));
    }

    void polygons_holesStayEmpty() {
        MapView view;
        view.resize(200, 200);
        view.setBackgroundColor(Qt::white);
        view.setCamera({{0, 0}, 8, 0});
        MapPolygon polygon;
        polygon.points = {{-0.3, -0.3}, {-0.3, 0.3}, {0.3, 0.3}, {0.3, -0.3}};
        polygon.holes = {{{-0.1, -0.1}, {-0.1, 0.1}, {0.1, 0.1}, {0.1, -0.1}}};
        polygon.fillColor = Qt::blue;
        polygon.borderWidth = 0;
        auto *layer = new PolygonLayer;
        layer->setPolygons({polygon});
        view.addLayer(layer);
        const QImage image = view.grab().toImage();
        QCOMPARE(image.pixelColor(100, 100), QColor(Qt::white));
        const QPoint filled = view.viewport().toScreen({0.2, 0.2}).toPoint();
        QCOMPARE(image.pixelColor(filled), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
    }

    // A frame in which only the markers changed shows the layers beneath them
    // from a picture kept of them, the very frame painting them would give;
    // any change of those layers or of the view paints them again.
    void keptPicture_standsForTheLayersBeneathMarkers_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("basemapPainted");
        QTest::newRow("markers only") << QString() << false;
        QTest::newRow("camera") << QStringLiteral("camera") << true;
        QTest::newRow("size") << QStringLiteral("size") << true;
        QTest::newRow("background") << QStringLiteral("background") << true;
        QTest::newRow("basemap") << QStringLiteral("basemap") << true;
        QTest::newRow("boundaries") << QStringLiteral("boundaries") << true;
        QTest::newRow("boundaries hidden") << QStringLiteral("hidden") << true;
        QTest::newRow("layer added beneath") << QStringLiteral("added") << true;
        QTest::newRow("basemap not steady") << QStringLiteral("unsteady") << true;
    }
    void keptPicture_standsForTheLayersBeneathMarkers() {
        QFETCH(QString, change);
        QFETCH(bool, basemapPainted);
        LayeredMap map;
        MapView &view = map.view;
        StateLayer *basemap = map.basemap, *boundaries = map.boundaries, *markers = map.markers;
        // The second frame at a camera keeps the picture, the third shows it.
        frameOf(view);
        frameOf(view);
        markers->setColor(QColor(30, 40, 220, 200));
        int paints = basemap->paints;
        QCOMPARE(frameOf(view), paintedAfresh(view));
        QCOMPARE(basemap->paints, paints + 1);

        if (change == QLatin1String("camera")) view.setCamera({{0.002, 0}, 10, 0});
        if (change == QLatin1String("size")) view.resize(210, 150);
        if (change == QLatin1String("background")) view.setBackgroundColor(Qt::black);
        if (change == QLatin1String("basemap")) basemap->setColor(QColor(240, 230, 200));
        if (change == QLatin1String("boundaries")) boundaries->setColor(QColor(160, 40, 90, 120));
        if (change == QLatin1String("hidden")) boundaries->setVisible(false);
        if (change == QLatin1String("added")) view.addLayer(new StateLayer(MapLayer::Kind::rasterTiles, QColor(0, 0, 0, 90)));
        if (change == QLatin1String("unsteady")) {
            basemap->steady = false;
            basemap->setColor(QColor(240, 230, 200));
        }
        markers->setColor(QColor(20, 200, 40, 200));
        paints = basemap->paints;
        QCOMPARE(frameOf(view), paintedAfresh(view));
        QCOMPARE(basemap->paints, paints + (basemapPainted ? 2 : 1));
    }

    // At any pixel ratio, whole or not, and wherever the view starts on the
    // device, on a pixel or between two, a frame in which only the markers
    // changed shows the layers beneath them from the kept picture, and the
    // very pixels a view painting every layer gives, to its last row and column.
    void keptPicture_pixelForPixelAtAnyRatio_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("at");
        const auto add = [](qreal ratio, QSize size, QPoint at) {
            QTest::addRow("%g, %dx%d at %d,%d", ratio, size.width(), size.height(), at.x(), at.y()) << ratio << size << at;
        };
        for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0})
            for (const QPoint at : {QPoint(), QPoint(3, 57)}) add(ratio, {201, 151}, at);
        for (const qreal ratio : {1.25, 1.5})
            for (const QSize size : {QSize(1366, 768), QSize(1283, 801)})
                for (const QPoint at : {QPoint(), QPoint(3, 57)}) add(ratio, size, at);
    }
    void keptPicture_pixelForPixelAtAnyRatio() {
        QFETCH(qreal, ratio);
        QFETCH(QSize, size);
        QFETCH(QPoint, at);
        LayeredMap kept(size), fresh(size);
        frameAt(kept.view, ratio, at);
        frameAt(kept.view, ratio, at);
        for (LayeredMap *map : {&kept, &fresh}) map->markers->setColor(QColor(30, 40, 220, 200));
        const int paints = kept.basemap->paints;
        const QImage shown = frameAt(kept.view, ratio, at);
        QCOMPARE(kept.basemap->paints, paints);
        QCOMPARE(shown, frameAt(fresh.view, ratio, at));
        QCOMPARE(fresh.basemap->paints, 1);
    }

    // Layers that change with every refresh (boundaries coloured by the
    // readings) leave a picture of those beneath them that do not.
    void keptPicture_holdsTheLayersThatStayed() {
        LayeredMap map;
        MapView &view = map.view;
        StateLayer *basemap = map.basemap, *boundaries = map.boundaries, *markers = map.markers;
        frameOf(view);
        for (int refresh = 0; refresh < 4; ++refresh) {
            boundaries->setColor(QColor(40 + 50 * refresh, 160, 90, 120));
            markers->setColor(QColor(220, 40 + 50 * refresh, 40, 200));
            const int paints = basemap->paints;
            QCOMPARE(frameOf(view), paintedAfresh(view));
            QCOMPARE(basemap->paints - paints, refresh == 0 ? 2 : 1);
        }
        // A frame painted only in part, or onto a surface of another kind,
        // shows the same.
        boundaries->setColor(Qt::transparent);
        QImage part(view.size(), QImage::Format_RGB32);
        part.fill(Qt::white);
        view.render(&part, QPoint(20, 20), QRegion(20, 20, 50, 50), QWidget::DrawWindowBackground);
        QImage expected = paintedAfresh(view);
        QCOMPARE(part.copy(20, 20, 50, 50), expected.copy(20, 20, 50, 50));
        QImage other(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&other, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        QCOMPARE(other.convertToFormat(QImage::Format_RGB32), paintedAfresh(view));
    }

    // The boundaries' picture arrives after the view has kept the basemap's
    // (their first frame at a view draws them straight): once it shows, the
    // frames in which only markers change take the boundaries from the kept
    // picture too, and show what painting every layer shows. A refresh that
    // recolours the boundaries paints them, not the basemap, again.
    void keptPicture_takesInTheBoundariesOnceTheirPictureShows() {
        BoundaryMap map;
        QVERIFY(map.settle());
        // A frame after a marker change: the boundaries' and the basemap's
        // paints in it, and whether it shows what painting every layer shows.
        const auto markersOnly = [&] {
            map.markersChange();
            const int paints = map.boundaries->paints, basemapPaints = map.basemap->paints;
            const QImage shown = frameOf(map.view);
            std::tuple frame(map.boundaries->paints - paints, map.basemap->paints - basemapPaints, false);
            std::get<2>(frame) = shown == paintedAfresh(map.view);
            return frame;
        };
        for (int frame = 0; frame < 3; ++frame) QCOMPARE(markersOnly(), std::tuple(0, 0, true));
        QSignalSpy prepared(map.boundaries, &PolygonLayer::prepared);
        const QList<MapPolygon> recoloured{squareWithHole(QColor(30, 160, 60, 160))};
        map.boundaries->prepare(recoloured);
        QVERIFY(prepared.wait());
        map.boundaries->setPolygons(recoloured);
        // Painted in the refresh's frame and taken into the picture by the next.
        QCOMPARE(markersOnly(), std::tuple(1, 0, true));
        QCOMPARE(markersOnly(), std::tuple(1, 0, true));
        QCOMPARE(markersOnly(), std::tuple(0, 0, true));
    }

    // Whatever changes what the boundaries show after the picture kept them
    // shows in the next frame, as painting every layer afresh shows it.
    void keptPicture_boundaryChangesShowAtOnce_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("new polygons") << QStringLiteral("polygons");
        QTest::newRow("basemap beneath them") << QStringLiteral("basemap");
        QTest::newRow("recoloured, drawn ahead") << QStringLiteral("prepared");
        QTest::newRow("emptied") << QStringLiteral("emptied");
        QTest::newRow("hidden") << QStringLiteral("hidden");
        QTest::newRow("zoomed, picture comes later") << QStringLiteral("zoom");
        QTest::newRow("picture drawn about another centre") << QStringLiteral("recentred");
    }
    void keptPicture_boundaryChangesShowAtOnce() {
        QFETCH(QString, change);
        BoundaryMap map;
        PolygonLayer *boundaries = map.boundaries;
        QVERIFY(map.settle());
        const QList<MapPolygon> recoloured{squareWithHole(QColor(30, 160, 60, 160))};
        if (change == QLatin1String("polygons")) boundaries->setPolygons({squareWithHole(QColor(30, 60, 200, 90))});
        if (change == QLatin1String("prepared") || change == QLatin1String("basemap")) {
            QSignalSpy prepared(boundaries, &PolygonLayer::prepared);
            boundaries->prepare(recoloured);
            QVERIFY(prepared.wait());
            boundaries->setPolygons(recoloured);
        }
        if (change == QLatin1String("basemap")) {
            // Once the recoloured boundaries joined the picture again, the
            // view holds the basemap's picture apart as well.
            map.markersChange();
            frameOf(map.view);
            map.markersChange();
            frameOf(map.view);
            map.basemap->setColor(QColor(240, 230, 200));
        }
        if (change == QLatin1String("emptied")) boundaries->setPolygons({});
        if (change == QLatin1String("hidden")) boundaries->setVisible(false);
        if (change == QLatin1String("zoom")) {
            // Scaled from the last zoom's picture until a moment without
            // another zoom has the new one drawn.
            map.view.setCamera({{0, 0}, 10.4, 0});
            QSignalSpy changed(boundaries, &MapLayer::changed);
            frameOf(map.view);
            QVERIFY(!boundaries->isPictureSteady());
            QVERIFY(QTest::qWaitFor([&] {
                map.markersChange();
                frameOf(map.view);
                return !changed.isEmpty();
            }, 10000));
        }
        if (change == QLatin1String("recentred")) {
            // A pan beyond the picture asks for one of the new view; back
            // within the old picture meanwhile, the view keeps that one, and
            // the new picture, which holds this view too, then takes its
            // place, drawn a fraction of a pixel apart.
            const MapViewport home = map.view.viewport();
            map.view.setCamera({home.toLatLng(QPointF(120 + 100.74, 85)), 10, 0});
            frameOf(map.view);
            QVERIFY(boundaries->isDrawingPicture());
            map.view.setCamera({home.toLatLng(QPointF(120 + 50.37, 85)), 10, 0});
            frameOf(map.view);
            map.markersChange();
            frameOf(map.view);
            QVERIFY(boundaries->isPictureSteady());
            QVERIFY(QTest::qWaitFor([&] { return !boundaries->isDrawingPicture(); }, 10000));
        }
        map.markersChange();
        QCOMPARE(frameOf(map.view), paintedAfresh(map.view));
    }

    // The kept picture's image is made on a worker while the view moves; the
    // picture kept in it is the very frame painting the layers gives, and an
    // image made for a size the view has left is not used.
    void keptPicture_inAnImageMadeAhead_data() {
        QTest::addColumn<bool>("resized");
        QTest::newRow("same size") << false;
        QTest::newRow("resized meanwhile") << true;
    }
    void keptPicture_inAnImageMadeAhead() {
        QFETCH(bool, resized);
        LayeredMap map;
        MapView &view = map.view;
        frameOf(view);
        if (resized) view.resize(230, 140);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        frameOf(view);
        frameOf(view);
        map.markers->setColor(QColor(30, 40, 220, 200));
        const int paints = map.basemap->paints;
        QCOMPARE(frameOf(view), paintedAfresh(view));
        QCOMPARE(map.basemap->paints, paints + 1);
    }

    // An animated move tells the layers where it ends, and ends exactly there,
    // so that what they got ready for that view fits it.
    void animatedMove_tellsLayersItsGoal_data() {
        QTest::addColumn<QString>("move");
        QTest::newRow("fit") << QStringLiteral("fit");
        QTest::newRow("double click") << QStringLiteral("click");
    }
    void animatedMove_tellsLayersItsGoal() {
        QFETCH(QString, move);
        LayeredMap map;
        MapView &view = map.view;
        QSignalSpy finished(&view, &MapView::interactionFinished);
        if (move == QLatin1String("fit")) {
            view.moveCamera({{0.013, 0.021}, 12.37, 0}, 60);
        } else {
            QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(150, 40));
        }
        QCOMPARE(map.basemap->prepared.size(), 1);
        QCOMPARE(map.boundaries->prepared, map.basemap->prepared);
        const MapCamera goal = map.basemap->prepared.first();
        QVERIFY(finished.wait());
        if (move == QLatin1String("fit")) {
            QCOMPARE(goal, view.constrained({{0.013, 0.021}, 12.37, 0}));
            QCOMPARE(view.camera(), goal);
        } else {
            // Each step keeps the point under the pointer: the end differs
            // from the goal by rounding at most.
            QCOMPARE(view.camera().zoom, goal.zoom);
            QVERIFY(std::abs(view.viewport().toScreen(goal.center).x() - 100) < 0.01);
            QVERIFY(std::abs(view.viewport().toScreen(goal.center).y() - 75) < 0.01);
        }
    }

    void tilesCovering_viewport() {
        const MapViewport viewport({{0, 0}, 2, 0}, QSizeF(256, 256));
        const auto tiles = tilesCovering(viewport, 2);
        QCOMPARE(tiles.size(), 4);
        QVERIFY(tiles.contains(TileId{2, 1, 1}) && tiles.contains(TileId{2, 2, 2}));
        QCOMPARE(TileId({5, 10, 11}).parent(2), (TileId{3, 2, 2}));
    }
};

QTEST_MAIN(TestMapView)
#include "tst_map_view.moc"
