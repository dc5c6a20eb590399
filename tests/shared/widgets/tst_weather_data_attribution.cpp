/*
 * Checks the weather data credit, the colours of a panel with its own border, and the shell that
 * keeps the credit in a footer below a scrolling page. The tests build real widgets and read back
 * their geometry, palettes and accessibility data. Where borders and fills matter, they also grab
 * the widget and compare single pixels with the theme. Tests that compare colours first apply a
 * theme to a window of their own.
 */
#include "shared/theme/app_theme.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/weather_data_attribution.h"
#include "shared/widgets/weather_data_attribution_shell.h"

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace tovran;

class TestWeatherDataAttribution : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::prepareApplication(); }

    void credit_showsTextThenLogo() {
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        auto *credit = new WeatherDataAttribution(Qt::AlignLeft, QMargins(4, 4, 4, 4), &window);
        window.resize(400, 40);
        credit->resize(400, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(credit->showsLogo());
        QCOMPARE(credit->textLabel()->text(), QStringLiteral("Data provided by"));
        QCOMPARE(credit->providerLabel()->height(), 20);
        QCOMPARE(credit->providerLabel()->accessibleName(), QStringLiteral("Weather Underground"));
        QCOMPARE(QAccessible::queryAccessibleInterface(credit->providerLabel())->role(), QAccessible::Graphic);
        // QRect::right() is the last column inside the rectangle, hence the extra 1. A text label
        // at x 4 with width 100 has right() 103, and a logo at x 112 then gives 112 - 103 - 1 = 8.
        QCOMPARE(credit->providerLabel()->x() - credit->textLabel()->geometry().right() - 1, 8);
        // Start alignment: the row begins at the padding.
        QCOMPARE(credit->textLabel()->x(), 4);
        QCOMPARE(credit->textLabel()->palette().color(QPalette::WindowText), AppUiTheme::light().textMuted);
    }

    void credit_withoutLogo_namesTheProvider() {
        // No image exists at this path, which forces the fallback to the provider's name as text.
        WeatherDataAttribution credit(Qt::AlignLeft, {}, nullptr, QStringLiteral(":/no/such/logo.png"));
        QVERIFY(!credit.showsLogo());
        QCOMPARE(credit.textLabel()->text(), QStringLiteral("Data provided by"));
        QCOMPARE(credit.providerLabel()->text(), QStringLiteral("Weather Underground"));
        QCOMPARE(credit.providerLabel()->font().weight(), QFont::Bold);
    }

    void credit_followsTheWindowTheme() {
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        auto *credit = new WeatherDataAttribution(Qt::AlignLeft, {}, &window, QStringLiteral(":/missing.png"));
        // The theme changes after the credit was built, so both labels have to take the new colour
        // without being made again.
        AppTheme::apply(&window, AppTheme::darkTheme());
        QCOMPARE(credit->textLabel()->palette().color(QPalette::WindowText), AppUiTheme::dark().textMuted);
        QCOMPARE(credit->providerLabel()->palette().color(QPalette::WindowText), AppUiTheme::dark().textMuted);
    }

    void panel_givenBorderColour_keepsThePanelFill_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void panel_givenBorderColour_keepsThePanelFill() {
        QFETCH(bool, dark);
        const AppThemeData &theme = AppTheme::theme(dark);
        QWidget window;
        AppTheme::apply(&window, theme);
        auto *panel = new AppPanel(new QLabel(QStringLiteral("content")), QMargins(16, 16, 16, 16), &window);
        panel->setBorderColor(theme.ui.warning);
        panel->resize(200, 100);

        QCOMPARE(panel->effectiveBackgroundColor(), theme.ui.panel);
        QCOMPARE(panel->effectiveBorderColor(), theme.ui.warning);
        const QImage image = panel->grab().toImage();
        // Row 8 lies inside the top padding, above the child that starts at y 16, so the label
        // cannot cover the fill being read.
        QCOMPARE(QColor(image.pixel(100, 8)), theme.ui.panel);
        // The panel is 200 wide, so columns 0 and 199 are its outermost ones. Row 50 is half way
        // down, well away from the corners.
        QCOMPARE(QColor(image.pixel(0, 50)), theme.ui.warning);
        QCOMPARE(QColor(image.pixel(199, 50)), theme.ui.warning);
        QCOMPARE(panel->child()->geometry().topLeft(), QPoint(16, 16));
    }

    void shell_keepsCreditInFooterAtTheBottom() {
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea;
        auto *tall = new QWidget;
        // The content must be much taller than the window: with at most 600 visible, the scroll
        // range is at least 2400, so the later value of 2000 is not clamped.
        tall->setMinimumSize(300, 3000);
        scroll->setWidget(tall);
        auto *shell = new WeatherDataAttributionShell(scroll);
        layout->addWidget(shell);
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // A failed QCOMPARE returns from this lambda only; the failure is still recorded against
        // the test.
        const auto checkFooterAtBottom = [&] {
            QCOMPARE(shell->footer()->geometry().bottom(), shell->height() - 1);
            QCOMPARE(shell->footer()->width(), shell->width());
            QCOMPARE(scroll->geometry().bottom() + 1, shell->footer()->y());
        };
        checkFooterAtBottom();
        scroll->verticalScrollBar()->setValue(2000);
        checkFooterAtBottom();
        window.resize(640, 900);
        // The new size may reach the shell through later events, so this retries until the layout
        // has given it the full height.
        QTRY_COMPARE(shell->height(), 900);
        checkFooterAtBottom();

        // The credit row sits centred in the strip.
        const WeatherDataAttribution *credit = shell->attribution();
        const int left = credit->textLabel()->mapTo(shell, QPoint(0, 0)).x();
        // The label's right edge is mapped into the shell, and what remains is the free space
        // beside it. In a shell 640 wide, a credit from 220 to 420 leaves 220 on both sides; one
        // pixel of difference is allowed for an odd remainder.
        const int right = shell->width() - credit->providerLabel()->mapTo(shell, QPoint(credit->providerLabel()->width(), 0)).x();
        QVERIFY2(qAbs(left - right) <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(left).arg(right)));

        const QImage strip = shell->footer()->grab().toImage();
        // The top row of the strip is its border line, while half way down shows its fill. Column
        // 5 is far left of the centred credit, so no text or logo is hit.
        QCOMPARE(QColor(strip.pixel(5, 0)), AppUiTheme::light().border);
        QCOMPARE(QColor(strip.pixel(5, strip.height() / 2)), AppUiTheme::light().panel);
    }
};

QTEST_MAIN(TestWeatherDataAttribution)
#include "tst_weather_data_attribution.moc"
