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
class FormFailureNote;
class ToggleSwitch;

// Sends a dialog's result and answers with the sentence to show in the
// dialog when the server refused it or its answer was lost; none when saved.
template <typename Value>
using ReportTemplateSend = std::function<QCoro::Task<std::optional<QString>>(Value)>;

class ButtonBusyIndicator;

// Creates a custom report template or edits one: name, description,
// category, weather variables and, at creation only, sharing. With a send
// action the dialog stays open until the server answered, and a refusal is
// shown in it with everything typed kept; without one it hands back the
// payload and sends nothing itself.
class ReportTemplateEditorDialog : public ConfirmationDialog {
    Q_OBJECT
public:
    using Send = ReportTemplateSend<ReportTemplateUpsertPayload>;
    // Takes what the form holds when its user leaves it to sign in again.
    using Keep = std::function<void(ReportTemplateUpsertPayload)>;

    // `editing` none creates a template; `typed` fills the form as its user
    // left it.
    ReportTemplateEditorDialog(QStringList availableMetrics, std::optional<ReportTemplateModel> editing,
                               QWidget *parent = nullptr, std::optional<ReportTemplateUpsertPayload> typed = std::nullopt);

    // The payload once saved (or chosen, without `send`); none when cancelled.
    static QCoro::Task<std::optional<ReportTemplateUpsertPayload>> ask(
        QWidget *parent, QStringList availableMetrics, std::optional<ReportTemplateModel> editing, Send send = {},
        std::optional<ReportTemplateUpsertPayload> typed = std::nullopt, Keep keep = {});

    // What the form holds now, as typed.
    ReportTemplateUpsertPayload typed() const;

    void setSend(Send send) { send_ = std::move(send); }
    bool isSending() const { return sending_; }
    void reject() override;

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
    QCoro::Task<void> deliver(ReportTemplateUpsertPayload payload);
    void setSending(bool sending);

    bool editing_;
    Send send_;
    bool sending_ = false;
    ButtonBusyIndicator *busy_ = nullptr;
    QList<QWidget *> inputs_;
    QPushButton *cancel_ = nullptr;
    QStringList chipMetrics_;
    QSet<QString> selected_;
    bool isPublic_ = false;
    QLineEdit *name_;
    QPlainTextEdit *description_;
    QLineEdit *category_;
    FormFailureNote *error_;
    QPushButton *submit_;
    std::function<void(ReportTemplateUpsertPayload)> onSubmitted_;
};

// Asks the name of a private copy of a template; with a send action it
// stays open until the copy is made, as the editor does.
class ReportTemplateCloneDialog : public ConfirmationDialog {
    Q_OBJECT
public:
    using Send = ReportTemplateSend<QString>;
    // Takes the name as typed when its user leaves the form to sign in again.
    using Keep = std::function<void(QString)>;

    // `typedName` is the name as its user left it; else "Copy of" the source's.
    explicit ReportTemplateCloneDialog(const ReportTemplateModel &source, QWidget *parent = nullptr,
                                       std::optional<QString> typedName = std::nullopt);

    // The new name, trimmed and not empty, or none when cancelled.
    static QCoro::Task<std::optional<QString>> ask(QWidget *parent, ReportTemplateModel source, Send send = {},
                                                   std::optional<QString> typedName = std::nullopt, Keep keep = {});

    QLineEdit *nameField() const { return name_; }
    QPushButton *confirmButton() const { return confirm_; }
    QString errorText() const;
    void submit();
    void setSend(Send send) { send_ = std::move(send); }
    bool isSending() const { return sending_; }
    void reject() override;

private:
    QCoro::Task<void> deliver(QString name);
    void setSending(bool sending);

    QLineEdit *name_;
    FormFailureNote *error_;
    QPushButton *confirm_;
    QPushButton *cancel_ = nullptr;
    ButtonBusyIndicator *busy_ = nullptr;
    Send send_;
    bool sending_ = false;
};

} // namespace tovran
