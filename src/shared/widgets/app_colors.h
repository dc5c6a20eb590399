#pragma once

#include <QColor>

class QWidget;

namespace tovran {

// The semantic colours the shared screens paint with, for the brightness in
// force where a widget sits.
struct UiColors {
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
    QColor background;
    QColor inputFill;
    QColor onPrimary;
    bool isDark = false;

    static UiColors light();
    static UiColors dark();
};

class AppColors {
public:
    static bool isDark(const QWidget *widget);
    static UiColors ui(const QWidget *widget);
    static QColor snackBarBackground(const QWidget *widget);
};

} // namespace tovran
