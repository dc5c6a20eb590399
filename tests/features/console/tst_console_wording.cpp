/*
 * Collects the texts of dialogs, a page and a few text functions and checks that they speak of
 * "the server" and never name the framework. Each data row either builds a widget, whose labels
 * are then read, or adds a text directly; both ways end in one joined string that the two checks
 * share. A scripted server answers every request with 503, so nothing here depends on real data.
 */
#include "core/config/app_config.h"
#include "features/integrations/pages/api_management_page.h"
#include "features/operations_center/pages/operations_center_secondary_apps.h"
#include "features/reports/widgets/report_template_dialogs.h"
#include "features/reports/widgets/reports_view_rules.h"
#include "features/users/widgets/admin_user_form_dialog.h"
#include "shared/theme/app_theme.h"
#include "support/scripted_server.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;

namespace {

// Finds labels at any depth, hidden ones included, so the widget needn't be shown. Texts of
// buttons, input fields and tooltips are not read.
QStringList labelTexts(const QWidget *root) {
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) texts << label->text();
    return texts;
}

} // namespace

// The office's staff read about "the server": the framework it is built with
// means nothing to them.
class TstConsoleWording : public QObject {
    Q_OBJECT

    ScriptedServer server_;

private slots:
    void initTestCase() {
        AppTheme::prepareApplication();
        QVERIFY(server_.listen());
        // Comes after listen(), so that the address is that of a running server, and before any
        // test builds a page that may read the configuration.
        AppConfig::overrideCurrent(server_.baseUrl());
        server_.handler = [](const RecordedRequest &) {
            return ScriptedResponse::json(503, "{\"message\":\"Unavailable.\"}");
        };
    }

    void textsNameTheServer_notItsFramework_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("users form") << "users form";
        QTest::newRow("template editor") << "template editor";
        QTest::newRow("integrations page") << "integrations page";
        QTest::newRow("restore question") << "restore question";
        QTest::newRow("override question") << "override question";
        QTest::newRow("detached footer") << "detached footer";
    }
    void textsNameTheServer_notItsFramework() {
        QFETCH(QString, where);
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        // Declared after window and so destroyed before it. A dialog deleted first takes itself
        // off its parent's list of children; in the other order the window would delete it and
        // this pointer would delete it again.
        std::unique_ptr<QWidget> shown;
        QStringList texts;
        if (where == "users form") {
            shown.reset(AdminUserFormDialog::create(
                [](AdminUserUpsertPayload) -> QCoro::Task<std::optional<AdminUserModel>> { co_return std::nullopt; },
                &window));
        } else if (where == "template editor") {
            shown = std::make_unique<ReportTemplateEditorDialog>(QStringList{QStringLiteral("temperature")},
                                                                 std::nullopt, &window);
        } else if (where == "integrations page") {
            shown = std::make_unique<ApiManagementPage>();
        } else if (where == "restore question") {
            texts << restoreTemplateText(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        } else if (where == "override question") {
            texts << administrativeOverrideText(QStringLiteral("Ana"), QStringLiteral("archive"));
        } else {
            // The last branch takes each row name not matched above, so a new row needs its own
            // branch or it tests the footer again.
            texts << OperationsCenterDetachedWidgetApp::footerText;
        }
        if (shown) texts << labelTexts(shown.get());
        const QString all = texts.join(QLatin1Char('\n'));
        QVERIFY2(!all.contains(QStringLiteral("Laravel"), Qt::CaseInsensitive), qPrintable(all));
        // Also keeps the check above from passing on nothing: a row that gathered no text has no
        // framework name in it, but fails here.
        QVERIFY2(all.contains(QStringLiteral("the server"), Qt::CaseInsensitive), qPrintable(all));
    }
};

QTEST_MAIN(TstConsoleWording)
#include "tst_console_wording.moc"
