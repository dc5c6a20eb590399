#pragma once

#include "features/reports/widgets/reports_view_rules.h"
#include "features/reports/data/reports_api_service.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tovran {

class ReportOverviewPanel;
class ReportPanelHeading;
class ReportsController;
class StateView;

// The Templates tab: the governed library of report templates in its active,
// archived and Trash views, with the lifecycle actions the backend allows on
// each custom template. Every action confirms where it changes the lifecycle,
// asks for an administrative override on someone else's template, and
// reports its outcome in the window's message bar.
class ReportTemplatesWorkspace : public QWidget {
    Q_OBJECT
public:
    explicit ReportTemplatesWorkspace(ReportsController *controller, QWidget *parent = nullptr);

    TemplateLibraryView view() const { return view_; }
    void setView(TemplateLibraryView view);
    // Re-reads the controller.
    void render();
    // The list shows the failed load in place of rows, with its own retry.
    bool showsLoadFailure() const;

    // The union of the active templates' metrics, sorted.
    QStringList availableMetrics() const;

    // The flows behind the buttons; `typed` opens the form as its user left
    // it to sign in again.
    QCoro::Task<void> createTemplate(std::optional<ReportTemplateUpsertPayload> typed = std::nullopt);
    QCoro::Task<void> editTemplate(ReportTemplateModel model,
                                   std::optional<ReportTemplateUpsertPayload> typed = std::nullopt);
    QCoro::Task<void> cloneTemplate(ReportTemplateModel model, std::optional<QString> typedName = std::nullopt);
    // Opens again the template form the signed-in account left to sign in
    // again, with what was typed; nothing when it left none.
    void reopenKeptForm();
    QCoro::Task<void> changeVisibility(ReportTemplateModel model);
    QCoro::Task<void> changeArchiveState(ReportTemplateModel model);
    QCoro::Task<void> moveTemplateToTrash(ReportTemplateModel model);
    QCoro::Task<void> restoreTemplateFromTrash(ReportTemplateModel model);

    // The row of the template with this key, when it is shown.
    QWidget *templateRow(const QString &templateId) const;
    // Puts focus on a changed template's row (its first action, or the row
    // when it has none) and scrolls it into view; in the Active view, where
    // created, edited, cloned and restored templates are.
    void focusTemplateRow(const ReportTemplateModel &model);

signals:
    void buildNewReport();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool isBusy() const;
    QList<ReportTemplateModel> visibleTemplates() const;
    void renderRows();
    QWidget *buildRow(const ReportTemplateModel &model);
    // False when the user cancelled: nothing may be sent then.
    QCoro::Task<std::optional<bool>> resolveAdministrativeOverride(ReportTemplateModel model, QString verb);
    void showOperationResult(bool succeeded, const QString &success, const QString &failure);
    // Puts the keyboard on the button of a view.
    void focusView(TemplateLibraryView view);

    QPointer<ReportsController> controller_;
    TemplateLibraryView view_ = TemplateLibraryView::active;
    QString shownRowsKey_;

    ReportOverviewPanel *overview_;
    QPushButton *newTemplate_;
    QList<QPushButton *> viewButtons_;
    QProgressBar *progress_;
    QLabel *leftOutNote_;
    QStackedWidget *listStack_;
    StateView *emptyState_;
    QScrollArea *rowsScroll_;
    QVBoxLayout *rowsLayout_ = nullptr;
    QList<QPushButton *> rowButtons_;
};

} // namespace tovran
