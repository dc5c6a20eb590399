#pragma once

#include "features/reports/data/reports_api_service.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QBoxLayout;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tovran {

class ReportBuilderController;
class ReportBuilderExecutionPanel;
class ReportBuilderRunController;
class StateView;

// The Report Builder tab: template, official period, scope and resolution in
// four numbered steps above the execution panel. It owns the builder's two
// controllers, each with its own connection, for as long as the tab is open.
class ReportBuilderWorkspace : public QWidget {
    Q_OBJECT
public:
    explicit ReportBuilderWorkspace(QList<ReportTemplateModel> templates, QWidget *parent = nullptr,
                                    ReportBuilderController *controller = nullptr,
                                    ReportBuilderRunController *runController = nullptr);
    ~ReportBuilderWorkspace() override;

    // The page's active templates, whenever it has new ones.
    void setTemplates(const QList<ReportTemplateModel> &templates);

    ReportBuilderController *controller() const { return controller_; }
    ReportBuilderRunController *runController() const { return runController_; }
    ReportBuilderExecutionPanel *executionPanel() const { return panel_; }

    // The period choice behind the Start and End buttons.
    QCoro::Task<void> choosePeriod(bool start);
    QCoro::Task<void> chooseStations();

    // The page's hand-off after a report was generated, with its id; the
    // panel waits for it.
    std::function<QCoro::Task<void>(qint64 reportId)> onGenerated;

signals:
    void browseTemplates();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    // Two steps abreast, or one under another.
    void arrangeSteps(bool abreast);
    QWidget *buildForm();
    void render();
    void renderTemplateStep();
    void renderScopeStep();
    void renderAggregationStep();

    ReportBuilderController *controller_;
    ReportBuilderRunController *runController_;
    QStackedWidget *stack_ = nullptr;
    QWidget *loading_ = nullptr;
    StateView *unavailable_ = nullptr;
    QWidget *form_ = nullptr;

    QComboBox *templateBox_ = nullptr;
    QWidget *noTemplates_ = nullptr;
    QPushButton *start_ = nullptr;
    QPushButton *end_ = nullptr;
    QBoxLayout *periodLayout_ = nullptr;
    QWidget *scopeChips_ = nullptr;
    QComboBox *barangayBox_ = nullptr;
    QPushButton *stationsButton_ = nullptr;
    QWidget *aggregationChips_ = nullptr;
    ReportBuilderExecutionPanel *panel_ = nullptr;
    QGridLayout *steps_ = nullptr;
    QList<QWidget *> stepCards_;
    bool stepsAbreast_ = true;
    QString chipsKey_;
};

} // namespace tovran
