/*
 * Keeps the backend's roles, barangays, stations, accounts and sign-in tokens in memory and
 * answers lookups on them. seeded() fills it from JSON resources, roles before accounts, because
 * an account may take its permissions from its role. Lookups return pointers into the vectors, or
 * null when nothing matches. Passwords are held as a salt and a hash, and a token maps to an
 * account id, so the account is looked up afresh each time a token is presented. Changes are not
 * written back, and a restart begins again from the seed.
 */
#include "backend_state.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>

namespace devbackend {
// qFatal does not return, so callers get a parsed document and need no error check. Only the JSON
// syntax is tested here; members that are absent are left to the callers' defaults.
Json readSeed(const QString &fileName) {
    QFile file(QStringLiteral(":/dev-backend/seed/") + fileName);
    if (!file.open(QIODevice::ReadOnly)) qFatal("Seed file %s is missing.", qPrintable(fileName));
    try {
        return Json::parse(file.readAll().toStdString());
    } catch (const Json::exception &error) {
        qFatal("Seed file %s is not valid JSON: %s", qPrintable(fileName), error.what());
    }
}

// A missing member or one that is not an array gives an empty list, and items that are not texts
// are skipped: ["a", 5, "b"] yields "a" and "b".
QStringList textsOf(const Json &object, const char *key) {
    QStringList texts;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return texts;
    for (const auto &item : *it)
        if (item.is_string()) texts << fromStd(item.get<std::string>());
    return texts;
}

namespace {

// The array starts uninitialized, so the loop must write every byte. bounded(256) excludes its
// limit and gives 0 to 255.
QByteArray randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    for (auto &byte : bytes) byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return bytes;
}

// Both setPassword and passwordMatches go through here, which keeps the order of salt and password
// and the UTF-8 encoding the same on both sides. The result is 32 bytes long.
QByteArray hashPassword(const QByteArray &salt, const QString &password) {
    return QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256);
}

// Same duration whatever the first differing byte, so a comparison gives nothing away.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b) {
    // Keeps the loop from reading past the shorter array. It also means that an account whose
    // password was never set, with an empty hash, matches no password: 32 bytes against 0.
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // XOR gives 0 for equal bytes and OR keeps any bit that ever differed: 0x41 against 0x43
    // leaves 0x02, and later equal bytes cannot clear it.
    for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Draws 40 characters from the 62 letters and digits. bounded(62) gives 0 to 61, so the
// terminating null of the alphabet is never picked.
QString randomTokenText() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < 40; ++i) text += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]);
    return text;
}

} // namespace

BackendState BackendState::seeded() {
    BackendState state;
    for (const auto &item : readSeed(QStringLiteral("roles.json"))) {
        state.roles.push_back({textOf(item, "key"), textOf(item, "label"), textsOf(item, "permissions")});
    }
    for (const auto &item : readSeed(QStringLiteral("barangays.json"))) {
        state.barangays.push_back({item.value("id", qint64(0)), textOf(item, "code"), textOf(item, "name"),
                                   item.value("latitude", 0.0), item.value("longitude", 0.0)});
    }
    state.stations = StationsState::fromSeed(readSeed(QStringLiteral("stations.json")));
    for (const auto &item : readSeed(QStringLiteral("accounts.json"))) {
        Account account;
        account.id = item.value("id", qint64(0));
        account.name = textOf(item, "name");
        account.email = textOf(item, "email");
        // An absent or null number leaves the optional empty, which userJson writes as null.
        if (item.contains("contact_number") && item["contact_number"].is_string())
            account.contactNumber = textOf(item, "contact_number");
        account.role = textOf(item, "role");
        // Works only because the roles were loaded above.
        const Role *role = state.role(account.role);
        // A "permissions" member replaces the role's list altogether, even when it is an empty
        // array. Without one the role's list is copied, and an unknown role gives none.
        account.permissions = item.contains("permissions") ? textsOf(item, "permissions")
                                                           : (role ? role->permissions : QStringList());
        account.isActive = item.value("is_active", true);
        if (item.contains("profile_icon")) account.profileIcon = textOf(item, "profile_icon");
        // The defaults go in first, so a seed account that names a single switch still ends up
        // with all five.
        account.notificationPreferences = defaultNotificationPreferences();
        if (item.contains("notification_preferences") && item["notification_preferences"].is_object())
            account.notificationPreferences.update(item["notification_preferences"]);
        if (item.contains("barangay_id") && item["barangay_id"].is_number_integer())
            account.barangayId = item["barangay_id"].get<qint64>();
        setPassword(account, textOf(item, "password"));
        state.accounts.push_back(std::move(account));
    }
    return state;
}

// Reads the seed file again, because the accounts in the state keep only salt and hash and cannot
// give the plain password back. Later changes to accounts do not show here.
QList<DemoAccount> BackendState::demoAccounts() {
    QList<DemoAccount> list;
    for (const auto &item : readSeed(QStringLiteral("accounts.json")))
        list.append({textOf(item, "email"), textOf(item, "password"), textOf(item, "role"),
                     item.value("is_active", true)});
    return list;
}

