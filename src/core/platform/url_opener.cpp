/*
 * Shares one object that passes addresses to the desktop. Null given to setShared() brings back a
 * new QtUrlOpener.
 */
#include "core/platform/url_opener.h"

#include <QDesktopServices>

namespace tovran {

namespace {
std::shared_ptr<UrlOpener> &sharedOpener() {
    static std::shared_ptr<UrlOpener> opener = std::make_shared<QtUrlOpener>();
    return opener;
}
} // namespace

std::shared_ptr<UrlOpener> UrlOpener::shared() { return sharedOpener(); }

void UrlOpener::setShared(std::shared_ptr<UrlOpener> opener) {
    sharedOpener() = opener ? std::move(opener) : std::make_shared<QtUrlOpener>();
}

bool QtUrlOpener::openExternal(const QUrl &url) {
    // Empty or malformed addresses are reported as failures without asking the system.
    if (!url.isValid() || url.isEmpty()) return false;
    return QDesktopServices::openUrl(url);
}

} // namespace tovran
