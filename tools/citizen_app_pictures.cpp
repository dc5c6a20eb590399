// Takes pictures of the citizen app, each tab, map panel and sheet, and the
// sign-in screen "Sign in again" leads to, in both
// themes, in the smallest and a phone-sized window and at the common desktop
// sizes, for people to look at:
// /tmp/citizen_*.png, or TOVRAN_PICTURES_DIR. Built on demand only (ninja
// citizen_app_pictures); it checks nothing.
#include "shared/auth/auth_screen_fixture.h"

#include "dev_backend.h"
#include "features/citizen/citizen_mobile_app.h"
#include "features/citizen/pages/citizen_forecast_page.h"
#include "features/citizen/pages/citizen_map_page.h"
#include "features/citizen/pages/citizen_profile_page.h"
#include "features/citizen/widgets/citizen_bottom_navigation_bar.h"
#include "features/citizen/widgets/citizen_map_control_button.h"
#include "features/citizen/widgets/citizen_password_change_sheet.h"
#include "features/citizen/widgets/citizen_profile_cards.h"
#include "features/citizen/widgets/citizen_profile_edit_sheet.h"
#include "shared/auth/login_screen.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "support/test_helpers.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>

using namespace tovran;
using namespace tovran::test;

namespace {
// Returns the first visible top-level widget of type T, or null when there is none. Hidden ones
// are skipped, so a dialog counts as closed once it is hidden, even if it has not been deleted
// yet.
template <typename T>
T *openDialog() {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<T *>(top); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
}
} // namespace

// Makes the same tour of the app in each of ten rounds, two themes by five sizes. The backend is a
// member and serves all the rounds, while the window, the sign-in and the app are made anew in
// each, so no scroll position or open sheet carries over.
class CitizenAppPictures : public QObject {
    Q_OBJECT

    devbackend::DevBackend backend_;

private slots:
    void initTestCase() {
        // Test mode sends the standard paths to a separate place, so that a run does not mix with
        // the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        // The pictures are taken after short fixed waits, so animations must not still be under
        // way by then.
        Motion::setDurationScale(0);
        QVERIFY(backend_.listen());
    }

