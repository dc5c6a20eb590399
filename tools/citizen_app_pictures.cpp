// Takes pictures of the citizen app, each tab and sheet, in both themes, in a
// phone-sized window and at the common desktop sizes, for people to look at:
// /tmp/citizen_*.png, or TOVRAN_PICTURES_DIR. Built on demand only (ninja
// citizen_app_pictures); it checks nothing.
#include "shared/auth/auth_screen_fixture.h"

#include "dev_backend.h"
#include "features/citizen/citizen_mobile_app.h"
#include "features/citizen/pages/citizen_forecast_page.h"
#include "features/citizen/pages/citizen_profile_page.h"
#include "features/citizen/widgets/citizen_bottom_navigation_bar.h"
#include "features/citizen/widgets/citizen_password_change_sheet.h"
#include "features/citizen/widgets/citizen_profile_cards.h"
#include "features/citizen/widgets/citizen_profile_edit_sheet.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "support/test_helpers.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>

using namespace tovran;
using namespace tovran::test;

namespace {
template <typename T>
T *openDialog() {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<T *>(top); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
}
} // namespace

class CitizenAppPictures : public QObject {
    Q_OBJECT

    devbackend::DevBackend backend_;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        Motion::setDurationScale(0);
        QVERIFY(backend_.listen());
    }

    void screenshots() {
        const QString dir = qEnvironmentVariable("TOVRAN_PICTURES_DIR", QStringLiteral("/tmp"));
        for (const bool dark : {false, true}) {
            for (const QSize size : {QSize(420, 860), QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)}) {
                const QString tag = QStringLiteral("%1x%2_%3").arg(size.width()).arg(size.height()).arg(
                    QLatin1String(dark ? "dark" : "light"));
                AuthScreenWindow w(backend_.baseUrl(), size);
                AppTheme::apply(w.window.get(), dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
                QVERIFY(runTask(w.auth->login(QStringLiteral("citizen@tovran.demo"), QStringLiteral("CitizenDemo2025"))));
                auto *app = new CitizenMobileApp;
                w.navigator->push(app);
                QVERIFY(w.show());
                auto *dashboard = qobject_cast<CitizenForecastPage *>(app->page(0));
                QTRY_COMPARE(dashboard->view(), CitizenForecastPage::View::forecast);
                QTest::qWait(150);
                auto save = [&](const QString &name) {
                    QTest::qWait(60);
                    w.window->grab().save(dir + QStringLiteral("/citizen_%1_%2.png").arg(name, tag));
                };
                save(QStringLiteral("dashboard"));
                QScrollBar *bar = dashboard->scrollArea()->verticalScrollBar();
                bar->setValue(bar->maximum() / 2);
                save(QStringLiteral("dashboard_middle"));
                bar->setValue(bar->maximum());
                save(QStringLiteral("dashboard_end"));
                for (int tab : {1, 2, 3}) {
                    QTest::mouseClick(app->navigationBar()->button(tab), Qt::LeftButton);
                    save(QStringLiteral("tab%1").arg(tab));
                }
                auto *profile = qobject_cast<CitizenProfilePage *>(app->page(3));
                auto *profileScroll = profile->findChild<QScrollArea *>();
                profileScroll->verticalScrollBar()->setValue(profileScroll->verticalScrollBar()->maximum());
                save(QStringLiteral("profile_end"));

                QTest::mouseClick(profile->actionsCard()->changePasswordButton(), Qt::LeftButton);
                QTRY_VERIFY(openDialog<CitizenPasswordChangeSheet>());
                auto *sheet = openDialog<CitizenPasswordChangeSheet>();
                QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
                QTest::qWait(80);
                sheet->grab().save(dir + QStringLiteral("/citizen_password_sheet_%1.png").arg(tag));
                sheet->closeWith(false);
                QTRY_VERIFY(!openDialog<CitizenPasswordChangeSheet>());

                QTest::mouseClick(profile->infoCard()->editButton(), Qt::LeftButton);
                QTRY_VERIFY(openDialog<CitizenProfileEditSheet>());
                QTest::qWait(80);
                openDialog<CitizenProfileEditSheet>()->grab().save(
                    dir + QStringLiteral("/citizen_profile_sheet_%1.png").arg(tag));
                openDialog<CitizenProfileEditSheet>()->closeWith(false);
                QTRY_VERIFY(!openDialog<CitizenProfileEditSheet>());

                QTest::mouseClick(profile->actionsCard()->signOutButton(), Qt::LeftButton);
                QTRY_VERIFY(openDialog<AccountConfirmDialog>());
                QTest::qWait(80);
                openDialog<AccountConfirmDialog>()->grab().save(dir + QStringLiteral("/citizen_signout_%1.png").arg(tag));
                openDialog<AccountConfirmDialog>()->closeWith(false);
                QTRY_VERIFY(!openDialog<AccountConfirmDialog>());
            }
        }
    }
};

QTEST_MAIN(CitizenAppPictures)
#include "citizen_app_pictures.moc"
