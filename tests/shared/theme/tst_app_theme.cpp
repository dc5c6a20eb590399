/*
 * Covers a widget theme from its colour tokens up to painted controls. The first tests compare
 * tokens and text contrast as plain values; the later ones apply a theme to windows, directly or
 * through a controller and binding, and read back what child widgets, dialogs and grabbed pictures
 * show. The desktop's brightness is simulated by swapping the application palette, which is state
 * shared by the whole process, so cleanup() puts the light one back after every test.
 */
#include "shared/theme/app_theme.h"
#include "shared/theme/app_theme_binding.h"
#include "shared/theme/app_theme_controller.h"
#include "shared/theme/app_theme_scope.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/theme/system_color_scheme.h"
#include "support/test_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

using namespace tovran;
using tovran::test::runTask;

namespace {

// A store that holds nothing and accepts everything.
class NullStore : public SecureStore {
public:
    // An empty result means no saved choice, so a controller built on this store starts out
    // following the desktop.
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }
};

// The two palettes differ only in the Window colour, so that colour alone has to tell the theme
// code how bright the desktop is.
QPalette desktopPalette(bool dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xEF, 0xEF, 0xEF));
    return palette;
}

// Looks a token up by its row name. A name missing from the map gives an invalid QColor, whose
// rgba() is opaque black; no row expects that value, so a misspelt name fails instead of passing
// unnoticed.
QRgb token(const AppUiTheme &ui, const QString &name) {
    const QMap<QString, QColor> all{
        {"panel", ui.panel},         {"panelMuted", ui.panelMuted},         {"panelRaised", ui.panelRaised},
        {"panelStrong", ui.panelStrong}, {"text", ui.text},                 {"textMuted", ui.textMuted},
        {"primary", ui.primary},     {"selected", ui.selected},             {"onSelected", ui.onSelected},
        {"border", ui.border},       {"borderStrong", ui.borderStrong},     {"danger", ui.danger},
        {"dangerSurface", ui.dangerSurface}, {"warning", ui.warning},       {"warningSurface", ui.warningSurface},
        {"success", ui.success},
    };
    return all.value(name).rgba();
}

} // namespace

