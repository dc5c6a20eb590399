/*
 * Checks that form dialogs can be worked from the keyboard alone. open() builds the dialog a data
 * row names and notes which widgets matter; one test then walks it with Enter, the other goes
 * round it with Tab. Both first wait for the dialog to put focus where it should start. The
 * dialogs' controllers talk to a server that holds its answers back for a minute, so replies do
 * not disturb the focus or the buttons meanwhile.
 */
#include "core/config/app_config.h"
#include "features/integrations/controllers/api_management_controller.h"
#include "features/stations/controllers/station_management_controller.h"
#include "shared/widgets/account_widgets.h"
#include "features/integrations/widgets/credential_management_dialog.h"
#include "features/stations/widgets/station_add_dialog.h"
#include "features/stations/widgets/station_edit_dialog.h"
#include "features/alerts/widgets/create_incident_report_dialog.h"
#include "features/reports/widgets/report_template_dialogs.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/motion.h"
#include "support/memory_store.h"
#include "support/scripted_server.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace tovran;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;

namespace {

// One form dialog as the keyboard meets it: where focus starts, the text
// fields Enter walks through, and the button Enter presses from the last.
struct OpenedForm {
    // Owns the dialog; the other members point at widgets inside it and are good only while it
    // lives. Each data row gets its own form, which is destroyed when the test function returns.
    std::unique_ptr<ValueDialog> dialog;
    QWidget *first = nullptr;
    QList<QLineEdit *> chain;
    QPushButton *submit = nullptr;
};

} // namespace

// Shares one server and two controllers between all dialogs. The dialogs are made anew for each
// data row, so text and focus do not carry over from one row to the next.
class TstDialogKeyboard : public QObject {
    Q_OBJECT

    ScriptedServer server_;
    // Both controllers are created in initTestCase(), after the store and base URL are set, with
    // the test object as parent to delete them.
    StationManagementController *stations_ = nullptr;
    ApiManagementController *integrations_ = nullptr;

    // Names a control for a failure message: its accessible name, or a button's caption if it has
    // none. Other widgets without an accessible name give an empty string.
    static QString name(const QWidget *w) {
        const auto *button = qobject_cast<const QAbstractButton *>(w);
        return w->accessibleName().isEmpty() && button ? button->text() : w->accessibleName();
    }

