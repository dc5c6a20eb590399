#pragma once

#include "shared/theme/app_color_scheme.h"
#include "shared/theme/app_text_theme.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/theme/readable_color.h"

#include <QList>
#include <QPalette>
#include <QString>

class QWidget;

namespace tovran {

// What a widget is, for the generated style sheet, where its class alone does
// not say: a plain QPushButton is the filled button, a QToolButton the icon
// button, and text fields, check boxes, menus and tool bars are styled by class.
enum class AppWidgetRole { none, outlinedButton, textButton, chip, snackBar, divider, card };

// A text colour and a background the theme draws it on.
struct AppTextPair {
    QString name;
    QColor text;
    QColor background;
};

// One complete theme: colours, text styles, and what they become in Qt.
struct AppThemeData {
    bool isDark = false;
    AppThemeInputs inputs;
    AppColorScheme scheme;
    AppTextTheme textTheme;
    AppUiTheme ui;
    QColor filledButtonForeground;
    QColor snackBarBackground;
    QColor snackBarForeground;

    QPalette palette() const;
    // Every pairing of a text colour with a background that screens draw:
    // each must stay readable (4.5:1) whenever a colour is changed.
    QList<AppTextPair> textPairs() const;
    QString styleSheet() const;
};

class AppTheme {
public:
    static const AppThemeData &lightTheme();
    static const AppThemeData &darkTheme();
    static const AppThemeData &theme(bool dark);

    // Once per process, before the first window: the Fusion base style (the
    // style sheets are written against it) and the application's font.
    static void prepareApplication();

    // Themes one top-level window, its children and the dialogs and menus it
    // opens. The application palette is left alone: it keeps reporting the
    // desktop's own brightness, which the system choice follows.
    static void apply(QWidget *window, const AppThemeData &theme);

    // The theme applied to the nearest themed ancestor of `widget`; a widget
    // outside any themed window goes by the brightness of its own palette.
    static const AppThemeData &of(const QWidget *widget);
    static bool isDarkAt(const QWidget *widget);
    // A surface painted dark in both themes: what it holds reads the dark
    // theme's tokens (the focus ring among them), so it stays as visible
    // there in the light theme as in the dark. Pop-ups it opens keep the
    // window's theme.
    static void keepDark(QWidget *surface);

    static void setRole(QWidget *widget, AppWidgetRole role);
    // Marks a text field as holding an invalid value (error border).
    static void setFieldError(QWidget *widget, bool hasError);

    static constexpr qreal controlRadius = 4;
    static constexpr qreal panelRadius = 6;
    static constexpr qreal checkBoxRadius = 3;
};

} // namespace tovran
