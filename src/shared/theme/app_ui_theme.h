#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace tovran {

struct AppColorScheme;

// The semantic colours every screen paints with. Danger, warning, success and
// selected carry meaning, so screens use these tokens rather than colours of
// their own.
struct AppUiTheme {
    QColor panel;
    QColor panelMuted;
    QColor panelRaised;
    QColor panelStrong;
    QColor text;
    QColor textMuted;
    QColor primary;
    QColor selected;
    QColor onSelected;
    QColor border;
    QColor borderStrong;
    QColor danger;
    QColor dangerSurface;
    QColor warning;
    QColor warningSurface;
    QColor success;
    bool isDark = false;

    // Warning and success follow the scheme's brightness, never the stored choice.
    static AppUiTheme fromScheme(const AppColorScheme &scheme);
    static AppUiTheme light();
    static AppUiTheme dark();

    // The tokens of the theme in force where `widget` sits: main and detached
    // windows can differ, so this looks at the widget's own window.
    static AppUiTheme of(const QWidget *widget);

    // Names every token: a picture kept by what it shows is painted again
    // when this changes.
    QString key() const;
};

} // namespace tovran
