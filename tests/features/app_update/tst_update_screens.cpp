/*
 * Checks the page for a required update and the dialog for an optional one by building them around
 * a fixed release and reading their widgets back. The page gets its release from the constructor
 * or setRelease(), and its changing part from setState() with the installing flag, the progress
 * and a message. The dialog is asked for its choice, through its buttons, the keyboard and an
 * attempt to close it. Theme and icon font are prepared once, before the first widget exists.
 * Tests about clicks, focus, layout or animation show a real window first.
 */
#include "features/app_update/pages/update_required_page.h"
#include "features/app_update/widgets/update_available_dialog.h"
#include "features/app_update/widgets/update_message_panel.h"
#include "features/app_update/widgets/update_progress_bar.h"
#include "features/app_update/widgets/version_row.h"

#include "shared/theme/app_theme.h"
#include "shared/widgets/material_icon.h"
#include "support/test_helpers.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace tovran;
using tovran::test::runTask;

namespace {

// Version 1.2.0 with build 5 and minimum 4, used below with installed 1.0.1 and build 2. Only the
// notes vary, because they alone decide whether a section is shown.
AppReleaseModel release(std::optional<QString> notes) {
    return AppReleaseModel(QStringLiteral("windows"), QStringLiteral("1.2.0"), 5, 4,
                           QUrl(QStringLiteral("https://downloads.example.test/setup.exe")),
                           QString(64, QLatin1Char('A')), 1024, std::move(notes));
}

const QString notesText = QStringLiteral("Faster station list.\nFixed the rainfall legend.");

// A themed main window with the page as its only content.
struct PageWindow {
    // The page is created without a parent and handed to the layout, which makes it a child of the
    // window. The window therefore owns it, and the page pointer must not be deleted separately.
    explicit PageWindow(const AppReleaseModel &release, QSize size = QSize(1280, 800), bool dark = false) {
        window = std::make_unique<QWidget>();
        AppTheme::apply(window.get(), AppTheme::theme(dark));
        auto *layout = new QVBoxLayout(window.get());
        // Without margins the page fills the window, so the card widths expected below can be
        // worked out from the window size.
        layout->setContentsMargins(0, 0, 0, 0);
        page = new UpdateRequiredPage(release, QStringLiteral("1.0.1"), 2);
        layout->addWidget(page);
        window->resize(size);
    }
    // Gives false when the window is not exposed in time, so callers wrap it in QVERIFY. It is
    // required before isVisible(), mouse clicks and the sweep mean anything.
    bool show() {
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }
    // Asks whether the widget would be visible if the page were, so it also works for a window
    // that was never shown.
    bool shown(QWidget *widget) const { return widget->isVisibleTo(page); }

    std::unique_ptr<QWidget> window;
    UpdateRequiredPage *page = nullptr;
};

} // namespace

