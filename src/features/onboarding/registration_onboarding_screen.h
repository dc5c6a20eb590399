#pragma once

#include "core/services/barangay_list_loader.h"
#include "shared/auth/citizen_onboarding_selection.h"

#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tovran {

class AuthScreenFrame;
class BarangayOptionList;
class ConfirmationBox;
class ToneLabel;

// Before creating an account or signing in, a citizen confirms living in
// Valmorant City and picks a barangay; the choice is saved and handed on.
class RegistrationOnboardingScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int entranceMs = 620;

    enum class BarangayArea { loading, failed, list };

    explicit RegistrationOnboardingScreen(QWidget *parent = nullptr);
    ~RegistrationOnboardingScreen() override;

    // Every option whose name holds the trimmed query, case aside; the whole
    // list for a blank query.
    static QList<CitizenBarangayOption> filteredBarangays(const QList<CitizenBarangayOption> &list,
                                                          const QString &query);
    // Both ways forward need the residency confirmed and a barangay chosen.
    static bool canContinue(bool residencyConfirmed, const std::optional<CitizenBarangayOption> &selected);

    QCheckBox *residencyBox() const;
    QLineEdit *searchField() const { return search_; }
    QToolButton *backButton() const { return back_; }
    QPushButton *retryButton() const { return retry_; }
    QPushButton *continueButton() const { return continue_; }
    QPushButton *signInButton() const { return signIn_; }
    BarangayOptionList *optionList() const { return list_; }

    BarangayArea barangayArea() const;
    QString errorText() const { return barangayList_->error().value_or(QString()); }
    bool showsNoMatch() const;
    QString selectedStripText() const;
    const QList<CitizenBarangayOption> &barangays() const { return barangayList_->barangays(); }
    const std::optional<CitizenBarangayOption> &selectedBarangay() const { return selected_; }
    bool isContextPanelShown() const;

    void selectBarangay(const CitizenBarangayOption &option);
    QCoro::Task<void> loadBarangays();
    QCoro::Task<void> goToRegister();
    QCoro::Task<void> goToLogin();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildPanel();
    QWidget *buildBarangayArea();
    QWidget *buildContextPanel();
    void render();
    void renderList();
    // Saves the choice; gives it back once written, or nothing.
    QCoro::Task<std::optional<CitizenOnboardingSelection>> saveSelection();
    void showSnackBar(const QString &text);
    void goBack();

    BarangayListLoader *barangayList_;
    CitizenOnboardingStorage storage_;
    QString query_;
    std::optional<CitizenBarangayOption> selected_;
    bool disposed_ = false;

    AuthScreenFrame *frame_;
    QWidget *context_;
    QWidget *panel_;
    QToolButton *back_;
    ConfirmationBox *residency_;
    QLineEdit *search_;
    QWidget *loadingBox_;
    QWidget *failedBox_;
    QLabel *failureText_;
    QPushButton *retry_;
    QWidget *listBox_;
    BarangayOptionList *list_;
    QLabel *noMatch_;
    QWidget *selectedStrip_;
    ToneLabel *selectedText_;
    QPushButton *continue_;
    QPushButton *signIn_;
};

} // namespace tovran