    // Turns a data row's key into a form. The last branch takes whatever matched nothing before
    // it, so a misspelt key opens the credential dialog and does not fail here.
    OpenedForm open(const QString &name) {
        OpenedForm form;
        if (name == QLatin1String("template editor")) {
            auto *dialog = new ReportTemplateEditorDialog({QStringLiteral("rainfall_total")}, std::nullopt, nullptr);
            form.dialog.reset(dialog);
            form.first = dialog->nameField();
            // Focus starts in the name field, but the chain holds only the category field, so
            // Enter is tried from there alone.
            form.chain = {dialog->categoryField()};
            form.submit = dialog->submitButton();
            return form;
        }
        if (name == QLatin1String("template clone")) {
            ReportTemplateModel source;
            source.title = QStringLiteral("Daily Summary");
            auto *dialog = new ReportTemplateCloneDialog(source, nullptr);
            form.dialog.reset(dialog);
            form.first = dialog->nameField();
            form.chain = {dialog->nameField()};
            form.submit = dialog->confirmButton();
            return form;
        }
        if (name == QLatin1String("station add")) {
            auto *dialog = new StationAddDialog(stations_, nullptr);
            form.dialog.reset(dialog);
            form.first = dialog->stationIdField()->edit();
            form.chain = {dialog->stationIdField()->edit(), dialog->localNameField()->edit()};
            // Nothing verified yet: the form's next step is the verification.
            form.submit = dialog->verifyButton();
        } else if (name == QLatin1String("station edit")) {
            StationManagementModel station;
            station.id = 4;
            station.stationId = QStringLiteral("IVALMO04");
            station.stationName = QStringLiteral("Market");
            auto *dialog = new StationEditDialog(stations_, station, nullptr);
            form.dialog.reset(dialog);
            form.first = dialog->nameField()->edit();
            form.chain = {dialog->nameField()->edit()};
            form.submit = dialog->saveButton();
        } else if (name == QLatin1String("incident report")) {
            // Focus starts on the incident type, which is not part of the chain; Enter is followed
            // through the four text fields from title to longitude.
            auto *dialog = new CreateIncidentReportDialog({.isBarangayUser = true,
                                                           .assignedBarangayName = QStringLiteral("Mabini")});
            form.dialog.reset(dialog);
            form.first = dialog->incidentTypeField();
            form.chain = {dialog->titleField(), dialog->locationField(), dialog->latitudeField(),
                          dialog->longitudeField()};
            form.submit = dialog->submitButton();
        } else {
            ThirdPartyIntegrationStatus integration;
            integration.provider = QStringLiteral("weather_underground");
            // "credential update" passes true and "credential test" false; in both cases the test
            // button is the one Enter has to press.
            auto *dialog = new CredentialManagementDialog(integrations_, integration, name.endsWith(QLatin1String("update")),
                                                          nullptr);
            form.dialog.reset(dialog);
            form.first = dialog->credentialField();
            form.chain = {dialog->credentialField()};
            form.submit = dialog->testButton();
        }
        return form;
    }

private slots:
    void initTestCase() {
        Motion::setDurationScale(0);
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<tovran::test::MemoryStore>());
        // Every request waits: what the keyboard does is all this test looks at.
        server_.handler = [](const tovran::test::RecordedRequest &) {
            ScriptedResponse response = ScriptedResponse::json(200, "{\"data\":[]}");
            response.delayMs = 60000;
            return response;
        };
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
        stations_ = new StationManagementController(this);
        integrations_ = new ApiManagementController(nullptr, this);
    }

    void formDialog_opensInItsFirstField_enterMovesOn_thenPressesOnlyItsSubmitButton_data() {
        QTest::addColumn<QString>("dialog");
        // The first text is the label in the test report, the second the key that open() compares,
        // so the key must match its branch exactly.
        QTest::newRow("station add") << "station add";
        QTest::newRow("station edit") << "station edit";
        QTest::newRow("incident report") << "incident report";
        QTest::newRow("provider credential test") << "credential test";
        QTest::newRow("provider credential update") << "credential update";
        QTest::newRow("report template editor") << "template editor";
        QTest::newRow("report template clone") << "template clone";
    }
    void formDialog_opensInItsFirstField_enterMovesOn_thenPressesOnlyItsSubmitButton() {
        QFETCH(QString, dialog);
        OpenedForm form = open(dialog);
        AppTheme::apply(form.dialog.get(), AppTheme::lightTheme());
        form.dialog->show();
        QApplication::setActiveWindow(form.dialog.get());
        QVERIFY(QTest::qWaitForWindowExposed(form.dialog.get()));
        // Focus settles only when the window becomes active, some time after show(), so the check
        // is retried.
        QTRY_COMPARE(QApplication::focusWidget(), form.first);

        // Watches every push button, not only the submit button, since Enter in a QDialog can
        // press a default button the form did not intend. The spies sit behind shared pointers
        // because a QSignalSpy cannot be copied into the map.
        QMap<QPushButton *, std::shared_ptr<QSignalSpy>> presses;
        for (QPushButton *button : form.dialog->findChildren<QPushButton *>())
            presses.insert(button, std::make_shared<QSignalSpy>(button, &QPushButton::clicked));
        // One text serves all fields: "14.5" is an acceptable latitude and longitude as well as a
        // plain name.
        for (QLineEdit *field : form.chain) field->setText(QStringLiteral("14.5"));
        // Stops before the last field, whose Enter is the submit. The four incident fields make
        // three moves; a form with one field makes none.
        for (int i = 0; i + 1 < form.chain.size(); ++i) {
            QTest::keyClick(form.chain[i], Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), form.chain[i + 1]);
        }
        for (const auto &spy : presses) QCOMPARE(spy->count(), 0);

        // A disabled button ignores Enter, so this tells a form that is not ready apart from one
        // where Enter goes to the wrong place.
        QVERIFY(form.submit->isEnabled());
        QTest::keyClick(form.chain.last(), Qt::Key_Return);
        // The counts include the moves between fields, so the submit button must have been pressed
        // exactly once in all and the others not at all.
        for (auto it = presses.cbegin(); it != presses.cend(); ++it)
            QCOMPARE(it.value()->count(), it.key() == form.submit ? 1 : 0);
    }

    // Lends the Enter test's rows to this one, so a dialog added there is checked for Tab order
    // too.
    void formDialog_tabReachesEveryControlInReadingOrder_data() {
        formDialog_opensInItsFirstField_enterMovesOn_thenPressesOnlyItsSubmitButton_data();
    }
    void formDialog_tabReachesEveryControlInReadingOrder() {
        QFETCH(QString, dialog);
        OpenedForm form = open(dialog);
        ValueDialog *window = form.dialog.get();
        AppTheme::apply(window, AppTheme::lightTheme());
        window->resize(760, 1400);  // room for every field: nothing scrolled away
        window->show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(QApplication::focusWidget(), form.first);

        QList<QWidget *> controls;
        for (QWidget *w : window->findChildren<QWidget *>()) {
            // Picks the controls Tab should stop at: shown, enabled and accepting Tab. One with a
            // focus proxy is left out because its proxy receives the focus instead.
            if (w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
                controls << w;
        }
        // Where each control sits before Tab scrolls anything.
        QHash<QWidget *, QPoint> places;
        for (QWidget *control : controls) places.insert(control, control->mapTo(window, QPoint(0, 0)));
        QList<QWidget *> visited;
        // Goes on until focus returns to a widget already visited or is lost, so a closed ring of
        // controls ends the loop after one round.
        for (QWidget *at = QApplication::focusWidget(); at && !visited.contains(at); at = QApplication::focusWidget()) {
            visited << at;
            QTest::keyClick(at, Qt::Key_Tab);
        }
        for (QWidget *control : controls) {
            QVERIFY2(visited.contains(control), qPrintable(QStringLiteral("Tab never reaches %1 '%2'")
                                                               .arg(QLatin1String(control->metaObject()->className()),
                                                                    control->accessibleName())));
            // Scroll areas accept Tab by default, which would add a stop where there is nothing to
            // fill in.
            QVERIFY2(!control->inherits("QScrollArea"), "a scroll area takes a tab stop");
        }
        // Reading order: going round, each next control is on the same row
        // further right or lower down, but for the one step back to the top.
        QStringList backwards;
        for (int i = 0; i < visited.size(); ++i) {
            // The remainder joins the last control to the first, so the step that closes the round
            // is judged like the others.
            QWidget *from = visited[i], *to = visited[(i + 1) % visited.size()];
            const QPoint a = places.value(from), b = places.value(to);
            // Neighbours of different height rarely share a top edge, so up to 12 pixels still
            // counts as one row. From (20, 100) to (200, 108) is the same row and moves right; on
            // to (20, 140) is a new row and lower, so both steps pass.
            const bool sameRow = qAbs(a.y() - b.y()) <= 12;
            if (sameRow ? b.x() <= a.x() : b.y() < a.y())
                backwards << QStringLiteral("%1 -> %2").arg(name(from), name(to));
        }
        // Going round must jump back up once, from the last control to the first; a second
        // backward step means the order is wrong, and the message lists the pairs.
        QVERIFY2(backwards.size() <= 1, qPrintable(backwards.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TstDialogKeyboard)
#include "tst_dialog_keyboard.moc"
