/*
 * Turns Qt's screens into sorted display records and tells one handler when their arrangement
 * changes. getDisplays takes a new snapshot on each call: describe reads a screen, and
 * displaysFrom builds the records from plain data. Notification depends on connections_, which
 * setTopologyChangedHandler drops and rebuilds as a whole. The handler receives only an event
 * name, so it has to call getDisplays to learn the new arrangement.
 */
#include "core/platform/windows/windows_display_service.h"

#include <QGuiApplication>
#include <QScreen>

namespace tovran {

WindowsDisplayService::WindowsDisplayService(QObject *parent) : QObject(parent) {}

WindowsDisplayService::~WindowsDisplayService() { dispose(); }

PlatformDisplay WindowsDisplayService::describe(const QScreen *screen) {
    PlatformDisplay display;
    display.id = screen->name();
    // A blank model gives way to the screen's name. If that is empty as well, the display's name
    // stays unset.
    const QString name = screen->model().trimmed().isEmpty() ? screen->name() : screen->model();
    if (!name.isEmpty()) display.name = name;
    display.size = screen->geometry().size();
    display.visiblePosition = screen->availableGeometry().topLeft();
    display.visibleSize = screen->availableGeometry().size();
    display.scaleFactor = screen->devicePixelRatio();
    return display;
}

QList<WindowsDisplayInfo> WindowsDisplayService::displaysFrom(const QString &primaryId,
                                                              const QList<PlatformDisplay> &displays) {
    QList<WindowsDisplayInfo> records;
    for (const auto &display : displays) {
        // Position and size fall back separately. A 1920 by 1080 display that reports neither gets
        // a work area of 1920 by 1080 at 0,0.
        const QPointF origin = display.visiblePosition.value_or(QPointF(0, 0));
        const QSizeF visible = display.visibleSize.value_or(display.size);
        records << WindowsDisplayInfo(display.id, display.name, display.size.width(), display.size.height(), origin.x(),
                                      origin.y(), visible.width(), visible.height(), display.scaleFactor,
                                      display.id == primaryId);
    }
    return WindowsDisplayInfo::sortedForListing(records);
}

QList<WindowsDisplayInfo> WindowsDisplayService::getDisplays() const {
    const QScreen *primary = QGuiApplication::primaryScreen();
    QList<PlatformDisplay> displays;
    QString primaryId;
    const auto screens = QGuiApplication::screens();
    for (qsizetype index = 0; index < screens.size(); ++index) {
        PlatformDisplay display = describe(screens.at(index));
        // Some platforms leave screens unnamed; a display record needs an id,
        // and one that tells the displays apart.
        if (display.id.trimmed().isEmpty()) display.id = QStringLiteral("screen-%1").arg(index + 1);
        // This has to follow the replacement of a blank id, because displaysFrom finds the primary
        // display by id: an unnamed second screen must be "screen-2" on both sides.
        if (screens.at(index) == primary) primaryId = display.id;
        displays << display;
    }
    return displaysFrom(primaryId, displays);
}

void WindowsDisplayService::emitEvent(const QString &type) {
    if (handler_ && !type.isEmpty()) (*handler_)(type);
}

void WindowsDisplayService::connectScreen(QScreen *screen) {
    connections_ << connect(screen, &QScreen::geometryChanged, this, [this] { emitEvent(QStringLiteral("display-metrics-changed")); });
    connections_ << connect(screen, &QScreen::availableGeometryChanged, this,
                            [this] { emitEvent(QStringLiteral("display-metrics-changed")); });
}

void WindowsDisplayService::setTopologyChangedHandler(std::optional<TopologyChangedHandler> handler) {
    // Without this step a second call would leave the old connections beside the new ones, and
    // each change would reach the handler twice.
    for (const auto &connection : connections_) disconnect(connection);
    connections_.clear();
    handler_ = std::move(handler);
    if (!handler_) return;
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app) return;
    // The loop at the end covers only the screens present now, so a screen added later gets its
    // geometry connections here, before the event goes out.
    connections_ << connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        connectScreen(screen);
        emitEvent(QStringLiteral("display-added"));
    });
    // Qt ends a removed screen's connections when the QScreen is destroyed. Their handles stay in
    // the list until the next handler change, where disconnecting them has no effect.
    connections_ << connect(app, &QGuiApplication::screenRemoved, this,
                            [this](QScreen *) { emitEvent(QStringLiteral("display-removed")); });
    connections_ << connect(app, &QGuiApplication::primaryScreenChanged, this,
                            [this](QScreen *) { emitEvent(QStringLiteral("display-metrics-changed")); });
    for (QScreen *screen : QGuiApplication::screens()) connectScreen(screen);
}

void WindowsDisplayService::dispose() { setTopologyChangedHandler(std::nullopt); }

} // namespace tovran
