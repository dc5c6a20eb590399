#pragma once

#include "features/reports/data/reports_api_service.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tovran {

class GeneratedReportList;
class ReportOverviewPanel;
class ReportPanelHeading;
class ReportsController;
class StateView;

// The Generated Reports tab: the immutable report artifacts, active or
// archived, each with its archive or restore and its download, in a list
// that paints only the rows on screen. The page runs the two flows; this tab
// shows their progress from the ids it is given.
class GeneratedReportsWorkspace : public QWidget {
    Q_OBJECT
public:
    explicit GeneratedReportsWorkspace(ReportsController *controller, QWidget *parent = nullptr);

    struct PageState {
        std::optional<qint64> downloadingId;
        std::optional<qint64> archivingId;
        bool showArchived = false;
    };
    void render(const PageState &state);
    // The list shows the failed load in place of rows, with its own retry.
    bool showsLoadFailure() const;
    GeneratedReportList *list() const { return list_; }
    // Puts the keyboard on this report's row of the list shown, scrolled into
    // view; false when that list does not hold it.
    bool focusReport(qint64 reportId);
    // Puts the keyboard on the toggle's segment of that view.
    void focusLifecycleView(bool archived);

    std::function<void(GeneratedReportModel, bool archive)> onSetArchived;
    std::function<void(GeneratedReportModel)> onDownload;
    std::function<void(bool)> onShowArchivedChanged;

signals:
    void buildNewReport();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<ReportsController> controller_;
    ReportOverviewPanel *overview_;
    QWidget *listPanel_;
    ReportPanelHeading *heading_;
    QPushButton *activeSegment_;
    QPushButton *archivedSegment_;
    QLabel *leftOutNote_ = nullptr;
    QStackedWidget *listStack_;
    StateView *emptyState_;
    GeneratedReportList *list_;
};

} // namespace tovran
