/*
 * Builds the light and dark themes from their base colours and puts them on windows as a palette,
 * a font and a style sheet. Applying a theme also marks the window with a property; a lookup
 * climbs from a widget to the nearest mark to find which theme holds there, so no widget stores
 * its own. Roles and field errors are properties too, matched by selectors in the style sheet. An
 * event filter on the application brings the palette to styled widgets that join a themed window
 * later. The application has to exist before its style and font are prepared.
 */
#include "shared/theme/app_theme.h"


#include <QApplication>
#include <QChildEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace tovran {

namespace {

// Dynamic property names. The role and error names are spelled out again in the style sheet's
// selectors, so a change here has to be made there as well; the theme and kept-dark names are read
// back only through these constants.
constexpr const char *themeProperty = "tovranTheme";
constexpr const char *keptDarkProperty = "tovranKeptDark";
constexpr const char *roleProperty = "appRole";
constexpr const char *errorProperty = "appError";

// Works on its own copy, so the colour passed in stays opaque. The alpha runs from 0 to 1.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

// `overlay` laid over `base` at `opacity`, as an opaque colour.
QColor blend(const QColor &base, const QColor &overlay, qreal opacity) {
    // Each channel moves from base towards overlay by the opacity. White at 0.08 over the light
    // primary (29, 78, 216) gives (47, 92, 219). The alpha of both colours is ignored.
    const auto mix = [opacity](int a, int b) { return qRound(a + (b - a) * opacity); };
    return QColor(mix(base.red(), overlay.red()), mix(base.green(), overlay.green()),
                  mix(base.blue(), overlay.blue()));
}

// The hex form carries no alpha, so a translucent colour has to be written as rgba, with alpha as
// a whole number from 0 to 255. An alpha of 0.08 is written as 20.
QString css(const QColor &color) {
    if (color.alpha() == 255) return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Style sheet font sizes in points, matching appFont().
QString pt(qreal logicalPixels) { return QString::number(logicalPixels * 0.75) + QStringLiteral("pt"); }

// The scheme has to be filled before the ui colours, which are derived from it. The remaining
// fields come straight from the inputs or from constants chosen by brightness.
AppThemeData build(const AppThemeInputs &inputs) {
    AppThemeData t;
    t.isDark = inputs.isDark;
    t.inputs = inputs;
    t.scheme = AppColorScheme::fromInputs(inputs);
    t.textTheme = AppTextTheme::build(inputs.text, inputs.mutedText);
    t.ui = AppUiTheme::fromScheme(t.scheme);
    // The dark theme's primary is a light blue and needs near-black text on it, while the darker
    // blue of the light theme takes white.
    t.filledButtonForeground = QColor::fromRgba(inputs.isDark ? 0xFF07111F : 0xFFFFFFFF);
    t.snackBarBackground = QColor::fromRgba(inputs.isDark ? 0xFF1E293B : 0xFF0F172A);
    // White serves both themes because the snack bar is dark in either one.
    t.snackBarForeground = QColor::fromRgba(0xFFFFFFFF);
    return t;
}

// Lightness runs from 0 to 255, so the split lies in the middle. The light theme's page colour
// comes out near 248 and the dark one's near 21.
bool colorIsDark(const QColor &color) { return color.lightness() < 128; }

// The themed window a widget belongs to: its own window, or for a dialog
// (a window of its own, a standard file dialog among them) the window that opened it.
const QWidget *themedWindowOf(const QWidget *widget) {
    // Climbs window by window, not widget by widget: from a window without a mark it goes to the
    // parent widget's window. A file dialog opened from a themed main window therefore yields the
    // main window. The widget must not be null; the result is null when no window on the way is
    // marked.
    for (const QWidget *window = widget->window(); window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        if (window->property(themeProperty).isValid()) return window;
    }
    return nullptr;
}

// Qt stops palettes at widgets under a style sheet: such a widget takes the
// application palette instead of its window's. The attribute lets palettes pass
// when they change; a widget that joins a themed window later is caught when it
// has been polished and made to take its parent's palette again (only the roles
// it set itself, or its style sheet set for it, are kept).
class ThemePropagation : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application, so it sees the events of other objects too and has to stay
    // cheap. It acts once a child has been polished, because only then is it known whether a style
    // sheet applies to it.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::ChildPolished) {
            auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child());
            // Child windows are left out, as are widgets that no style sheet touches, since those
            // inherit their palette in the ordinary way. The null check comes first because the
            // cast yields null for a child that is no widget.
            const QWidget *themed = child && !child->isWindow() && child->testAttribute(Qt::WA_StyleSheet)
                                        ? themedWindowOf(child)
                                        : nullptr;
            // The marked window is the child's own, so its parents already carry the theme's
            // palette. Setting the palette to itself looks idle, but it makes Qt resolve the roles
            // the child has not set against its parent once more.
            if (themed && themed == child->window()) {
                child->setPalette(child->palette());
            } else if (themed) {
                // In a dialog nothing of the theme reaches it: it takes the
                // theme's colours outright, keeping those it chose itself.
                QPalette palette = child->palette().resolve(themed->palette());
                // Marks every role as set by the widget. Without this, setPalette would resolve
                // the roles taken from the theme against the inherited palette again and lose
                // them.
                palette.setResolveMask(~QPalette::ResolveMask(0));
                child->setPalette(palette);
            }
        }
        // The base class returns false, so the event still reaches its receiver; the filter only
        // adds to the normal handling.
        return QObject::eventFilter(watched, event);
    }
};

