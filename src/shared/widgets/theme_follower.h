#pragma once

#include <functional>

class QWidget;

namespace tovran {

struct AppUiTheme;

// Runs `apply` with the theme in force where `widget` sits, now and whenever
// that theme changes (the widget moves into a window, the window's theme is
// switched): for a widget that takes theme colours into a style sheet or an
// icon. `apply` may set a style sheet; it runs again only for another theme.
void followTheme(QWidget *widget, std::function<void(const AppUiTheme &)> apply);

} // namespace tovran
