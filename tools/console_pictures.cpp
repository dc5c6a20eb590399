// Takes pictures of the admin console at the window sizes it must serve, for
// people to look at: the sidebar's status and the Dashboard left open through
// an outage of the stand-in backend, the stations directory, the analytics pages with data and failed,
// the Rainfall page's retry turned "Sign in again" and its retry that succeeds,
// with the focus it leaves, the users page, the account
// settings after a password change, and the Monitoring Map while its one route
// fails and every other answers. Built on demand only (ninja console_pictures); set
// TOVRAN_PICTURES_DIR, and TOVRAN_PICTURES_THEME to "light" or "dark". It
// checks nothing.
#include "app/window_root.h"
#include "core/network/backend_status.h"
#include "dev_backend.h"
#include "features/console/admin_dashboard_screen.h"
#include "core/config/app_config.h"
#include "features/account/pages/account_settings_page.h"
#include "features/console/models/admin_dashboard_page_index.h"
#include "features/monitoring_map/controllers/monitoring_map_controller.h"
#include "features/monitoring_map/pages/monitoring_map_page.h"
#include "features/operations_center/widgets/operations_center_trend_line_chart.h"
#include "shared/navigation/navigator.h"
#include "shared/auth/login_screen.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/load_state.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/account_widgets.h"
#include "support/picture_app.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QApplication>
#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using namespace tovran::test;

class ConsolePictures : public QObject {
    Q_OBJECT

    QString dir_;
    QString mode_;

    static QWidget *mainWindow() { return pictureMainWindow(); }

    void shoot(const QString &name) {
        QTest::qWait(300);
        const QSize size = mainWindow()->size();
        mainWindow()->grab().save(QStringLiteral("%1/%2-%3x%4-%5.png")
                                      .arg(dir_, name)
                                      .arg(size.width())
                                      .arg(size.height())
                                      .arg(mode_));
    }

    void page(int index, int waitMs = 2500) {
        findInMainWindow<AdminDashboardScreen>()->selectDashboardPage(index);
        QTest::qWait(waitMs);
    }

private slots:
    void pictures() {
        dir_ = qEnvironmentVariable("TOVRAN_PICTURES_DIR");
        if (dir_.isEmpty()) QSKIP("Set TOVRAN_PICTURES_DIR to take the pictures.");
        QDir().mkpath(dir_);
        const bool dark = qEnvironmentVariable("TOVRAN_PICTURES_THEME") == QLatin1String("dark");
        mode_ = dark ? QStringLiteral("dark") : QStringLiteral("light");
        preparePictureApplication();
        // The status is checked within seconds rather than half a minute.
        BackendStatus::setInterval(std::chrono::milliseconds(3000));
        auto backend = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend->listen());
        const quint16 port = backend->port();
        QTemporaryDir storeDir;
        usePictureStore(storeDir.path(), dark, backend->baseUrl());

        QVERIFY(startPictureApplication());
        submitSignIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025"));
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<AdminDashboardScreen>(), 10000);
        QTest::qWait(2500);

        for (const QSize size : {QSize(1366, 768), QSize(1280, 800)}) {
            mainWindow()->showNormal();
            mainWindow()->resize(size);
            page(AdminDashboardPage::dashboard);
            shoot(QStringLiteral("dashboard"));
            page(AdminDashboardPage::stations);
            shoot(QStringLiteral("stations"));
            page(AdminDashboardPage::rainfallAnalytics, 4000);
            shoot(QStringLiteral("rainfall"));
            page(AdminDashboardPage::heatTemperatureAnalytics, 4000);
            shoot(QStringLiteral("heat"));
            page(AdminDashboardPage::windAnalytics, 4000);
            shoot(QStringLiteral("wind"));
            page(AdminDashboardPage::users);
            shoot(QStringLiteral("users"));
            for (auto *label : mainWindow()->findChildren<QLabel *>(QStringLiteral("lastLogin")))
                qInfo() << "last login shown:" << label->text();
        }

        retrySucceeds(backend->baseUrl());

        mainWindow()->resize(QSize(1366, 768));
        passwordChanged();
        routeFailing(backend->baseUrl());

        // The backend goes down while the Dashboard, which asks nothing after
        // its first load, is open: the status's check finds it gone, and the
        // figures say they are not current.
        page(AdminDashboardPage::dashboard);
        backend.reset();
        QTest::qWait(int(BackendStatus::interval().count()));
        for (const QSize size : {QSize(1366, 768), QSize(1280, 800)}) {
            mainWindow()->resize(size);
            shoot(QStringLiteral("down-dashboard"));
        }
        // Back, without the sessions it knew: the check finds the session refused.
        backend = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend->listen(QHostAddress::LocalHost, port));
        QTest::qWait(int(BackendStatus::interval().count()));
        for (const QSize size : {QSize(1366, 768), QSize(1280, 800)}) {
            mainWindow()->resize(size);
            shoot(QStringLiteral("refused-dashboard"));
        }
        backend.reset();
        // Every page's next request fails.
        for (const QSize size : {QSize(1366, 768), QSize(1280, 800)}) {
            mainWindow()->resize(size);
            for (const auto &[index, name] : {std::pair{AdminDashboardPage::rainfallAnalytics, "rainfall"},
                                              std::pair{AdminDashboardPage::heatTemperatureAnalytics, "heat"},
                                              std::pair{AdminDashboardPage::windAnalytics, "wind"}}) {
                page(index, 3000);
                shoot(QStringLiteral("down-%1").arg(QLatin1String(name)));
            }
            findInMainWindow<AdminDashboardScreen>()->toggleSidebarCollapsed();
            QTest::qWait(800);
            shoot(QStringLiteral("down-collapsed"));
            findInMainWindow<AdminDashboardScreen>()->toggleSidebarCollapsed();
            QTest::qWait(800);
        }

        // Back up on the same port: the status follows the next answer.
        backend = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend->listen(QHostAddress::LocalHost, port));
        page(AdminDashboardPage::dashboard, 3000);
        for (const QSize size : {QSize(1366, 768), QSize(1280, 800)}) {
            mainWindow()->resize(size);
            shoot(QStringLiteral("back-up"));
        }
        retryMeetsRefusedSession(backend, port);
        trendCharts(dark);
    }

