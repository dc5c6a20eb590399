/*
 * Tests the workspace controller from loading through editing to saving, against a backend that
 * runs inside the test process. init() starts a new backend and signs in as administrator before a
 * test, so no layouts are left over from the one before. The controller loads layouts, edits a
 * local draft and sends it back on save; other changes are made behind its back with a second
 * token on the same backend. Two tests go beyond layouts: one compares draft items directly,
 * another checks that live, trend and alert data agree. runTask drives the coroutines to their
 * results.
 */
#include "backend_state.h"
#include "core/platform/secure_store.h"
#include "dev_backend.h"
#include "features/alerts/data/alert_center_api_service.h"
#include "features/operations_center/controllers/operations_center_alert_data_controller.h"
#include "features/operations_center/controllers/operations_center_layout_controller.h"
#include "features/operations_center/controllers/operations_center_live_data_controller.h"
#include "features/operations_center/controllers/operations_center_trend_controller.h"
#include "features/operations_center/data/operations_center_configuration_catalog_api_service.h"
#include "features/operations_center/data/operations_center_layout_api_service.h"
#include "features/operations_center/data/operations_center_live_data_api_service.h"
#include "features/operations_center/data/operations_center_trend_data_api_service.h"
#include "features/operations_center/models/operations_center_draft_rules.h"
#include "support/backend_routes.h"
#include "support/backend_sign_in.h"
#include "support/memory_store.h"
#include "support/test_helpers.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace tovran;
using tovran::test::runTask;
using Type = OperationsCenterWidgetType;
using Mode = OperationsCenterWorkspaceMode;

namespace {

// The value as text, so that a failed comparison prints both sides.
QString str(const Json &value) { return QString::fromStdString(value.dump()); }

// Lets JSON be written with single quotes inside C++ strings. They are replaced throughout, so the
// text itself must hold no apostrophe.
Json doc(const QString &text) { return Json::parse(ss(QString(text).replace(QLatin1Char('\''), QLatin1Char('"')))); }

// No message becomes an empty string, so a test can compare without unpacking the optional.
QString errorOf(const OperationsCenterLayoutController &controller) {
    return controller.errorMessage().value_or(QString());
}

// The first tile of the type in draft order, or null. Callers ask for types they know to be in the
// draft and copy what they need before the next edit.
const OperationsCenterLayoutItem *itemOf(const OperationsCenterLayoutController &controller, Type type) {
    for (const auto &item : controller.draftItems())
        if (item.type() == type) return &item;
    return nullptr;
}

// An answer that is ready at once. The flag is a parameter, so it lives in this coroutine's own
// frame and not in the lambda that calls it.
QCoro::Task<bool> answer(bool yes) { co_return yes; }

} // namespace

// The workspace controller against the stand-in backend: the same layouts
// seen from both sides of the wire.
class TstOperationsCenterLayoutController : public QObject {
    Q_OBJECT

    std::unique_ptr<devbackend::DevBackend> backend_;

    // Gives the client a session for this account. A second call, as in the staff test, takes the
    // place of the administrator signed in by init(). A failed QVERIFY leaves just this function,
    // with the failure recorded.
    void signIn(const char *email, const char *password) {
        QVERIFY(tovran::test::serveBackendSignedIn(backend_->baseUrl(), email, password));
    }

    // A layout saved by another administrator's session; its reply's data.
    Json saveElsewhere(const QByteArray &method, const QString &path, const Json &body) {
        // The token is for the same administrator account that the client uses; the session alone
        // differs. The request goes straight to the backend, so a controller learns of it at its
        // next load or save.
        auto &state = backend_->state();
        const QString token =
            state.issueToken(state.accountByEmail(QStringLiteral("admin@tovran.demo"))->id, QStringLiteral("other"));
        const auto reply = tovran::test::sendToBackend(*backend_, method, path, token, &body);
        // A reply without data gives a null value; the status is not looked at here.
        return reply.body.value("data", Json());
    }