class TestUpdateScreens : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other tests; if it fails, they are skipped. The font has to be loaded
    // before its icons can be looked up, and the icon name is passed as the message so that a
    // failure says which one is missing.
    void initTestCase() {
        AppTheme::prepareApplication();
        QVERIFY(MaterialIcon::loadFont());
        for (const char *icon : {"system_update", "download", "refresh"}) QVERIFY2(MaterialIcon::has(icon), icon);
    }

    void versionsAndNotes_data() {
        QTest::addColumn<std::optional<QString>>("notes");
        QTest::newRow("with notes") << std::optional<QString>(notesText);
        QTest::newRow("without notes") << std::optional<QString>();
    }
    // Version and build are joined as "version (build)": 1.0.1 and 2 give "1.0.1 (2)". The minimum
    // is a build only. Page and dialog are checked against the same release, so the two cannot
    // drift apart in wording.
    void versionsAndNotes() {
        QFETCH(std::optional<QString>, notes);
        PageWindow w(release(notes));
        const QList<VersionRow *> rows = w.page->versionRows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0]->label(), QStringLiteral("Installed"));
        QCOMPARE(rows[0]->value(), QStringLiteral("1.0.1 (2)"));
        QCOMPARE(rows[1]->label(), QStringLiteral("Available"));
        QCOMPARE(rows[1]->value(), QStringLiteral("1.2.0 (5)"));
        QCOMPARE(rows[2]->label(), QStringLiteral("Minimum build"));
        QCOMPARE(rows[2]->value(), QStringLiteral("4"));
        // Without notes the whole section is hidden, heading included, not just left with an empty
        // label.
        QCOMPARE(w.shown(w.page->notesSection()), notes.has_value());
        if (notes) QCOMPARE(w.page->notesLabel()->text(), *notes);

        UpdateAvailableDialog dialog(release(notes), QStringLiteral("1.0.1"), 2);
        QCOMPARE(dialog.installedLabel()->text(), QStringLiteral("Installed: 1.0.1 (2)"));
        QCOMPARE(dialog.availableLabel()->text(), QStringLiteral("Available: 1.2.0 (5)"));
        QVERIFY(dialog.availableLabel()->font().bold());
        QCOMPARE(dialog.notesSection()->isVisibleTo(&dialog), notes.has_value());
        if (notes) QCOMPARE(dialog.notesLabel()->text(), *notes);
    }

    // A new release after a re-check replaces what the page shows, notes included.
    void newRelease_replacesTheShownOne() {
        // Starts with notes and moves to a release that has none, so text left over from the first
        // one would show up.
        PageWindow w(release(notesText));
        w.page->setRelease(AppReleaseModel(QStringLiteral("windows"), QStringLiteral("1.3.0"), 7, 6,
                                           QUrl(QStringLiteral("https://downloads.example.test/b.exe")),
                                           QString(64, QLatin1Char('B')), std::nullopt, std::nullopt));
        QCOMPARE(w.page->versionRows()[1]->value(), QStringLiteral("1.3.0 (7)"));
        QCOMPARE(w.page->versionRows()[2]->value(), QStringLiteral("6"));
        QVERIFY(!w.shown(w.page->notesSection()));
    }

    // The bar counts in thousandths and the label in whole percent: 0.456 gives bar value 456 and
    // "46%". No fraction at all gives the preparing text and an indeterminate bar, which is
    // different from a known 0.
    void installState_data() {
        QTest::addColumn<bool>("installing");
        QTest::addColumn<std::optional<double>>("progress");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("barValue"); // -1: indeterminate

        // Label and bar value of this row are not compared, since the test returns early when
        // nothing is installing.
        QTest::newRow("idle") << false << std::optional<double>() << QString() << -1;
        QTest::newRow("fraction unknown") << true << std::optional<double>() << QStringLiteral("Preparing update...")
                                          << -1;
        QTest::newRow("0") << true << std::optional<double>(0.0) << QStringLiteral("Downloading update 0%") << 0;
        QTest::newRow("0.456") << true << std::optional<double>(0.456) << QStringLiteral("Downloading update 46%")
                               << 456;
        // 99.5 percent is rounded to 100 in the label while the bar stops at 995, so "100%" can
        // appear before the download has ended.
        QTest::newRow("0.995 rounds up") << true << std::optional<double>(0.995)
                                         << QStringLiteral("Downloading update 100%") << 995;
        QTest::newRow("1") << true << std::optional<double>(1.0) << QStringLiteral("Downloading update 100%") << 1000;
    }
    void installState() {
        QFETCH(bool, installing);
        QFETCH(std::optional<double>, progress);
        QFETCH(QString, label);
        QFETCH(int, barValue);
        PageWindow w(release(std::nullopt));
        // Shown first, because isVisible() is false for any part of a hidden window and the sweep
        // depends on being visible.
        QVERIFY(w.show());
        w.page->setState(installing, progress, std::nullopt);

        QCOMPARE(w.page->progressSection()->isVisible(), installing);
        QCOMPARE(w.page->updateButton()->isEnabled(), !installing);
        QCOMPARE(w.page->retryButton()->isEnabled(), !installing);
        // While idle the progress section is hidden, so all that matters is that no animation
        // keeps running behind it.
        if (!installing) {
            QVERIFY(!w.page->progressBar()->isSweeping());
            return;
        }
        QCOMPARE(w.page->progressLabel()->text(), label);
        UpdateProgressBar *bar = w.page->progressBar();
        QCOMPARE(bar->isIndeterminate(), barValue < 0);
        // The sweep goes with the indeterminate bar: a known fraction, even 0, has to stop it.
        QCOMPARE(bar->isSweeping(), barValue < 0);
        if (barValue >= 0) QCOMPARE(bar->value(), barValue);
    }

    // The sweep runs only while the indeterminate bar can be seen.
    void sweep_stopsWhenTheDownloadEnds() {
        PageWindow w(release(std::nullopt));
        QVERIFY(w.show());
        w.page->setState(true, std::nullopt, std::nullopt);
        QVERIFY(w.page->progressBar()->isSweeping());
        w.page->setState(true, 0.5, std::nullopt);
        QVERIFY(!w.page->progressBar()->isSweeping());
        // Losing the fraction again must restart the sweep, not leave the bar at the earlier 0.5.
        w.page->setState(true, std::nullopt, std::nullopt);
        QVERIFY(w.page->progressBar()->isSweeping());
        // The progress is empty here just as in the step before, so it is the end of the
        // installation alone that has to stop the sweep.
        w.page->setState(false, std::nullopt, QStringLiteral("Unable to prepare the application update."));
        QVERIFY(!w.page->progressBar()->isSweeping());
    }

    // A message made only of white space counts as none, so an error without text does not leave
    // an empty panel on the page.
    void messagePanel_data() {
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<bool>("shown");
        QTest::newRow("absent") << std::optional<QString>() << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        QTest::newRow("blanks") << std::optional<QString>(QStringLiteral("  \n\t ")) << false;
        const QString failure =
            QStringLiteral("Installer SHA-256 verification failed. The downloaded file will not be opened.");
        QTest::newRow("failure") << std::optional<QString>(failure) << true;
    }
    void messagePanel() {
        QFETCH(std::optional<QString>, message);
        QFETCH(bool, shown);
        PageWindow w(release(std::nullopt));
        w.page->setState(false, std::nullopt, message);
        QCOMPARE(w.shown(w.page->messageSection()), shown);
        // The page shows the message as it was given, without adding to it or shortening it.
        if (shown) QCOMPARE(w.page->messagePanel()->text(), *message);
        // A later state without a message takes the panel away again.
        w.page->setState(true, std::nullopt, std::nullopt);
        QVERIFY(!w.shown(w.page->messageSection()));
    }

    void pageButtons_requestOnlyWhileIdle() {
        PageWindow w(release(std::nullopt));
        QVERIFY(w.show());
        QSignalSpy updates(w.page, &UpdateRequiredPage::updateRequested);
        QSignalSpy retries(w.page, &UpdateRequiredPage::retryRequested);

        QTest::mouseClick(w.page->updateButton(), Qt::LeftButton);
        QTest::mouseClick(w.page->retryButton(), Qt::LeftButton);
        QCOMPARE(updates.size(), 1);
        QCOMPARE(retries.size(), 1);

        // Qt does not turn clicks on a disabled button into signals, so both counts have to stay
        // at 1 during the installation.
        w.page->setState(true, 0.3, std::nullopt);
        QTest::mouseClick(w.page->updateButton(), Qt::LeftButton);
        QTest::mouseClick(w.page->retryButton(), Qt::LeftButton);
        QCOMPARE(updates.size(), 1);
        QCOMPARE(retries.size(), 1);

        // A failed installation gives the buttons back.
        w.page->setState(false, std::nullopt, QStringLiteral("Unable to prepare the application update."));
        QTest::mouseClick(w.page->retryButton(), Qt::LeftButton);
        QCOMPARE(retries.size(), 2);
    }

    void card_isCentredAtMost560Wide_andScrollsWhenLow_data() {
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<int>("cardWidth");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("wide") << QSize(1280, 900) << 560 << false;
        // 420 - 48 = 372: below the limit of 560 the card takes the window width less 48 pixels of
        // spacing.
        QTest::newRow("narrow") << QSize(420, 1200) << 420 - 48 << false;
        // The width is ample, but 420 pixels of height are less than the card needs, so the page
        // has to scroll.
        QTest::newRow("low") << QSize(1280, 420) << 560 << true;
    }
    void card_isCentredAtMost560Wide_andScrollsWhenLow() {
        QFETCH(QSize, windowSize);
        QFETCH(int, cardWidth);
        QFETCH(bool, scrolls);
        PageWindow w(release(notesText), windowSize);
        QVERIFY(w.show());
        // The message adds its panel to the card, so the layout is measured with notes and an
        // error both in place.
        w.page->setState(false, std::nullopt, QStringLiteral("Unable to check for application updates."));
        // The layout settles through events after the change, so the width is polled and not read
        // once.
        QTRY_COMPARE(w.page->card()->width(), cardWidth);
        QWidget *viewport = w.page->scrollArea()->viewport();
        // The card lies inside the scrolled content; its position is mapped to the viewport before
        // the two centres are compared.
        const QRect card(w.page->card()->mapTo(viewport, QPoint(0, 0)), w.page->card()->size());
        // One pixel is allowed for integer rounding: a 560 wide card in a 1280 wide viewport
        // covers 360 to 919, which gives centre 639 against 640.
        QVERIFY(qAbs(card.center().x() - viewport->width() / 2) <= 1);
        QTRY_COMPARE(w.page->scrollArea()->verticalScrollBar()->maximum() > 0, scrolls);
        // Nothing of the card is cut off at the right.
        QCOMPARE(w.page->scrollArea()->horizontalScrollBar()->maximum(), 0);
    }

    void dialogButtons_closeWithTheChoice_data() {
        QTest::addColumn<bool>("update");
        QTest::newRow("later") << false;
        QTest::newRow("update now") << true;
    }
    void dialogButtons_closeWithTheChoice() {
        QFETCH(bool, update);
        QWidget parent;
        AppTheme::apply(&parent, AppTheme::lightTheme());
        auto *dialog = new UpdateAvailableDialog(release(notesText), QStringLiteral("1.0.1"), 2, &parent);
        QSignalSpy laters(dialog, &UpdateAvailableDialog::laterRequested);
        QSignalSpy updates(dialog, &UpdateAvailableDialog::updateRequested);
        bool closedBeforeSignal = false;
        // Records whether the dialog was already hidden when its signal arrived. A receiver that
        // opens something else must not find the dialog still on the screen.
        connect(dialog, update ? &UpdateAvailableDialog::updateRequested : &UpdateAvailableDialog::laterRequested,
                this, [&] { closedBeforeSignal = !dialog->isVisible(); });
        // runTask() below does not return until the dialog has ended, so the click has to be
        // queued beforehand. The timer fires once that event loop runs, and with the dialog as its
        // context it is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog, [dialog, update] {
            QTest::mouseClick(update ? dialog->updateButton() : dialog->laterButton(), Qt::LeftButton);
        });
        const auto choice = runTask(showModalAsync<UpdateAvailableDialog::Choice>(dialog));
        QCOMPARE(choice, update ? UpdateAvailableDialog::Choice::update : UpdateAvailableDialog::Choice::later);
        // Exactly one of the two signals may come, and only once, in agreement with the value that
        // the task returns.
        QCOMPARE(updates.size(), update ? 1 : 0);
        QCOMPARE(laters.size(), update ? 0 : 1);
        QVERIFY(closedBeforeSignal);
    }

    // Long notes scroll inside the dialog so that its buttons stay reachable.
    void dialog_longNotesScroll() {
        QStringList lines;
        // Eighty lines are more than a dialog below 600 pixels can show, so the notes area has to
        // scroll instead of the dialog growing.
        for (int i = 1; i <= 80; ++i) lines << QStringLiteral("Change number %1 of this release.").arg(i);
        QWidget parent;
        AppTheme::apply(&parent, AppTheme::lightTheme());
        UpdateAvailableDialog dialog(release(lines.join(QLatin1Char('\n'))), QStringLiteral("1.0.1"), 2, &parent);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.height() < 600);
        // Found by its object name, so renaming the scroll area in the dialog breaks this lookup.
        auto *scroll = dialog.findChild<QScrollArea *>(QStringLiteral("notesScroll"));
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QVERIFY(dialog.updateButton()->isVisible());
    }

    // Neither Escape nor closing the window answers the offer; it opens on
    // its default button, "Later", never in the notes, and Enter gives that.
    void dialog_isEndedOnlyByItsButtons_andOpensOnLater() {
        QWidget parent;
        AppTheme::apply(&parent, AppTheme::lightTheme());
        UpdateAvailableDialog dialog(release(notesText), QStringLiteral("1.0.1"), 2, &parent);
        QVERIFY(dialog.isModal());
        QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        // Counts how often the dialog ends, whichever way that happens, so it also catches an
        // ending that carries no value.
        QSignalSpy ended(&dialog, &ValueDialog::ended);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Qt reports a focus widget only for the active window, so the dialog is activated and
        // waited for before the focus is read.
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog.laterButton()));
        QVERIFY(dialog.laterButton()->isDefault() && !dialog.updateButton()->isDefault());
        // A plain QDialog would be rejected by Escape and hidden by close(). Here both must leave
        // it open, with no value and no ended signal.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        dialog.close();
        QVERIFY(dialog.isVisible());
        QCOMPARE(ended.size(), 0);
        QVERIFY(!dialog.value());
        // The key goes to the dialog and reaches "Later" as the default button. Only now does
        // value() hold something: the choice, wrapped in a QVariant.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(dialog.value().value_or(QVariant()).value<UpdateAvailableDialog::Choice>(),
                 UpdateAvailableDialog::Choice::later);
    }
};

// Widgets need a full QApplication, which this macro creates, unlike the variant without a GUI.
QTEST_MAIN(TestUpdateScreens)
#include "tst_update_screens.moc"
