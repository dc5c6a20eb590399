#pragma once

#include "core/platform/windows/windows_display_info.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tovran {

class WindowsDisplayService;

// The displays the desktop reports now, kept current as they are plugged,
// unplugged or rearranged. Refreshes may overlap; only the newest one may
// publish its list, its failure or its end, so a slow, older answer never
// replaces a newer list. A failed refresh keeps the last good list.
class OperationsCenterDisplayTopologyController : public QObject {
    Q_OBJECT
public:
    using DisplayReader = std::function<QCoro::Task<QList<WindowsDisplayInfo>>()>;

    static inline const QString failureMessage = QStringLiteral("Windows display topology could not be retrieved.");

    // `reader` stands in for the display service's own listing (tests).
    explicit OperationsCenterDisplayTopologyController(DisplayReader reader = {}, QObject *parent = nullptr);
    ~OperationsCenterDisplayTopologyController() override;

    // Listens for display changes and reads the displays once; ignored when
    // started before or disposed.
    QCoro::Task<void> start();
    QCoro::Task<void> refresh(QString reason = QStringLiteral("manual-refresh"));
    // A display change as the display service reports it.
    void handleTopologyEvent(const QString &eventName);
    void dispose();

    const QList<WindowsDisplayInfo> &displays() const { return displays_; }
    qsizetype displayCount() const { return displays_.size(); }
    bool isRefreshing() const { return isRefreshing_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    const std::optional<QString> &lastReason() const { return lastReason_; }
    int generation() const { return generation_; }
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    void notify();

    WindowsDisplayService *service_;
    DisplayReader reader_;
    QList<WindowsDisplayInfo> displays_;
    bool isRefreshing_ = false;
    std::optional<QString> errorMessage_;
    std::optional<QString> lastReason_;
    int generation_ = 0;
    bool started_ = false;
    bool disposed_ = false;
};

} // namespace tovran
