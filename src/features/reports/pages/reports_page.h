#pragma once

#include "features/reports/widgets/generated_reports_workspace.h"
#include "features/reports/widgets/reports_view_rules.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace tovran {

class AppPanel;
class ElidedLabel;
class ReportBuilderWorkspace;
class ReportTemplatesWorkspace;
class ReportsController;
class ReportsTabButton;

// The console's Reports page: the template library, the report builder and
// the generated reports under one header with their tabs, Refresh and
// "Build New Report", an error banner, and the selected tab's body. The page
// owns its controller (and the builder's, while that tab is open); leaving
// the page drops them all.
class ReportsPage : public QWidget {
    Q_OBJECT
public:
    explicit ReportsPage(QWidget *parent = nullptr);
    ~ReportsPage() override;

    ReportsController *controller() const { return controller_; }
    ReportsTab tab() const { return tab_; }
    ReportTemplatesWorkspace *templatesWorkspace() const { return templates_; }
    GeneratedReportsWorkspace *generatedReportsWorkspace() const { return generated_; }
    // While the builder tab is open.
    ReportBuilderWorkspace *builderWorkspace() const;
    bool headerIsCompact() const { return compact_; }
    // The page's own scrolling, where the window is too small for it.
    QScrollArea *pageScroll() const { return scroll_; }
    const GeneratedReportsWorkspace::PageState &generatedState() const { return generatedState_; }

    QCoro::Task<void> refreshReports();
    void changeSection(ReportsTab tab);
    void buildNewReport() { changeSection(ReportsTab::builder); }
    QCoro::Task<void> handleReportGenerated(qint64 reportId);
    QCoro::Task<void> setReportArchived(GeneratedReportModel report, bool archive);
    QCoro::Task<void> downloadReport(GeneratedReportModel report);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> loadFirst();
    void reopenKeptForm();
    QWidget *buildHeader();
    QWidget *buildBanner();
    void render();
    void applyCompact(bool compact);
    void applyStyles();
    void showMessage(const QString &text, bool succeeded, int durationMs);

    ReportsController *controller_;
    ReportsTab tab_ = ReportsTab::templates;
    GeneratedReportsWorkspace::PageState generatedState_;
    bool compact_ = false;
    bool firstLoadDone_ = false;
    bool reopenAfterFirstLoad_ = false;

    QScrollArea *scroll_ = nullptr;
    AppPanel *header_ = nullptr;
    QList<ReportsTabButton *> tabButtons_;
    QPushButton *refresh_ = nullptr;
    QPushButton *buildNew_ = nullptr;
    QWidget *banner_ = nullptr;
    ElidedLabel *bannerText_ = nullptr;
    QPushButton *bannerAction_ = nullptr;
    bool bannerSignsIn_ = false;
    QStackedWidget *body_ = nullptr;
    QWidget *firstLoad_ = nullptr;
    ReportTemplatesWorkspace *templates_ = nullptr;
    QWidget *builderHolder_ = nullptr;
    QPointer<ReportBuilderWorkspace> builder_;
    GeneratedReportsWorkspace *generated_ = nullptr;
};

} // namespace tovran
