/*
 * Holds the one clipboard object the program shares and the Qt implementation behind it. Passing
 * null to setShared() installs a new QtClipboard, so shared() hands out a usable object even after
 * a test drops its fake.
 */
#include "core/platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tovran {

namespace {
std::shared_ptr<Clipboard> &sharedClipboard() {
    static std::shared_ptr<Clipboard> clipboard = std::make_shared<QtClipboard>();
    return clipboard;
}
} // namespace

std::shared_ptr<Clipboard> Clipboard::shared() { return sharedClipboard(); }

void Clipboard::setShared(std::shared_ptr<Clipboard> clipboard) {
    sharedClipboard() = clipboard ? std::move(clipboard) : std::make_shared<QtClipboard>();
}

bool QtClipboard::writeText(const QString &text) {
    // QGuiApplication owns this object, so it is not deleted here.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(text);
    // Some platforms refuse silently: read it back to tell.
    return clipboard->text() == text;
}

} // namespace tovran
