#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace tovran {

class ElidedLabel;
class ReportBuilderController;
class ReportBuilderRunController;

// The run options under the builder form: statistics, quality filter and
// output, each configured in a small dialog; the readiness line; and the
// final review that leads to generating an official report.
class ReportBuilderExecutionPanel : public QWidget {
    Q_OBJECT
public:
    ReportBuilderExecutionPanel(ReportBuilderController *builder, ReportBuilderRunController *run,
                                QWidget *parent = nullptr);

    // Derives the run's defaults for the builder's current choice and shows them.
    void render();

    QPushButton *generateButton() const { return generate_; }
    QString readinessText() const;
    QString cardSummary(const QString &cardKey) const;

    QCoro::Task<void> configureStatistics();
    QCoro::Task<void> configureQualityFilter();
    QCoro::Task<void> configureOutput();
    QCoro::Task<void> reviewAndGenerate();

    // The page's hand-off after a successful generation, with the new
    // report's id; awaited.
    std::function<QCoro::Task<void>(qint64 reportId)> onGenerated;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<ReportBuilderController> builder_;
    QPointer<ReportBuilderRunController> run_;
    QPushButton *statisticsConfigure_ = nullptr;
    // The three option cards: abreast, or one under another where narrow.
    QBoxLayout *cards_;
    QPushButton *generate_;
    QLabel *readinessIcon_;
    ElidedLabel *readiness_;
    QString readinessIconName_;
};

} // namespace tovran
