/*
 * Shows real widgets in windows, sends them keys, clicks and wheel turns, and reads back the
 * focus, the values and the painted pixels. initTestCase installs the application-wide helpers
 * once, and the tests after it run with all of them in place, so a change in one helper can show
 * up in a test about another. Application focus exists only in an active window, so tests that
 * read it wait for activation first. Checks with QTRY allow for work done on a later turn of the
 * event loop, while a plain QCOMPARE after a change demands the result at once. The last tests
 * measure text, scroll rows and window placement.
 */
#include "shared/widgets/account_confirm_dialog.h"
#include "features/account/widgets/preference_switch.h"
#include "features/account/widgets/theme_mode_option.h"
#include "features/alerts/widgets/alert_console_widgets.h"
#include "features/analytics/widgets/analytics_card_parts.h"
#include "features/integrations/pages/api_management_page.h"
#include "features/monitoring_map/widgets/facebook_post_dialog.h"
#include "features/monitoring_map/widgets/floating_map_buttons.h"
#include "features/monitoring_map/widgets/map_floating_controls.h"
#include "features/monitoring_map/widgets/barangay_floating_selector_panel.h"
#include "features/monitoring_map/widgets/map_timeline_control.h"
#include "features/monitoring_map/widgets/monitoring_map_live_card.h"
#include "features/console/widgets/dashboard_top_bar.h"
#include "features/reports/pages/reports_page.h"
#include "features/console/widgets/console_dialogs.h"
#include "features/users/widgets/confirm_dialog.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/date_time_pickers.h"
#include "shared/widgets/drop_down_wheel_guard.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/enter_presses_button.h"
#include "shared/widgets/focus_keeper.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/account_widgets.h"
#include "shared/widgets/side_scroll_row.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/theme_follower.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/window_fit.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace tovran;
using tovran::test::runTask;

namespace {

// A page taller than its scroll area with one drop-down and one spin box in it.
struct ScrollingForm {
    // The layouts hand all the widgets to `window`, so the raw pointers last as long as the form.
    // The space of 300 above and 1200 below the controls leaves the page room to scroll either way
    // in a window 500 high.
    ScrollingForm() {
        AppTheme::apply(&window, AppTheme::lightTheme());
        auto *layout = new QVBoxLayout(&window);
        scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addSpacing(300);
        field = new QLineEdit;
        column->addWidget(field);
        combo = new QComboBox;
        combo->addItems({QStringLiteral("San Isidro"), QStringLiteral("Santo Niño"), QStringLiteral("Tibag")});
        column->addWidget(combo);
        spin = new QSpinBox;
        // Stands away from both ends of the spin box's default range of 0 to 99, so a step up or
        // down changes it.
        spin->setValue(5);
        column->addWidget(spin);
        column->addSpacing(1200);
        scroll->setWidget(page);
        layout->addWidget(scroll);
        window.resize(400, 500);
        window.show();
        // Comes after show: a scroll bar clamps its value to its range, and the range is known
        // only once the page has been laid out.
        scroll->verticalScrollBar()->setValue(100);
    }

    QWidget *target(const QString &name) const {
        // Any other name gives the spin box, here and in value(), so a misspelt row name would
        // test the spin box without a complaint.
        if (name == QLatin1String("combo")) return combo;
        return spin;
    }
    int value(const QString &name) const {
        return name == QLatin1String("combo") ? combo->currentIndex() : spin->value();
    }

    // One notch down over the middle of `widget`.
    static bool turnWheel(QWidget *widget) {
        const QPointF at = QRectF(widget->rect()).center();
        // The angle is in eighths of a degree, so -120 is 15 degrees, the usual notch, towards the
        // user.
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
        // Qt passes a wheel event that a widget ignores on to its parents, so true may also mean
        // that the scroll area took it.
        return event.isAccepted();
    }

    QWidget window;
    QScrollArea *scroll;
    QLineEdit *field;
    QComboBox *combo;
    QSpinBox *spin;
};

// A window of a title bar marked as window chrome (its Minimize a Tab stop),
// then `between` when given, then a page area; gives the page's column.
QVBoxLayout *pageUnderTitleBar(QWidget &window, QWidget *between, QPushButton **minimizeButton = nullptr) {
    auto *column = new QVBoxLayout(&window);
    auto *titleBar = new QWidget;
    auto *minimize = new QPushButton(QStringLiteral("\u2013"), titleBar);
    // Reached by Tab but not by a click, so when a test finds the focus here it came by the
    // keyboard or was handed over by Qt.
    minimize->setFocusPolicy(Qt::TabFocus);
    FocusKeeper::markWindowChrome(titleBar);
    column->addWidget(titleBar);
    if (between) column->addWidget(between);
    auto *area = new QWidget;
    FocusKeeper::markPageArea(area);
    // The stretch gives the page all the spare height. The returned layout belongs to `area`, and
    // through it to `window`, which has to outlive what the caller adds.
    column->addWidget(area, 1);
    if (minimizeButton) *minimizeButton = minimize;
    return new QVBoxLayout(area);
}

// A window remembers its focus widget even while it is not active, unlike
// QApplication::focusWidget(). Tests that wait only for exposure can therefore use this one.
QWidget *focused(QWidget *window) { return window->focusWidget(); }

// One control of `kind` laid into `window`, as its screen lays it out.
QWidget *controlOfKind(const QString &kind, QWidget *window) {
    // `window` must not have a layout yet. The result may lie deep inside what is added here, and
    // is null for an unknown kind or a child that is not found, so callers check it before use.
    auto *layout = new QVBoxLayout(window);
    const auto add = [layout](QWidget *widget) {
        // Aligned left so that the control keeps its own width and is not stretched over the
        // window.
        layout->addWidget(widget, 0, Qt::AlignLeft);
        return widget;
    };
    if (kind == QLatin1String("theme mode option")) {
        return add(new ThemeModeOption(AppThemeMode::dark, QStringLiteral("Dark"), QStringLiteral("dark_mode"),
                                       QStringLiteral("Use the dark theme")));
    }
    if (kind == QLatin1String("preference switch")) return add(new PreferenceSwitch);
    if (kind == QLatin1String("integrations refresh")) {
        auto *page = new ApiManagementPage;
        layout->addWidget(page);
        // The page goes into the window as a whole and just its button is handed back. The lookup
        // depends on the object name, so renaming the button in the page ends in a null result
        // here.
        return page->findChild<QWidget *>(QStringLiteral("refreshIntegrations"));
    }
    if (kind == QLatin1String("alert tab")) {
        auto *tabs = new AlertTabSelector;
        tabs->setFixedWidth(320);
        add(tabs);
        // Takes the second button, not the first. value() gives null when there are fewer, where
        // operator[] would run past the end.
        return tabs->findChildren<QAbstractButton *>().value(1);
    }
    if (kind == QLatin1String("alert filter chip")) return add(new AlertFilterChip(QStringLiteral("Critical")));
    if (kind == QLatin1String("analytics chip")) return add(new AnalyticsChip(QStringLiteral("7 days")));
    if (kind == QLatin1String("analytics icon button")) {
        return add(new AnalyticsIconButton(QStringLiteral("download"), QStringLiteral("Export")));
    }
    if (kind == QLatin1String("reports tab")) {
        auto *page = new ReportsPage;
        layout->addWidget(page);
        return page->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^reports-tab-"))).value(1);
    }
    if (kind == QLatin1String("map action button")) {
        return add(new FloatingMapActionButton(QStringLiteral("sensors"), QStringLiteral("Stations"),
                                               QStringLiteral("Stations"), Qt::white, QColor(0x25, 0x63, 0xEB)));
    }
    if (kind == QLatin1String("weather layer button")) {
        return add(new FloatingWeatherLayerButton(WeatherLayerOptionModel::defaultLayers().constFirst()));
    }
    if (kind == QLatin1String("map switch chip")) {
        return add(new MapSwitchChip(QStringLiteral("label"), QStringLiteral("Labels"), QColor(0x25, 0x63, 0xEB), 0.78));
    }
    if (kind == QLatin1String("barangay button")) {
        auto *button = new BarangaySelectorControlButton;
        button->setChosen(QStringLiteral("Santa Cruz"));
        return add(button);
    }
    if (kind == QLatin1String("post advisory button")) return add(new FacebookPostControlButton);
    if (kind == QLatin1String("account icon choice")) {
        // The dialog's grid gives it its width.
        auto *choice = new AccountIconChoice(QStringLiteral("storm"), false);
        choice->setFixedWidth(100);
        return add(choice);
    }
    if (kind == QLatin1String("account menu button")) return add(new AccountMenuButton);
    if (kind == QLatin1String("legend toggle")) {
        auto *card = new MonitoringMapLiveCard(window);
        MonitoringMapLiveCardInputs inputs;
        inputs.layers.temperature = true;
        card->setInputs(inputs);
        layout->addWidget(card);
        return card->findChild<QWidget *>(QStringLiteral("layerLegendToggle"));
    }
    if (kind == QLatin1String("clear selection")) {
        // A loader that finishes at once with no polygons, so the panel needs no server.
        const auto none = []() -> QCoro::Task<QList<BarangayMapPolygon>> { co_return QList<BarangayMapPolygon>{}; };
        auto *picker = new BarangayFloatingSelectorPanel(std::nullopt, none);
        add(picker);
        return picker->clearSelectionButton();
    }
    if (kind.startsWith(QLatin1String("timeline "))) {
        // The clock given to the timeline stands still at noon. A running one could change the
        // picture between two grabs that a test compares pixel by pixel.
        const QDateTime noon(QDate(2026, 3, 5), QTime(12, 0));
        auto *timeline = new MapTimelineControl([noon] { return noon; });
        timeline->setState(kind.endsWith(QLatin1String("live")), false, noon);
        add(timeline);
        // The last word of the kind picks the button and also the state: "timeline live" shows the
        // live state, while "timeline play" and "timeline date" show the other one.
        const QString name = kind.endsWith(QLatin1String("play")) ? QStringLiteral("timelinePlay")
                             : kind.endsWith(QLatin1String("date")) ? QStringLiteral("timelineDate")
                                                                     : QStringLiteral("timelineLive");
        return timeline->findChild<QWidget *>(name);
    }
    return nullptr;
}

} // namespace