    // A controller in its first state: nothing is loaded and there is no draft until loadLayouts()
    // or beginNewDraft() is called.
    static std::unique_ptr<OperationsCenterLayoutController> newController() {
        return std::make_unique<OperationsCenterLayoutController>(new OperationsCenterLayoutApiService);
    }

private slots:
    // Runs once, before the first sign-in, so that what a session stores goes to memory and not to
    // the platform's secure storage.
    void initTestCase() { SecureStore::setShared(std::make_shared<tovran::test::MemoryStore>()); }
    void init() {
        // Layout IDs start afresh with the new backend; the test that selects layout 1 relies on
        // it.
        backend_ = std::make_unique<devbackend::DevBackend>();
        // It has to listen before the sign-in, which is sent to its address.
        QVERIFY(backend_->listen());
        signIn("admin@tovran.demo", "AdminDemo2025");
    }
    // The controllers are local to the tests and are gone by now, so none of them outlives the
    // backend it talks to.
    void cleanup() { backend_.reset(); }

    void workspace_editedSavedAndRefusedWhenStale() {
        auto controller = newController();
        QVERIFY(runTask(controller->loadLayouts()));
        // Having no layouts is still a successful load, but it opens no draft.
        QVERIFY(controller->layouts().isEmpty());
        QVERIFY(!controller->hasDraft());
        QVERIFY(!controller->addWidgetInstance(Type::temperature)); // no draft: the page begins one first

        QVERIFY(controller->beginNewDraft());
        QCOMPARE(controller->draftName(), QStringLiteral("New Operations Center Workspace"));
        QCOMPARE(controller->workspaceMode(), Mode::edit);
        // A new draft counts as unsaved even before it has a tile.
        QVERIFY(controller->hasUnsavedChanges());

        QVERIFY(controller->addWidgetInstance(Type::temperature));
        const QString temperature = controller->draftItems().at(0).id();
        // The form of a random UUID: the third group starts with the version digit 4 and the
        // fourth with 8, 9, a or b.
        static const QRegularExpression uuid(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QVERIFY2(uuid.match(temperature).hasMatch(), qPrintable(temperature));
        // Adding a tile also selects it.
        QCOMPARE(controller->selectedWidgetInstanceId(), std::optional<QString>(temperature));
        QVERIFY(controller->addWidgetInstance(Type::liveMonitoringMap));
        QVERIFY(controller->addWidgetInstance(Type::stationStatus));
        // The map goes beside the temperature tile, at column 3, and the station tile finds no
        // room before row 6.
        QCOMPARE(itemOf(*controller, Type::liveMonitoringMap)->x(), 3);
        QCOMPARE(itemOf(*controller, Type::stationStatus)->y(), 6);

        // A second map is refused, also while the first waits in Unplaced Objects.
        const QString map = itemOf(*controller, Type::liveMonitoringMap)->id();
        QVERIFY(!controller->addWidgetInstance(Type::liveMonitoringMap));
        QCOMPARE(errorOf(*controller), QStringLiteral("Only one Live Monitoring Map may be placed in this workspace."));
        // Unplacing takes the tile off the grid but not out of the workspace, so it still counts
        // towards the limit of one map.
        QVERIFY(controller->unplaceWidgetInstance(map));
        QVERIFY(!controller->addWidgetInstance(Type::liveMonitoringMap));
        QCOMPARE(errorOf(*controller), QStringLiteral("Only one Live Monitoring Map may be placed in this workspace."));

        // Nothing is saved while a tile waits in Unplaced Objects; restored, it takes its place again.
        QVERIFY(!runTask(controller->saveDraft()));
        QCOMPARE(errorOf(*controller),
                 QStringLiteral("Restore or permanently remove all Unplaced Objects before saving."));
        QVERIFY(controller->restoreUnplacedWidgetInstance(map));
        // Nothing has taken its old place meanwhile, so the map is back at column 3.
        QCOMPARE(itemOf(*controller, Type::liveMonitoringMap)->x(), 3);
        QVERIFY(controller->unplacedItems().isEmpty());
        QVERIFY(controller->updateWidgetConfiguration(
            temperature, OperationsCenterWidgetConfig(QStringLiteral(" IVALMO01 "), doc("{'trend_window': '6h'}"))));

        // A successful save ends the editing: the mode returns to view, the selection is dropped
        // and the layout gets its first version number, 1.
        QVERIFY(runTask(controller->saveDraft()));
        QCOMPARE(controller->workspaceMode(), Mode::view);
        QVERIFY(!controller->hasUnsavedChanges());
        QVERIFY(!controller->selectedWidgetInstanceId());
        QCOMPARE(controller->selectedLayout()->version(), 1);
        QCOMPARE(controller->layouts().size(), 1);
        // The ID made on the client survives the save, and the station ID comes back without the
        // blanks that were put around it.
        QCOMPARE(controller->draftItems().at(0).id(), temperature);
        QCOMPARE(controller->draftItems().at(0).config().stationId(),
                 std::optional<QString>(QStringLiteral("IVALMO01")));
        const QString layoutId = controller->selectedLayout()->id();

        // The next save is a new version of the same layout.
        QVERIFY(controller->setWorkspaceMode(Mode::edit));
        QVERIFY(controller->moveWidgetInstance(temperature, 0, 10));
        QVERIFY(controller->hasUnsavedChanges());
        QVERIFY(runTask(controller->saveDraft()));
        QCOMPARE(controller->selectedLayout()->version(), 2);
        QCOMPARE(controller->selectedLayout()->id(), layoutId);
        // The saved version took the place of the old entry in the list; no second entry was
        // added.
        QCOMPARE(controller->layouts().size(), 1);

        // Someone else saves meanwhile: this draft rests on a stale version and is refused.
        Json body = controller->selectedLayout()->toJson();
        // A save names the version it builds on. The backend is at 2, so this one is accepted and
        // makes version 3, while the controller still holds 2.
        body["version"] = 2;
        body["name"] = "Night shift wall";
        QCOMPARE(str(saveElsewhere("PUT", "/admin/operations-center/layouts/" + layoutId, body)["version"]),
                 str(Json(3)));
        QVERIFY(controller->setWorkspaceMode(Mode::edit));
        QVERIFY(controller->moveWidgetInstance(temperature, 9, 10));
        QVERIFY(!runTask(controller->saveDraft()));
        QCOMPARE(errorOf(*controller),
                 QStringLiteral("This workspace layout was saved by someone else since you loaded it (now version 3). "
                                "Reload the layouts before saving your changes."));
        // The refused save loses nothing: the controller stays in edit mode, and the tile is still
        // at its new column 9.
        QVERIFY(controller->hasUnsavedChanges());
        QCOMPARE(controller->workspaceMode(), Mode::edit);
        QCOMPARE(controller->draftItems().at(0).x(), 9);

        // Reloading keeps the draft unless told to drop it.
        QVERIFY(!runTask(controller->loadLayouts()));
        // Passing true gives up the draft. The same layout stays open, now with the version and
        // the name that the other session saved.
        QVERIFY(runTask(controller->loadLayouts(true)));
        QCOMPARE(controller->selectedLayout()->version(), 3);
        QCOMPARE(controller->draftName(), QStringLiteral("Night shift wall"));
        QVERIFY(!errorOf(*controller).size());
    }

    void staffAccount_isRefused() {
        signIn("staff@tovran.demo", "StaffDemo2025");
        auto controller = newController();
        QSignalSpy changes(controller.get(), &OperationsCenterLayoutController::changed);
        QVERIFY(!runTask(controller->loadLayouts()));
        QCOMPARE(errorOf(*controller), QStringLiteral("This action is unauthorized."));
        QVERIFY(!controller->isLoading());
        // One signal for the start of loading and one for its end, which brings the error.
        QCOMPARE(changes.size(), 2);
    }

    void reload_keepsTheOpenLayout() {
        // Saved first on a new backend, so Day has the ID 1 that is selected below.
        saveElsewhere("POST", "/admin/operations-center/layouts", doc("{'name': 'Day', 'items': []}"));
        saveElsewhere("POST", "/admin/operations-center/layouts", doc("{'name': 'Night', 'items': []}"));
        auto controller = newController();
        QVERIFY(runTask(controller->loadLayouts()));
        QCOMPARE(controller->draftName(), QStringLiteral("Night")); // the newest comes first
        // The blanks around the ID are ignored in the lookup.
        QVERIFY(controller->selectLayout(QStringLiteral(" 1 ")));
        QCOMPARE(controller->draftName(), QStringLiteral("Day"));
        // An unknown ID is refused and leaves Day open, as the reload below confirms.
        QVERIFY(!controller->selectLayout(QStringLiteral("7")));
        // The first load opened the newest layout. This one returns to the layout that was open,
        // although Night still comes first in the list.
        QVERIFY(runTask(controller->loadLayouts()));
        QCOMPARE(controller->draftName(), QStringLiteral("Day"));
        QCOMPARE(controller->workspaceMode(), Mode::view);
    }

    // Configuration keys this client does not know (a newer client's, or a
    // station on a tile that takes none) survive a load and a save unchanged,
    // and the tile can still be configured; so do keys beside the options,
    // on the tile and on its configuration.
    void unknownConfigurationKeys_surviveLoadAndSave() {
        saveElsewhere("POST", "/admin/operations-center/layouts",
                      doc("{'name': 'Wall', 'items': ["
                          "{'id': 't', 'widget_type': 'temperature', 'x': 0, 'y': 0, 'width': 3, 'height': 3,"
                          " 'config': {'station_id': 'IVALMO01', 'options': {'trend_window': '6h', 'layer': 'wind'},"
                          " 'palette': {'name': 'night'}}, 'caption': 'Lobby'},"
                          "{'id': 'a', 'widget_type': 'active_alerts', 'x': 3, 'y': 0, 'width': 4, 'height': 4,"
                          " 'config': {'station_id': 'IVALMO01', 'options': {'alert_type': 'wind', 'sound': {'on': true}}}}]}"));
        auto controller = newController();
        QVERIFY(runTask(controller->loadLayouts()));
        // Known and unknown options stay together, in the order in which they were sent.
        QCOMPARE(controller->draftItems().at(0).config().optionKeys(), (QStringList{"trend_window", "layer"}));
        QCOMPARE(controller->draftItems().at(1).config().stationId(), std::optional<QString>("IVALMO01"));
        // Unknown keys alone must not make a freshly loaded draft look edited.
        QVERIFY(!controller->hasUnsavedChanges());

        // What the station dialog hands back: every current option, the window set.
        QVERIFY(controller->setWorkspaceMode(Mode::edit));
        Json options = controller->draftItems().at(0).config().options();
        // The options start as a copy, so "layer" goes back together with the new window. It is
        // accepted because the tile already holds it; the test of the editing messages below shows
        // the same key refused on a temperature tile without it.
        options["trend_window"] = "24h";
        QVERIFY(controller->updateWidgetConfiguration(
            QStringLiteral("t"), OperationsCenterWidgetConfig(QStringLiteral("IVALMO01"), options)));
        QVERIFY(controller->hasUnsavedChanges());
        // A key the change itself brings is still checked.
        options["barangay_id"] = 4;
        // The refused change leaves the draft as it was: the options saved below have no
        // "barangay_id".
        QVERIFY(!controller->updateWidgetConfiguration(
            QStringLiteral("t"), OperationsCenterWidgetConfig(QStringLiteral("IVALMO01"), options)));
        QCOMPARE(errorOf(*controller),
                 QStringLiteral("Unsupported configuration parameter \"barangay_id\" for temperature."));

        QVERIFY(runTask(controller->saveDraft()));
        const auto &saved = controller->selectedLayout()->items();
        QCOMPARE(str(saved.at(0).config().options()), str(doc("{'trend_window': '24h', 'layer': 'wind'}")));
        QCOMPARE(saved.at(1).config().stationId(), std::optional<QString>("IVALMO01"));
        QCOMPARE(str(saved.at(1).config().options()), str(doc("{'alert_type': 'wind', 'sound': {'on': true}}")));
        // Keys outside the options keep their level: "caption" stays on the tile and "palette" on
        // its configuration.
        QCOMPARE(str(saved.at(0).furtherKeys()), str(doc("{'caption': 'Lobby'}")));
        QCOMPARE(str(saved.at(0).config().furtherKeys()), str(doc("{'palette': {'name': 'night'}}")));
        QVERIFY(!controller->hasUnsavedChanges());
    }

    // The stand-in refuses a row the canvas cannot reach, as the client's
    // reader does, field by field.
    void rowPastTheCanvas_isRefused() {
        auto &state = backend_->state();
        const QString token =
            state.issueToken(state.accountByEmail(QStringLiteral("admin@tovran.demo"))->id, QStringLiteral("other"));
        // Sends one tile that varies in row and height alone, so a refusal has to concern one of
        // these two.
        const auto send = [&](int y, int height) {
            const Json body = doc(QStringLiteral("{'name': 'Far', 'items': [{'widget_type': 'wind', 'x': 0, 'y': %1,"
                                                 " 'width': 4, 'height': %2}]}")
                                      .arg(y)
                                      .arg(height));
            return tovran::test::sendToBackend(*backend_, "POST", QStringLiteral("/admin/operations-center/layouts"),
                                               token, &body);
        };
        // Here the row itself is out of range, as it must be less than 16777216.
        const auto past = send(16777216, 3);
        QCOMPARE(past.status, 422);
        QVERIFY(past.body.contains("message"));
        // The error keys are flat strings with dots in them, not nested objects.
        QCOMPARE(str(past.body["errors"]["items.0.y"]),
                 str(Json::array({"The items.0.y field must be less than 16777216."})));
        // The row is allowed now, but 16777214 + 3 = 16777217 goes past the limit, so the error is
        // on the height.
        const auto reaching = send(16777214, 3);
        QCOMPARE(reaching.status, 422);
        QVERIFY(reaching.body["errors"].contains("items.0.height"));
        // 16777213 + 3 = 16777216 just reaches the limit and is accepted.
        QCOMPARE(send(16777213, 3).status, 201);
        auto controller = newController();
        // The client's reader takes that last possible row as well, and the two refused requests
        // left no layout behind.
        QVERIFY(runTask(controller->loadLayouts()));
        QCOMPARE(controller->layouts().size(), 1);
    }

    void editing_refusesWithItsSentences() {
        auto controller = newController();
        // Connected before the first call, so it can show that refusals without a draft emit
        // nothing.
        QSignalSpy changes(controller.get(), &OperationsCenterLayoutController::changed);
        // Without a draft every edit is refused silently.
        QVERIFY(!controller->moveWidgetInstance(QStringLiteral("x"), 0, 0));
        QVERIFY(!controller->setWorkspaceMode(Mode::edit));
        QVERIFY(!controller->hasUnsavedChanges());
        QCOMPARE(changes.size(), 0);

        QVERIFY(controller->beginNewDraft());
        QVERIFY(controller->addWidgetInstance(Type::temperature));
        QVERIFY(controller->addWidgetInstance(Type::liveMonitoringMap));
        const QString temperature = itemOf(*controller, Type::temperature)->id();
        const QString map = itemOf(*controller, Type::liveMonitoringMap)->id();
        QVERIFY(!controller->moveWidgetInstance(QStringLiteral("   "), 0, 0)); // blank: silent

        // The controller gives its own sentence here, where the engine would speak of an invalid
        // size 7x3.
        QVERIFY(!controller->resizeWidgetInstance(temperature, 0, 0, 7, 3));
        QCOMPARE(errorOf(*controller), QStringLiteral("That size is not supported for this monitoring object."));
        // Duplicating is held to the same limit of one map as adding, but has a sentence of its
        // own.
        QVERIFY(!controller->duplicateWidgetInstance(map));
        QCOMPARE(errorOf(*controller), QStringLiteral("Only one Live Monitoring Map may exist in this workspace."));
        QVERIFY(!controller->updateWidgetConfiguration(
            temperature, OperationsCenterWidgetConfig(QStringLiteral("ST-1"), doc("{'layer': 'wind'}"))));
        QCOMPARE(errorOf(*controller),
                 QStringLiteral("Unsupported configuration parameter \"layer\" for temperature."));
        QVERIFY(!controller->selectWidgetInstance(QStringLiteral("gone")));
        QCOMPARE(errorOf(*controller), QStringLiteral("The selected monitoring object is no longer in the workspace."));
        // The tile is on the grid, so there is nothing to restore.
        QVERIFY(!controller->restoreUnplacedWidgetInstance(temperature));
        QCOMPARE(errorOf(*controller), QStringLiteral("The monitoring object is no longer in Unplaced Objects."));

        // A locked tile keeps its place and stays on the grid; locking works both ways.
        QVERIFY(controller->toggleWidgetLock(map));
        // The lock of the tile being edited is checked by the controller. A move of another tile
        // onto it is refused too, further down, with the sentence of the grid engine.
        QVERIFY(!controller->moveWidgetInstance(map, 0, 8));
        QCOMPARE(errorOf(*controller), QStringLiteral("This monitoring object is locked and cannot be moved."));
        QVERIFY(!controller->resizeWidgetInstance(map, 3, 0, 9, 6));
        QCOMPARE(errorOf(*controller), QStringLiteral("This monitoring object is locked and cannot be resized."));
        QVERIFY(!controller->unplaceWidgetInstance(map));
        QCOMPARE(errorOf(*controller),
                 QStringLiteral("Unlock this monitoring object before moving it to Unplaced Objects."));
        QVERIFY(!controller->permanentlyRemoveWidgetInstance(map));
        QCOMPARE(errorOf(*controller), QStringLiteral("Unlock this monitoring object before permanently removing it."));
        // The map starts at column 3, so column 4 lies on it.
        QVERIFY(!controller->moveWidgetInstance(temperature, 4, 0));
        QCOMPARE(errorOf(*controller),
                 QStringLiteral("The requested widget position conflicts with a locked Operations Center widget."));
        const auto before = controller->draftItems();

        // A move to where the tile stands changes nothing; only the cleared error is news.
        changes.clear();
        // The error of the refused move is still set, and clearing it is what the one signal
        // reports. The same call again finds neither an error nor a new place: it stays silent but
        // still returns true.
        QVERIFY(controller->moveWidgetInstance(temperature, 0, 0));
        QCOMPARE(changes.size(), 1);
        QVERIFY(controller->moveWidgetInstance(temperature, 0, 0));
        QCOMPARE(changes.size(), 1);
        // The empty configuration equals the one the tile already has, so no edit results.
        QVERIFY(controller->updateWidgetConfiguration(temperature, OperationsCenterWidgetConfig()));
        QCOMPARE(changes.size(), 2); // the selection moved to the tile
        QVERIFY(controller->updateWidgetConfiguration(temperature, OperationsCenterWidgetConfig()));
        QCOMPARE(changes.size(), 2);
        QCOMPARE(controller->draftItems(), before);

        // Leaving edit mode drops the selection; unplacing the selected tile too.
        QVERIFY(controller->setWorkspaceMode(Mode::view));
        QVERIFY(!controller->selectedWidgetInstanceId());
        // Setting the mode that is already on counts as success.
        QVERIFY(controller->setWorkspaceMode(Mode::view));
        QVERIFY(controller->setWorkspaceMode(Mode::edit));
        QVERIFY(controller->selectWidgetInstance(temperature));
        QVERIFY(controller->unplaceWidgetInstance(temperature));
        QVERIFY(!controller->selectedWidgetInstanceId());
        // The tile waits unchanged in Unplaced Objects, position and configuration included. It
        // was added first, hence index 0 in the earlier list.
        QCOMPARE(controller->unplacedItems().at(0), before.at(0));
        QVERIFY(controller->permanentlyRemoveUnplacedWidgetInstance(temperature));
        QVERIFY(controller->unplacedItems().isEmpty());

        // This workspace was never saved, so there is no layout to fall back on and the draft goes
        // away altogether.
        QVERIFY(controller->discardDraftChanges());
        QVERIFY(!controller->hasDraft());
    }

    void draftComparison_ignoresKeyOrderAndSurroundingBlanks() {
        using operations_center_draft::sameItems;
        // This tile and the next differ in the blanks around their IDs and in the order of their
        // object keys, neither of which counts.
        const OperationsCenterLayoutItem a(
            QStringLiteral("t"), Type::wind, 0, 0, 4, 3, false, false,
            OperationsCenterWidgetConfig(QStringLiteral("ST"), doc("{'a': 1, 'b': [1, {'c': 2}]}")));
        const OperationsCenterLayoutItem b(
            QStringLiteral(" t "), Type::wind, 0, 0, 4, 3, false, false,
            OperationsCenterWidgetConfig(QStringLiteral(" ST "), doc("{'b': [1, {'c': 2}], 'a': 1}")));
        QVERIFY(sameItems({a}, {b}));
        // The order inside an array does count: [1, {'c': 2}] and [{'c': 2}, 1] are different
        // values.
        QVERIFY(!sameItems({a}, {b.withConfig(OperationsCenterWidgetConfig(QStringLiteral("ST"),
                                                                           doc("{'b': [{'c': 2}, 1], 'a': 1}")))}));
        // The first pair counts as equal, and the second differs in the pinned flag, so that flag
        // alone makes the lists unequal.
        QVERIFY(!sameItems({a, b}, {b, a.withPinned(true)}));

        // Sixteen zero bytes show which bits are set in an ID: 00 becomes 40 in the seventh byte,
        // for the version, and 80 in the ninth, for the variant. Sixteen FF bytes show which are
        // cleared: the same two become 4f and bf.
        QCOMPARE(operations_center_draft::widgetInstanceId({}), QStringLiteral("00000000-0000-4000-8000-000000000000"));
        std::array<quint8, 16> full;
        full.fill(0xFF);
        QCOMPARE(operations_center_draft::widgetInstanceId(full),
                 QStringLiteral("ffffffff-ffff-4fff-bfff-ffffffffffff"));
    }

    // Leaving the workspace asks before unsaved changes are dropped.
    void leaving_asksOnlyWithUnsavedChanges() {
        auto controller = newController();
        int asked = 0;
        // Makes a question with a fixed answer that counts how often it is put. The counter is
        // captured by reference, so the questions made here share it.
        const auto ask = [&asked](bool yes) {
            return [&asked, yes] {
                ++asked;
                return answer(yes);
            };
        };
        // The answer would have been no, yet leaving is allowed: with nothing to lose the question
        // is not put.
        QVERIFY(runTask(controller->confirmLeavingWorkspace(ask(false))));
        QCOMPARE(asked, 0);
        QVERIFY(controller->beginNewDraft());
        // A draft just begun counts as unsaved, so now the question is put. No keeps the draft and
        // stops the leaving; yes lets it go ahead.
        QVERIFY(!runTask(controller->confirmLeavingWorkspace(ask(false))));
        QVERIFY(controller->hasDraft());
        QVERIFY(runTask(controller->confirmLeavingWorkspace(ask(true))));
        QCOMPARE(asked, 2);
    }

    // What the stand-in writes passes the strict readers, and the pollers
    // agree with each other about the same stations at the same moment.
    void standInReplies_passTheStrictReaders() {
        // With the clock fixed before the first request, the live and the trend replies describe
        // the same moment however long the requests take.
        backend_->state().setNow(QDateTime(QDate(2026, 3, 11), QTime(8, 42, 30), Qt::UTC));
        OperationsCenterConfigurationCatalogApiService catalogService;
        const auto catalog = runTask(catalogService.fetchCatalog());
        QVERIFY(catalog.offersTrendWindow(QStringLiteral("6h")));
        QCOMPARE(catalog.trendWindows().size(), 5);

        OperationsCenterLiveDataController live(new OperationsCenterLiveDataApiService);
        OperationsCenterTrendController trends(new OperationsCenterTrendDataApiService);
        OperationsCenterAlertDataController alerts(new AlertCenterApiService);
        // Every station over the last hour; every window of a healthy, a late, a silent and an inactive one.
        const QStringList sampled{"IVALMO01", "IVALMO07", "IVALMO19", "IVALMO20"};
        // Queries are registered before start(), so its first round covers them and their
        // snapshots can be read right after it.
        for (const auto &station : catalog.stations())
            trends.activateQuery(station.stationId, OperationsCenterTrendWindow::oneHour);
        for (const auto &station : sampled) {
            for (const auto window : operationsCenterTrendWindows()) trends.activateQuery(station, window);
        }
        runTask(live.start());
        runTask(trends.start());
        runTask(alerts.start());
        QVERIFY(live.hasLoaded());
        QVERIFY(alerts.hasLoaded());
        // A reply that can be read but holds no alerts would prove little about the alert reader.
        QVERIFY(!alerts.operationalAlerts().isEmpty());
        for (const auto &station : sampled) {
            for (const auto window : operationsCenterTrendWindows()) {
                const auto snapshot = trends.snapshotFor(station, window);
                // On failure the message names the station and, where an error is held, its cause.
                QVERIFY2(snapshot.trend, qPrintable(station + (snapshot.error ? snapshot.error->cause() : QString())));
            }
        }
        for (const auto &station : catalog.stations()) {
            if (!station.isActive) continue; // the map shows active stations only
            // The two states come from different replies, so this catches a backend or a
            // controller that judges the same station differently.
            QCOMPARE(trends.stateFor(station.stationId, OperationsCenterTrendWindow::oneHour),
                     live.stateForStation(station.stationId));
        }
        // Named outright as well, since the two controllers could agree on a wrong state.
        QCOMPARE(live.stateForStation(QStringLiteral("IVALMO07")), OperationsCenterWidgetState::delayed);
        QCOMPARE(live.stateForStation(QStringLiteral("IVALMO19")), OperationsCenterWidgetState::offline);
        const auto trend = trends.snapshotFor(QStringLiteral("IVALMO07"), OperationsCenterTrendWindow::sixHours).trend;
        // The newest point of the trend and the live reading must be one observation, equal in
        // time and in temperature.
        QCOMPARE(trend->observations.last().observedAtUtc, *live.stationById(QStringLiteral("IVALMO07"))->observedAt);
        QCOMPARE(trend->observations.last().temp, live.stationById(QStringLiteral("IVALMO07"))->temperature);
    }

    void disposedDuringALoad_changesNothing() {
        auto controller = newController();
        QSignalSpy changes(controller.get(), &OperationsCenterLayoutController::changed);
        // The load starts at once and emits its first signal during this call. The event loop has
        // not run before dispose(), so the reply is handled after it.
        auto load = controller->loadLayouts();
        controller->dispose();
        QVERIFY(!runTask(std::move(load)));
        // A load that runs to its end emits two signals, as in the staff test. The second is
        // missing here because the late reply is dropped.
        QCOMPARE(changes.size(), 1);
        QVERIFY(controller->layouts().isEmpty());
        // A disposed controller takes no new draft either.
        QVERIFY(!controller->beginNewDraft());
    }
};

// Requests and timers need an event loop but no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstOperationsCenterLayoutController)
#include "tst_operations_center_layout_controller.moc"
