#include "core/config/app_config.h"
#include "shared/platform/window_translucency.h"
#include "features/analytics/widgets/wind_trend_card.h"
#include "features/app_update/widgets/update_available_dialog.h"
#include "features/console/widgets/console_dialogs.h"
#include "features/monitoring_map/widgets/facebook_post_dialog.h"
#include "features/reports/widgets/report_template_dialogs.h"
#include "features/stations/controllers/station_management_controller.h"
#include "features/stations/widgets/station_add_dialog.h"
#include "features/stations/widgets/station_details_dialog.h"
#include "features/users/widgets/admin_user_form_dialog.h"
#include "features/users/widgets/confirm_dialog.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "shared/widgets/date_time_pickers.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/motion.h"
#include "support/scripted_server.h"

#include <QSpontaneKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;

namespace {

enum class Kind { stationDetails, stationAdd, userForm };

// Whether the desktop composes, as the dialogs are told while a test runs.
bool composited = false;

} // namespace

// The registry's and the users page's card dialogs: a clear, shadowed margin
// around the card only where the desktop blends see-through windows.
class TstCardDialogWindows : public QObject {
    Q_OBJECT

    ScriptedServer server_;
    QWidget *window_ = nullptr;
    StationManagementController *controller_ = nullptr;

    CardDialog *make(Kind kind) {
        switch (kind) {
        case Kind::stationDetails: {
            StationManagementModel station;
            station.id = 1;
            station.stationId = QStringLiteral("IVALMO01");
            station.stationName = QStringLiteral("City Hall");
            return new StationDetailsDialog(station, window_);
        }
        case Kind::stationAdd: return new StationAddDialog(controller_, window_);
        case Kind::userForm:
            return AdminUserFormDialog::create(
                [](AdminUserUpsertPayload) -> QCoro::Task<std::optional<AdminUserModel>> { co_return std::nullopt; },
                window_);
        }
        return nullptr;
    }

    static void kinds() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("dark");
        QTest::newRow("station details") << Kind::stationDetails << false;
        QTest::newRow("station add") << Kind::stationAdd << false;
        QTest::newRow("user form") << Kind::userForm << false;
        QTest::newRow("user form, dark") << Kind::userForm << true;
    }

