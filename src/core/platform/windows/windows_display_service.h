#pragma once

#include "core/platform/windows/windows_display_info.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>

class QScreen;

namespace tovran {

// A raw display as the desktop reports it, before it becomes a record.
struct PlatformDisplay {
    QString id;
    std::optional<QString> name;
    QSizeF size;
    std::optional<QPointF> visiblePosition;
    std::optional<QSizeF> visibleSize;
    std::optional<double> scaleFactor;
};

// Lists the displays and reports changes of their arrangement.
class WindowsDisplayService : public QObject {
    Q_OBJECT
public:
    using TopologyChangedHandler = std::function<void(const QString &eventType)>;

    explicit WindowsDisplayService(QObject *parent = nullptr);
    ~WindowsDisplayService() override;

    QList<WindowsDisplayInfo> getDisplays() const;
    void setTopologyChangedHandler(std::optional<TopologyChangedHandler> handler);
    void dispose();

    // Builds the records from what the desktop reports; the primary display is
    // the one whose id equals primaryId.
    static QList<WindowsDisplayInfo> displaysFrom(const QString &primaryId, const QList<PlatformDisplay> &displays);
    static PlatformDisplay describe(const QScreen *screen);

private:
    void connectScreen(QScreen *screen);
    void emitEvent(const QString &type);

    std::optional<TopologyChangedHandler> handler_;
    QList<QMetaObject::Connection> connections_;
};

} // namespace tovran
