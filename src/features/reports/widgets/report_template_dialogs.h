#pragma once

#include "features/reports/data/reports_api_service.h"
#include "shared/widgets/confirmation_dialog.h"

#include <QSet>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace tovran {

class FlowLayout;
class ToggleSwitch;

// Creates a custom report template or edits one: name, description,
// category, weather variables and, at creation only, sharing. Hands back the
// payload and sends nothing itself.
class ReportTemplateEditorDialog : public ConfirmationDialog {
    Q_OBJECT
public:
    // `editing` none creates a template.
    ReportTemplateEditorDialog(QStringList availableMetrics, std::optional<ReportTemplateModel> editing,
                               QWidget *parent = nullptr);

    static QCoro::Task<std::optional<ReportTemplateUpsertPayload>> ask(QWidget *parent, QStringList availableMetrics,
                                                                       std::optional<ReportTemplateModel> editing);

    QLineEdit *nameField() const { return name_; }
    QPlainTextEdit *descriptionField() const { return description_; }
    QLineEdit *categoryField() const { return category_; }
    QPushButton *submitButton() const { return submit_; }
    QPushButton *metricChip(const QString &metric) const;
    QString errorText() const;

    void submit();

private:
    void toggleMetric(const QString &metric);
    void showError(const std::optional<QString> &message);

    bool editing_;
    QStringList chipMetrics_;
    QSet<QString> selected_;
    bool isPublic_ = false;
    QLineEdit *name_;
    QPlainTextEdit *description_;
    QLineEdit *category_;
    QLabel *error_;
    QPushButton *submit_;
    std::function<void(ReportTemplateUpsertPayload)> onSubmitted_;
};

// Asks the name of a private copy of a template.
class ReportTemplateCloneDialog : public ConfirmationDialog {
    Q_OBJECT
public:
    explicit ReportTemplateCloneDialog(const ReportTemplateModel &source, QWidget *parent = nullptr);

    // The new name, trimmed and not empty, or none when cancelled.
    static QCoro::Task<std::optional<QString>> ask(QWidget *parent, ReportTemplateModel source);

    QLineEdit *nameField() const { return name_; }
    QPushButton *confirmButton() const { return confirm_; }
    QString errorText() const;
    void submit();

private:
    QLineEdit *name_;
    QLabel *error_;
    QPushButton *confirm_;
};

} // namespace tovran