const Role *BackendState::role(const QString &key) const {
    const auto it = std::find_if(roles.begin(), roles.end(), [&](const Role &r) { return r.key == key; });
    return it == roles.end() ? nullptr : &*it;
}

// Falls back to the key itself, so an account with an unknown role still has something to display.
QString BackendState::roleLabel(const QString &key) const {
    const Role *found = role(key);
    return found ? found->label : key;
}

const Barangay *BackendState::barangay(qint64 id) const {
    const auto it = std::find_if(barangays.begin(), barangays.end(), [&](const Barangay &b) { return b.id == id; });
    return it == barangays.end() ? nullptr : &*it;
}

Account *BackendState::account(qint64 id) {
    const auto it = std::find_if(accounts.begin(), accounts.end(), [&](const Account &a) { return a.id == id; });
    return it == accounts.end() ? nullptr : &*it;
}

// Only the text searched for is trimmed; stored emails are compared as they are, apart from case.
Account *BackendState::accountByEmail(const QString &email) {
    const QString wanted = email.trimmed();
    const auto it = std::find_if(accounts.begin(), accounts.end(), [&](const Account &a) {
        return a.email.compare(wanted, Qt::CaseInsensitive) == 0;
    });
    return it == accounts.end() ? nullptr : &*it;
}

// Overwrites whatever id the caller set. Gaps are not filled: ids 1, 4 and 9 lead to 10, and an
// empty list leads to 1. The push_back may move the vector's storage, which invalidates pointers
// obtained earlier from account() or accountByEmail().
qint64 BackendState::addAccount(Account account) {
    qint64 highest = 0;
    for (const auto &existing : accounts) highest = std::max(highest, existing.id);
    account.id = highest + 1;
    accounts.push_back(std::move(account));
    return accounts.back().id;
}

// These keys also decide what updateSettings accepts, so a switch added here can be set at once.
// Values have to be booleans, as that handler takes nothing else.
Json BackendState::defaultNotificationPreferences() {
    return Json{{"push_alerts", true},
                {"email_alerts", false},
                {"severe_weather_only", false},
                {"station_offline_alerts", true},
                {"sound_enabled", true}};
}

// Draws a fresh salt each time, so the same password set twice gives different hashes. Salt and
// hash must change together, or the password would no longer match.
void BackendState::setPassword(Account &account, const QString &password) {
    account.passwordSalt = randomBytes(16);
    account.passwordHash = hashPassword(account.passwordSalt, password);
}

bool BackendState::passwordMatches(const Account &account, const QString &password) {
    return constantTimeEquals(hashPassword(account.passwordSalt, password), account.passwordHash);
}

// The running number keeps tokens distinct even if two random parts were equal. The first one is
// "1|" followed by 40 characters.
QString BackendState::issueToken(qint64 accountId, const QString &deviceName) {
    const QString token = QString::number(nextTokenId_++) + QLatin1Char('|') + randomTokenText();
    tokens_[token] = {accountId, deviceName};
    return token;
}

// The active flag is tested on each call, so switching an account off stops its tokens at once.
// They stay in the map and work again if the account is switched back on.
Account *BackendState::accountForToken(const QString &token) {
    const auto it = tokens_.find(token);
    if (it == tokens_.end()) return nullptr;
    Account *owner = account(it->second.accountId);
    return owner && owner->isActive ? owner : nullptr;
}

// Erasing a token that is not in the map does nothing, so revoking twice is harmless.
void BackendState::revokeToken(const QString &token) { tokens_.erase(token); }

void BackendState::revokeTokensOf(qint64 accountId) {
    std::erase_if(tokens_, [&](const auto &entry) { return entry.second.accountId == accountId; });
}

int BackendState::tokenCount(qint64 accountId) const {
    return static_cast<int>(std::count_if(tokens_.begin(), tokens_.end(),
                                          [&](const auto &entry) { return entry.second.accountId == accountId; }));
}

// Leaves out the salt, the hash and the last sign-in time. The barangay is null both when none is
// set and when its id is not found.
Json BackendState::userJson(const Account &account) const {
    // Starts as an explicit array, so an account without permissions gets [] and not null.
    Json permissions = Json::array();
    for (const auto &permission : account.permissions) permissions.push_back(toStd(permission));
    const Barangay *scope = account.barangayId ? barangay(*account.barangayId) : nullptr;
    return Json{{"id", account.id},
                {"name", toStd(account.name)},
                {"email", toStd(account.email)},
                {"contact_number", account.contactNumber ? Json(toStd(*account.contactNumber)) : Json(nullptr)},
                {"role", toStd(account.role)},
                {"role_label", toStd(roleLabel(account.role))},
                {"permissions", permissions},
                {"is_active", account.isActive},
                {"profile_icon", toStd(account.profileIcon)},
                {"notification_preferences", account.notificationPreferences},
                {"barangay", scope ? barangayJson(*scope) : Json(nullptr)}};
}

Json BackendState::barangayJson(const Barangay &barangay) const {
    return Json{{"id", barangay.id}, {"code", toStd(barangay.code)}, {"name", toStd(barangay.name)}};
}

} // namespace devbackend
