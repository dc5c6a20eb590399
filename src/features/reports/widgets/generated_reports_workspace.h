#pragma once

#include "features/reports/data/reports_api_service.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace tovran {

class ReportOverviewPanel;
class ReportPanelHeading;
class ReportsController;
class StateView;

// The Generated Reports tab: the immutable report artifacts, active or
// archived, each with its archive or restore and its download. The page runs
// the two flows; this tab shows their progress from the ids it is given.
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

    std::function<void(GeneratedReportModel, bool archive)> onSetArchived;
    std::function<void(GeneratedReportModel)> onDownload;
    std::function<void(bool)> onShowArchivedChanged;

signals:
    void buildNewReport();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildRow(const GeneratedReportModel &report, const PageState &state);

    QPointer<ReportsController> controller_;
    ReportOverviewPanel *overview_;
    QWidget *listPanel_;
    ReportPanelHeading *heading_;
    QPushButton *activeSegment_;
    QPushButton *archivedSegment_;
    QLabel *leftOutNote_ = nullptr;
    QStackedWidget *listStack_;
    StateView *emptyState_;
    QScrollArea *rowsScroll_;
    QString shownKey_;
};

} // namespace tovran