private slots:
    void initTestCase() {
        AppTheme::prepareApplication();
        Motion::setDurationScale(0);
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
        server_.handler = [](const RecordedRequest &) {
            return ScriptedResponse::json(503, "{\"message\":\"Unavailable.\"}");
        };
        setTranslucentWindowsCompositedOverride([](const QWidget *) { return composited; });
    }
    void cleanupTestCase() { setTranslucentWindowsCompositedOverride({}); }
    void init() {
        window_ = new QWidget;
        window_->resize(1280, 800);
        window_->show();
        controller_ = new StationManagementController(window_);
    }
    void cleanup() { delete window_; }

    void offscreenNeverComposes() {
        setTranslucentWindowsCompositedOverride({});
        QVERIFY(!translucentWindowsComposited(nullptr));
        setTranslucentWindowsCompositedOverride([](const QWidget *) { return composited; });
    }

    void window_followsTheDesktop_data() {
        kinds();
    }
    void window_followsTheDesktop() {
        QFETCH(Kind, kind);
        QFETCH(bool, dark);
        AppTheme::apply(window_, dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        const QColor border = AppUiTheme::of(window_).border;
        for (const bool composes : {true, false}) {
            composited = composes;
            CardDialog *dialog = make(kind);
            dialog->open();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QCOMPARE(dialog->isSeeThrough(), composes);
            QCOMPARE(dialog->testAttribute(Qt::WA_TranslucentBackground), composes);
            const int margin = composes ? 18 : 0;
            QCOMPARE(dialog->shadowMargin(), margin);
            QCOMPARE(dialog->card()->geometry(), dialog->rect().adjusted(margin, margin, -margin, -margin));
            // The window's corner: clear for the desktop to show through, or the card's own edge.
            const QColor corner = dialog->grab().toImage().pixelColor(0, 0);
            if (composes) QCOMPARE(corner.alpha(), 0);
            else QCOMPARE(corner, border);
            delete dialog;
        }
    }

    // The desktop is asked when the dialog opens, not when it is made: a
    // compositing manager may have stopped in between.
    void decidedWhenOpening() {
        composited = true;
        CardDialog *dialog = make(Kind::userForm);
        composited = false;
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(!dialog->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(dialog->card()->geometry(), dialog->rect());
        dialog->hide();
        // Its window was made opaque: it stays so even once a compositor runs.
        composited = true;
        dialog->open();
        QVERIFY(!dialog->isSeeThrough());
        QCOMPARE(dialog->card()->geometry(), dialog->rect());
        delete dialog;
    }

    // The Reports dialogs (create, clone, archive and restore questions, the
    // date and time pickers), the console's confirmations, the update offer,
    // the map's advisory and the wind data quality have the one look of the
    // card dialogs: frameless, no window buttons, the card drawn in the
    // window, and the shadow's room only where the desktop composes.
    void everyDialog_isTheAppsCard_data() {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"template editor", "template clone", "archive question", "restore question",
                                 "date picker", "time picker", "users confirmation", "console dialog", "update offer",
                                 "advisory", "wind data quality"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void everyDialog_isTheAppsCard() {
        QFETCH(QString, kind);
        AppTheme::apply(window_, AppTheme::lightTheme());
        const QColor border = AppUiTheme::of(window_).border;
        for (const bool composes : {true, false}) {
            composited = composes;
            QDialog *dialog = nullptr;
            if (kind == "template editor") {
                dialog = new ReportTemplateEditorDialog({QStringLiteral("temperature")}, std::nullopt, window_);
            } else if (kind == "template clone") {
                ReportTemplateModel source;
                source.title = QStringLiteral("Heat Watch");
                dialog = new ReportTemplateCloneDialog(source, window_);
            } else if (kind.endsWith("question")) {
                dialog = new AccountConfirmDialog({QStringLiteral("Restore Report Template?"), QStringLiteral("Sure?"),
                                                   QStringLiteral("Restore"), QStringLiteral("restore"),
                                                   kind.startsWith("archive")},
                                                  window_);
            } else if (kind == "date picker") {
                dialog = new DatePickerDialog(QDate(2026, 3, 5), QDate(2026, 1, 1), QDate(2026, 12, 31), window_);
            } else if (kind == "time picker") {
                dialog = new TimePickerDialog(QTime(9, 30), window_);
            } else if (kind == "users confirmation") {
                dialog = new ConfirmDialog(QStringLiteral("Approve account?"), QStringLiteral("Approve"),
                                           QStringLiteral("check"), std::nullopt, window_);
            } else if (kind == "console dialog") {
                dialog = createSignOutDialog(window_, false);
            } else if (kind == "advisory") {
                dialog = new FacebookPostDialog(QStringLiteral("Rainfall"), true, QDateTime(QDate(2026, 3, 4), QTime(14, 0)),
                                                QStringLiteral("Caption"), window_);
            } else if (kind == "wind data quality") {
                dialog = new WindDataQualityDialog(WindDataQualityModel(), window_);
            } else {
                const AppReleaseModel release(QStringLiteral("windows"), QStringLiteral("1.0.2"), 3, 1,
                                              QUrl(QStringLiteral("https://downloads.example.test/setup.exe")),
                                              QString(64, QLatin1Char('A')), 1024, std::nullopt);
                dialog = new UpdateAvailableDialog(release, QStringLiteral("1.0.1"), 2, window_);
            }
            const Qt::WindowFlags flags = dialog->windowFlags();
            QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
            QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint) && !flags.testFlag(Qt::WindowMaximizeButtonHint));
            auto *valueDialog = qobject_cast<ValueDialog *>(dialog);
            QVERIFY(valueDialog);
            dialog->open();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QCOMPARE(valueDialog->isSeeThrough(), composes);
            const int margin = composes ? 18 : 0;
            QCOMPARE(valueDialog->shadowMargin(), margin);
            // Everything in the dialog lies on the card.
            const QRect card = dialog->rect().adjusted(margin, margin, -margin, -margin);
            for (QWidget *child : dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisibleTo(dialog))
                    QVERIFY2(card.contains(child->geometry()), qPrintable(child->metaObject()->className()));
            }
            // A dialog that only shows something opens on its button.
            if (kind == "wind data quality") {
                auto *focused = qobject_cast<QPushButton *>(dialog->focusWidget());
                QVERIFY(focused);
                QCOMPARE(focused->text(), QStringLiteral("Close"));
            }
            const QImage picture = dialog->grab().toImage();
            if (composes) {
                QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
            } else {
                QCOMPARE(picture.pixelColor(0, 0), border);
                QCOMPARE(picture.pixelColor(picture.width() - 1, picture.height() - 1), border);
            }
            delete dialog;
        }
    }

    // An X11 window manager can leave Qt believing a new undecorated window
    // stands at the screen's corner while it shows where it was put: a list
    // opened from the dialog then dropped down at the screen's edge. The
    // false notice may reach the widget too, or only its native window. Once
    // the window is shown, it is asked again for where it was put, for every
    // kind of undecorated dialog.
    void shownWindow_keepsItsPositionForWhatOpensFromIt_data() {
        QTest::addColumn<bool>("card");
        QTest::addColumn<bool>("widgetToldToo");
        QTest::newRow("card dialog, window told") << true << false;
        QTest::newRow("card dialog, widget told too") << true << true;
        QTest::newRow("console dialog, window told") << false << false;
        QTest::newRow("console dialog, widget told too") << false << true;
    }
    void shownWindow_keepsItsPositionForWhatOpensFromIt() {
        QFETCH(bool, card);
        QFETCH(bool, widgetToldToo);
        QDialog *dialog = card ? static_cast<QDialog *>(make(Kind::stationAdd)) : createSignOutDialog(window_, false);
        QVERIFY(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QPoint placed = dialog->geometry().topLeft();
        QVERIFY(placed != QPoint(0, 0));
        // The window system's notice of the corner.
        dialog->setAttribute(Qt::WA_OutsideWSRange, true);
        dialog->windowHandle()->setPosition(0, 0);
        QTRY_COMPARE(dialog->windowHandle()->position(), QPoint(0, 0));
        dialog->setAttribute(Qt::WA_OutsideWSRange, false);
        if (widgetToldToo) {
            QMoveEvent notice(QPoint(0, 0), placed);
            QSpontaneKeyEvent::setSpontaneous(&notice);
            // Delivered as from the window system: sendEvent() would mark it the program's own.
            qApp->notify(dialog->windowHandle(), &notice);
        }
        QCOMPARE(dialog->geometry().topLeft(), widgetToldToo ? QPoint(0, 0) : placed);
        QExposeEvent exposed(QRegion(QRect(QPoint(), dialog->size())));
        QCoreApplication::sendEvent(dialog->windowHandle(), &exposed);
        QTRY_COMPARE(dialog->windowHandle()->position(), placed);
        auto *field = dialog->findChild<QWidget *>();
        QCOMPARE(field->mapToGlobal(QPoint(0, 0)), placed + field->mapTo(dialog, QPoint(0, 0)));
        // Moved by the program, it is asked for its new place from then on.
        const QPoint moved = placed + QPoint(40, 30);
        dialog->move(moved);
        QCoreApplication::sendEvent(dialog->windowHandle(), &exposed);
        QTest::qWait(20);
        QCOMPARE(dialog->windowHandle()->position(), moved);
        delete dialog;
    }
};

QTEST_MAIN(TstCardDialogWindows)
#include "tst_card_dialog_windows.moc"