private:
    // The Rainfall page opened while every request fails offers "Try again";
    // pressed from the keyboard once the backend answers again, the page
    // shows its data with the focus on its first control.
    void retrySucceeds(const QString &backendUrl) {
        mainWindow()->resize(QSize(1366, 768));
        ScriptedServer failing;
        QVERIFY(failing.listen());
        failing.handler = [](const RecordedRequest &) {
            return ScriptedResponse::json(503, "{\"message\":\"Service Unavailable\"}");
        };
        AppConfig::overrideCurrent(failing.baseUrl());
        page(AdminDashboardPage::rainfallAnalytics, 3000);
        QPointer<QWidget> rainfall = findInMainWindow<AdminDashboardScreen>()->currentPage();
        auto *failed = rainfall ? rainfall->findChild<StateView *>(QStringLiteral("rainfallStateView")) : nullptr;
        QVERIFY(failed && failed->actionButton()->isVisible());
        AppConfig::overrideCurrent(backendUrl);
        QPushButton *retry = failed->actionButton();
        retry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(retry, Qt::Key_Space);
        QTest::qWait(3000);
        QWidget *focused = QApplication::focusWidget();
        qInfo() << "rainfall after a retry that succeeded, focus on:" << focused
                << "ringed:" << (focused && FocusRing::ringedWidget() == focused);
        shoot(QStringLiteral("retry-succeeded-rainfall"));
    }

    // The password fields shown while typed, then the form after the change
    // went through: emptied and hidden again.
    void passwordChanged() {
        page(AdminDashboardPage::settings);
        auto *settings = findInMainWindow<AccountSettingsPage>();
        if (!settings) return;
        const QList<FormTextField *> fields{settings->currentPasswordField(), settings->newPasswordField(),
                                            settings->confirmPasswordField()};
        const QStringList typed{QStringLiteral("AdminDemo2025"), QStringLiteral("AdminDemo2026x"),
                                QStringLiteral("AdminDemo2026x")};
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (QAction *eye = fields.at(i)->obscureToggle()) eye->trigger();
            QTest::keyClicks(fields.at(i)->edit(), typed.at(i));
        }
        if (auto *area = mainWindow()->findChild<QScrollArea *>(QStringLiteral("adminDashboardPageArea")))
            area->ensureWidgetVisible(settings->changePasswordButton(), 0, 120);
        shoot(QStringLiteral("settings-password-typed"));
        runTask(settings->changePassword());
        shoot(QStringLiteral("settings-password-changed"));
    }

    // The Monitoring Map, shown with its stations, while their route then
    // answers 500 and every other request is answered: a proxy stands between
    // the application and the stand-in backend for this scene only. The map
    // asks again within the status's failure hold, as it does at its own pace.
    void routeFailing(const QString &backendUrl) {
        test::ScriptedServer proxy;
        auto failing = std::make_shared<bool>(false);
        proxy.handler = [backendUrl, failing](const test::RecordedRequest &request) {
            if (*failing && request.path == "/api/stations/map")
                return test::ScriptedResponse::json(500, "{\"message\":\"Server Error\"}");
            QNetworkAccessManager network;
            QNetworkRequest forwarded(QUrl(backendUrl + QString::fromLatin1(request.target)));
            for (const auto &[name, value] : request.headerLines)
                if (name != "host" && name != "content-length" && name != "connection")
                    forwarded.setRawHeader(name, value);
            QNetworkReply *reply = network.sendCustomRequest(forwarded, request.method, request.body);
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            test::ScriptedResponse answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                          reply->readAll()};
            answer.headers = {{"Content-Type", reply->rawHeader("content-type")}};
            delete reply;
            return answer;
        };
        if (!proxy.listen()) return;
        AppConfig::overrideCurrent(proxy.baseUrl());
        page(AdminDashboardPage::monitoringMap, 4000);
        if (auto *map = findInMainWindow<MonitoringMapPage>())
            map->controller()->setLiveRefreshInterval(int(BackendStatus::interval().count() / 2));
        *failing = true;
        // Several of the map's attempts, and of the status's checks between
        // them, each answered.
        QTest::qWait(int(3 * BackendStatus::interval().count()));
        shoot(QStringLiteral("route-failing-map"));
        page(AdminDashboardPage::dashboard, 2000);
        AppConfig::overrideCurrent(backendUrl);
        QTest::qWait(int(BackendStatus::interval().count()));
    }

    // Signed in again, the Rainfall page opened while the backend is down
    // offers "Try again"; pressed from the keyboard once the backend is back
    // without the session, "Sign in again" takes its place, and the focus.
    void retryMeetsRefusedSession(std::unique_ptr<devbackend::DevBackend> &backend, quint16 port) {
        SignInAgain::run(findInMainWindow<AdminDashboardScreen>());
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen *>(findInMainWindow<Navigator>()->top()), 5000);
        auto *login = qobject_cast<LoginScreen *>(findInMainWindow<Navigator>()->top());
        QTest::qWait(LoginScreen::entranceMs);
        login->passwordField()->setText(QStringLiteral("AdminDemo2025"));
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<AdminDashboardScreen>(), 10000);
        mainWindow()->resize(QSize(1366, 768));
        backend.reset();
        page(AdminDashboardPage::rainfallAnalytics, 3000);
        QPointer<QWidget> rainfall = findInMainWindow<AdminDashboardScreen>()->currentPage();
        backend = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend->listen(QHostAddress::LocalHost, port));
        auto *failed = rainfall ? rainfall->findChild<StateView *>(QStringLiteral("rainfallStateView")) : nullptr;
        QVERIFY(failed && failed->actionButton()->isVisible());
        QPointer<QPushButton> retry = failed->actionButton();
        qInfo() << "rainfall before:" << retry->text();
        retry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(retry, Qt::Key_Space);
        QTest::qWait(2500);
        if (retry) qInfo() << "rainfall after:" << retry->text() << "focused:" << (QApplication::focusWidget() == retry);
        shoot(QStringLiteral("refused-retry-rainfall"));
    }

    // The workspace's trend chart over values from a hostile server.
    void trendCharts(bool dark) {
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3600);
        const auto chart = [&](const QString &name, QList<double> values) {
            OperationsCenterTrendLineChart::Inputs inputs;
            inputs.windowStart = start;
            inputs.windowEnd = start.addSecs(3600);
            inputs.animationMs = 0;
            OperationsCenterTrendSeries series{QStringLiteral("Temperature"), QStringLiteral("\u00B0C"), {}};
            for (int i = 0; i < values.size(); ++i)
                series.points << OperationsCenterTrendPoint{start.addSecs(300 * (i + 1)), values[i], 1};
            inputs.series = {series};
            QWidget frame;
            AppTheme::apply(&frame, dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
            auto *widget = new OperationsCenterTrendLineChart(&frame);
            widget->setInputs(inputs);
            widget->setGeometry(0, 0, 480, 260);
            frame.resize(480, 260);
            frame.show();
            QTest::qWait(200);
            frame.grab().save(QStringLiteral("%1/trend-%2-%3.png").arg(dir_, name, mode_));
        };
        chart(QStringLiteral("1e300"), {1e300, 1.2e300, 0.9e300, 1.1e300, 1e300});
        chart(QStringLiteral("1e308"), {-1e308, 1e308, 0, 5e307, -5e307});
        chart(QStringLiteral("1e17"), {1e17, 1e17 + 16, 1e17, 1e17 + 32, 1e17 + 16});
    }
};

QTEST_MAIN(ConsolePictures)
#include "console_pictures.moc"