class TestDesktopInput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Runs before any test makes a window. The installs last for the whole run; none of the
        // tests takes a helper out again.
        AppTheme::prepareApplication();
        DropDownWheelGuard::install();
        // A repeated install has to leave the guard working as after one. The wheel test below
        // runs in that state: a page scrolled past a drop-down still has to keep its value.
        DropDownWheelGuard::install();
        FocusRing::install();
        EnterPressesButton::install();
        FocusKeeper::install();
        QVERIFY(DropDownWheelGuard::isInstalled());
    }

    void wheel_scrollsThePagePastADropDown_evenFocusedAfterAPick_data() {
        QTest::addColumn<QString>("name");
        // The two kinds part ways once they have the focus: the drop-down still lets the page
        // scroll, while the spin box takes the wheel for itself.
        QTest::addColumn<bool>("focusedTakesTheWheel");
        QTest::newRow("drop-down") << QStringLiteral("combo") << false;
        QTest::newRow("spin box") << QStringLiteral("spin") << true;
    }
    void wheel_scrollsThePagePastADropDown_evenFocusedAfterAPick() {
        QFETCH(QString, name);
        QFETCH(bool, focusedTakesTheWheel);
        ScrollingForm form;
        QWidget *target = form.target(name);
        // The wheel itself must not hand out focus first.
        QVERIFY(target->focusPolicy() != Qt::WheelFocus);

        const int untouched = form.value(name);
        // Without focus neither control may change. The event still has to be accepted, which here
        // means that the scroll area took it and moved on from the 100 it was set to.
        QVERIFY(ScrollingForm::turnWheel(target));
        QCOMPARE(form.value(name), untouched);
        QVERIFY(form.scroll->verticalScrollBar()->value() > 100);

        // Focused and changed with its keys, as after a pick.
        form.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        // Down moves the drop-down from its first entry to the second, and the spin box from 5 to
        // 4.
        QTest::keyClick(target, Qt::Key_Down);
        const int picked = form.value(name);
        QVERIFY(picked != untouched);

        // Read again after the focus and the key, since a scroll area may move to show a control
        // that gets the focus.
        const int scrolled = form.scroll->verticalScrollBar()->value();
        ScrollingForm::turnWheel(target);
        QVERIFY(target->hasFocus());
        if (focusedTakesTheWheel) {
            // One notch takes the spin box down from the 4 it was left at, and the page has to
            // stand still meanwhile.
            QVERIFY(form.value(name) != picked);
            QCOMPARE(form.scroll->verticalScrollBar()->value(), scrolled);
        } else {
            QCOMPARE(form.value(name), picked);
            QVERIFY(form.scroll->verticalScrollBar()->value() > scrolled);
        }
    }

    void enter_movesToTheNextTextFieldPastDropDowns_andSubmitsFromTheLast() {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *name = new QLineEdit;
        auto *choice = new QComboBox;
        choice->addItems({QStringLiteral("San Isidro"), QStringLiteral("Santo Niño")});
        auto *hidden = new QLineEdit;
        auto *readOnly = new QLineEdit;
        readOnly->setReadOnly(true);
        auto *password = new QLineEdit;
        for (QWidget *w : std::initializer_list<QWidget *>{name, choice, hidden, readOnly, password}) layout->addWidget(w);
        // Hidden explicitly before the window shows, so showing the window does not bring it back.
        hidden->hide();
        int submits = 0;
        // The hidden and the read-only field are in the chain on purpose: Enter has to step over
        // them when it is pressed. The drop-down is left out, though it lies between the fields in
        // Tab order.
        chainEnter({name, hidden, readOnly, password}, [&submits] { ++submits; });
        focusOnFirstShow(&window, name);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(focused(&window), name);

        QTest::keyClick(name, Qt::Key_Return);
        // From `name` the focus passes the drop-down, the hidden field and the read-only one in a
        // single step.
        QCOMPARE(focused(&window), password);
        QCOMPARE(submits, 0);
        // What is typed next lands in the password, never in the drop-down.
        QTest::keyClicks(focused(&window), QStringLiteral("Santo"));
        QCOMPARE(password->text(), QStringLiteral("Santo"));
        QCOMPARE(choice->currentIndex(), 0);

        // Key_Enter is the keypad's key and Key_Return the main one; the chain has to treat them
        // alike.
        QTest::keyClick(password, Qt::Key_Enter);
        QCOMPARE(submits, 1);
        // Submitting leaves the focus where it was, so a user whose password is refused can type
        // again straight away.
        QCOMPARE(focused(&window), password);
    }

    void enter_inADialogMovesOn_withoutAlsoPressingItsDefaultButton() {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *first = new QLineEdit;
        auto *last = new QLineEdit;
        auto *save = new QPushButton(QStringLiteral("Save"));
        for (QWidget *w : std::initializer_list<QWidget *>{first, last, save}) layout->addWidget(w);
        // A QDialog presses its default button for an Enter that its fields let through, so the
        // chain has to consume the key and not merely move the focus.
        save->setDefault(true);
        int presses = 0;
        connect(save, &QPushButton::clicked, [&presses] { ++presses; });
        chainEnter({first, last}, pressing(save));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(presses, 0);
        QCOMPARE(dialog.focusWidget(), last);
        // From the last field there are two ways to press Save: the chain's own action and the
        // dialog's default button. The count of 1 shows that just one of them acted.
        QTest::keyClick(last, Qt::Key_Return);
        QCOMPARE(presses, 1);
    }

    // Enter presses a focused button once, on a plain screen as in a dialog
    // (where Qt's own default-button handling would otherwise press it too).
    void enter_pressesTheFocusedButtonOnce_data() {
        QTest::addColumn<bool>("inDialog");
        QTest::newRow("screen") << false;
        QTest::newRow("dialog") << true;
    }
    void enter_pressesTheFocusedButtonOnce() {
        QFETCH(bool, inDialog);
        std::unique_ptr<QWidget> window(inDialog ? new QDialog : new QWidget);
        auto *layout = new QVBoxLayout(window.get());
        auto *first = new QPushButton(QStringLiteral("First"));
        auto *focused = new QPushButton(QStringLiteral("Focused"));
        // Push buttons in a QDialog are auto-default, and the first one is a likely target for a
        // stray Enter. This button is there to count such presses.
        layout->addWidget(first);
        layout->addWidget(focused);
        int firstPresses = 0, focusedPresses = 0;
        connect(first, &QPushButton::clicked, this, [&] { ++firstPresses; });
        connect(focused, &QPushButton::clicked, this, [&] { ++focusedPresses; });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Return);
        // The keypad's Enter comes with its own modifier, and a check for "no modifiers" would
        // miss it. One press for each of the two keys makes 2.
        QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(focusedPresses, 2);
        QCOMPARE(firstPresses, 0);
    }

    void enter_pressesTheSubmitButtonOnlyWhileItCanBePressed() {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *password = new QLineEdit;
        auto *submit = new QPushButton(QStringLiteral("Change Password"));
        layout->addWidget(password);
        layout->addWidget(submit);
        int presses = 0;
        connect(submit, &QPushButton::clicked, [&presses] { ++presses; });
        // The button's state is looked at when Enter is pressed, not when the chain is made: the
        // same chain presses it at first and does nothing once the button is disabled.
        chainEnter({password}, pressing(submit));
        window.show();
        QTest::keyClick(password, Qt::Key_Return);
        QCOMPARE(presses, 1);
        submit->setEnabled(false);  // busy
        QTest::keyClick(password, Qt::Key_Return);
        QCOMPARE(presses, 1);
    }

    void confirmationDialogs_enterGivesTheConfirmingAnswer_orCancelWhenDestructive_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("destructive");
        // Held as a QVariant because the dialogs answer in different types: most with a bool, the
        // operations dialog with the number of its enum value.
        QTest::addColumn<QVariant>("enterAnswer");
        QTest::newRow("account, ordinary") << "account" << false << QVariant(true);
        QTest::newRow("account, destructive") << "account" << true << QVariant(false);
        QTest::newRow("users, approve") << "users" << false << QVariant(true);
        QTest::newRow("users, delete") << "users" << true << QVariant(false);
        QTest::newRow("console, sign out") << "signOut" << false << QVariant(true);
        QTest::newRow("console, close operations")
            << "operationsClose" << true << QVariant(int(OperationsCenterCloseAction::cancel));
    }
    void confirmationDialogs_enterGivesTheConfirmingAnswer_orCancelWhenDestructive() {
        QFETCH(QString, dialog);
        QFETCH(bool, destructive);
        QFETCH(QVariant, enterAnswer);
        QWidget window;
        AppTheme::apply(&window, AppTheme::darkTheme());
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The dialogs are handled through their common base, so the checks from here down are the
        // same for all of them.
        ConfirmationDialog *question = nullptr;
        if (dialog == QLatin1String("account")) {
            AccountConfirmDialog::Options options;
            options.title = QStringLiteral("Delete logo?");
            options.text = QStringLiteral("The logo goes.");
            options.confirmLabel = QStringLiteral("Delete");
            options.destructive = destructive;
            question = new AccountConfirmDialog(options, &window);
        } else if (dialog == QLatin1String("users")) {
            // This dialog has no flag for a destructive question: being given a colour marks it as
            // one, and no colour makes it an ordinary one.
            question = new ConfirmDialog(QStringLiteral("Question?"), QStringLiteral("Yes"), QStringLiteral("check"),
                                         destructive ? std::optional<QColor>(Qt::red) : std::nullopt, &window);
        } else if (dialog == QLatin1String("signOut")) {
            question = createSignOutDialog(&window, false);
        } else {
            question = createOperationsCenterCloseDialog(&window);
        }
        QPushButton *expected = question->defaultAnswerButton();
        QVERIFY(expected);
        // Compares two truth values: the default button must read "Cancel" for a destructive
        // question and must not for any other. Both directions are checked at once.
        QCOMPARE(expected->text() == QLatin1String("Cancel"), destructive);
        QVERIFY(expected->isDefault());

        question->open();
        QVERIFY(QTest::qWaitForWindowExposed(question));
        // The dialog may hand out its focus a little after it opens, hence the wait. The key then
        // goes to whatever really has the focus, not to the button the test hopes for.
        QTRY_COMPARE(question->focusWidget(), expected);
        QTest::keyClick(question->focusWidget(), Qt::Key_Return);
        QVERIFY(!question->isVisible());
        // The answer is read after the dialog has closed, so closing must not delete it; the test
        // does that itself. A dialog closed without an answer gives an invalid QVariant here and
        // fails the comparison.
        QCOMPARE(question->value().value_or(QVariant()), enterAnswer);
        delete question;
    }

    void confirmationDialog_opensWithFocusInItsTextField() {
        QWidget window;
        window.show();
        auto *question = new ConfirmDialog(QStringLiteral("Reject account?"), QStringLiteral("Reject"),
                                           QStringLiteral("close"), QColor(Qt::red), &window);
        // Added after the dialog was built but before it opens, so the dialog has to choose its
        // focus while opening; a choice made in its constructor could not know this field.
        auto *reason = new QLineEdit(question);
        question->body()->addWidget(reason);
        question->open();
        QVERIFY(QTest::qWaitForWindowExposed(question));
        QTRY_COMPARE(question->focusWidget(), reason);
        // Enter from the field still gives the safe answer.
        QTest::keyClick(reason, Qt::Key_Return);
        // The colour passed above makes the question destructive, so Enter gives Cancel's answer,
        // false, even though the user was typing in the form.
        QCOMPARE(question->value().value_or(QVariant()), QVariant(false));
        delete question;
    }

    // The date picker's month bar is used from the keyboard as with the
    // mouse: Tab comes round to its buttons in the order they read, each
    // shows the shared ring (and only it), and a far year is typed rather
    // than paged to a month at a time.
    void datePicker_monthBarIsReachedByTab_andWorksFromTheKeyboard() {
        for (const bool dark : {false, true}) {
            QWidget window;
            AppTheme::apply(&window, AppTheme::theme(dark));
            window.show();
            // The limits lie far from March 2026 on both sides, so turning to February and to 2010
            // stays within them.
            auto *picker = new DatePickerDialog(QDate(2026, 3, 5), QDate(2000, 1, 1), QDate(2100, 1, 1), &window);
            picker->open();
            QVERIFY(QTest::qWaitForWindowActive(picker));
            QCalendarWidget *calendar = picker->calendar();
            // These are the object names Qt's own calendar gives its parts. They are not public
            // interface: a Qt that renames them makes the lookup return null.
            const auto button = [calendar](const char *name) {
                return calendar->findChild<QToolButton *>(QLatin1String(name));
            };
            // Sent to the widget that has the focus in the whole application, which is why the
            // picker has to be active first.
            const auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
            // Taken while the focus is still on the days. The same button is grabbed again once it
            // has the focus, and must look no different, since the ring is drawn by another
            // widget.
            const QImage unfocused = button("qt_calendar_prevmonth")->grab().toImage();
            // From the days past "Cancel" and "OK" round to the bar.
            for (int i = 0; i < 3; ++i) tab();
            QCOMPARE(QApplication::focusWidget(), button("qt_calendar_prevmonth"));
            QCOMPARE(FocusRing::ringedWidget(), button("qt_calendar_prevmonth"));
            QCOMPARE(button("qt_calendar_prevmonth")->grab().toImage(), unfocused);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            // Space turned March to February. The month stays at 2 through the change of year
            // below, until the button for the next month brings it back to 3.
            QCOMPARE(calendar->monthShown(), 2);
            tab();
            QCOMPARE(QApplication::focusWidget(), button("qt_calendar_monthbutton"));
            tab();
            QCOMPARE(QApplication::focusWidget(), button("qt_calendar_yearbutton"));
            // The calendar keeps this field hidden until the year's button is pressed, so it can
            // be found here but cannot take keys yet.
            auto *year = calendar->findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"));
            // From the year's button: opens its field, types over it, and ends with `key`.
            const auto typeYear = [year](const QString &text, Qt::Key key) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                // Reported by the return value because QVERIFY leaves its function without one.
                // The caller's QVERIFY then stops the test.
                if (!QTest::qWaitFor([year] { return QApplication::focusWidget() == year; })) return false;
                // Selects the year shown, so the digits typed next replace it and are not added to
                // it.
                QTest::keyClick(year, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(year, text);
                QTest::keyClick(year, key);
                return true;
            };
            QVERIFY(typeYear(QStringLiteral("2010"), Qt::Key_Return));
            // Enter turns to the year typed; it picks no day.
            QCOMPARE(calendar->yearShown(), 2010);
            QVERIFY(picker->isVisible());
            // The field hides itself once the year is taken, and focus in a hidden widget would be
            // lost. It has to go back to the button that opened the field, ring included.
            QCOMPARE(QApplication::focusWidget(), button("qt_calendar_yearbutton"));
            QCOMPARE(FocusRing::ringedWidget(), button("qt_calendar_yearbutton"));
            // Escape drops the year typed and leaves the focus where the field stood.
            QVERIFY(typeYear(QStringLiteral("1999"), Qt::Key_Escape));
            QCOMPARE(calendar->yearShown(), 2010);
            QVERIFY(picker->isVisible());
            QVERIFY(!year->isVisible());
            QCOMPARE(QApplication::focusWidget(), button("qt_calendar_yearbutton"));
            tab();
            QCOMPARE(QApplication::focusWidget(), button("qt_calendar_nextmonth"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QCOMPARE(calendar->monthShown(), 3);
            tab();
            // One step on from the last button lies the day grid where the focus began, so Tab
            // goes round in a closed circle.
            QCOMPARE(QApplication::focusWidget(), calendar->findChild<QAbstractItemView *>());
            delete picker;
        }
    }

    void followTheme_takesTheThemeOfTheWindowAWidgetMovesInto_once() {
        QWidget light, dark;
        AppTheme::apply(&light, AppTheme::lightTheme());
        AppTheme::apply(&dark, AppTheme::darkTheme());
        auto *button = new QPushButton(QStringLiteral("Refresh"));
        // Holds one entry for each run of the callback, so it tells both the latest theme and how
        // often the callback ran.
        QList<bool> seen;
        followTheme(button, [&seen, button](const AppUiTheme &ui) {
            seen << ui.isDark;
            // Setting a style sheet raises a style change on the button itself. A follower that
            // took this for a new theme would call the callback from within its own effect.
            button->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(ui.text.name()));
        });
        button->setParent(&light);
        light.show();
        QTRY_VERIFY(!seen.isEmpty() && !seen.last());
        button->setParent(&dark);
        dark.show();
        // Changing the parent hides a visible widget, so the button needs its own show in the new
        // window.
        button->show();
        QTRY_VERIFY(seen.last());
        // Hiding and showing in the same window brings no new theme, so the count has to stay as
        // it is here. A second run would set the same style sheet again for nothing.
        const qsizetype runs = seen.size();
        button->hide();
        button->show();
        QCOMPARE(seen.size(), runs);
    }

    void focusRing_showsForKeyboardFocusOnly_andNotOnTextFields() {
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit;
        auto *first = new QPushButton(QStringLiteral("First"));
        auto *second = new QPushButton(QStringLiteral("Second"));
        for (QWidget *w : std::initializer_list<QWidget *>{field, first, second}) layout->addWidget(w);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Even focus that comes by Tab gives a text field no ring; it has its cursor to show where
        // the keys go.
        field->setFocus(Qt::TabFocusReason);
        QCOMPARE(FocusRing::ringedWidget(), nullptr);
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(window.focusWidget(), first);
        QCOMPARE(FocusRing::ringedWidget(), first);
        // The ring is a widget of its own, laid beside the control in the same parent and found by
        // its object name.
        auto *ring = window.findChild<QWidget *>(QStringLiteral("focusRing"));
        QVERIFY(ring && ring->isVisible());
        QVERIFY(ring->geometry().contains(first->geometry()));
        // The ring lies over its control, so without this attribute it would catch the clicks
        // meant for what is underneath.
        QVERIFY(ring->testAttribute(Qt::WA_TransparentForMouseEvents));

        // A click puts focus without the ring.
        QTest::mouseClick(second, Qt::LeftButton);
        QCOMPARE(window.focusWidget(), second);
        QCOMPARE(FocusRing::ringedWidget(), nullptr);
        QTest::keyClick(second, Qt::Key_Backtab);
        // Going back with Shift+Tab counts as keyboard focus too, so the ring that the click took
        // away returns on the first button.
        QCOMPARE(FocusRing::ringedWidget(), first);
        // The ring follows its control.
        first->move(first->pos() + QPoint(0, 5));
        // Checked without a turn of the event loop: the ring has to move while its control moves,
        // not some time later.
        QVERIFY(ring->geometry().contains(first->geometry()));
    }

    // A control flush with its parent's edges keeps the whole ring in sight.
    void focusRing_staysInsideTheParent() {
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        auto *layout = new QVBoxLayout(&window);
        auto *list = new QWidget;
        auto *column = new QVBoxLayout(list);
        // With no margins the button touches the top and both sides of `list`, so a ring drawn
        // around it would stick out there and be cut off by the parent.
        column->setContentsMargins(0, 0, 0, 0);
        auto *first = new QPushButton(QStringLiteral("Dashboard"));
        column->addWidget(first);
        column->addWidget(new QPushButton(QStringLiteral("Monitoring")));
        layout->addWidget(list);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus(Qt::TabFocusReason);
        QCOMPARE(FocusRing::ringedWidget(), first);
        auto *ring = list->findChild<QWidget *>(QStringLiteral("focusRing"));
        QVERIFY(ring && ring->isVisible());
        QVERIFY(list->rect().contains(ring->geometry()));
        // At the top and the sides the ring is drawn in to the parent's edge. Below, where the
        // layout leaves a gap before the next button, it still reaches past the control.
        QCOMPARE(ring->geometry().top(), 0);
        QCOMPARE(ring->geometry().width(), list->width());
        QVERIFY(ring->geometry().bottom() > first->geometry().bottom());
    }

    // Where the parent leaves no room around a filled button, the ring lies on
    // the button's own fill, in the fill's colour: it must still be seen there.
    void focusRing_showsOnAFilledButtonFlushWithItsParent_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void focusRing_showsOnAFilledButtonFlushWithItsParent() {
        QFETCH(bool, dark);
        QWidget window;
        AppTheme::apply(&window, dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        auto *layout = new QVBoxLayout(&window);
        auto *row = new QWidget;
        auto *tight = new QHBoxLayout(row);
        tight->setContentsMargins(0, 0, 0, 0);
        auto *button = new QPushButton(QStringLiteral("Build New Report"));
        styleButton(button, ButtonKind::filled);
        tight->addWidget(button);
        layout->addWidget(row);
        auto *other = new QPushButton(QStringLiteral("Other"));
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Puts the focus elsewhere with a mouse reason, so that no ring shows anywhere while the
        // reference picture is taken.
        other->setFocus(Qt::MouseFocusReason);
        // Grabs the row and not the button: the ring is a child of the row, so a picture of the
        // button alone would not contain it.
        const QImage plain = row->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        QCOMPARE(FocusRing::ringedWidget(), button);
        const QImage ringed = row->grab().toImage();
        QCOMPARE(ringed.size(), plain.size());
        // Well inside the button's rounded corners, along its top and bottom.
        const QRect inner = button->geometry().adjusted(12, 0, -12, 0);
        int seen = 0;
        for (int x = inner.left(); x <= inner.right(); ++x) {
            // Samples one line two pixels in from the top edge and one two pixels in from the
            // bottom edge, where a ring drawn inside the button has to run.
            for (int y : {inner.top() + 2, inner.bottom() - 2}) {
                const QColor a = plain.pixelColor(x, y);
                const QColor b = ringed.pixelColor(x, y);
                // Compares lightness, which goes from 0 to 255, and not colour: a ring in the
                // fill's own hue could differ in colour and still be hard to see.
                if (qAbs(a.lightness() - b.lightness()) > 40) ++seen;
            }
        }
        // With two samples in each column, an inner width of 100 gives 200 samples and needs more
        // than 100. One line alone can give at most 100, so the ring must show at the top and at
        // the bottom.
        QVERIFY2(seen > inner.width(), qPrintable(QStringLiteral("%1 of %2").arg(seen).arg(2 * inner.width())));
    }

    // Focus shows through the application's one ring: a control's own picture
    // is the same with and without focus, in either theme.
    void focusedControl_showsOnlyTheSharedRing_data() {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"theme mode option", "preference switch", "integrations refresh", "alert tab",
                                 "alert filter chip", "analytics chip", "analytics icon button", "reports tab",
                                 "map action button", "weather layer button", "map switch chip", "barangay button",
                                 "post advisory button", "account icon choice", "account menu button", "legend toggle",
                                 "clear selection", "timeline play", "timeline date", "timeline live"}) {
            QTest::newRow(kind) << QString::fromLatin1(kind);
        }
    }
    void focusedControl_showsOnlyTheSharedRing() {
        QFETCH(QString, kind);
        // Some kinds are whole pages that load when shown, so they need a signed-in server to
        // answer them. It is made outside the loop and so outlives the window of each theme.
        test::ScriptedServer server;
        QVERIFY(test::serveSignedIn(server));
        for (const bool dark : {false, true}) {
            QWidget window;
            AppTheme::apply(&window, dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
            QWidget *control = controlOfKind(kind, &window);
            QVERIFY(control);
            // Large enough for the full pages among the kinds; a control squeezed out of sight
            // would give no useful picture.
            window.resize(1280, 800);
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            // A control busy with its first load takes no focus.
            QTRY_VERIFY(control->isEnabled());
            QVERIFY(control->isVisible());
            // The window gives its first control the focus as it opens.
            control->clearFocus();
            // Without this check, a control that still had the focus would be compared with itself
            // and the test would pass whatever it painted.
            QVERIFY(!control->hasFocus());
            const QImage unfocused = control->grab().toImage();
            control->setFocus(Qt::TabFocusReason);
            QCOMPARE(FocusRing::ringedWidget(), control);
            // The ring is not a child of the control, so it is absent from this picture. Any
            // difference comes from the control's own painting of its focus.
            QCOMPARE(control->grab().toImage(), unfocused);
        }
    }

    // On a surface dark in both themes the ring takes the dark theme's
    // colours: the light theme's blue hardly shows there.
    void focusRing_onAnAlwaysDarkSurface_takesTheDarkColours_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("dark");
        for (const char *kind : {"timeline play"}) {
            // addRow builds the row's name from a format, here "timeline play, light". A new kind
            // in the list gets both of its themes from this loop.
            QTest::addRow("%s, light", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, dark", kind) << QString::fromLatin1(kind) << true;
        }
    }
    void focusRing_onAnAlwaysDarkSurface_takesTheDarkColours() {
        QFETCH(QString, kind);
        QFETCH(bool, dark);
        QWidget window;
        AppTheme::apply(&window, AppTheme::theme(dark));
        QWidget *control = controlOfKind(kind, &window);
        QVERIFY(control);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(FocusRing::ringedWidget(), control);
        // Looked up from the control's parent, since the ring is put in there beside the control.
        auto *ring = control->parentWidget()->findChild<QWidget *>(QStringLiteral("focusRing"));
        QVERIFY(ring && ring->isVisible());
        const QImage image = ring->grab().toImage();
        // Matched as exact colour values, so blended pixels at the ring's rounded corners count
        // for neither side.
        const QRgb wanted = AppUiTheme::dark().primary.rgb();
        const QRgb unwanted = AppUiTheme::light().primary.rgb();
        int ringPixels = 0, lightBluePixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Walks straight down the middle of the ring's picture. That line crosses the ring at
            // the top and again at the bottom, both on straight stretches, so at least two pixels
            // must match.
            const QRgb pixel = image.pixelColor(image.width() / 2, y).rgb();
            ringPixels += pixel == wanted;
            lightBluePixels += pixel == unwanted;
        }
        QVERIFY2(ringPixels >= 2 && lightBluePixels == 0,
                 qPrintable(QStringLiteral("%1 ring, %2 light blue").arg(ringPixels).arg(lightBluePixels)));
    }

    // Every password's show/hide button: typed keys stay in the field they
    // were typed in, Tab goes from field to field, and the button works by
    // the mouse and by its keys while the field keeps the focus.
    void passwordToggle_tabGoesFieldToField_andTheToggleWorksWithoutTakingKeys_data() {
        QTest::addColumn<bool>("accountField");
        QTest::newRow("sign-in and registration field") << false;
        QTest::newRow("account form field") << true;
    }
    void passwordToggle_tabGoesFieldToField_andTheToggleWorksWithoutTakingKeys() {
        QFETCH(bool, accountField);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QList<QLineEdit *> fields;
        QList<QAction *> toggles;
        for (int i = 0; i < 3; ++i) {
            if (accountField) {
                auto *field = new FormTextField(QStringLiteral("Password %1").arg(i + 1));
                field->enableObscureToggle();
                layout->addWidget(field);
                // The two kinds of field differ just in how the line edit and its toggle are
                // obtained; from here on both are tested through the same two lists.
                fields << field->edit();
                toggles << field->obscureToggle();
            } else {
                auto *field = new QLineEdit;
                layout->addWidget(field);
                toggles << (new PasswordVisibility(field))->action();
                fields << field;
            }
        }
        layout->addWidget(new QPushButton(QStringLiteral("Update")));
        QCOMPARE(toggles.size(), 3);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        fields[0]->setFocus(Qt::MouseFocusReason);

        const QStringList typed{QStringLiteral("Current2025"), QStringLiteral("Valmorant2026"),
                                QStringLiteral("Confirm2026")};
        for (int i = 0; i < 3; ++i) {
            // Keys go to whatever has the focus, not to fields[i]. Were a toggle a Tab stop, it
            // would swallow the second password, and the texts compared below would not match.
            QTest::keyClicks(QApplication::focusWidget(), typed[i]);
            // No Tab after the third password, so the focus stays in the last field, where the
            // rest of the test needs it.
            if (i < 2) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (int i = 0; i < 3; ++i) QCOMPARE(fields[i]->text(), typed[i]);

        QLineEdit *last = fields[2];
        QToolButton *button = nullptr;
        // QLineEdit shows an action as a small tool button it makes itself. The action is
        // associated with the line edit as well, and the cast picks the button out.
        for (QObject *object : toggles[2]->associatedObjects())
            if (auto *tool = qobject_cast<QToolButton *>(object)) button = tool;
        QVERIFY(button);
        QVERIFY(toggles[2]->toolTip().endsWith(QStringLiteral("(Alt+F8)")));
        // The keys have to be announced to a screen reader too, since the button cannot be reached
        // by Tab.
        QVERIFY(button->accessibleDescription().contains(QStringLiteral("Alt+F8")));
        // The mouse shows the text and leaves the focus where the user types.
        QCOMPARE(last->echoMode(), QLineEdit::Password);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(last->echoMode(), QLineEdit::Normal);
        // A mouse click on an ordinary button would take the focus; here the next letter typed
        // still has to land in the password.
        QCOMPARE(QApplication::focusWidget(), last);
        QCOMPARE(toggles[2]->toolTip(), QStringLiteral("Hide password (Alt+F8)"));
        // Its keys hide it again, in that field only.
        QTest::keyClick(last, Qt::Key_F8, Qt::AltModifier);
        QCOMPARE(last->echoMode(), QLineEdit::Password);
        // All three fields have the same keys. This one was hidden before as well, so a shortcut
        // that acted on each field would have shown it.
        QCOMPARE(fields[1]->echoMode(), QLineEdit::Password);
        QCOMPARE(toggles[2]->toolTip(), QStringLiteral("Show password (Alt+F8)"));
        QCOMPARE(last->text(), typed[2]);
    }

    // A button busy with its action keeps the focus from falling to the next
    // control (where Space would press it) and gets it back when enabled; a
    // user who went elsewhere meanwhile keeps their place.
    void busyButton_keepsTheFocus_andGetsItBack() {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *action = new QPushButton(QStringLiteral("Verify"));
        // Stands right after the busy button in Tab order, which is where Qt moves the focus when
        // that button is disabled.
        auto *next = new QPushButton(QStringLiteral("Minimize"));
        auto *field = new QLineEdit;
        int nextPressed = 0;
        connect(next, &QPushButton::clicked, &window, [&] { ++nextPressed; });
        for (QWidget *w : std::initializer_list<QWidget *>{action, next, field}) layout->addWidget(w);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        action->setFocus(Qt::TabFocusReason);
        action->setEnabled(false);
        // The window itself holds the focus meanwhile. It does nothing with a Space, so a key
        // pressed too often reaches no button.
        QTRY_COMPARE(QApplication::focusWidget(), &window);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(nextPressed, 0);
        action->setEnabled(true);
        // Checked at once: the focus comes back within setEnabled itself. The ring comes with it,
        // because the button had been reached by the keyboard.
        QCOMPARE(QApplication::focusWidget(), action);
        QCOMPARE(FocusRing::ringedWidget(), action);

        // Disabled and enabled again at once: the focus comes straight back.
        action->setEnabled(false);
        // The event loop has not run since the button was disabled, so handing the focus to the
        // window may still be pending; it must not take the focus away again afterwards.
        action->setEnabled(true);
        QTRY_COMPARE(QApplication::focusWidget(), action);

        action->setEnabled(false);
        QTRY_COMPARE(QApplication::focusWidget(), &window);
        // The user's own choice ends the claim of the busy button, which would otherwise pull the
        // focus out of the field while they type.
        field->setFocus(Qt::MouseFocusReason);
        action->setEnabled(true);
        QCOMPARE(QApplication::focusWidget(), field);
    }

    // A form busy as a whole disables every control, and Qt hands the focus
    // from one to the next, scrolling the page to each: the focus goes back
    // to the control used, never the last one disabled, and the page stays.
    void busyForm_givesTheFocusBackToTheControlUsed_andKeepsItsPlace() {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *used = new QPushButton(QStringLiteral("Alert sound"));
        auto *other = new QPushButton(QStringLiteral("Email advisories"));
        auto *far = new QPushButton(QStringLiteral("Sign out from all devices"));
        column->addWidget(used);
        column->addWidget(other);
        // Puts the last button far below a window 300 high, so that focus passing over it, even
        // for a moment, would scroll the page and show in the bar's value.
        column->addSpacing(900);
        column->addWidget(far);
        scroll->setWidget(page);
        layout->addWidget(scroll);
        window.resize(320, 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        used->setFocus(Qt::TabFocusReason);
        QScrollBar *bar = scroll->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        // Disabled from the top down, so Qt passes the focus along from `used` to `other` to `far`
        // before there is nowhere left for it to go.
        for (QPushButton *button : {used, other, far}) button->setEnabled(false);
        QTRY_COMPARE(QApplication::focusWidget(), &window);
        QCOMPARE(bar->value(), 0);
        // Enabled in the opposite order, so the used button comes last. Giving the focus to the
        // first control that can take it again would end at `far`.
        for (QPushButton *button : {far, other, used}) button->setEnabled(true);
        QCOMPARE(QApplication::focusWidget(), used);
        QCOMPARE(bar->value(), 0);
    }

    // The focused control goes away, hidden or with its page built anew
    // while another window was in front: the focus goes into the page (to
    // the control built anew in its place), never to the window's own
    // title-bar buttons or its sidebar; the user's Tab still reaches them.
    void goneControl_handsTheFocusToThePage_neverToTheTitleBar_data() {
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("hidden button") << false;
        QTest::newRow("page built anew") << true;
    }
    void goneControl_handsTheFocusToThePage_neverToTheTitleBar() {
        QFETCH(bool, rebuilt);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *titleBar = new QWidget;
        auto *minimize = new QPushButton(QStringLiteral("\u2013"), titleBar);
        minimize->setFocusPolicy(Qt::TabFocus);
        FocusKeeper::markWindowChrome(titleBar);
        column->addWidget(titleBar);
        auto *row = new QHBoxLayout;
        auto *sidebar = new QWidget;
        auto *entries = new QVBoxLayout(sidebar);
        auto *collapse = new QPushButton(QStringLiteral("Collapse"));
        auto *dashboard = new QPushButton(QStringLiteral("Dashboard"));
        entries->addWidget(collapse);
        entries->addWidget(dashboard);
        row->addWidget(sidebar);
        auto *area = new QScrollArea;
        area->setWidgetResizable(true);
        // Marks where lost focus may be put. The sidebar beside it is neither page nor window
        // chrome.
        FocusKeeper::markPageArea(area);
        row->addWidget(area, 1);
        column->addLayout(row);
        // A field, then two rows each with its Edit; the user is on the second
        // row's, the page's last control: Qt would wrap round to the title bar.
        const auto buildPage = [area] {
            auto *page = new QWidget;
            auto *lines = new QVBoxLayout(page);
            lines->addWidget(new QLineEdit);
            QPushButton *edit = nullptr;
            for (int row = 0; row < 2; ++row) {
                edit = new QPushButton(QStringLiteral("Edit"));
                // Both rows' buttons carry the same name, as repeated rows do. The name alone
                // would lead to the first row, so the place among its namesakes has to count as
                // well.
                edit->setObjectName(QStringLiteral("editUser"));
                lines->addWidget(edit);
            }
            area->setWidget(page);
            // After the loop this is the second row's button, the last control on the page.
            return edit;
        };
        QPushButton *used = buildPage();
        window.resize(500, 400);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        used->setFocus(Qt::TabFocusReason);

        QWidget *expected = nullptr;
        if (rebuilt) {
            QWidget elsewhere;
            elsewhere.show();
            elsewhere.activateWindow();
            // With the other window active, the focused button is destroyed while its own window
            // is in the background, so the new focus must be settled by the time the window comes
            // back.
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
            // takeWidget hands the page over to the caller, so it has to be deleted here. The
            // button the user was on goes with it.
            delete area->takeWidget();
            expected = buildPage();
            elsewhere.hide();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        } else {
            used->hide();
            // Nothing is built in place of the hidden button, so the focus goes to the first
            // control of the page, the text field.
            expected = area->widget()->findChild<QLineEdit *>();
        }
        QTRY_COMPARE(QApplication::focusWidget(), expected);
        QVERIFY(!window.isMinimized());

        // The user's own Tab from the page's last control reaches the title bar.
        QWidget *last = rebuilt ? expected : area->widget()->findChildren<QPushButton *>().constFirst();
        // With the second Edit hidden, the first row's is the last control left; in the rebuilt
        // page it is the new second one. From either, Tab wraps round to the top of the window.
        last->setFocus(Qt::TabFocusReason);
        QTest::keyClick(last, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), minimize);

        // A sidebar control that goes leaves the focus in the sidebar where Qt puts it.
        collapse->setFocus(Qt::TabFocusReason);
        collapse->hide();
        // Qt's usual step to the next control is right outside the page area, and it happens at
        // once, inside hide().
        QCOMPARE(QApplication::focusWidget(), dashboard);
    }

    // A control that went while its action ran (a retry hidden while the
    // page loads again) gets the focus back when it shows again, as do the
    // control built anew in its place and another failure's action shown
    // there ("Sign in again" in place of "Try again"); not once the user
    // has gone on from where the focus went meanwhile.
    void goneControl_getsTheFocusBackWhenItsPlaceShowsAgain_data() {
        QTest::addColumn<QString>("comesBack");
        QTest::addColumn<bool>("userWentOn");
        QTest::newRow("the same control") << "same" << false;
        QTest::newRow("a control built anew") << "built anew" << false;
        QTest::newRow("another failure's action") << "failure action" << false;
        QTest::newRow("after the user went on") << "same" << true;
    }
    void goneControl_getsTheFocusBackWhenItsPlaceShowsAgain() {
        QFETCH(QString, comesBack);
        QFETCH(bool, userWentOn);
        QWidget window;
        // The "Dashboard" button stands between the title bar and the page like a sidebar entry, a
        // wrong place for the focus to land.
        QVBoxLayout *page = pageUnderTitleBar(window, new QPushButton(QStringLiteral("Dashboard")));
        auto *failed = new StateView;
        failed->showFailed(QStringLiteral("Unable to load"), QStringLiteral("The server could not be reached."));
        page->addWidget(failed);
        auto *strip = new NotCurrentStrip;
        page->addWidget(strip);
        auto *retry = new QPushButton(QStringLiteral("Try again"));
        // The name is what ties a control built anew to the one that went; the text changes
        // between them from "Try again" to "Sign in again".
        retry->setObjectName(QStringLiteral("retry"));
        page->addWidget(retry);
        window.resize(500, 400);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Pressed from the keyboard; the page loads again and the control goes.
        QWidget *used = comesBack == QLatin1String("failure action") ? failed->actionButton() : retry;
        used->setFocus(Qt::TabFocusReason);
        QWidget *expected = used;
        if (comesBack == QLatin1String("failure action")) failed->hide();
        else retry->hide();
        // Where the focus goes meanwhile depends on what else the page offers, so the test just
        // notes the place. It must not be lost, nor stay on the hidden control.
        QWidget *landed = QApplication::focusWidget();
        QVERIFY(landed && landed != used);
        // The page builds its controls anew when the answer comes.
        if (comesBack == QLatin1String("built anew")) delete retry;
        // A lone Shift changes nothing in any control, yet it is a key the user pressed, and that
        // is enough to count as having gone on.
        if (userWentOn) QTest::keyClick(landed, Qt::Key_Shift);

        if (comesBack == QLatin1String("failure action")) {
            LoadPresentation refused;
            refused.kind = LoadPresentation::Kind::notCurrent;
            refused.message = QStringLiteral("Not current: Unauthenticated.");
            refused.actionText = QStringLiteral("Sign in again");
            refused.signInAgain = true;
            strip->showFor(refused);
            // This button belongs to another widget than the one that was hidden and has no shared
            // name set here. It counts as the replacement because both are actions offered for a
            // failed load.
            expected = strip->actionButton();
        } else if (comesBack == QLatin1String("built anew")) {
            auto *again = new QPushButton(QStringLiteral("Sign in again"));
            // Named before it is added to the page and shown, since its name has to be readable at
            // the moment it appears.
            again->setObjectName(QStringLiteral("retry"));
            page->addWidget(again);
            again->show();
            expected = again;
        } else {
            retry->setText(QStringLiteral("Sign in again"));
            retry->show();
        }
        QVERIFY(expected->isVisible());
        if (userWentOn) {
            // The button has shown again, but the user's key came after the focus had moved, so
            // the focus must stay where it was.
            QCOMPARE(QApplication::focusWidget(), landed);
            return;
        }
        QTRY_COMPARE(QApplication::focusWidget(), expected);
        // The lost control had been reached by the keyboard, so the focus comes back with its ring
        // and the user can see where it is.
        QCOMPARE(FocusRing::ringedWidget(), expected);
    }

    // A retry that hides while its page loads again leaves nothing in the
    // page to hold the focus: it rests on the window. When the page shows its
    // content, the focus goes to the control built anew where the retry was,
    // else to the page's first control, unless the user has typed or clicked
    // meanwhile; also where a stack shows a loading page in place of the
    // failed one and hands that the focus on its own.
    void goneControl_restingFocusGoesIntoThePageWhenItHasControls_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("stacked");
        QTest::addColumn<bool>("userWentOn");
        QTest::newRow("the page's first control") << "first" << false << false;
        QTest::newRow("a control built anew where the retry was") << "built anew" << false << false;
        QTest::newRow("controls enabled once loaded") << "enabled later" << false << false;
        QTest::newRow("a stack's loading page in between") << "first" << true << false;
        QTest::newRow("after the user went on") << "first" << false << true;
    }
    void goneControl_restingFocusGoesIntoThePageWhenItHasControls() {
        QFETCH(QString, content);
        QFETCH(bool, stacked);
        QFETCH(bool, userWentOn);
        QWidget window;
        QPushButton *minimize = nullptr;
        QVBoxLayout *page = pageUnderTitleBar(window, nullptr, &minimize);
        // The failure, the loading and the content: pages of a stack, or
        // parts of the page shown in turn.
        auto *failedPart = new QWidget;
        auto *failed = new StateView(failedPart);
        failed->showFailed(QStringLiteral("Unable to load"), QStringLiteral("The server could not be reached."));
        // The name under which a successor is looked for. In the "built anew" row the Export
        // button further down carries it too.
        failed->actionButton()->setObjectName(QStringLiteral("retry"));
        auto *loadingPart = new QLabel(QStringLiteral("Loading"));
        auto *contentPart = new QWidget;
        auto *contentColumn = new QVBoxLayout(contentPart);
        // Comes before Export on purpose: in the "built anew" row the focus has to pass over this
        // first control, so simply taking the first one would fail there.
        auto *range = new QPushButton(QStringLiteral("7 days"));
        auto *exportButton = new QPushButton(QStringLiteral("Export"));
        if (content == QLatin1String("built anew")) exportButton->setObjectName(QStringLiteral("retry"));
        contentColumn->addWidget(range);
        contentColumn->addWidget(exportButton);
        QStackedWidget *stack = nullptr;
        if (stacked) {
            // A stack shows the first page added to it and hides the others. The plain layout in
            // the other branch shows all its parts, so two of them are hidden by hand.
            stack = new QStackedWidget;
            for (QWidget *part : {failedPart, static_cast<QWidget *>(loadingPart), contentPart}) stack->addWidget(part);
            page->addWidget(stack);
        } else {
            for (QWidget *part : {failedPart, static_cast<QWidget *>(loadingPart), contentPart}) page->addWidget(part);
            loadingPart->hide();
            contentPart->hide();
        }
        window.resize(500, 400);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Pressed from the keyboard: the failure goes, the loading shows.
        QPushButton *retry = failed->actionButton();
        retry->setFocus(Qt::TabFocusReason);
        if (stacked) {
            stack->setCurrentWidget(loadingPart);
        } else {
            failedPart->hide();
            loadingPart->show();
        }
        QWidget *resting = QApplication::focusWidget();
        // The focus may rest nowhere, on the window or on a widget that is no Tab stop. What
        // matters is that no control the user could press has it.
        QVERIFY(!resting || resting == &window || !(resting->focusPolicy() & Qt::TabFocus));
        if (userWentOn) QTest::keyClick(&window, Qt::Key_Shift);

        // The answer comes.
        if (content == QLatin1String("enabled later")) {
            // Content that appears with all its controls disabled offers nothing to focus, so the
            // focus has to go on waiting after the page has changed.
            range->setEnabled(false);
            exportButton->setEnabled(false);
        }
        if (stacked) {
            // The stack shows the content's page first and fills it then.
            range->hide();
            exportButton->hide();
            // The new page is empty of visible controls at the moment the stack turns to it, so
            // looking for one just then is not enough; those shown afterwards must be noticed too.
            stack->setCurrentWidget(contentPart);
            range->show();
            exportButton->show();
        } else {
            // The page builds its parts anew: the failure and its retry go.
            if (content == QLatin1String("built anew")) delete failedPart;
            loadingPart->hide();
            contentPart->show();
        }
        if (content == QLatin1String("enabled later")) {
            // Gives delayed focus work time to run. Without the wait, the comparison would pass
            // before a wrong move had a chance to happen.
            QTest::qWait(20);
            QCOMPARE(QApplication::focusWidget(), resting);
            range->setEnabled(true);
            exportButton->setEnabled(true);
        }
        if (userWentOn) {
            QTest::qWait(20);
            QCOMPARE(QApplication::focusWidget(), resting);
            return;
        }
        // The successor of the retry goes first; without one it is the page's first control.
        QWidget *expected = content == QLatin1String("built anew") ? exportButton : range;
        QTRY_COMPARE(QApplication::focusWidget(), expected);
        QCOMPARE(FocusRing::ringedWidget(), expected);
        // One Tab from there goes on in the page, not to the title bar.
        if (expected != range) return;
        QTest::keyClick(range, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), exportButton);
        // The focus was placed by the helper and not by Tab, so this shows that the window's Tab
        // order goes on from the new place and not from the top.
        QVERIFY(!minimize->hasFocus());
    }

    // A long drop-down near the bottom of a laptop screen opens within the
    // screen and scrolls, instead of running off the edge at its full height.
    void longDropDown_opensWithinTheScreen_andScrolls() {
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        auto *layout = new QVBoxLayout(&window);
        auto *box = new QComboBox;
        for (int h = 0; h < 24; ++h) box->addItem(QStringLiteral("%1:00").arg(h));
        // A drop-down may open its list around the current entry, so a late one is chosen: hour 20
        // of 0 to 23.
        box->setCurrentIndex(20);
        layout->addWidget(box);
        const QRect area = window.screen()->availableGeometry();
        // Leaves about 80 pixels between the top of the window and the bottom of the free area,
        // far too few for 24 entries below the box.
        window.setGeometry(area.left() + 40, area.bottom() - 80, 300, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->showPopup();
        // The list opens in a top-level window of its own, so its geometry is in screen
        // coordinates and can be compared with the free area directly.
        QWidget *popup = box->view()->window();
        QTRY_VERIFY(popup->isVisible());
        QVERIFY2(area.contains(popup->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(popup->x()).arg(popup->y())
                                                                  .arg(popup->width()).arg(popup->height())));
        // A scroll range above zero means that not all the entries fit, so the list was shortened
        // and the rest can still be reached.
        QVERIFY(box->view()->verticalScrollBar()->maximum() > 0);
        box->hidePopup();
    }

    void elidedText_offersTheWholeTextAsToolTip_onlyWhileCut() {
        QWidget label;
        const QString text = QStringLiteral("Heat Index & Temperature");
        const QFontMetricsF metrics(label.font());
        // Half the text's width makes sure of a cut whatever font the system has; a fixed number
        // of pixels would not.
        const QString cut = elideWithToolTip(&label, text, metrics, metrics.horizontalAdvance(text) / 2);
        QVERIFY(cut.endsWith(QChar(0x2026)));
        QCOMPARE(label.toolTip(), text);
        // The 4 spare pixels keep rounding of the text's width from deciding the result. With the
        // text whole again, the tool tip the function had set has to go.
        QCOMPARE(elideWithToolTip(&label, text, metrics, metrics.horizontalAdvance(text) + 4), text);
        QCOMPARE(label.toolTip(), QString());
        // A tool tip given for another purpose stays.
        label.setToolTip(QStringLiteral("Open the analytics"));
        elideWithToolTip(&label, text, metrics, 10);
        // The text is cut to 10 pixels here, yet the tip does not change: the function may replace
        // or clear just a tip that it set itself.
        QCOMPARE(label.toolTip(), QStringLiteral("Open the analytics"));
    }

    // Remembered wrappings answer as a fresh wrapping would, whatever changed
    // since: text, font, width or line limit, back and forth.
    void elidedLinesMemo_answersAsAFreshWrapping() {
        const QString longText = QStringLiteral("Rainfall over the last three hours is heavy in the upland barangays");
        QFont bold;
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.5);
        struct Ask {
            QString text;
            QFont font;
            qreal width;
            int maxLines;
        };
        // The order matters. The same question twice asks for a remembered answer; then width,
        // font, line limit and text change one at a time, mostly with a return to the first
        // question in between, which catches an answer kept too long.
        const QList<Ask> asks{{longText, QFont(), 120, 2},   {longText, QFont(), 120, 2}, {longText, QFont(), 300, 2},
                              {longText, QFont(), 120, 2},   {longText, bold, 120, 2},    {longText, QFont(), 120, 0},
                              {QStringLiteral("Short"), QFont(), 120, 2}, {longText, QFont(), 120, 2}};
        // One memo serves the whole list. A new one for each question would have nothing to
        // remember, and the test would prove nothing.
        ElidedLinesMemo memo;
        for (const Ask &ask : asks) {
            bool memoCut = false, freshCut = false;
            const QStringList remembered = memo.lines(ask.text, ask.font, ask.width, ask.maxLines, &memoCut);
            QCOMPARE(remembered, elidedLines(ask.text, ask.font, ask.width, ask.maxLines, &freshCut));
            // The flag that says whether text was cut has to be remembered together with the
            // lines; a right text with a stale flag would give a wrong tool tip.
            QCOMPARE(memoCut, freshCut);
        }
    }

    // Where a text just fits on one line or just does not, and with white
    // space a single line collapses, the remembered width answers as a fresh
    // wrapping would, also for a font whose glyphs lean past their advance.
    void elidedLinesMemo_atTheEdgeOfFitting_answersAsAFreshWrapping_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<int>("maxLines");
        const QString plain = QStringLiteral("Barangay San Isidro");
        const QString spaced = QStringLiteral("  Barangay   San\nIsidro ");
        for (const int maxLines : {1, 2, 0}) {
            const QByteArray lines = QByteArray::number(maxLines);
            QTest::newRow("plain " + lines) << plain << false << maxLines;
            // An italic f at the end reaches past its own advance, so the width the text advances
            // and the width it paints differ right at the edge being tested.
            QTest::newRow("plain italic " + lines) << plain + QStringLiteral(" f") << true << maxLines;
            QTest::newRow("white space " + lines) << spaced << false << maxLines;
            QTest::newRow("one word " + lines) << QStringLiteral("Valmorant") << true << maxLines;
        }
    }
    void elidedLinesMemo_atTheEdgeOfFitting_answersAsAFreshWrapping() {
        QFETCH(QString, text);
        QFETCH(bool, italic);
        QFETCH(int, maxLines);
        QFont font;
        font.setItalic(italic);
        // A single line collapses its white space, so the spaced text is as wide as "Barangay San
        // Isidro" and not as wide as its raw characters.
        const qreal natural = QFontMetricsF(font).horizontalAdvance(text.simplified());
        ElidedLinesMemo memo;
        // Goes in quarter pixels from 4 below the text's width to 4 above it, about 33 widths, so
        // it crosses the point where the text begins to fit.
        for (qreal width = natural - 4; width <= natural + 4; width += 0.25) {
            bool memoCut = false, freshCut = false;
            QCOMPARE(memo.lines(text, font, width, maxLines, &memoCut),
                     elidedLines(text, font, width, maxLines, &freshCut));
            QCOMPARE(memoCut, freshCut);
        }
        // The remembered advance is that of the text as given, white space included, unlike the
        // collapsed width above.
        QCOMPARE(memo.advance(text, font), QFontMetricsF(font).horizontalAdvance(text));
    }

    // A label's remembered heights follow every change that moves its text:
    // it answers as a plain label set up the same way, in a themed window.
    void toneLabel_heightForWidth_followsEveryChange_data() {
        QTest::addColumn<QString>("change");
        for (const char *change : {"text", "font", "margins", "indent", "wrap off", "style sheet", "buddy"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void toneLabel_heightForWidth_followsEveryChange() {
        QFETCH(QString, change);
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        auto *column = new QVBoxLayout(&window);
        const QString text = QStringLiteral("Never send API credentials through chat, email, screenshots or documents.");
        auto *tone = new ToneLabel(text, QFont(), Tone());
        // An ordinary label serves as the measure: each change is made to both, and the heights
        // must agree whatever font or style the system has.
        auto *plain = new QLabel(text);
        plain->setTextFormat(Qt::PlainText);
        for (QLabel *label : {static_cast<QLabel *>(tone), plain}) {
            label->setWordWrap(true);
            column->addWidget(label);
        }
        // Showing applies the window's style to both labels, which can change their font and
        // padding, so it has to come before the first measurement.
        window.show();
        const QList<int> widths{80, 160, 240, 400};
        // More than a check of the start: it fills the label's memory for these four widths. The
        // same widths are asked again after the change, so a height that was not dropped shows up.
        for (const int width : widths) QCOMPARE(tone->heightForWidth(width), plain->heightForWidth(width));
        for (QLabel *label : {static_cast<QLabel *>(tone), plain}) {
            if (change == QLatin1String("text")) label->setText(text + QLatin1Char(' ') + text);
            if (change == QLatin1String("font")) label->setFont(QFont(label->font().family(), 20));
            if (change == QLatin1String("margins")) label->setContentsMargins(30, 4, 30, 4);
            if (change == QLatin1String("indent")) label->setIndent(40);
            if (change == QLatin1String("wrap off")) label->setWordWrap(false);
            if (change == QLatin1String("style sheet")) label->setStyleSheet(QStringLiteral("QLabel { padding: 12px; font-size: 22px; }"));
            if (change == QLatin1String("buddy")) {
                // Without a buddy the "&" is drawn as a character; with one it marks a shortcut
                // and is not drawn. Setting the buddy therefore changes the text's width without
                // changing the text.
                label->setText(QStringLiteral("&Station name with a long caption"));
                label->setBuddy(&window);
            }
        }
        for (const int width : widths) QCOMPARE(tone->heightForWidth(width), plain->heightForWidth(width));
    }

    // A row cut at the window's edge says so, and Tab, the wheel and the
    // chevrons all bring the rest into view.
    void sideScrollRow_showsWhereMoreLies_andBringsTheFocusedControlClearOfTheFades() {
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        auto *layout = new QVBoxLayout(&window);
        auto *content = new QWidget;
        auto *chips = new QHBoxLayout(content);
        QList<QPushButton *> buttons;
        // Twelve chips are far wider than the window's 300 pixels. emplaceBack returns the stored
        // pointer, so one expression both keeps the chip and adds it.
        for (int i = 0; i < 12; ++i) chips->addWidget(buttons.emplaceBack(new QPushButton(QStringLiteral("Chip %1").arg(i))));
        auto *row = new SideScrollRow(content);
        layout->addWidget(row);
        window.resize(300, 80);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QVERIFY(!row->hasMoreBefore() && row->hasMoreAfter());
        QVERIFY(!row->beforeEdge()->isVisible() && row->afterEdge()->isVisible());
        const auto clearOfFades = [row](QWidget *w) {
            // Measured in the row's own coordinates, so scrolling is taken into account.
            // QRect::right() is the last pixel inside, hence the strict comparison on that side.
            const QRect box(w->mapTo(row, QPoint(0, 0)), w->size());
            return box.left() >= SideScrollRow::edgeWidth && box.right() < row->width() - SideScrollRow::edgeWidth;
        };
        // A chip from the middle, so that more lies on both sides of it and both edges have to
        // show.
        buttons[7]->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(clearOfFades(buttons[7]));
        QVERIFY(row->beforeEdge()->isVisible() && row->afterEdge()->isVisible());
        buttons.last()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!row->hasMoreAfter());
        QVERIFY(!row->afterEdge()->isVisible());

        // An up-and-down wheel moves the row; the left chevron goes back.
        const int end = row->horizontalScrollBar()->value();
        const QPoint middle = row->viewport()->rect().center();
        // The turn is purely vertical, as from an ordinary mouse. +120 is one notch away from the
        // user and moves the row back towards its start.
        QWheelEvent wheel(middle, row->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(row->viewport(), &wheel);
        QVERIFY(row->horizontalScrollBar()->value() < end);
        // Bounded to 20 clicks so that a chevron that moves nothing ends in a failed check and not
        // in an endless loop.
        for (int i = 0; i < 20 && row->hasMoreBefore(); ++i) QTest::mouseClick(row->beforeEdge(), Qt::LeftButton);
        QVERIFY(!row->hasMoreBefore() && !row->beforeEdge()->isVisible());
    }

    // The first window, frame and all, fits the free area and is centred in it:
    // before showing with the assumed frame, after it with openbox's real one.
    void firstWindow_fitsTheScreensFreeArea_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QPoint>("framePosition");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        // Left, top, right and bottom, so this frame adds 2 to the width and 26 to the height.
        const QMargins openbox(1, 21, 1, 5);
        // The rows show the assumed frame to add 16 and 48. A window of 1280 x 800 thus takes 1296
        // x 848, and centring gives (1920 - 1296) / 2 = 312 and (1040 - 848) / 2 = 96.
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1040) << assumedWindowFrame << QPoint(312, 96)
                                   << QSize(1280, 800) << QSize(520, 340);
        // The height is cut to 740 - 48 = 692. The frame then fills the free height and starts at
        // 28, below the panel, and not at the top of the screen.
        QTest::newRow("1366x768 with a panel") << QRect(0, 28, 1366, 740) << assumedWindowFrame << QPoint(35, 28)
                                               << QSize(1280, 692) << QSize(520, 340);
        QTest::newRow("1366x768 openbox") << QRect(0, 0, 1366, 768) << openbox << QPoint(42, 0) << QSize(1280, 742)
                                          << QSize(520, 340);
        // Both directions are cut, to 1280 - 2 = 1278 and 800 - 26 = 774, so nothing is left to
        // centre.
        QTest::newRow("1280x800 openbox") << QRect(0, 0, 1280, 800) << openbox << QPoint(0, 0) << QSize(1278, 774)
                                          << QSize(520, 340);
        QTest::newRow("tiny screen") << QRect(0, 0, 800, 500) << assumedWindowFrame << QPoint(0, 0)
                                     << QSize(784, 452) << QSize(520, 340);
        // The free area less the frame is 484 x 312, smaller than the usual minimum of 520 x 340.
        // The minimum has to shrink with it, or it would force the window past the screen's edge.
        QTest::newRow("screen smaller than the minimum") << QRect(0, 0, 500, 360) << assumedWindowFrame
                                                         << QPoint(0, 0) << QSize(484, 312) << QSize(484, 312);
    }
    void firstWindow_fitsTheScreensFreeArea() {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QPoint, framePosition);
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        const WindowPlacement placed = firstWindowPlacement(QSize(1280, 800), available, frame);
        QCOMPARE(placed.framePosition, framePosition);
        QCOMPARE(placed.size, size);
        // Checks the whole frame, title bar included, since the position is that of the frame
        // while the size is that of the window inside it.
        QVERIFY(available.contains(QRect(placed.framePosition, placed.size.grownBy(frame))));
        QCOMPARE(fittedMinimumSize(mainWindowMinimumSize, available, frame), minimum);
    }
};

QTEST_MAIN(TestDesktopInput)
#include "tst_desktop_input.moc"
