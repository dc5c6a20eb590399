#pragma once

#include "features/integrations/controllers/api_management_controller.h"
#include "features/integrations/widgets/credential_management_dialog.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QBoxLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tovran {

class BusySpinner;
class NotCurrentStrip;
class StateView;

// The administrators' view of the outside providers' server-side
// credentials: one card per integration with its masked credential and last
// test, and the protected actions that test or replace a credential.
class ApiManagementPage : public QWidget {
    Q_OBJECT
public:
    explicit ApiManagementPage(QWidget *parent = nullptr);
    ~ApiManagementPage() override;

    ApiManagementController *controller() const { return controller_; }
    QToolButton *refreshButton() const { return refresh_; }
    StateView *stateView() const { return stateView_; }
    NotCurrentStrip *notCurrentStrip() const { return notCurrent_; }
    // The card widgets on screen, in the controller's order. New rows get
    // their cards made out of sight, one per turn of the event loop; they
    // take the place of the cards before (or of the spinner) once all are made.
    QList<QWidget *> cards() const { return cards_; }
    // The dialog that is open, if any.
    CredentialManagementDialog *openDialog() const { return dialog_; }

    // What a card's two buttons run: clears what an earlier dialog left,
    // shows the dialog and, after an activation, the success message.
    QCoro::Task<void> openCredentialDialog(bool allowActivation, ThirdPartyIntegrationStatus integration);

private:
    void build();
    void handleChanged();
    void render();
    void startCards();
    void makeNextCard();
    void showMadeCards();
    void dropUnshownCards();
    QWidget *buildCard(const ThirdPartyIntegrationStatus &integration);

    ApiManagementController *controller_;
    bool wasLoading_ = false;
    QList<ThirdPartyIntegrationStatus> shownRows_;
    bool cardsShown_ = false;

    QToolButton *refresh_ = nullptr;
    BusySpinner *refreshSpinner_ = nullptr;
    StateView *stateView_ = nullptr;
    NotCurrentStrip *notCurrent_ = nullptr;
    QWidget *cardsHolder_ = nullptr;
    QVBoxLayout *cardsLayout_ = nullptr;
    QList<QWidget *> cards_;
    // Cards being made for `madeRows_`, not shown yet.
    QList<ThirdPartyIntegrationStatus> madeRows_;
    QList<QWidget *> madeCards_;
    bool makingCards_ = false;
    // A timer, not a posted call, so that input and painting get their turns in between.
    QTimer cardTurn_;
    QPointer<CredentialManagementDialog> dialog_;
};

} // namespace tovran
