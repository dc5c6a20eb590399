#pragma once

#include "backend_json.h"
#include "idempotent_creates.h"
#include "stations_state.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace devbackend {

struct Barangay {
    qint64 id = 0;
    QString code;
    QString name;
    double latitude = 0;   // a point inside the barangay, for placing things on the map
    double longitude = 0;
};

struct Role {
    QString key;
    QString label;
    QStringList permissions;  // what a new account of this role gets
};

// An office account's password and a contact number, wherever one is set.
constexpr int kAccountPasswordMinLength = 10;
constexpr int kContactNumberMaxLength = 30;

struct Account {
    qint64 id = 0;
    QString name;
    QString email;
    std::optional<QString> contactNumber;
    QString role;
    QStringList permissions;
    bool isActive = true;
    QString profileIcon = QStringLiteral("person");
    Json notificationPreferences;
    std::optional<qint64> barangayId;
    QByteArray passwordSalt;
    QByteArray passwordHash;
    // The last successful sign-in with the password.
    std::optional<QDateTime> lastLoginAt;
};

struct AccessToken {
    qint64 accountId = 0;
    QString deviceName;
};

// A demo account as the seed describes it, plain password included; only for printing at start.
struct DemoAccount {
    QString email;
    QString password;
    QString role;
    bool isActive = true;
};

// A seed file compiled in under ":/dev-backend/seed/"; a missing or broken one stops the program.
Json readSeed(const QString &fileName);
// The texts of a seed object's array member.
QStringList textsOf(const Json &object, const char *key);

// Everything the stand-in backend knows, in memory. Route files of every area share one instance;
// all access happens on the server's thread (replies built on worker threads read snapshots taken
// from it, never the state itself).
class BackendState {
public:
    BackendState() = default;

    // The state seeded from the JSON files compiled in under ":/dev-backend/seed/".
    static BackendState seeded();
    static QList<DemoAccount> demoAccounts();

    std::vector<Role> roles;
    std::vector<Barangay> barangays;
    std::vector<Account> accounts;  // ids never change; do not keep pointers across additions
    StationsState stations;
    IdempotentCreates idempotentCreates;

    // "Now" for everything that depends on the time (station status, observation history, the
    // dashboard). Tests pin it with setNow, which also stands the world at that moment: silent
    // stations' outages begin from it. A clock set to run on keeps them where they began.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    QDateTime now() const { return clock().toUTC(); }
    void setNow(const QDateTime &moment) {
        clock = [moment] { return moment; };
        stations.standAt(moment);
    }

    const Role *role(const QString &key) const;
    QString roleLabel(const QString &key) const;
    const Barangay *barangay(qint64 id) const;
    Account *account(qint64 id);
    Account *accountByEmail(const QString &email);  // case-insensitive, blanks trimmed

    // Adds the account with the next free id and returns that id.
    qint64 addAccount(Account account);

    static Json defaultNotificationPreferences();
    static void setPassword(Account &account, const QString &password);
    static bool passwordMatches(const Account &account, const QString &password);

    QString issueToken(qint64 accountId, const QString &deviceName);
    // The active account that holds this token, or null.
    Account *accountForToken(const QString &token);
    void revokeToken(const QString &token);
    void revokeTokensOf(qint64 accountId);
    int tokenCount(qint64 accountId) const;

    // The user record of the session endpoints.
    Json userJson(const Account &account) const;
    Json barangayJson(const Barangay &barangay) const;

private:
    std::map<QString, AccessToken> tokens_;
    qint64 nextTokenId_ = 1;
};

} // namespace devbackend
