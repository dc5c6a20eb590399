#pragma once

#include <QString>

#include <functional>

namespace tovran {

// Shows a folder in the desktop's file manager, as a saved download offers.
// Tests put a handler of their own in its place, so nothing opens.
class FolderOpener {
public:
    using Handler = std::function<void(const QString &folder)>;

    static void open(const QString &folder);
    // None restores the desktop's file manager.
    static void setHandler(Handler handler);
};

} // namespace tovran
