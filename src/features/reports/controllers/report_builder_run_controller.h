#pragma once

#include "features/reports/data/reports_api_service.h"
#include "features/reports/models/report_builder_options_model.h"
#include "features/reports/models/report_run_request_model.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tovran {

class ReportBuilderController;

// The run-time options of one report run that the template does not store
// (statistics per weather variable, the QC filter, the output format and the
// workbook's sheet grouping), their defaults, the readiness check and the
// run itself. Reads the builder's choices from the controller it is given.
class ReportBuilderRunController : public QObject {
    Q_OBJECT
public:
    // Takes ownership of the service (creates one when none is given).
    explicit ReportBuilderRunController(ReportsApiService *service = nullptr, QObject *parent = nullptr);
    ~ReportBuilderRunController() override;

    bool isGenerating() const { return isGenerating_; }
    const std::optional<QString> &error() const { return error_; }
    // Per template metric, as the template holds it, in template order.
    const QList<QPair<QString, QStringList>> &statistics() const { return statistics_; }
    QStringList statisticsFor(const QString &metric) const;
    // In the order chosen.
    const QList<qint64> &qcFilter() const { return qcFilter_; }
    const QString &format() const { return format_; }
    const QString &xlsxSheetGrouping() const { return xlsxSheetGrouping_; }

    // The definition's metrics, else the template's default ones.
    QStringList templateMetrics(const ReportBuilderController &builder) const;
    // The catalog formats the chosen template produces (all of them when it
    // names none the catalog has), in catalog order.
    QList<ReportBuilderKeyLabelOption> availableFormats(const ReportBuilderController &builder) const;
    // The catalog's sheet groupings that a run can be sent with: a grouping
    // the request would refuse is never offered, so no choice fails after
    // the user confirmed it.
    QList<ReportBuilderKeyLabelOption> availableSheetGroupings(const ReportBuilderController &builder) const;

    // Derives the defaults when the template or the aggregation changed
    // since the last call; the user's choices stay while both stay.
    void synchronize(const ReportBuilderController &builder);
    // The first reason the run is not ready, in a fixed order; none when ready.
    std::optional<QString> validationMessage(const ReportBuilderController &builder) const;
    // Throws ReportsStateException carrying the validation message.
    ReportRunRequestModel buildRequest(const ReportBuilderController &builder);
    // The new report, or none with the reason in error(). The builder is read
    // before the request leaves and not after.
    QCoro::Task<std::optional<GeneratedReportModel>> generate(QPointer<const ReportBuilderController> builder);

    void setFormat(const QString &key);
    void setXlsxSheetGrouping(const QString &key);
    void toggleQcStatus(qint64 value);
    void toggleStatistic(const QString &metric, const QString &key);

    // Called with the outcome of a run that was still out when the
    // controller was disposed (the builder was left): the run finishes
    // unseen, and its owner's owner may read the lists it belongs in again.
    using FinishedUnseen = std::function<void(const std::optional<GeneratedReportModel> &)>;
    void setFinishedUnseen(FinishedUnseen callback) { *finishedUnseen_ = std::move(callback); }

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    void notify();
    QStringList *statisticsSlot(const QString &metric);
    QCoro::Task<std::optional<GeneratedReportModel>> send(ReportRunRequestModel request);

    ReportsApiService *service_;
    bool disposed_ = false;
    bool isGenerating_ = false;
    std::optional<QString> error_;
    std::optional<QString> syncKey_;
    QList<QPair<QString, QStringList>> statistics_;
    QList<qint64> qcFilter_;
    QString format_ = QStringLiteral("pdf");
    QString xlsxSheetGrouping_ = QStringLiteral("month");
    // Shared with the runs under way, which may outlive the controller.
    std::shared_ptr<FinishedUnseen> finishedUnseen_ = std::make_shared<FinishedUnseen>();
};

} // namespace tovran
