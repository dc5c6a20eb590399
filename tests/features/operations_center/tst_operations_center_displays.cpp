/*
 * Checks how connected displays are read, listed on a panel and offered as choices in a dialog. A
 * test puts timed answers in a script, hands its reader to a topology controller and gives that
 * controller to the panel or dialog, so no real desktop is asked. An answer travels from the
 * script through the controller to the lines, cards or buttons that are compared. The reader
 * points back at its script, so the script is declared first and outlives the object reading from
 * it. Answers arrive through the event loop, hence the waiting macros and runTask.
 */
#include "features/operations_center/controllers/operations_center_display_topology_controller.h"
#include "features/operations_center/widgets/operations_center_display_selector_dialog.h"
#include "features/operations_center/widgets/operations_center_display_topology_panel.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/focus_ring.h"
#include "support/test_helpers.h"

#include <QCoroTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>

using namespace tovran;
using tovran::test::runTask;

namespace {

// Builds a display of 1920 by 1080 whose left edge depends on the primary flag: 0 for the primary,
// 1920 otherwise. A primary and one secondary therefore stand side by side; two secondaries would
// share one origin.
WindowsDisplayInfo display(const QString &id, std::optional<QString> name, double workAreaHeight,
                           std::optional<double> scale, bool primary) {
    return WindowsDisplayInfo(id, std::move(name), 1920, 1080, primary ? 0 : 1920, 0, 1920, workAreaHeight, scale,
                              primary);
}

// Answers each read after its own delay with its own list, or fails; the
// reads are taken in order.
struct ScriptedReads {
    struct Read {
        int delayMs = 0;
        std::optional<QList<WindowsDisplayInfo>> displays; // none: the read fails
    };
    QList<Read> reads;
    int made = 0;

    OperationsCenterDisplayTopologyController::DisplayReader reader() {
        return [this]() -> QCoro::Task<QList<WindowsDisplayInfo>> {
            // The answer is taken before the first suspension, so overlapping calls are matched to
            // the script in the order they were made, whatever their delays. It is a copy inside
            // the coroutine, and nothing after the wait touches the script. Past the end of the
            // list value() gives a default Read, without displays, so a read that was not planned
            // fails.
            const Read read = reads.value(made++);
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(read.delayMs);
            // Even a delay of 0 goes through the event loop, so a caller can see the refresh in
            // progress before the answer comes.
            co_await wait;
            if (!read.displays) throw std::runtime_error("the desktop did not answer");
            co_return *read.displays;
        };
    }
};

} // namespace

class TstOperationsCenterDisplays : public QObject {
    Q_OBJECT

private slots:
    // Two display changes in quick succession: the first, slower answer
    // arrives last and changes nothing.
    void overlappingRefreshes_onlyTheNewestPublishes() {
        ScriptedReads script;
        const auto older = QList<WindowsDisplayInfo>{display("A", "Old", 1040, 1.0, true)};
        const auto newer = QList<WindowsDisplayInfo>{display("A", "Main", 1040, 1.0, true),
                                                     display("B", "Wall", 1024, 1.0, false)};
        // The first call gets the 80 ms answer and the second the 10 ms one, so the newer list is
        // in place about 70 ms before the older one comes back.
        script.reads = {{80, older}, {10, newer}};
        OperationsCenterDisplayTopologyController controller(script.reader());
        controller.handleTopologyEvent(QStringLiteral("display-added"));
        // A blank reason still starts a read; it is recorded as "screen-event".
        controller.handleTopologyEvent(QStringLiteral("  "));
        QVERIFY(controller.isRefreshing());
        QCOMPARE(controller.lastReason(), QStringLiteral("screen-event"));

        // Refreshing ends with the newest answer, although the older read may still be waiting on
        // its timer.
        QTRY_VERIFY(!controller.isRefreshing());
        QCOMPARE(controller.displays(), newer);
        // The spy starts after the newer list was published, so a signal counted here would come
        // from the late answer. The wait of 120 ms is longer than that answer's whole delay of 80
        // ms.
        QSignalSpy changes(&controller, &OperationsCenterDisplayTopologyController::changed);
        QTest::qWait(120);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(controller.displays(), newer);
        // The two events raised the generation to 2, and dropping the older answer leaves it
        // there.
        QCOMPARE(controller.generation(), 2);
    }

