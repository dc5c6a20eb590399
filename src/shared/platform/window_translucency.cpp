#include "shared/platform/window_translucency.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(TOVRAN_HAS_XCB) && QT_CONFIG(xcb)
#include <QByteArray>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace tovran {

namespace {

std::function<bool(const QWidget *)> &overrideAnswer() {
    static std::function<bool(const QWidget *)> answer;
    return answer;
}

#if defined(TOVRAN_HAS_XCB) && QT_CONFIG(xcb)
// The X screen number the connection was opened on: the part after the dot
// of the display name (":0.1" is screen 1), 0 when it has none.
int defaultScreenNumber(int screens) {
    if (screens <= 1) return 0;
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (dot < 0) return 0;
    bool ok = false;
    const int number = display.mid(dot + 1).toInt(&ok);
    return ok && number >= 0 && number < screens ? number : 0;
}

// A compositing manager announces itself by owning the selection
// _NET_WM_CM_S<screen> (EWMH).
bool x11CompositingManagerRuns() {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection)) return false;
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(defaultScreenNumber(screens));
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()),
                              nullptr);
    if (!atom) return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    // No such atom: nothing has ever claimed the selection on this display.
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner) return false;
    const bool owned = owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
}
#endif

bool platformComposites() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) return true;
#if defined(TOVRAN_HAS_XCB) && QT_CONFIG(xcb)
    if (platform == QLatin1String("xcb")) return x11CompositingManagerRuns();
#endif
    // Offscreen, framebuffer and unknown platforms: an opaque window is always safe.
    return false;
#endif
}

} // namespace

bool translucentWindowsComposited(const QWidget *window) {
    if (const auto &answer = overrideAnswer()) return answer(window);
    return platformComposites();
}

void setTranslucentWindowsCompositedOverride(std::function<bool(const QWidget *)> answer) {
    overrideAnswer() = std::move(answer);
}

} // namespace tovran
