/*
 * Opens a folder through one process-wide handler when one is set, otherwise as a local file URL
 * handed to the desktop; an empty handler clears the override.
 */
#include "shared/platform/folder_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace tovran {

namespace {
FolderOpener::Handler &handler() {
    static FolderOpener::Handler current;
    return current;
}
} // namespace

void FolderOpener::open(const QString &folder) {
    if (handler()) {
        handler()(folder);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void FolderOpener::setHandler(Handler replacement) { handler() = std::move(replacement); }

} // namespace tovran
