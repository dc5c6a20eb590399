#pragma once

#include "core/auth/auth_session.h"

#include <QMap>
#include <QPushButton>
#include <QWidget>

class QLabel;

namespace tovran {

class CitizenCard;
class ElidedLabel;
class IconTile;
class ToggleSwitch;
class ToneLabel;

// The citizen's icon, name, e-mail address and barangay on a blue card.
class CitizenProfileHeaderCard : public QWidget {
    Q_OBJECT
public:
    explicit CitizenProfileHeaderCard(QWidget *parent = nullptr);
    void setSession(const AuthSession &session);
    QString nameText() const;
    QString barangayText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class ProfileIconTile *icon_;
    ElidedLabel *name_;
    ElidedLabel *email_;
    QLabel *barangay_;
};

// The account's details, with the action that edits them.
class CitizenProfileInfoCard : public QWidget {
    Q_OBJECT
public:
    explicit CitizenProfileInfoCard(QWidget *parent = nullptr);
    void setSession(const AuthSession &session);
    QPushButton *editButton() const { return edit_; }
    // "Full name", "Email address", "Contact number", "Selected barangay" and what each shows.
    QString valueOf(const QString &label) const;

signals:
    void editRequested();

private:
    QPushButton *edit_;
    QMap<QString, ToneLabel *> values_;
};

// The four alert switches; each flip asks for that preference to be saved.
class CitizenNotificationPreferencesCard : public QWidget {
    Q_OBJECT
public:
    explicit CitizenNotificationPreferencesCard(QWidget *parent = nullptr);
    void setPreferences(const NotificationPreferences &preferences, bool saving);
    ToggleSwitch *switchFor(const QString &key) const { return switches_.value(key); }

signals:
    void changeRequested(const QString &key, bool value);

private:
    QMap<QString, ToggleSwitch *> switches_;
};

// Change password, sign out, sign out everywhere.
class CitizenAccountActionsCard : public QWidget {
    Q_OBJECT
public:
    explicit CitizenAccountActionsCard(QWidget *parent = nullptr);
    void setBusy(bool busy);
    QPushButton *changePasswordButton() const { return changePassword_; }
    QPushButton *signOutButton() const { return signOut_; }
    QPushButton *signOutEverywhereButton() const { return signOutEverywhere_; }

signals:
    void changePasswordRequested();
    void signOutRequested();
    void signOutEverywhereRequested();

private:
    QPushButton *changePassword_;
    QPushButton *signOut_;
    QPushButton *signOutEverywhere_;
};

// A switch's value in `preferences`, or its default when the key is missing.
bool citizenPreferenceValue(const NotificationPreferences &preferences, const QString &key);
// `preferences` with `key` set to `value`, every other key kept.
NotificationPreferences citizenPreferencesWith(NotificationPreferences preferences, const QString &key, bool value);

} // namespace tovran
