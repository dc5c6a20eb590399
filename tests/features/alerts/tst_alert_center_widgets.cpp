/*
 * Drives the alert detail panel, the item list and the incident report dialog through clicks, keys
 * and direct calls, then reads back what they show or would send. The helpers build records from
 * JSON and supply coroutines that deliver, refuse, fail or hold back the barangay choices. The
 * dialog takes those through its loadOptions input; payload() yields a report after a submit that
 * passes the checks and stays empty otherwise. Work that finishes in the event loop is awaited
 * with runTask() or the QTRY macros, since a plain check could run too early. SessionRefusal is
 * state outside the dialog, so the test that sets it also clears it.
 */
#include "core/auth/session_refusal.h"
#include "core/network/api_exception.h"
#include "features/alerts/widgets/alert_detail_panel.h"
#include "features/alerts/widgets/alert_items_section.h"
#include "features/alerts/widgets/create_incident_report_dialog.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "shared/widgets/date_time_pickers.h"
#include "shared/widgets/form_failure_note.h"
#include "shared/widgets/material_icon.h"
#include "support/test_helpers.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QTimeEdit>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <QCoroTimer>

// The arguments are expanded twice, so they must have no side effects. On failure the macro
// returns from the calling function, which skips the rest of that test.
#define JSON_EQ(a, b) QVERIFY2(Json(a) == Json(b), (Json(a).dump() + " != " + Json(b).dump()).c_str())

using namespace tovran;
using tovran::test::runTask;

namespace {

// The record is shared as const, so a widget holding the pointer cannot change what the test
// compares later. Fields absent from the JSON take the model's defaults, which lets a test write
// just the keys it needs.
std::shared_ptr<const IncidentReportModel> incident(const char *json) {
    return std::make_shared<const IncidentReportModel>(IncidentReportModel::fromJson(Json::parse(json)));
}

std::shared_ptr<const OperationalAlertModel> operational(const char *json) {
    return std::make_shared<const OperationalAlertModel>(OperationalAlertModel::fromJson(Json::parse(json)));
}

// Taking the list by value puts it in the coroutine's own frame, so it does not depend on the
// caller's temporary. The coroutine has nothing to wait for and finishes without suspending.
QCoro::Task<QList<BarangayOptionModel>> options(QList<BarangayOptionModel> list) { co_return list; }

QCoro::Task<QList<BarangayOptionModel>> failingOptions() {
    throw ApiException(QStringLiteral("The barangay options response is invalid."));
    // Not reached, but it makes the function a coroutine. The exception is therefore stored in the
    // task and rethrown to whoever awaits it; without this line it would escape from the call to
    // loadOptions itself.
    co_return {};
}

QCoro::Task<QList<BarangayOptionModel>> refusedOptions() {
    // The refusal is recorded before the exception leaves, so code that handles the 401 already
    // finds it noted. It stays noted after this coroutine ends, until SessionRefusal::clear().
    SessionRefusal::noteRefused();
    throw ApiException(QStringLiteral("Your session has expired. Please sign in again."), 401);
    co_return {};
}

// Choices that are still on their way when the test ends.
// Choices that stay loading until `gate` times out, so the test can let them go before it ends.
QCoro::Task<QList<BarangayOptionModel>> pendingOptions(QTimer *gate) {
    // The coroutine keeps a bare pointer to the timer, so the timer has to outlive the wait. It
    // must also be running by now, because QCoro does not suspend on a stopped timer.
    co_await gate;
    co_return {};
}

// Whether a message is on screen in `dialog`, not merely set on a hidden label.
bool showsText(const QWidget &dialog, const QString &text) {
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        // The whole text must match, and isVisible() is false while a parent is hidden, so the
        // dialog itself has to be shown before this can return true.
        if (label->text() == text && label->isVisible()) return true;
    }
    return false;
}

// Finds the button by the name a screen reader would announce, so renaming it breaks the lookup.
// Returns null when there is no such button.
QToolButton *closeButton(const QWidget &dialog) {
    for (QToolButton *button : dialog.findChildren<QToolButton *>()) {
        if (button->accessibleName() == QStringLiteral("Close")) return button;
    }
    return nullptr;
}