class TestAppTheme : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::prepareApplication(); }

    // Qt Test runs this after each data row too, so a row that set a dark desktop can't influence
    // the next one.
    void cleanup() { QApplication::setPalette(desktopPalette(false)); }

    void tokens_haveTheirFixedValuesInBothBrightnesses_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRgb>("light");
        QTest::addColumn<QRgb>("dark");
        // Values are written as alpha, red, green, blue. The leading FF is compared as well, so a
        // token that became translucent would fail even with the right colour.
        QTest::newRow("panel") << "panel" << 0xFFFFFFFFu << 0xFF111827u;
        QTest::newRow("panelMuted") << "panelMuted" << 0xFFF4F2FAu << 0xFF1A1B21u;
        QTest::newRow("panelRaised") << "panelRaised" << 0xFFEFEDF4u << 0xFF1E1F25u;
        QTest::newRow("panelStrong") << "panelStrong" << 0xFFE9E7EFu << 0xFF292A2Fu;
        QTest::newRow("text") << "text" << 0xFF111827u << 0xFFF8FAFCu;
        QTest::newRow("textMuted") << "textMuted" << 0xFF52607Au << 0xFFD4DCE8u;
        QTest::newRow("primary") << "primary" << 0xFF1D4ED8u << 0xFF60A5FAu;
        QTest::newRow("selected") << "selected" << 0xFFDCE1FFu << 0xFF364479u;
        QTest::newRow("onSelected") << "onSelected" << 0xFF364479u << 0xFFDCE1FFu;
        QTest::newRow("border") << "border" << 0xFFE2E8F0u << 0xFF344258u;
        QTest::newRow("borderStrong") << "borderStrong" << 0xFFCBD5E1u << 0xFF64748Bu;
        QTest::newRow("danger") << "danger" << 0xFFB91C1Cu << 0xFFF87171u;
        QTest::newRow("dangerSurface") << "dangerSurface" << 0xFFFFDAD6u << 0xFF4C0B0Bu;
        QTest::newRow("warning") << "warning" << 0xFF92400Eu << 0xFFFBBF24u;
        QTest::newRow("warningSurface") << "warningSurface" << 0xFFFEF3C7u << 0xFF3A2A0Cu;
        QTest::newRow("success") << "success" << 0xFF166534u << 0xFF4ADE80u;
    }

    void tokens_haveTheirFixedValuesInBothBrightnesses() {
        QFETCH(QString, name);
        QFETCH(QRgb, light);
        QFETCH(QRgb, dark);
        QCOMPARE(token(AppUiTheme::light(), name), light);
        QCOMPARE(token(AppUiTheme::dark(), name), dark);
        QVERIFY(!AppUiTheme::light().isDark);
        QVERIFY(AppUiTheme::dark().isDark);
    }

    void everyTextPair_readsAtLeastFourAndAHalfToOne_data() {
        QTest::addColumn<QString>("pair");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        // Rows come from the themes themselves, so a pair added to textPairs() is tested without a
        // change here.
        for (const bool dark : {false, true}) {
            for (const AppTextPair &pair : AppTheme::theme(dark).textPairs()) {
                // The prefix keeps the row names of the two themes apart. The bytes need to live
                // only until newRow() returns, as Qt Test copies the name.
                const QByteArray row = (dark ? QByteArray("dark ") : QByteArray("light ")) + pair.name.toUtf8();
                QTest::newRow(row.constData()) << pair.name << pair.text << pair.background;
            }
        }
    }

    void everyTextPair_readsAtLeastFourAndAHalfToOne() {
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        const qreal ratio = contrastRatio(text, background);
        // 4.5:1 is the contrast WCAG level AA asks of normal-sized text.
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                              .arg(text.name(), background.name())
                                              .arg(ratio, 0, 'f', 2)));
    }

    void contrastRatio_matchesKnownValues() {
        // Compared in whole hundredths to stay clear of rounding noise. Black on white gives (1 +
        // 0.05) / (0 + 0.05) = 21, so 2100, and a colour on itself gives 1, so 100.
        QCOMPARE(qRound(contrastRatio(Qt::black, Qt::white) * 100), 2100);
        QCOMPARE(qRound(contrastRatio(Qt::white, Qt::white) * 100), 100);
        // The station health legend's old grey on the dark card.
        QCOMPARE(qRound(contrastRatio(QColor(0xFF4B5563), QColor(0xFF111827)) * 100), 235);
    }

    void systemChoice_followsDesktopBrightness() {
        QApplication::setPalette(desktopPalette(false));
        QWidget window;
        // The theme is read through a child, so the tests also cover the lookup from a widget up
        // to the window that carries it.
        auto *child = new QWidget(&window);
        AppThemeController controller(std::make_shared<NullStore>());
        AppThemeBinding binding(&window, &controller);
        QVERIFY(!binding.isDark());
        QVERIFY(!AppUiTheme::of(child).isDark);

        // No event loop runs between this call and the checks below, so the binding has to take up
        // the new palette without one.
        QApplication::setPalette(desktopPalette(true));
        QVERIFY(systemPrefersDarkColorScheme());
        QVERIFY(binding.isDark());
        QCOMPARE(AppUiTheme::of(child).panel, AppUiTheme::dark().panel);
        // The window's own palette is the theme's, not the desktop's.
        QCOMPARE(window.palette().color(QPalette::Window), QColor(0xFF0B1220));

        QApplication::setPalette(desktopPalette(false));
        QVERIFY(!binding.isDark());
    }

    void explicitChoice_ignoresDesktop_andWarningFollowsThemeInForce() {
        QApplication::setPalette(desktopPalette(true));
        QWidget window;
        auto *child = new QWidget(&window);
        AppThemeController controller(std::make_shared<NullStore>());
        AppThemeBinding binding(&window, &controller);
        // Nothing is stored and the desktop is dark, so the dark warning colour is in force before
        // any choice is made.
        QCOMPARE(AppUiTheme::of(child).warning, QColor(0xFFFBBF24));

        runTask(controller.setThemeMode(AppThemeMode::light));
        QVERIFY(!binding.isDark());
        QCOMPARE(AppUiTheme::of(child).warning, QColor(0xFF92400E));
        QCOMPARE(AppUiTheme::of(child).success, QColor(0xFF166534));

        // Sets the dark desktop once more while light is chosen: a desktop change arriving after
        // the choice must not override it. The dark choice below is tested the other way round,
        // against a light desktop.
        QApplication::setPalette(desktopPalette(true));
        QVERIFY(!binding.isDark());

        runTask(controller.setThemeMode(AppThemeMode::dark));
        QApplication::setPalette(desktopPalette(false));
        QVERIFY(binding.isDark());
        QCOMPARE(AppUiTheme::of(child).warningSurface, QColor(0xFF3A2A0C));
    }

    void eachWindowKeepsItsOwnTheme() {
        QWidget mainWindow;
        QWidget detached;
        AppTheme::apply(&mainWindow, AppTheme::lightTheme());
        AppTheme::apply(&detached, AppTheme::darkTheme());
        auto *mainChild = new QWidget(&mainWindow);
        // Sits two levels below the window, so looking only at the direct parent would not find
        // the theme.
        auto *detachedChild = new QWidget(new QWidget(&detached));
        // A dialog is a window of its own, so the lookup must go on through its parent instead of
        // stopping at the first window.
        QDialog dialog(&detached);

        QVERIFY(!AppUiTheme::of(mainChild).isDark);
        QVERIFY(AppUiTheme::of(detachedChild).isDark);
        QVERIFY(AppUiTheme::of(&dialog).isDark);
        // Titles use the same colour as the text token and body text the same as textMuted, here
        // the dark value of the first and the light value of the second.
        QVERIFY(AppTextTheme::of(detachedChild).titleLarge.color == QColor(0xFFF8FAFC));
        QCOMPARE(AppTextTheme::of(mainChild).bodyMedium.color, QColor(0xFF52607A));
    }

    void windowPalette_reachesWidgetsUnderTheStyleSheet() {
        QWidget window;
        AppTheme::apply(&window, AppTheme::darkTheme());
        auto *layout = new QVBoxLayout(&window);
        auto *direct = new QLabel(QStringLiteral("direct"), &window);
        // A plain container without colours of its own, so the check box inside shows whether the
        // palette passes through an intermediate widget.
        auto *box = new QWidget;
        auto *nested = new QCheckBox(QStringLiteral("nested"), box);
        auto *muted = new QLabel(QStringLiteral("muted"));
        // Gives the label a colour of its own before it joins the window, which the inherited
        // palette must then leave alone.
        AppTheme::darkTheme().textTheme.bodySmall.applyTo(muted);
        layout->addWidget(direct);
        layout->addWidget(box);
        layout->addWidget(muted);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *late = new QLabel(QStringLiteral("late"));
        layout->addWidget(late);
        // A layout shows a widget added to a visible window only through a queued call, so it is
        // shown here directly.
        late->show();

        const QColor darkText(0xFFF8FAFC);
        QCOMPARE(direct->palette().color(QPalette::WindowText), darkText);
        QCOMPARE(nested->palette().color(QPalette::WindowText), darkText);
        QCOMPARE(late->palette().color(QPalette::WindowText), darkText);
        QCOMPARE(muted->palette().color(QPalette::WindowText), QColor(0xFFD4DCE8));
        QCOMPARE(nested->palette().color(QPalette::Window), QColor(0xFF0B1220));

        // Applying a second theme to the same window must reach widgets that already took their
        // colours from the first, including the one added late.
        AppTheme::apply(&window, AppTheme::lightTheme());
        QCOMPARE(direct->palette().color(QPalette::WindowText), QColor(0xFF111827));
        QCOMPARE(late->palette().color(QPalette::WindowText), QColor(0xFF111827));
        // A colour a widget chose for itself stays its own.
        QCOMPARE(muted->palette().color(QPalette::WindowText), QColor(0xFFD4DCE8));
    }

    void standardDialogs_readInBothThemes_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void standardDialogs_readInBothThemes() {
        QFETCH(bool, dark);
        // A desktop of the other brightness must not leak into the dialog.
        QApplication::setPalette(desktopPalette(!dark));
        QWidget window;
        const AppThemeData &theme = AppTheme::theme(dark);
        AppTheme::apply(&window, theme);
        window.show();
        QFileDialog dialog(&window);
        // A native dialog has no Qt child widgets to look at. The option has to be set before the
        // dialog is shown.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
        // Without this an empty list would let the loop below pass without checking anything.
        QVERIFY(!labels.isEmpty());
        for (QLabel *label : labels) {
            const QColor text = label->palette().color(QPalette::WindowText);
            QVERIFY2(contrastRatio(text, theme.inputs.surface) >= 4.5, qPrintable(label->objectName() + text.name()));
        }
        // Views paint their own background, so their text is measured against their Base colour
        // and not against the theme's surface as the labels are.
        for (QAbstractItemView *view : dialog.findChildren<QAbstractItemView *>()) {
            QVERIFY(contrastRatio(view->palette().color(QPalette::Text), view->palette().color(QPalette::Base)) >= 4.5);
        }
    }

    void scope_handsTheControllerToDescendants() {
        QWidget root;
        auto *leaf = new QWidget(new QWidget(&root));
        QWidget outsider;
        AppThemeController controller(std::make_shared<NullStore>());
        AppThemeScope::install(&root, &controller);

        QCOMPARE(AppThemeScope::read(leaf), &controller);
        // A widget outside the scoped tree gets null, not the controller of some other window.
        QCOMPARE(AppThemeScope::read(&outsider), nullptr);

        int rebuilds = 0;
        // Unlike read(), of() also takes a callback, which runs when the controller changes: one
        // change of mode, one call.
        QCOMPARE(AppThemeScope::of(leaf, [&rebuilds] { ++rebuilds; }), &controller);
        runTask(controller.setThemeMode(AppThemeMode::dark));
        QCOMPARE(rebuilds, 1);
    }

    void styleSheet_appliesCleanlyWithControlSizes_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void styleSheet_appliesCleanlyWithControlSizes() {
        QFETCH(bool, dark);
        // Qt reports a sheet it can't parse only as a warning, so such warnings are turned into
        // failures. This must be in place before the theme is applied.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("stylesheet|style sheet"),
                                                QRegularExpression::CaseInsensitiveOption));
        QDialog window;
        auto *layout = new QVBoxLayout(&window);
        // Gets no role below, because a push button without one is drawn filled.
        auto *filled = new QPushButton(QStringLiteral("Save"));
        filled->setDefault(true);
        auto *outlined = new QPushButton(QStringLiteral("Cancel"));
        auto *text = new QPushButton(QStringLiteral("Details"));
        auto *field = new QLineEdit;
        auto *check = new QCheckBox(QStringLiteral("Remember"));
        for (QWidget *w : {static_cast<QWidget *>(filled), static_cast<QWidget *>(outlined),
                           static_cast<QWidget *>(text), static_cast<QWidget *>(field),
                           static_cast<QWidget *>(check)})
            layout->addWidget(w);
        AppTheme::setRole(outlined, AppWidgetRole::outlinedButton);
        AppTheme::setRole(text, AppWidgetRole::textButton);
        AppTheme::apply(&window, AppTheme::theme(dark));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(filled->height(), 36);
        QCOMPARE(outlined->height(), 36);
        QCOMPARE(text->height(), 34);
        QVERIFY(field->height() >= 36);

        // Filled buttons are painted in the primary colour.
        const QImage shot = filled->grab().toImage();
        // Halfway across and two pixels down lies above the label, so this pixel shows the
        // button's background and not its text.
        QCOMPARE(QColor(shot.pixel(shot.width() / 2, 2)), AppTheme::theme(dark).scheme.primary);

        // Keyboard focus shows as the application's ring around a button, never
        // as a box of the style's drawn behind its label.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Pictures from before the Tab walk, kept in the order the loop below visits the buttons,
        // so that takeFirst() pairs each button with its own.
        QList<QImage> unfocused;
        for (QPushButton *button : {filled, outlined, text}) unfocused << button->grab().toImage();
        // The check box is last in the tab order, so one Tab wraps round to the filled button, and
        // further ones lead to the outlined and the text button.
        check->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(check, Qt::Key_Tab);
        for (QPushButton *button : {filled, outlined, text}) {
            QVERIFY(button->hasFocus());
            // grab() paints the button and its children only. A ring around the button stays out
            // of the picture, while a focus box painted by the style would change it.
            QVERIFY2(button->grab().toImage() == unfocused.takeFirst(), qPrintable(button->text()));
            QTest::keyClick(button, Qt::Key_Tab);
        }
    }

    // A field's icons sit centred in it, whatever its height: the icon
    // buttons are placed for their own size, so the padding of ordinary tool
    // buttons must not grow them (they hung below the middle).
    void fieldIcons_sitCentred_data() {
        QTest::addColumn<int>("height");
        QTest::newRow("dense") << 36;
        QTest::newRow("squeezed") << 38;
        QTest::newRow("full") << 44;
    }
    void fieldIcons_sitCentred() {
        QFETCH(int, height);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit;
        field->setFixedHeight(height);
        QPixmap square(18, 18);
        square.fill(Qt::red);
        field->addAction(QIcon(square), QLineEdit::LeadingPosition);
        field->addAction(QIcon(square), QLineEdit::TrailingPosition);
        layout->addWidget(field);
        AppTheme::apply(&window, AppTheme::theme(false));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto buttons = field->findChildren<QWidget *>();
        // The line edit creates one child widget for each action. The exact count makes sure the
        // loop below checks both icons.
        QCOMPARE(buttons.size(), 2);
        for (const QWidget *button : buttons) {
            // A button reaching past the field's edge would be cut off, so its whole rectangle has
            // to lie inside; the message gives its position and size.
            QVERIFY2(field->rect().contains(button->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                              .arg(button->x())
                                                                              .arg(button->y())
                                                                              .arg(button->width())
                                                                              .arg(button->height())));
            // QRect::center() works in whole pixels, so a field 36 high has its centre at 17
            // instead of 17.5. One pixel of difference is therefore allowed.
            QVERIFY(std::abs(button->geometry().center().y() - field->rect().center().y()) <= 1);
        }
    }
};

QTEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