    // A failure before any success shows the error and no list; a failure
    // after one keeps the list.
    void failedRead_showsErrorAndKeepsTheLastList() {
        auto *script = new ScriptedReads;
        // Declared before the panel, so the script is freed after the panel that may still read
        // from it.
        std::unique_ptr<ScriptedReads> owner(script);
        const auto one = QList<WindowsDisplayInfo>{display("A", "Main", 1040, 1.0, true)};
        script->reads = {{0, std::nullopt}, {0, one}, {0, std::nullopt}};

        // The panel makes the first read itself, with the reason "initial-discovery", and so uses
        // up the failing first entry.
        OperationsCenterDisplayTopologyPanel panel(nullptr, new OperationsCenterDisplayTopologyController(script->reader()));
        auto *controller = panel.controller();
        QTRY_VERIFY(!controller->isRefreshing());
        QCOMPARE(controller->errorMessage(), OperationsCenterDisplayTopologyController::failureMessage);
        QCOMPARE(panel.lines(), (QStringList{QStringLiteral("0 displays detected"),
                                             QStringLiteral("Last topology event: initial-discovery"),
                                             OperationsCenterDisplayTopologyController::failureMessage}));
        QVERIFY(panel.showsRefreshButton());

        // Without an argument the reason is "manual-refresh". The success also clears the error,
        // so the panel goes back to two lines.
        runTask(controller->refresh());
        QCOMPARE(controller->displays(), one);
        QVERIFY(!controller->errorMessage());
        QCOMPARE(panel.lines(), (QStringList{QStringLiteral("1 display detected"),
                                             QStringLiteral("Last topology event: manual-refresh")}));

        // Now a list is already held, so the error appears beside it and the old display keeps its
        // card.
        runTask(controller->refresh(QStringLiteral("display-removed")));
        QCOMPARE(controller->displays(), one);
        QCOMPARE(controller->errorMessage(), OperationsCenterDisplayTopologyController::failureMessage);
        QCOMPARE(panel.cards().size(), 1);
    }

    void panelCards_describeEachDisplay() {
        ScriptedReads script;
        // The first display has a blank name, a fractional work area and a scale of 1.25; the
        // second has no scale. They bring out the special cases of the card text: "Windows
        // Display" for the name, 1040.5 with its fraction, 125% for 1.25 and "Unknown" for none.
        script.reads = {{0, QList<WindowsDisplayInfo>{display("\\\\.\\DISPLAY1", "  ", 1040.5, 1.25, true),
                                                      display("HDMI-2", "Wall", 1024, std::nullopt, false)}}};
        OperationsCenterDisplayTopologyPanel panel(nullptr, new OperationsCenterDisplayTopologyController(script.reader()));
        QTRY_COMPARE(panel.cards().size(), 2);
        QCOMPARE(panel.cards().at(0),
                 (QStringList{QStringLiteral("Display 1 \u2014 Primary"), QStringLiteral("Windows Display"),
                              QStringLiteral("Logical size: 1920 \u00d7 1080"),
                              QStringLiteral("Work area: 1920 \u00d7 1040.5"), QStringLiteral("Desktop origin: 0, 0"),
                              QStringLiteral("Scale: 125%"), QStringLiteral("Display ID: \\\\.\\DISPLAY1")}));
        // Cards are numbered from 1 in list order, and the secondary one has no suffix. Index 4 is
        // the origin line and 5 the scale line, as in the full card above.
        QCOMPARE(panel.cards().at(1).at(0), QStringLiteral("Display 2"));
        QCOMPARE(panel.cards().at(1).at(4), QStringLiteral("Desktop origin: 1920, 0"));
        QCOMPARE(panel.cards().at(1).at(5), QStringLiteral("Scale: Unknown"));
    }

