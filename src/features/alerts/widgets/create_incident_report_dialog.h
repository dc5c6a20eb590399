#pragma once

#include "core/services/barangay_option_model.h"
#include "features/alerts/models/incident_report_payload.h"
#include "shared/widgets/value_dialog.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tovran {

class FormFailureNote;
class ToneLabel;

// The modal form that files a new field incident report. It checks what was
// typed when "Submit Report" is pressed and closes with the payload; the
// opener sends it, and opens it again with that payload and the failure when
// sending fails, so nothing typed is lost. Apart from the barangay choices it
// sends nothing.
class CreateIncidentReportDialog : public ValueDialog {
    Q_OBJECT
public:
    using OptionsLoader = std::function<QCoro::Task<QList<BarangayOptionModel>>()>;

    // Why the last sending failed: the sentence, and the server's first message per field.
    struct Failure {
        QString message;
        QList<QPair<QString, QString>> fieldErrors;
    };

    struct Inputs {
        // Only an administrator loads the choices, must choose and sends an id.
        bool isAdministrator = false;
        // A responder's barangay comes from the account; there is nothing to choose.
        bool isBarangayUser = false;
        std::optional<QString> assignedBarangayName{};
        OptionsLoader loadOptions{};
        // What was typed before a failed sending, and that failure.
        std::optional<IncidentReportPayload> draft{};
        std::optional<Failure> failure{};
        // Keeps what is typed while the user signs in again after a refused session.
        std::function<void(IncidentReportPayload)> keepDraft{};
    };

    CreateIncidentReportDialog(Inputs inputs, QWidget *parent = nullptr);
    ~CreateIncidentReportDialog() override;

    // Shows the dialog window-modally; the payload after a valid submission,
    // none after "Cancel" or the close button.
    static QCoro::Task<std::optional<IncidentReportPayload>> ask(QWidget *parent, Inputs inputs);

    // Validates and, when everything passes, closes with the payload.
    void submit();
    QCoro::Task<void> loadBarangays();
    // Asks for a day and then a time; keeps the old time when either is dismissed.
    QCoro::Task<void> pickObservedAt();

    QComboBox *incidentTypeField() const { return type_; }
    QComboBox *severityField() const { return severity_; }
    QComboBox *barangayField() const { return barangay_; }
    QLineEdit *titleField() const { return title_; }
    QLineEdit *locationField() const { return location_; }
    QPlainTextEdit *descriptionField() const { return description_; }
    QPlainTextEdit *recommendedActionField() const { return action_; }
    QLineEdit *latitudeField() const { return latitude_; }
    QLineEdit *longitudeField() const { return longitude_; }
    QPushButton *observedAtButton() const { return observedButton_; }
    QPushButton *submitButton() const { return submit_; }
    QPushButton *cancelButton() const { return cancel_; }
    QPushButton *retryButton() const { return retry_; }
    // Which barangay field shows: "assigned", "loading", "failed" or "choice".
    QString barangayFieldState() const;
    QString barangayErrorText() const;
    // The message under a field ("" when none); fields are named by their captions.
    QString errorText(const QString &field) const;
    QString coordinatePairError() const;
    const QDateTime &observedAt() const { return observedAt_; }
    void setObservedAt(const QDateTime &moment);
    std::optional<qint64> selectedBarangayId() const { return selectedBarangayId_; }
    std::optional<IncidentReportPayload> payload() const;
    // The sentence above the fields ("" when none).
    QString formErrorText() const;
    bool hasTypedAnything() const;
    // Closes without a payload; asks first when anything was typed (Escape, the close buttons).
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void renderBarangay();
    void fitToWindow();
    void setError(const QString &field, const std::optional<QString> &message);
    void applyDraft(const IncidentReportPayload &draft);
    // What the fields hold now, checked or not.
    IncidentReportPayload typedPayload() const;
    void showFailure(const Failure &failure);
    QCoro::Task<void> confirmDiscard();
    void focusFirstError();
    void showFocused(QWidget *field, QWidget *message);

    Inputs inputs_;
    QDateTime observedAt_;
    std::optional<qint64> selectedBarangayId_;
    QList<BarangayOptionModel> options_;
    bool loadingOptions_ = false;
    std::optional<QString> optionsError_;
    // The choices were refused with the session: they load once it is accepted again.
    bool optionsRefused_ = false;
    bool closed_ = false;
    bool loadStarted_ = false;
    bool askingDiscard_ = false;

    QComboBox *type_ = nullptr;
    QComboBox *severity_ = nullptr;
    QStackedWidget *barangayStates_ = nullptr;
    ToneLabel *assignedText_ = nullptr;
    QProgressBar *progress_ = nullptr;
    ToneLabel *optionsErrorText_ = nullptr;
    QPushButton *retry_ = nullptr;
    QComboBox *barangay_ = nullptr;
    QLineEdit *title_ = nullptr;
    QLineEdit *location_ = nullptr;
    QPlainTextEdit *description_ = nullptr;
    QPlainTextEdit *action_ = nullptr;
    QLineEdit *latitude_ = nullptr;
    QLineEdit *longitude_ = nullptr;
    QPushButton *observedButton_ = nullptr;
    QLabel *pairError_ = nullptr;
    FormFailureNote *formError_ = nullptr;
    QMap<QString, QLabel *> errors_;
    QMap<QString, QWidget *> fields_;
    QToolButton *close_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *submit_ = nullptr;
};

} // namespace tovran

Q_DECLARE_METATYPE(tovran::IncidentReportPayload)