// Hidden questions are skipped, so one that was answered but not yet destroyed is not taken for an
// open one. The dialog's object tree owns the result; do not keep it after the question closes.
AccountConfirmDialog *openQuestion(const QWidget &dialog) {
    for (AccountConfirmDialog *question : dialog.findChildren<AccountConfirmDialog *>()) {
        if (question->isVisible()) return question;
    }
    return nullptr;
}

// Fills the four texts that the form requires in each role. The barangay, coordinates, time, type
// and severity stay untouched, so an administrator's form still needs a barangay after this.
void fillRequired(CreateIncidentReportDialog &dialog) {
    dialog.titleField()->setText(QStringLiteral("Flooded road"));
    dialog.locationField()->setText(QStringLiteral("Purok 3"));
    dialog.descriptionField()->setPlainText(QStringLiteral("Knee-deep."));
    dialog.recommendedActionField()->setPlainText(QStringLiteral("Reroute."));
}

} // namespace

class TstAlertCenterWidgets : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, when the application object already exists.
    // The theme and icon font are then in place before the first widget is built.
    void initTestCase() {
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
    }

    // The buttons need four things together: an incident, a status that is still open, an action
    // to call and no request under way. The rows after the first two each take away one of them,
    // so a failing row names the condition that was lost.
    void workflowEnabled_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("isIncident");
        QTest::addColumn<bool>("hasAction");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("open incident") << "submitted" << true << true << false << true;
        QTest::newRow("verified stays open") << "verified" << true << true << false << true;
        QTest::newRow("rejected") << "rejected" << true << true << false << false;
        QTest::newRow("resolved") << "resolved" << true << true << false << false;
        QTest::newRow("busy") << "new" << true << true << true << false;
        QTest::newRow("no action (responder app)") << "new" << true << false << false << false;
        QTest::newRow("operational alert") << "new" << false << true << false << false;
    }
    void workflowEnabled() {
        QFETCH(QString, status);
        QFETCH(bool, isIncident);
        QFETCH(bool, hasAction);
        QFETCH(bool, busy);
        QFETCH(bool, enabled);
        const QByteArray json = "{\"status\":\"" + status.toUtf8() + "\",\"database_id\":3}";
        // Both branches are converted to AlertCenterItemPtr because the conditional operator finds
        // no common type for the two shared_ptr types.
        AlertCenterItemPtr item = isIncident ? AlertCenterItemPtr(incident(json.constData()))
                                             : AlertCenterItemPtr(operational(json.constData()));
        AlertDetailPanel panel;
        panel.setItem(item);
        panel.setBusy(busy);
        // The action arrives after the item and the busy flag, so the panel has to work out the
        // button state again at each setter and not just in setItem().
        if (hasAction) panel.setStatusChangeAction([](AlertStatus) {});
        QCOMPARE(panel.verifyButton()->isEnabled(), enabled);
        QCOMPARE(panel.escalateButton()->isEnabled(), enabled);
        QCOMPARE(panel.resolveButton()->isEnabled(), enabled);
        // The note depends on the kind of record alone: it shows for operational alerts and stays
        // away for incidents, even rejected or busy ones.
        QCOMPARE(panel.isWorkflowNoteVisible(), !isIncident);
    }

    void detailPanel_showsTheRecord() {
        AlertDetailPanel panel;
        QVERIFY(panel.isShowingNoSelection());
        QList<AlertStatus> sent;
        // Set once, before any item. The clicks further down come after two calls of setItem(), so
        // the action must survive a change of record.
        panel.setStatusChangeAction([&](AlertStatus status) { sent << status; });

        panel.setItem(operational("{\"description\":\"Rain at 31 mm/hr\",\"type\":\"rainfall\"}"));
        QVERIFY(!panel.isShowingNoSelection());
        QCOMPARE(panel.rowValue(QStringLiteral("Trigger")), QStringLiteral("Rain at 31 mm/hr"));
        QCOMPARE(panel.rowValue(QStringLiteral("Alert Type")), QStringLiteral("Rainfall"));
        // rowValue() returns an optional, and the difference matters: an operational alert has no
        // Coordinates row at all, while the incident's Contact row below exists with a blank
        // value.
        QVERIFY(!panel.rowValue(QStringLiteral("Coordinates")));

        // No database id: the buttons are offered; the page explains why nothing is sent.
        panel.setItem(incident("{\"status\":\"verified\",\"created_at\":\"2026-03-11T00:00:00\"}"));
        QCOMPARE(panel.rowValue(QStringLiteral("Coordinates")), QStringLiteral("Map pin pending"));
        QCOMPARE(panel.rowValue(QStringLiteral("Reported By")), QStringLiteral("Unknown Reporter"));
        QCOMPARE(panel.rowValue(QStringLiteral("Contact")), QString());
        QCOMPARE(panel.rowValue(QStringLiteral("Created")), QStringLiteral("Mar 11, 2026 \u2022 12:00 AM"));
        QCOMPARE(panel.evidenceLines(), QStringList{QStringLiteral("No additional evidence attached yet.")});
        QVERIFY(panel.verifyButton()->isEnabled());
        QTest::mouseClick(panel.verifyButton(), Qt::LeftButton);
        QTest::mouseClick(panel.resolveButton(), Qt::LeftButton);
        // Each click reports its own target status, in the order of the clicks. The panel does not
        // wait for the first change to come back before it offers the second.
        QCOMPARE(sent, (QList<AlertStatus>{AlertStatus::verified, AlertStatus::resolved}));

        // The panel asks to be closed through a signal, so its owner decides what happens next.
        QSignalSpy closed(&panel, &AlertDetailPanel::closeRequested);
        QTest::mouseClick(panel.closeButton(), Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(AlertDetailPanel::remarkFor(AlertStatus::resolved),
                 QStringLiteral("Status changed to Resolved from Alert Command Center."));
    }

    void itemsSection_countsAndSelectsById() {
        AlertItemsSection section;
        section.resize(600, 400);
        section.setItems({}, nullptr);
        QCOMPARE(section.countText(), QStringLiteral("0 items"));
        QVERIFY(section.isShowingEmptyState());

        // The two kinds share one list. Their ids differ, which is what the selection below relies
        // on.
        const auto first = incident("{\"id\":\"IR-1\",\"type\":\"flooding\"}");
        const auto second = operational("{\"id\":\"A-1\",\"type\":\"station_offline\",\"severity\":\"normal\"}");
        section.setItems({first}, first);
        QCOMPARE(section.countText(), QStringLiteral("1 item"));
        QVERIFY(!section.isShowingEmptyState());
        QCOMPARE(alertCategoryLabel(*first), QStringLiteral("Flooding"));
        QCOMPARE(alertLeadingIcon(*first), QStringLiteral("water_damage"));
        QCOMPARE(alertCategoryLabel(*second), QStringLiteral("Station Offline"));
        QCOMPARE(alertLeadingIcon(*second), QStringLiteral("sensors_off"));

        // A refreshed copy of the selected record is still the selected one.
        const auto copy = operational("{\"id\":\"A-1\",\"type\":\"station_offline\"}");
        // The copy is a different object and even differs in severity, as its JSON leaves that
        // out. Matching by pointer or by content would lose the selection; matching by id finds
        // row 1.
        section.setItems({first, second}, copy);
        QCOMPARE(section.countText(), QStringLiteral("2 items"));
        QCOMPARE(section.listView()->currentIndex().row(), 1);

        // The keyboard chooses: arrows move, and each move picks that card.
        QSignalSpy chosen(&section, &AlertItemsSection::itemSelected);
        section.show();
        section.listView()->setFocus();
        QTest::keyClick(section.listView(), Qt::Key_Up);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.last().first().value<AlertCenterItemPtr>()->id, QStringLiteral("IR-1"));
        // Return picks the current card again although the row did not change, hence a second
        // signal. With the arrow key before it, the count goes from 1 to 2.
        QTest::keyClick(section.listView(), Qt::Key_Return);
        QCOMPARE(chosen.size(), 2);
    }

    // A narrow section cuts its subtitle with an ellipsis and offers the whole
    // text as a tooltip; wide again, the whole text shows.
    void itemsSection_elidesItsSubtitle() {
        AlertItemsSection section;
        const QString subtitle = QStringLiteral("Operational alerts worked out from the latest station readings");
        section.setHeader(QStringLiteral("Operational"), subtitle);
        section.resize(340, 300);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        // The text is cut during layout, which may run after the window is exposed, so the check
        // is repeated until the ellipsis character appears. subtitle() still returns the full
        // text.
        QTRY_VERIFY(section.shownSubtitle().endsWith(QChar(0x2026)));
        QCOMPARE(section.subtitle(), subtitle);
        auto *label = section.findChild<QLabel *>(QStringLiteral("alertItemsSubtitle"));
        QCOMPARE(label->toolTip(), subtitle);
        // The shortened text has to fit the label's real width; ending in an ellipsis would not
        // prove that by itself.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        section.resize(1200, 300);
        QTRY_COMPARE(section.shownSubtitle(), subtitle);
        // The tooltip must go once nothing is cut, or it would repeat the text already on screen.
        QVERIFY(label->toolTip().isEmpty());
    }

    void incidentDialog_validatesWhenSubmitted() {
        CreateIncidentReportDialog dialog({.isAdministrator = true, .loadOptions = [] { return options({}); }});
        // The dialog is not shown in this test, so the load is started by hand. An empty list
        // still ends in the choice state, but with nothing selected.
        runTask(dialog.loadBarangays());
        QCOMPARE(dialog.barangayFieldState(), QStringLiteral("choice"));
        QVERIFY(!dialog.selectedBarangayId());
        dialog.titleField()->setText(QStringLiteral("   "));
        dialog.longitudeField()->setText(QStringLiteral("east"));
        // Submitting checks the whole form and reports the fields together: blanks count as no
        // title, and fields nobody touched are reported as well.
        dialog.submit();
        QVERIFY(!dialog.value());
        QCOMPARE(dialog.errorText(QStringLiteral("Title")), QStringLiteral("Title is required."));
        QCOMPARE(dialog.errorText(QStringLiteral("Location Text")), QStringLiteral("Location text is required."));
        QCOMPARE(dialog.errorText(QStringLiteral("Recommended Action")),
                 QStringLiteral("Recommended action is required."));
        QCOMPARE(dialog.errorText(QStringLiteral("Longitude Optional")),
                 QStringLiteral("Longitude must be a valid number."));
        QCOMPARE(dialog.errorText(QStringLiteral("Affected Barangay")), QStringLiteral("Select the affected barangay."));

        // One coordinate alone: no field messages, the pair message, still open.
        fillRequired(dialog);
        dialog.longitudeField()->clear();
        dialog.latitudeField()->setText(QStringLiteral("14.5"));
        // With empty inputs the user is neither administrator nor responder, so no barangay is
        // asked for and the pair rule is what stops the submit.
        CreateIncidentReportDialog staff({});
        fillRequired(staff);
        staff.latitudeField()->setText(QStringLiteral("14.5"));
        staff.submit();
        QCOMPARE(staff.errorText(QStringLiteral("Latitude Optional")), QString());
        QCOMPARE(staff.coordinatePairError(), QStringLiteral("Enter both latitude and longitude, or leave both blank."));
        QVERIFY(!staff.value());
        // Neither administrator nor responder: no choice needed, no id sent.
        staff.longitudeField()->setText(QStringLiteral("121"));
        staff.latitudeField()->setText(QStringLiteral(" 14.5 "));
        // The same form is submitted again after the correction, which shows that the old pair
        // message is cleared and that blanks around 14.5 are accepted.
        staff.submit();
        QCOMPARE(staff.coordinatePairError(), QString());
        const auto payload = staff.payload();
        QVERIFY(payload);
        QVERIFY(!payload->barangayId);
        QCOMPARE(*payload->latitude, 14.5);
        QCOMPARE(*payload->longitude, 121.0);
        // Type and severity were not touched, so these are the values the form starts with.
        QCOMPARE(payload->incidentType, IncidentType::flooding);
        QCOMPARE(payload->severity, AlertSeverity::warning);
    }

    // Required fields say so before submitting; a failed submit takes the
    // focus off Submit to the first field in error, scrolled into view.
    void incidentDialog_failedSubmit_focusesTheFirstErrorInView() {
        QWidget window;
        // The window is kept low so that the form has to scroll; otherwise the check that the
        // field comes into view would prove little.
        window.resize(1366, 560);
        window.show();
        CreateIncidentReportDialog dialog({}, &window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QStringList marked;
        for (QLabel *mark : dialog.findChildren<QLabel *>(QStringLiteral("requiredMark"))) {
            // isVisibleTo() asks whether the mark would show within the dialog, so marks hidden
            // for this role are skipped. The caption is the first label found under the mark's
            // parent, which relies on it being created before the mark.
            if (mark->isVisibleTo(&dialog))
                marked << mark->parentWidget()->findChild<QLabel *>()->text();
        }
        QVERIFY(marked.contains(QStringLiteral("Recommended Action")));
        QCOMPARE(marked.size(), 4);  // title, location, description, action
        QCOMPARE(dialog.recommendedActionField()->accessibleDescription(), QStringLiteral("Required"));

        fillRequired(dialog);
        dialog.recommendedActionField()->clear();
        auto *submit = dialog.findChild<QPushButton *>(QStringLiteral("submitReportButton"));
        // The focus starts on the button, so finding it in the field afterwards proves that the
        // failed submit moved it.
        submit->setFocus();
        QTest::mouseClick(submit, Qt::LeftButton);
        QVERIFY(!dialog.value());
        QTRY_VERIFY(dialog.recommendedActionField()->hasFocus());
        auto *scroll = dialog.findChild<QScrollArea *>();
        QWidget *field = dialog.recommendedActionField();
        // Maps the field's corner into viewport coordinates, so scrolling is already included. The
        // checks below require the top left corner to be in view, while a tall field may still be
        // cut at the bottom.
        const QRect shown(field->mapTo(scroll->viewport(), QPoint()), field->size());
        QVERIFY(scroll->viewport()->rect().intersects(shown));
        QVERIFY(scroll->viewport()->rect().contains(shown.topLeft()));

        // With several, the one highest on the form.
        dialog.titleField()->clear();
        QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_VERIFY(dialog.titleField()->hasFocus());
    }

    void incidentDialog_barangayField() {
        CreateIncidentReportDialog responder(
            {.isBarangayUser = true, .assignedBarangayName = QStringLiteral("Mabini")});
        QCOMPARE(responder.barangayFieldState(), QStringLiteral("assigned"));
        fillRequired(responder);
        responder.submit();
        // The responder sees the assigned barangay by name, but the report carries no id for it.
        QVERIFY(!responder.payload()->toJson().contains("barangay_id"));

        int loads = 0;
        bool fail = true;
        // loads and fail are captured by reference, so the test can change the outcome between the
        // first load and the retry without building a new dialog.
        CreateIncidentReportDialog admin({.isAdministrator = true, .loadOptions = [&] {
                                              ++loads;
                                              return fail ? failingOptions()
                                                          : options({{7, QStringLiteral("Mabini")},
                                                                     {9, QStringLiteral("Rizal")}});
                                          }});
        runTask(admin.loadBarangays());
        QCOMPARE(admin.barangayFieldState(), QStringLiteral("failed"));
        QCOMPARE(admin.barangayErrorText(), QStringLiteral("The barangay options response is invalid."));
        fail = false;
        QTest::mouseClick(admin.retryButton(), Qt::LeftButton);
        QTRY_COMPARE(admin.barangayFieldState(), QStringLiteral("choice"));
        QCOMPARE(loads, 2);
        // The first choice is selected once the list arrives, so id 7 is there without a click.
        QCOMPARE(admin.selectedBarangayId(), 7);
        admin.barangayField()->setCurrentIndex(1);
        // QComboBox emits activated() for a user's choice, not for setCurrentIndex(), so the
        // signal is sent by hand to imitate one. Index 1 is the entry with id 9.
        emit admin.barangayField()->activated(1);
        fillRequired(admin);
        admin.setObservedAt(QDateTime(QDate(2026, 3, 11), QTime(14, 30), Qt::LocalTime));
        admin.submit();
        const Json body = admin.payload()->toJson();
        JSON_EQ(body["barangay_id"], 9);
        JSON_EQ(body["observed_at"], "2026-03-11T06:30:00.000Z");
        // Blank coordinates leave their keys out of the body.
        QVERIFY(!body.contains("latitude"));
    }

    void incidentDialog_observedTimeFromThePickers() {
        QWidget window;
        window.resize(900, 700);
        window.show();
        CreateIncidentReportDialog dialog({}, &window);
        dialog.show();
        const QDateTime before = dialog.observedAt();
        // Finds the open picker of the pointer's type among the top-level widgets and stores it
        // through the reference. A search that finds nothing leaves the pointer as it was, so it
        // must be null before each new search, or the old picker would count as found.
        const auto openPicker = [](auto *&picker) {
            using Picker = std::remove_pointer_t<std::remove_reference_t<decltype(picker)>>;
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *candidate = qobject_cast<Picker *>(widget); candidate && candidate->isVisible()) picker = candidate;
            return picker != nullptr;
        };

        // Dismissing the date keeps the old time.
        auto dismissed = dialog.pickObservedAt();
        DatePickerDialog *date = nullptr;
        QTRY_VERIFY(openPicker(date));
        // The picker allows 30 days back and one day ahead, counted from today. The day chosen
        // further down, two days back, lies inside that range.
        QCOMPARE(date->calendar()->minimumDate(), QDate::currentDate().addDays(-30));
        QCOMPARE(date->calendar()->maximumDate(), QDate::currentDate().addDays(1));
        date->reject();
        runTask(std::move(dismissed));
        QCOMPARE(dialog.observedAt(), before);

        auto picking = dialog.pickObservedAt();
        // Cleared because openPicker() would otherwise report the dismissed picker as open.
        date = nullptr;
        QTRY_VERIFY(openPicker(date));
        const QDate day = QDate::currentDate().addDays(-2);
        date->calendar()->setSelectedDate(day);
        // Return accepts the day selected in the calendar, and the time picker opens after that.
        QTest::keyClick(date->calendar(), Qt::Key_Return);
        TimePickerDialog *time = nullptr;
        QTRY_VERIFY(openPicker(time));
        time->editor()->setTime(QTime(14, 30));
        time->closeWith(time->editor()->time());
        runTask(std::move(picking));
        QCOMPARE(dialog.observedAt(), QDateTime(day, QTime(14, 30, 0), Qt::LocalTime));
        QVERIFY(dialog.observedAtButton()->toolTip().endsWith(QStringLiteral(" \u2022 2:30 PM")));
    }

    // An administrator who submits before the choices arrived must see why nothing happened.
    void incidentDialog_missingBarangayIsShown_whileChoicesLoadOrFailed_data() {
        QTest::addColumn<bool>("failed");
        QTest::newRow("loading") << false;
        QTest::newRow("failed") << true;
    }
    void incidentDialog_missingBarangayIsShown_whileChoicesLoadOrFailed() {
        QFETCH(bool, failed);
        QWidget window;
        window.resize(900, 700);
        window.show();
        QTimer gate;
        gate.setSingleShot(true);
        // One hour is far longer than the test runs, so the choices stay in the loading state
        // until the gate is restarted. The gate is declared before the dialog and is therefore
        // destroyed after it.
        gate.start(std::chrono::hours(1));
        CreateIncidentReportDialog dialog({.isAdministrator = true,
                                           .loadOptions = [failed, gate = &gate] {
                                               return failed ? failingOptions() : pendingOptions(gate);
                                           }},
                                          &window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_COMPARE(dialog.barangayFieldState(), failed ? QStringLiteral("failed") : QStringLiteral("loading"));
        fillRequired(dialog);
        QTest::mouseClick(dialog.submitButton(), Qt::LeftButton);
        QVERIFY(!dialog.payload());
        // payload() being empty is not enough: there is no choice to attach the message to in
        // these states, yet it has to be on screen.
        QVERIFY(showsText(dialog, QStringLiteral("Select the affected barangay.")));
        // Restarting with 0 lets the waiting coroutine finish while the timer and the dialog still
        // exist. The next line runs the event loop until that has happened; the failed row has
        // nothing waiting and passes at once.
        gate.start(0);
        QTRY_VERIFY(failed || dialog.barangayFieldState() != QStringLiteral("loading"));
    }

    // Escape, the header's close button and the window's own close all ask before typed text is
    // lost; an empty form closes at once, and "Cancel" is a deliberate discard.
    void incidentDialog_discardingTypedText_asksFirst_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("close button") << QStringLiteral("button");
        QTest::newRow("window close") << QStringLiteral("window");
    }
    void incidentDialog_discardingTypedText_asksFirst() {
        QFETCH(QString, how);
        QWidget window;
        window.resize(900, 700);
        window.show();
        // On the heap, so the test can delete it midway. The window is its parent and frees it if
        // a check returns early, and the QPointer turns null if the dialog is destroyed some other
        // way, which makes the later delete harmless.
        auto *dialog = new CreateIncidentReportDialog({}, &window);
        QPointer<CreateIncidentReportDialog> guard(dialog);
        const auto tryClosing = [&] {
            if (how == QStringLiteral("escape")) QTest::keyClick(dialog, Qt::Key_Escape);
            else if (how == QStringLiteral("button")) QTest::mouseClick(closeButton(*dialog), Qt::LeftButton);
            else dialog->close();
        };
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->titleField()->setText(QStringLiteral("Flooded road"));
        tryClosing();
        AccountConfirmDialog *question = nullptr;
        // The question may open a little later, so the search and the assignment are repeated
        // until it is found. The pointer then belongs to this round and must be fetched again
        // after the next attempt to close.
        QTRY_VERIFY((question = openQuestion(*dialog)) != nullptr);
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        // Gone once the answer was taken, not merely hidden.
        QTRY_VERIFY(dialog->findChildren<AccountConfirmDialog *>().isEmpty());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->titleField()->text(), QStringLiteral("Flooded road"));

        // The second round shows that declining once does not wear the question out, and that
        // confirming closes the form without a payload.
        tryClosing();
        QTRY_VERIFY((question = openQuestion(*dialog)) != nullptr);
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(!dialog->payload());
        delete guard.data();

        CreateIncidentReportDialog empty({}, &window);
        // Nothing was typed here, so there is nothing to lose and Escape must close without a
        // question.
        empty.open();
        QVERIFY(QTest::qWaitForWindowExposed(&empty));
        QTest::keyClick(&empty, Qt::Key_Escape);
        QTRY_VERIFY(!empty.isVisible());
        QVERIFY(!openQuestion(empty));
    }

    // The form that failed to send opens again with everything typed and the failure in it.
    void incidentDialog_reopenedAfterFailure_keepsWhatWasTyped() {
        IncidentReportPayload draft;
        draft.incidentType = IncidentType::landslide;
        draft.severity = AlertSeverity::critical;
        // Id 9 is the second entry of the list below. With 7, the check could not tell the
        // restored choice from the default first one.
        draft.barangayId = 9;
        draft.title = QStringLiteral("Slide above the school");
        draft.locationText = QStringLiteral("Purok 3");
        draft.description = QStringLiteral("Smoke from the stalls.");
        draft.recommendedAction = QStringLiteral("Send a truck.");
        draft.observedAt = QDateTime(QDate(2026, 3, 11), QTime(14, 30), Qt::LocalTime);
        draft.latitude = 14.5812;
        draft.longitude = 121.0345;
        CreateIncidentReportDialog::Failure failure{QStringLiteral("Some submitted information is invalid."),
                                                    {{QStringLiteral("title"), QStringLiteral("The title is taken.")},
                                                     {QStringLiteral("observed_at"), QStringLiteral("Too old.")}}};
        CreateIncidentReportDialog dialog({.isAdministrator = true,
                                           .loadOptions = [] {
                                               return options({{7, QStringLiteral("Mabini")}, {9, QStringLiteral("Rizal")}});
                                           },
                                           .draft = draft,
                                           .failure = failure});
        // The draft holds an id, and the name for it is known once the choices have loaded.
        runTask(dialog.loadBarangays());
        QCOMPARE(dialog.barangayField()->currentText(), QStringLiteral("Rizal"));
        QCOMPARE(dialog.errorText(QStringLiteral("Title")), QStringLiteral("The title is taken."));
        // A message for a field the form does not show stays readable above the fields.
        QCOMPARE(dialog.formErrorText(), QStringLiteral("Some submitted information is invalid.\nToo old."));
        // Submitted unchanged: the messages from the earlier failure are shown but must not block
        // another attempt.
        dialog.submit();
        const auto again = dialog.payload();
        QVERIFY(again);
        // Comparing the dumps covers the values, the order of keys, the time in UTC and the four
        // decimals of the coordinates in one step.
        QCOMPARE(again->toJson().dump(), draft.toJson().dump());
    }

    // A refused session is said once, in the note with its "Sign in again":
    // the choice of barangay says it waits for that, with no Retry that
    // cannot succeed before signing in, and loads once the session is
    // accepted again.
    void incidentDialog_refusedSession_isShownOnceInTheNote_data() {
        QTest::addColumn<bool>("submitRefused");
        QTest::newRow("the choices refused") << false;
        QTest::newRow("the report and the choices refused") << true;
    }
    void incidentDialog_refusedSession_isShownOnceInTheNote() {
        QFETCH(bool, submitRefused);
        const QString refusal = QStringLiteral("Your session has expired. Please sign in again.");
        QWidget window;
        window.resize(1000, 760);
        window.show();
        // The counter is shared because the lambda is copied along with the inputs; a copy holding
        // a plain int would count for itself.
        auto loads = std::make_shared<int>(0);
        CreateIncidentReportDialog::Inputs inputs{.isAdministrator = true, .loadOptions = [loads] {
            // The first load is refused and later ones succeed, so the form can recover without
            // new inputs.
            return ++*loads == 1 ? refusedOptions() : options({{7, QStringLiteral("Bucal")}});
        }};
        if (submitRefused) inputs.failure = CreateIncidentReportDialog::Failure{refusal, {}};
        CreateIncidentReportDialog dialog(inputs, &window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(dialog.barangayFieldState() != QStringLiteral("loading"));
        // Both rows must give the same note, whether the refusal came with the failed report or
        // from loading the choices.
        QCOMPARE(dialog.formErrorText(), refusal);
        QVERIFY(dialog.findChild<FormFailureNote *>()->offersSignInAgain());
        QCOMPARE(dialog.barangayFieldState(), QStringLiteral("failed"));
        QCOMPARE(dialog.barangayErrorText(), QStringLiteral("The barangay list loads after you sign in again."));
        QVERIFY(!dialog.retryButton()->isVisible());
        int shown = 0;
        // Counts the visible labels that contain the phrase, each adding 0 or 1. A second copy
        // beside the barangay field would make 2.
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            shown += label->isVisible() && label->text().contains(QStringLiteral("Your session has expired"));
        QCOMPARE(shown, 1);

        // Stands for the session being accepted again. The dialog must load by itself from here,
        // and the count of 2 shows that it does so once.
        SessionRefusal::clear();
        QTRY_COMPARE(dialog.barangayFieldState(), QStringLiteral("choice"));
        QCOMPARE(*loads, 2);
        QCOMPARE(dialog.barangayField()->currentText(), QStringLiteral("Bucal"));
    }

    void incidentDialog_cancelGivesNothing() {
        CreateIncidentReportDialog dialog({});
        fillRequired(dialog);
        // The form is complete and would pass a submit, so the empty payload comes from Cancel and
        // not from a failed check.
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QVERIFY(!dialog.payload());
    }
};

// Widgets need a QApplication, which this macro creates. The moc output is included below it
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstAlertCenterWidgets)
#include "tst_alert_center_widgets.moc"
