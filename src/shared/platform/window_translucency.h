#pragma once

#include <functional>

class QWidget;

namespace tovran {

// Whether the desktop blends a see-through top-level window with what lies
// under it. Windows, macOS and Wayland always compose; an X11 desktop does so
// only while a compositing manager runs, and without one the see-through
// parts of a window show as solid black. Asked afresh each time, since a
// compositing manager may start or stop while the program runs.
bool translucentWindowsComposited(const QWidget *window);

// Replaces the answer (tests); an empty function restores the platform's.
void setTranslucentWindowsCompositedOverride(std::function<bool(const QWidget *)> answer);

} // namespace tovran
