#pragma once

#include "features/reports/data/report_builder_api_service.h"
#include "features/reports/models/report_builder_options_model.h"
#include "features/reports/models/report_template_model.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace tovran {

// What the user has chosen in the report builder: the option catalog, the
// templates the page hands down and the chosen one, the official period, the
// scope with its barangay or stations, and the resolution. Setters accept
// only what the catalog offers and keep the choices consistent with each
// other; a refused value leaves the previous choice. Never throws.
class ReportBuilderController : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // Takes ownership of the service (creates one when none is given). The
    // period is set once, from the clock at construction, on the city's
    // clock whatever zone the machine is set to.
    explicit ReportBuilderController(ReportBuilderApiService *service = nullptr, Clock clock = {},
                                     QObject *parent = nullptr);
    ~ReportBuilderController() override;

    bool isLoading() const { return isLoading_; }
    const std::optional<QString> &error() const { return error_; }
    const std::optional<ReportBuilderOptionsModel> &options() const { return options_; }
    const QList<ReportTemplateModel> &templates() const { return templates_; }
    const std::optional<QString> &selectedTemplateId() const { return selectedTemplateId_; }
    std::optional<ReportTemplateModel> selectedTemplate() const;
    // The city's wall time (+08:00, Asia/Manila keeps no daylight saving) of
    // a date and time the user chose: the period's bounds are held so, and
    // their instant agrees with the "+08:00" stamp the run request writes.
    static QDateTime cityDateTime(const QDate &date, const QTime &time);

    const QDateTime &periodStartAt() const { return periodStartAt_; }
    const QDateTime &periodEndAt() const { return periodEndAt_; }
    const QString &scope() const { return scope_; }
    std::optional<qint64> barangayId() const { return barangayId_; }
    // In the order chosen.
    const QList<qint64> &weatherStationIds() const { return weatherStationIds_; }
    const QString &aggregation() const { return aggregation_; }

    // Loads the catalog once (again only with `force`) and fits the choices
    // to it. A failure keeps the catalog held before and lands in error().
    QCoro::Task<void> loadOptions(bool force = false);

    // Takes the list unless only descriptions, metrics or formats changed.
    void setTemplates(const QList<ReportTemplateModel> &templates);
    void setTemplateId(const QString &id);
    // Pushes the end to an hour after the start when it would not follow it.
    void setPeriodStartAt(const QDateTime &value);
    // Ignored unless after the start.
    void setPeriodEndAt(const QDateTime &value);
    void setScope(const QString &scope);
    void setBarangayId(std::optional<qint64> id);
    void toggleStationId(qint64 id);
    void clearStationIds();
    void setAggregation(const QString &key);

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    void notify();
    void normalizeSelections();
    void normalizeTemplateChoice();

    ReportBuilderApiService *service_;
    bool disposed_ = false;
    bool isLoading_ = false;
    std::optional<QString> error_;
    std::optional<ReportBuilderOptionsModel> options_;
    QList<ReportTemplateModel> templates_;
    std::optional<QString> selectedTemplateId_;
    QDateTime periodStartAt_;
    QDateTime periodEndAt_;
    QString scope_ = QStringLiteral("citywide");
    std::optional<qint64> barangayId_;
    QList<qint64> weatherStationIds_;
    QString aggregation_ = QStringLiteral("hourly");
};

} // namespace tovran
