// Takes pictures of the admin console at the window sizes it must serve, for
// people to look at: the sidebar's status and the Dashboard left open through
// an outage of the stand-in backend, the stations directory, the analytics pages with data and failed,
// the Rainfall page's retry turned "Sign in again" and its retry that
// succeeds, with the focus it leaves, and the users page. Built on demand only (ninja console_pictures); set
// TOVRAN_PICTURES_DIR, and TOVRAN_PICTURES_THEME to "light" or "dark". It
// checks nothing.
#include "app/window_root.h"
#include "core/config/app_config.h"
#include "core/network/backend_status.h"
#include "dev_backend.h"
#include "features/console/admin_dashboard_screen.h"
#include "features/console/models/admin_dashboard_page_index.h"
#include "features/operations_center/widgets/operations_center_trend_line_chart.h"
#include "shared/navigation/navigator.h"
#include "shared/auth/login_screen.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/load_state.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/focus_ring.h"
#include "support/picture_app.h"
#include "support/scripted_server.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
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
