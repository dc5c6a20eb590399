#pragma once

#include "features/operations_center/models/operations_center_detached_widget_request.h"

#include <QWidget>

namespace tovran {

// The roots of the operations center's further windows. They never talk to
// the backend and start no session.

// Proves that a further window can open, with its own id.
class OperationsCenterSecondarySmokeApp : public QWidget {
    Q_OBJECT
public:
    static const QString heading;
    static const QString instructions;
    static const QString closingNote;
    static constexpr int maxCardWidth = 680;

    explicit OperationsCenterSecondarySmokeApp(const QString &windowId, QWidget *parent = nullptr);
};

// Shown when a detached-tile window cannot read what it should display.
class OperationsCenterDetachedWidgetLaunchErrorApp : public QWidget {
    Q_OBJECT
public:
    static const QString message;
    explicit OperationsCenterDetachedWidgetLaunchErrorApp(QWidget *parent = nullptr);
};

// One operations-center tile on a wall display, fed by the main window.
class OperationsCenterDetachedWidgetApp : public QWidget {
    Q_OBJECT
public:
    explicit OperationsCenterDetachedWidgetApp(OperationsCenterDetachedWidgetRequest request,
                                               QWidget *parent = nullptr);
    const OperationsCenterDetachedWidgetRequest &request() const { return request_; }

private:
    OperationsCenterDetachedWidgetRequest request_;
};

} // namespace tovran