    // The dialog offers one choice per display and returns the one pressed;
    // a failed read offers none.
    void selectorDialog_returnsTheChosenDisplay() {
        ScriptedReads script;
        const auto wall = display("HDMI-2", "Wall", 1024, 1.0, false);
        script.reads = {{0, QList<WindowsDisplayInfo>{display("A", "Main", 1040, 1.0, true), wall}}};
        auto *dialog = new OperationsCenterDisplaySelectorDialog(nullptr,
                                                                 new OperationsCenterDisplayTopologyController(script.reader()));
        // The read is still waiting on its timer, so the dialog is in its progress state right
        // after construction.
        QVERIFY(dialog->showsProgress());
        QTRY_COMPARE(dialog->choices().size(), 2);
        QCOMPARE(dialog->message(), QStringLiteral("Choose the monitor that should show this Operations Center widget."));
        QCOMPARE(dialog->choices().at(0)->accessibleName(), QStringLiteral("Display 1 \u2014 Primary, 1920 \u00d7 1080 \u2022 Main"));

        auto asked = OperationsCenterDisplaySelectorDialog::ask(dialog);
        // It opens on the first display, not on Cancel.
        QWidget *focusedOnOpening = nullptr;
        // The click is queued before runTask enters the event loop that delivers it; without it
        // the task would have no answer to finish with. The dialog is the timer's context, so the
        // callback is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog, [dialog, &focusedOnOpening] {
            focusedOnOpening = dialog->focusWidget();
            QTest::mouseClick(dialog->choices().at(1), Qt::LeftButton);
        });
        // The whole display has to come back, not just its ID.
        QCOMPARE(runTask(std::move(asked)), std::optional<WindowsDisplayInfo>(wall));
        QCOMPARE(focusedOnOpening, static_cast<QWidget *>(dialog->choices().at(0)));

        ScriptedReads failing;
        failing.reads = {{0, std::nullopt}};
        OperationsCenterDisplaySelectorDialog refused(nullptr, new OperationsCenterDisplayTopologyController(failing.reader()));
        QTRY_COMPARE(refused.message(), OperationsCenterDisplayTopologyController::failureMessage);
        QVERIFY(refused.choices().isEmpty());
    }

    // A display choice shows focus through the application's one ring: its own
    // picture is the same with and without focus, in either theme.
    void selectorChoice_showsOnlyTheSharedRing() {
        // Installed before focus moves, since the test later asks the ring which widget it
        // surrounds.
        FocusRing::install();
        for (const bool dark : {false, true}) {
            ScriptedReads script;
            script.reads = {{0, QList<WindowsDisplayInfo>{display("A", "Main", 1040, 1.0, true),
                                                          display("HDMI-2", "Wall", 1024, 1.0, false)}}};
            OperationsCenterDisplaySelectorDialog dialog(nullptr,
                                                         new OperationsCenterDisplayTopologyController(script.reader()));
            AppTheme::apply(&dialog, dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
            dialog.show();
            dialog.activateWindow();
            // A widget gets keyboard focus while its window is active, so the focus changes below
            // need this wait to take effect.
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QTRY_COMPARE(dialog.choices().size(), 2);
            QWidget *choice = dialog.choices().at(1);
            QTRY_VERIFY(choice->isVisible());
            // Focus goes to the other choice first, so the reference picture shows the second one
            // without focus even if it had it before.
            dialog.choices().at(0)->setFocus(Qt::TabFocusReason);
            const QImage unfocused = choice->grab().toImage();
            choice->setFocus(Qt::TabFocusReason);
            QCOMPARE(FocusRing::ringedWidget(), choice);
            // grab() renders the choice and its children alone, so a ring drawn by another widget
            // is not in the picture. A focus style of the choice's own would make the two images
            // differ.
            QCOMPARE(choice->grab().toImage(), unfocused);
        }
    }
};

// Creates the QApplication that widgets need. The moc output is included below because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstOperationsCenterDisplays)
#include "tst_operations_center_displays.moc"