// May be called any number of times, and installs one filter per application. The filter is a
// child of the application and is deleted with it; the guarded pointer then turns null, so a later
// application gets a new filter. Without an application only the attribute is set, and a later
// call installs the filter.
void ensureThemePropagation() {
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles, true);
    static QPointer<ThemePropagation> filter;
    if (!filter && qApp) {
        filter = new ThemePropagation(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace

// Lists text colours with the ground each is read on, under a readable name. The fills are worked
// out again here with the same blend the style sheet uses, not read from it, so a changed opacity
// or colour there has to be carried over by hand.
QList<AppTextPair> AppThemeData::textPairs() const {
    QList<AppTextPair> pairs;
    const std::pair<const char *, QColor> texts[] = {
        {"text", ui.text},       {"textMuted", ui.textMuted}, {"primary", ui.primary},
        {"danger", ui.danger},   {"warning", ui.warning},     {"success", ui.success},
    };
    const std::pair<const char *, QColor> backgrounds[] = {
        {"panel", ui.panel},           {"panelMuted", ui.panelMuted}, {"panelRaised", ui.panelRaised},
        {"panelStrong", ui.panelStrong}, {"background", inputs.background}, {"inputFill", inputs.inputFill},
    };
    // Crosses each text colour with each ground, which makes 36 pairs with names such as
    // "textMuted on panel". A colour added to either array is paired with the whole of the other
    // one.
    for (const auto &[textName, text] : texts) {
        for (const auto &[backgroundName, background] : backgrounds) {
            pairs.append({QStringLiteral("%1 on %2").arg(QLatin1String(textName), QLatin1String(backgroundName)), text,
                          background});
        }
    }
    // From here on the colours are paired only with the particular ground they are meant for,
    // since a full cross would include combinations that are not drawn.
    pairs.append({QStringLiteral("onSelected on selected"), ui.onSelected, ui.selected});
    pairs.append({QStringLiteral("danger on dangerSurface"), ui.danger, ui.dangerSurface});
    pairs.append({QStringLiteral("text on dangerSurface"), ui.text, ui.dangerSurface});
    pairs.append({QStringLiteral("warning on warningSurface"), ui.warning, ui.warningSurface});
    pairs.append({QStringLiteral("text on warningSurface"), ui.text, ui.warningSurface});
    // Every button kind and chip in each state the style sheet paints, on its own fill.
    pairs.append({QStringLiteral("filled button"), filledButtonForeground, inputs.primary});
    pairs.append({QStringLiteral("filled button hovered"), filledButtonForeground,
                  blend(inputs.primary, filledButtonForeground, 0.08)});
    pairs.append({QStringLiteral("filled button pressed"), filledButtonForeground,
                  blend(inputs.primary, filledButtonForeground, 0.10)});
    // The style sheet paints these hover and pressed fills as translucent text colour over a
    // transparent button. Blending the same opacity into the surface gives the solid colour that
    // the eye sees there.
    for (const auto &[name, fill] : {std::pair{"", inputs.surface},
                                     std::pair{" hovered", blend(inputs.surface, inputs.text, 0.08)},
                                     std::pair{" pressed", blend(inputs.surface, inputs.text, 0.10)}}) {
        pairs.append({QStringLiteral("outlined button%1").arg(QLatin1String(name)), inputs.text, fill});
    }
    // A text button has no fill of its own, so whatever lies beneath it shows through. That is why
    // it is also listed on the warning and danger surfaces.
    for (const auto &[name, fill] : {std::pair{"", inputs.surface},
                                     std::pair{" hovered", blend(inputs.surface, inputs.primary, 0.08)},
                                     std::pair{" pressed", blend(inputs.surface, inputs.primary, 0.10)},
                                     std::pair{" on warningSurface", ui.warningSurface},
                                     std::pair{" on dangerSurface", ui.dangerSurface}}) {
        pairs.append({QStringLiteral("text button%1").arg(QLatin1String(name)), inputs.primary, fill});
    }
    pairs.append({QStringLiteral("icon button"), inputs.mutedText, inputs.surface});
    pairs.append({QStringLiteral("icon button hovered"), inputs.mutedText, blend(inputs.surface, inputs.mutedText, 0.12)});
    pairs.append({QStringLiteral("chip"), inputs.mutedText, inputs.inputFill});
    pairs.append({QStringLiteral("chip hovered"), inputs.mutedText, blend(inputs.inputFill, inputs.mutedText, 0.08)});
    pairs.append({QStringLiteral("chip checked"), ui.onSelected, ui.selected});
    pairs.append({QStringLiteral("menu item selected"), inputs.text, blend(inputs.surface, inputs.text, 0.08)});
    pairs.append({QStringLiteral("destructive button"), ui.panel, ui.danger});
    pairs.append({QStringLiteral("onPrimary on primary"), scheme.onPrimary, scheme.primary});
    pairs.append({QStringLiteral("onPrimaryContainer on primaryContainer"), scheme.onPrimaryContainer,
                  scheme.primaryContainer});
    pairs.append({QStringLiteral("onErrorContainer on errorContainer"), scheme.onErrorContainer,
                  scheme.errorContainer});
    pairs.append({QStringLiteral("onError on error"), scheme.onError, scheme.error});
    pairs.append({QStringLiteral("snack bar"), snackBarForeground, snackBarBackground});
    // These pairs are read back from the finished palette and not from the inputs, so a role
    // reassigned in palette() shows up here by itself. Only the active group is read.
    const QPalette p = palette();
    for (const auto &[name, text, background] :
         {std::tuple{"window text", QPalette::WindowText, QPalette::Window},
          std::tuple{"field text", QPalette::Text, QPalette::Base},
          std::tuple{"placeholder", QPalette::PlaceholderText, QPalette::Base},
          std::tuple{"button text", QPalette::ButtonText, QPalette::Button},
          std::tuple{"highlighted text", QPalette::HighlightedText, QPalette::Highlight},
          std::tuple{"tool tip", QPalette::ToolTipText, QPalette::ToolTipBase}}) {
        pairs.append({QStringLiteral("palette %1").arg(QLatin1String(name)), p.color(QPalette::Active, text),
                      p.color(QPalette::Active, background)});
    }
    return pairs;
}

// Fills each role for all colour groups first and then replaces three text roles in the disabled
// group. The order matters: a later call for all groups would wipe out the disabled colours.
QPalette AppThemeData::palette() const {
    const AppThemeInputs &in = inputs;
    QPalette p;
    const auto set = [&p](QPalette::ColorRole role, const QColor &color) {
        p.setColor(QPalette::All, role, color);
    };
    set(QPalette::Window, in.background);
    set(QPalette::WindowText, in.text);
    set(QPalette::Base, in.surface);
    set(QPalette::AlternateBase, scheme.surfaceContainerLow);
    set(QPalette::Text, in.text);
    set(QPalette::PlaceholderText, in.mutedText);
    set(QPalette::Button, in.surface);
    set(QPalette::ButtonText, in.text);
    set(QPalette::BrightText, snackBarForeground);
    set(QPalette::Light, in.surface);
    set(QPalette::Midlight, in.outlineVariant);
    set(QPalette::Mid, in.outline);
    set(QPalette::Dark, in.outline);
    set(QPalette::Shadow, withAlpha(Qt::black, isDark ? 0.5 : 0.2));
    set(QPalette::Highlight, ui.selected);
    set(QPalette::HighlightedText, ui.onSelected);
    set(QPalette::Link, in.primary);
    set(QPalette::LinkVisited, in.primary);
    set(QPalette::ToolTipBase, snackBarBackground);
    set(QPalette::ToolTipText, snackBarForeground);
    // Mixed to a solid colour against the page background. In the light theme 38 percent of the
    // text colour (17, 24, 39) over (246, 248, 251) gives (159, 163, 170).
    const QColor disabledText = blend(in.background, in.text, 0.38);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    return p;
}

// Puts the sheet together block by block. A role selector and a state selector such as :hover
// weigh the same, so between them the later rule wins; the blocks for button roles therefore have
// to follow the plain button block, and moving one can change the look without any error.
QString AppThemeData::styleSheet() const {
    const AppThemeInputs &in = inputs;
    const QColor danger = scheme.error;
    // Unlike the palette's disabled text, these two stay translucent, so they adapt to the ground
    // a control lies on.
    const QColor disabledFill = withAlpha(in.text, 0.12);
    const QColor disabledText = withAlpha(in.text, 0.38);
    // A style sheet can name an image but cannot recolour it, so each brightness brings its own
    // set of icon files.
    const QString check = isDark ? QStringLiteral(":/assets/images/theme/checkbox_check_dark.svg")
                                 : QStringLiteral(":/assets/images/theme/checkbox_check_light.svg");
    const QString chevron = isDark ? QStringLiteral(":/assets/images/theme/chevron_down_dark.svg")
                                   : QStringLiteral(":/assets/images/theme/chevron_down_light.svg");
    const QString chevronUp = isDark ? QStringLiteral(":/assets/images/theme/chevron_up_dark.svg")
                                     : QStringLiteral(":/assets/images/theme/chevron_up_light.svg");

    // Each block has its own placeholders starting at %1, and a number used twice takes the same
    // value. The text field block needs twelve values and fills them in two steps: the first arg
    // call replaces %1 to %9, the second takes the lowest numbers left, %10 to %12. Adding a value
    // means keeping that split in step.
    QString s;
    s += QStringLiteral(R"(
QDialog { background-color: %1; }
QToolTip { background-color: %2; color: %3; border: none; padding: 4px 8px; }
)")
             .arg(css(in.surface), css(snackBarBackground), css(snackBarForeground));

    // Filled (and elevated) buttons: the plain QPushButton. Keyboard focus is
    // the application's ring around a button (FocusRing), not the style's box
    // drawn round its label.
    s += QStringLiteral(R"(
QPushButton {
    background-color: %1; color: %2; border: none; border-radius: 4px;
    padding: 8px 13px; min-height: 20px; font-size: %3; font-weight: 600; outline: none;
}
QPushButton:hover { background-color: %4; }
QPushButton:pressed { background-color: %5; }
QPushButton:disabled { background-color: %6; color: %7; }
)")
             .arg(css(in.primary), css(filledButtonForeground), pt(13),
                  css(blend(in.primary, filledButtonForeground, 0.08)),
                  css(blend(in.primary, filledButtonForeground, 0.10)), css(disabledFill), css(disabledText));

    // Outlined buttons keep the filled size: the 1-pixel side comes out of the padding.
    s += QStringLiteral(R"(
QPushButton[appRole="outlinedButton"] {
    background-color: transparent; color: %1; border: 1px solid %2; padding: 7px 12px;
}
QPushButton[appRole="outlinedButton"]:hover { background-color: %3; }
QPushButton[appRole="outlinedButton"]:pressed { background-color: %4; }
QPushButton[appRole="outlinedButton"]:disabled { background-color: transparent; color: %5; border-color: %6; }
)")
             .arg(css(in.text), css(in.outline), css(withAlpha(in.text, 0.08)), css(withAlpha(in.text, 0.10)),
                  css(disabledText), css(disabledFill));

    // Font size, weight and corner radius carry over from the plain button rule. With no vertical
    // padding the minimum height is 34 pixels, against 36 for a filled button, which has 20 plus 8
    // above and below.
    s += QStringLiteral(R"(
QPushButton[appRole="textButton"] {
    background-color: transparent; color: %1; border: none; padding: 0px 10px; min-height: 34px;
}
QPushButton[appRole="textButton"]:hover { background-color: %2; }
QPushButton[appRole="textButton"]:pressed { background-color: %3; }
QPushButton[appRole="textButton"]:disabled { background-color: transparent; color: %4; }
)")
             .arg(css(in.primary), css(withAlpha(in.primary, 0.08)), css(withAlpha(in.primary, 0.10)),
                  css(disabledText));

    // Thin scroll bars without arrow buttons, as in the rest of the look.
    s += QStringLiteral(R"(
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 1px; border: none; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 1px 2px; border: none; }
QScrollBar::handle:vertical { background-color: %1; border-radius: 4px; min-height: 32px; }
QScrollBar::handle:horizontal { background-color: %1; border-radius: 4px; min-width: 32px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background-color: %2; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
)")
             .arg(css(withAlpha(in.text, 0.28)), css(withAlpha(in.text, 0.45)));

    // Icon buttons.
    s += QStringLiteral(R"(
QToolButton {
    background-color: transparent; color: %1; border: none; border-radius: 4px;
    padding: 6px; min-width: 22px; min-height: 22px;
}
QToolButton:hover { background-color: %2; }
QToolButton:pressed, QToolButton:checked { background-color: %3; }
QToolButton:disabled { color: %4; }
QLineEdit QToolButton { padding: 0px; min-width: 0px; min-height: 0px; }
)")
             .arg(css(in.mutedText), css(withAlpha(in.mutedText, 0.08)), css(withAlpha(in.mutedText, 0.12)),
                  css(disabledText));

    // Covers labels as well as buttons, so a chip that cannot be clicked looks the same. The zero
    // minimum height lifts the 20 pixels set for plain buttons. The checked rule stands after the
    // hover rule and so wins when the pointer is over a checked chip.
    s += QStringLiteral(R"(
QPushButton[appRole="chip"], QLabel[appRole="chip"] {
    background-color: %1; color: %2; border: 1px solid %3; border-radius: 4px;
    padding: 4px 7px; min-height: 0px; font-size: %4; font-weight: 600;
}
QPushButton[appRole="chip"]:hover { background-color: %5; }
QPushButton[appRole="chip"]:checked { background-color: %6; color: %7; }
)")
             .arg(css(in.inputFill), css(in.mutedText), css(in.outlineVariant), pt(12),
                  css(blend(in.inputFill, in.mutedText, 0.08)), css(ui.selected), css(ui.onSelected));

    // Text fields: dense and filled, borders only change colour on focus and error.
    s += QStringLiteral(R"(
QLineEdit, QPlainTextEdit[readOnly="false"], QTextEdit[readOnly="false"], QAbstractSpinBox, QComboBox {
    background-color: %1; color: %2; border: 1px solid %3; border-radius: 4px;
    padding: 10px 11px; font-size: %4;
    selection-background-color: %5; selection-color: %6;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus { border-color: %7; }
QLineEdit[appError="true"], QPlainTextEdit[appError="true"], QTextEdit[appError="true"],
QAbstractSpinBox[appError="true"], QComboBox[appError="true"] { border-color: %8; }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled { color: %9; }
/* A long list (24 hours) opens as a scrolling list that fits the screen, not at its full height. */
QComboBox { padding-right: 30px; combobox-popup: 0; }
QComboBox::drop-down {
    subcontrol-origin: padding; subcontrol-position: center right; border: none; width: 30px;
}
QComboBox::down-arrow { image: url(%11); width: 12px; height: 12px; }
QAbstractSpinBox { padding-right: 28px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {
    subcontrol-origin: border; width: 26px; border: none; background-color: transparent;
}
QAbstractSpinBox::up-button { subcontrol-position: top right; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; }
QAbstractSpinBox::up-arrow { image: url(%12); width: 10px; height: 10px; }
QAbstractSpinBox::down-arrow { image: url(%11); width: 10px; height: 10px; }
QComboBox QAbstractItemView {
    background-color: %10; color: %2; border: 1px solid %3; outline: none;
    selection-background-color: %5; selection-color: %6;
}
)")
             .arg(css(in.inputFill), css(in.text), css(in.outlineVariant), pt(13), css(ui.selected),
                  css(ui.onSelected), css(in.primary), css(danger), css(disabledText))
             .arg(css(in.surface), chevron, chevronUp);

    // With its border the box measures 18 pixels: 14 plus 2 on each side. The rule for checked and
    // disabled names two states and so outweighs the single-state rules, replacing the primary
    // fill with the disabled colour.
    s += QStringLiteral(R"(
QCheckBox { spacing: 8px; }
QCheckBox::indicator {
    width: 14px; height: 14px; border: 2px solid %1; border-radius: 3px; background-color: transparent;
}
QCheckBox::indicator:checked, QCheckBox::indicator:indeterminate {
    background-color: %2; border-color: %2; image: url(%3);
}
QCheckBox::indicator:disabled { border-color: %4; }
QCheckBox::indicator:checked:disabled { background-color: %4; border-color: transparent; }
)")
             .arg(css(in.outline), css(in.primary), check, css(disabledText));

    // The selected item is tinted with translucent text colour over the menu's surface; textPairs
    // lists the same mix as a solid colour.
    s += QStringLiteral(R"(
QMenu {
    background-color: %1; color: %2; border: 1px solid %3; padding: 4px 0px; font-size: %4;
}
QMenu::item { padding: 8px 16px; background-color: transparent; }
QMenu::item:selected { background-color: %5; }
QMenu::item:disabled { color: %6; }
QMenu::separator { height: 1px; background-color: %3; margin: 4px 0px; }
)")
             .arg(css(in.surface), css(in.text), css(in.outlineVariant), pt(13), css(withAlpha(in.text, 0.08)),
                  css(disabledText));

    // Top bars: flat on the surface, 50 high.
    s += QStringLiteral(R"(
QToolBar { background-color: %1; color: %2; border: none; min-height: 50px; spacing: 6px; }
)")
             .arg(css(in.surface), css(in.text));

    // Equal minimum and maximum heights hold a divider at one pixel whatever its layout offers.
    // The role values here have to match the names written by setRole, letter for letter.
    s += QStringLiteral(R"(
QFrame[appRole="divider"] { background-color: %1; border: none; min-height: 1px; max-height: 1px; }
QFrame[appRole="card"] { background-color: %2; border: 1px solid %1; border-radius: 6px; }
QLabel[appRole="snackBar"], QFrame[appRole="snackBar"] {
    background-color: %3; color: %4; border: none; border-radius: 4px; padding: 14px 16px; font-size: %5;
}
)")
             .arg(css(in.outlineVariant), css(in.surface), css(snackBarBackground), css(snackBarForeground), pt(13));
    return s;
}

// Built on first use and kept until the program ends, so callers may hold on to the reference. The
// same goes for the dark theme.
const AppThemeData &AppTheme::lightTheme() {
    static const AppThemeData theme = build(AppThemeInputs::light());
    return theme;
}

const AppThemeData &AppTheme::darkTheme() {
    static const AppThemeData theme = build(AppThemeInputs::dark());
    return theme;
}

const AppThemeData &AppTheme::theme(bool dark) { return dark ? darkTheme() : lightTheme(); }

void AppTheme::prepareApplication() {
    ensureThemePropagation();
    // The application takes ownership of the style. Should the factory return null, the style
    // already in use stays.
    if (auto *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QApplication::setFont(appFont(13));
}

// Can be called again on the same window to change its theme, since each step replaces what the
// previous call set. A null window is ignored.
void AppTheme::apply(QWidget *window, const AppThemeData &theme) {
    if (!window) return;
    ensureThemePropagation();
    // Dialogs and menus are windows of their own; let them inherit the palette and font.
    window->setAttribute(Qt::WA_WindowPropagation);
    // The mark is set before the palette and style sheet because both make widgets react at once.
    // Code that asks for its theme while handling such a change already gets the new answer, and
    // the event filter finds the window marked.
    window->setProperty(themeProperty, theme.isDark ? QStringLiteral("dark") : QStringLiteral("light"));
    window->setPalette(theme.palette());
    window->setFont(appFont(13));
    window->setStyleSheet(theme.styleSheet());
}

// The nearest answer on the way up wins: first a surface kept dark, then a window's theme mark. A
// menu opened from a dark surface in a light window is a window itself, so the surface no longer
// counts once the climb has left the menu, and the result is light.
bool AppTheme::isDarkAt(const QWidget *widget) {
    bool inSameWindow = true;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // A surface kept dark colours what lies on it, not the pop-ups it
        // opens: those are windows of their own on the theme's ground.
        if (inSameWindow && w->property(keptDarkProperty).toBool()) return true;
        const QVariant value = w->property(themeProperty);
        if (value.isValid()) return value.toString() == QLatin1String("dark");
        // Cleared only after this widget's own properties were read, so a window that is itself
        // kept dark still counts for what lies in it.
        if (w->isWindow()) inSameWindow = false;
    }
    // Without a mark on the way up, the brightness of the widget's own window colour decides. A
    // null widget counts as light.
    if (widget) return colorIsDark(widget->palette().color(QPalette::Window));
    return false;
}

const AppThemeData &AppTheme::of(const QWidget *widget) { return theme(isDarkAt(widget)); }

// Only changes what later lookups from this surface and its children return; nothing is restyled
// or repainted here, so it belongs before they read their colours.
void AppTheme::keepDark(QWidget *surface) {
    if (surface) surface->setProperty(keptDarkProperty, true);
}

void AppTheme::setRole(QWidget *widget, AppWidgetRole role) {
    if (!widget) return;
    QString name;
    // There is no default branch, so a compiler can warn when a new role is left out. A role needs
    // both a name here and a matching rule in styleSheet().
    switch (role) {
    case AppWidgetRole::none: break;
    case AppWidgetRole::outlinedButton: name = QStringLiteral("outlinedButton"); break;
    case AppWidgetRole::textButton: name = QStringLiteral("textButton"); break;
    case AppWidgetRole::chip: name = QStringLiteral("chip"); break;
    case AppWidgetRole::snackBar: name = QStringLiteral("snackBar"); break;
    case AppWidgetRole::divider: name = QStringLiteral("divider"); break;
    case AppWidgetRole::card: name = QStringLiteral("card"); break;
    }
    // An invalid value removes the dynamic property, so with the role none no role selector
    // matches and the plain look returns.
    widget->setProperty(roleProperty, name.isEmpty() ? QVariant() : QVariant(name));
    // Property selectors are matched when a widget is polished.
    widget->style()->unpolish(widget);
    // The old rules are taken off first and the widget is then matched afresh. Without this pair
    // the new property would be stored but the look would stay as it was.
    widget->style()->polish(widget);
    widget->update();
}

// The value is stored as text to match the selector's "true". In the style sheet the error rule
// follows the focus rule with equal weight, so a faulty field keeps its red border while it is
// being edited.
void AppTheme::setFieldError(QWidget *widget, bool hasError) {
    if (!widget) return;
    widget->setProperty(errorProperty, hasError ? QStringLiteral("true") : QStringLiteral("false"));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace tovran