    void screenshots() {
        // The fallback applies only when the variable is unset. The directory has to exist
        // already, as saving a picture does not create it.
        const QString dir = qEnvironmentVariable("TOVRAN_PICTURES_DIR", QStringLiteral("/tmp"));
        // On a display server the pictures are the screen under the window, so
        // that a dialog or sheet shows over what it covers; offscreen they are
        // each window's own drawing.
        const bool onScreen = QGuiApplication::platformName() != QLatin1String("offscreen");
        for (const bool dark : {false, true}) {
            for (const QSize size :
                 {QSize(520, 340), QSize(420, 860), QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)}) {
                // Gives, for instance, 520x340_light, and so the file
                // citizen_dashboard_520x340_light.png.
                const QString tag = QStringLiteral("%1x%2_%3").arg(size.width()).arg(size.height()).arg(
                    QLatin1String(dark ? "dark" : "light"));
                AuthScreenWindow w(backend_.baseUrl(), size);
                AppTheme::apply(w.window.get(), dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
                // Signing in comes before the app is created, so that its pages load with a
                // session.
                QVERIFY(runTask(w.auth->login(QStringLiteral("citizen@tovran.demo"), QStringLiteral("CitizenDemo2025"))));
                auto *app = new CitizenMobileApp;
                w.navigator->push(app);
                QVERIFY(w.show());
                // The picture is cut out of the primary screen, so the window is put at the
                // screen's origin to lie within it.
                if (onScreen) w.window->move(0, 0);
                auto *dashboard = qobject_cast<CitizenForecastPage *>(app->page(0));
                // The page has to show its forecast first: the scroll range used below depends on
                // the content that is loaded.
                QTRY_COMPARE(dashboard->view(), CitizenForecastPage::View::forecast);
                QTest::qWait(150);
                // The dialog matters only offscreen: there a sheet is a window of its own and
                // would be missing from the main window's drawing.
                auto save = [&](const QString &name, QWidget *dialog = nullptr) {
                    QTest::qWait(onScreen ? 300 : 60);
                    const QString path = dir + QStringLiteral("/citizen_%1_%2.png").arg(name, tag);
                    if (onScreen) {
                        // Window 0 stands for the whole screen, so the rectangle is in screen
                        // coordinates; the frame geometry takes in the title bar.
                        const QRect frame = w.window->frameGeometry();
                        QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                                     frame.height()).save(path);
                    } else {
                        (dialog ? dialog : w.window.get())->grab().save(path);
                    }
                };
                save(QStringLiteral("dashboard"));
                QScrollBar *bar = dashboard->scrollArea()->verticalScrollBar();
                // Where the page fits without scrolling, the maximum is 0 and the middle and end
                // pictures show the same as the first.
                bar->setValue(bar->maximum() / 2);
                save(QStringLiteral("dashboard_middle"));
                bar->setValue(bar->maximum());
                save(QStringLiteral("dashboard_end"));
                for (int tab : {1, 2, 3}) {
                    QTest::mouseClick(app->navigationBar()->button(tab), Qt::LeftButton);
                    save(QStringLiteral("tab%1").arg(tab));
                    if (tab != CitizenMobileApp::mapTab) continue;
                    auto *map = qobject_cast<CitizenMapPage *>(app->page(tab));
                    for (const QString &control : {QStringLiteral("Weather"), QStringLiteral("Info")}) {
                        QTest::mouseClick(map->controlButton(control), Qt::LeftButton);
                        save(QStringLiteral("map_%1").arg(control.toLower()));
                        // A second click on the same control closes its panel again, so that
                        // Weather is not left open in the picture of Info.
                        QTest::mouseClick(map->controlButton(control), Qt::LeftButton);
                    }
                }
                // The loop above ended on tab 3, so this page is the one in view when it is
                // scrolled and clicked.
                auto *profile = qobject_cast<CitizenProfilePage *>(app->page(3));
                auto *profileScroll = profile->findChild<QScrollArea *>();
                profileScroll->verticalScrollBar()->setValue(profileScroll->verticalScrollBar()->maximum());
                save(QStringLiteral("profile_end"));

                QTest::mouseClick(profile->actionsCard()->changePasswordButton(), Qt::LeftButton);
                QTRY_VERIFY(openDialog<CitizenPasswordChangeSheet>());
                auto *sheet = openDialog<CitizenPasswordChangeSheet>();
                // Submitted with nothing typed in, so the picture shows how the sheet answers an
                // empty form.
                QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
                save(QStringLiteral("password_sheet"), sheet);
                // The sheet has to be gone before the next one opens, or it would still lie over
                // the window in the pictures that follow.
                sheet->closeWith(false);
                QTRY_VERIFY(!openDialog<CitizenPasswordChangeSheet>());

                QTest::mouseClick(profile->infoCard()->editButton(), Qt::LeftButton);
                QTRY_VERIFY(openDialog<CitizenProfileEditSheet>());
                save(QStringLiteral("profile_sheet"), openDialog<CitizenProfileEditSheet>());
                openDialog<CitizenProfileEditSheet>()->closeWith(false);
                QTRY_VERIFY(!openDialog<CitizenProfileEditSheet>());

                QTest::mouseClick(profile->actionsCard()->signOutButton(), Qt::LeftButton);
                QTRY_VERIFY(openDialog<AccountConfirmDialog>());
                save(QStringLiteral("signout"), openDialog<AccountConfirmDialog>());
                openDialog<AccountConfirmDialog>()->closeWith(false);
                QTRY_VERIFY(!openDialog<AccountConfirmDialog>());

                // Where "Sign in again" leads once the session expired.
                w.navigator->push(LoginScreen::afterSessionExpired(QStringLiteral("citizen@tovran.demo")));
                // The sign-in screen has an entrance of its own; waiting for its length keeps the
                // picture from catching it half shown.
                QTest::qWait(LoginScreen::entranceMs);
                save(QStringLiteral("signin_again"));
            }
        }
    }
};

QTEST_MAIN(CitizenAppPictures)
#include "citizen_app_pictures.moc"
