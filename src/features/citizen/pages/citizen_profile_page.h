#pragma once

#include "core/auth/auth_session.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>
#include <utility>

class QLabel;
class QScrollArea;

namespace tovran {

class AuthController;
class CitizenAccountActionsCard;
class CitizenNotificationPreferencesCard;
class CitizenProfileHeaderCard;
class CitizenProfileInfoCard;

// The citizen's Profile tab: who is signed in, the account's details, the
// alert switches (each saved as soon as it is flipped) and the security
// actions. It follows the session and changes it only through the session
// controller.
class CitizenProfilePage : public QWidget {
    Q_OBJECT
public:
    explicit CitizenProfilePage(QWidget *parent = nullptr);

    CitizenProfileHeaderCard *headerCard() const { return header_; }
    CitizenProfileInfoCard *infoCard() const { return info_; }
    CitizenNotificationPreferencesCard *preferencesCard() const { return preferences_; }
    CitizenAccountActionsCard *actionsCard() const { return actions_; }
    QLabel *noSessionLabel() const { return noSession_; }

    QCoro::Task<void> saveNotificationPreference(QString key, bool value);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    QCoro::Task<void> confirmLogout(bool everywhere);
    QCoro::Task<void> openPasswordSheet();
    QCoro::Task<void> openProfileSheet();

    QPointer<AuthController> auth_;
    QScrollArea *scroll_;
    QLabel *noSession_;
    CitizenProfileHeaderCard *header_;
    CitizenProfileInfoCard *info_;
    CitizenNotificationPreferencesCard *preferences_;
    CitizenAccountActionsCard *actions_;
    // The switch the citizen flipped, shown as flipped while it is saved.
    std::optional<std::pair<QString, bool>> pending_;
};

} // namespace tovran
