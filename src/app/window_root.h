#pragma once

#include "app/tovran_aws_app.h"

#include <QCoroTask>

namespace tovran {

// Decides what a window of this program runs, from its launch argument: the
// main application, or one of the operations center's further windows.
class WindowRoot {
public:
    enum class Kind { mainApplication, smokeTest, detachedWidget, detachedWidgetLaunchError };

    // Builds the window `windowId` ("0" is the main window) and its root.
    // The main window's application is returned so main can keep it alive.
    static QCoro::Task<Kind> start(QString windowId, TovranAwsAppOptions options = TovranAwsAppOptions());

    // Further windows are started through the same choice when created.
    static void installFurtherWindowFactory(TovranAwsAppOptions options = TovranAwsAppOptions());
};

} // namespace tovran
