/*
 * Stores and fetches one secret through QtKeychain jobs, and asks the session bus whether a secret
 * service exists. read() and write() each build a job, let finished() start it and wait, and turn
 * its error into a Result. A timeout becomes a failure, never "not found", since callers may
 * answer "not found" by making a new key.
 */
#include "core/platform/keychain_key_vault.h"

#ifndef Q_OS_WIN

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QPointer>

#include <qt6keychain/keychain.h>

namespace tovran {

namespace {

const QString secretServiceName = QStringLiteral("org.freedesktop.secrets");
// Limits each blocking bus call; available() makes at most two, so it can hold its thread for
// about 4 seconds.
constexpr int busCallTimeoutMs = 2000;

// Starts the job and waits for it to finish; false when the timeout came
// first. A job that is still running then deletes itself once it finishes.
QCoro::Task<bool> finished(QKeychain::Job *job, std::chrono::milliseconds timeout) {
    // The job must outlive its finished signal, because the caller still reads its error and data.
    job->setAutoDelete(false);
    // Connected before the job starts: a job may finish inside start().
    auto done = qCoro(job, &QKeychain::Job::finished, timeout);
    job->start();
    const auto result = co_await std::move(done);
    if (!result) {
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        co_return false;
    }
    // Deletion waits for the event loop, so the caller can take the results as soon as it resumes.
    job->deleteLater();
    co_return true;
}

SecretKeyVault::Result failure(const QString &error) {
    return {SecretKeyVault::Outcome::failed, {}, error};
}

const QString noAnswer = QStringLiteral("The secret service did not answer in time.");

} // namespace

KeychainKeyVault::KeychainKeyVault(QString service, QString account, std::chrono::milliseconds timeout)
    : service_(std::move(service)), account_(std::move(account)), timeout_(timeout) {}

// The first answer is kept for the life of this object, so a service that appears later goes
// unnoticed.
bool KeychainKeyVault::available() {
    if (available_) return *available_;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bool found = false;
    if (bus.isConnected()) {
        const auto ask = [&](const char *method, const QVariantList &arguments) {
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                               QStringLiteral("/org/freedesktop/DBus"),
                                                               QStringLiteral("org.freedesktop.DBus"),
                                                               QString::fromLatin1(method));
            call.setArguments(arguments);
            const QDBusMessage reply = bus.call(call, QDBus::Block, busCallTimeoutMs);
            // An error reply or timeout gives an empty QVariant, which reads as false or as an
            // empty list.
            return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0) : QVariant();
        };
        // The second question finds a service that is not running yet but that the bus can start.
        found = ask("NameHasOwner", {secretServiceName}).toBool() ||
                ask("ListActivatableNames", {}).toStringList().contains(secretServiceName);
    }
    available_ = found;
    return found;
}

QCoro::Task<SecretKeyVault::Result> KeychainKeyVault::read() {
    // QPointer turns null if the job is deleted during the wait, which is checked before its
    // results are touched.
    QPointer<QKeychain::ReadPasswordJob> job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(account_);
    auto waiting = finished(job, timeout_);
    if (!co_await std::move(waiting) || !job) co_return failure(noAnswer);
    switch (job->error()) {
    case QKeychain::NoError: co_return Result{Outcome::found, job->binaryData(), {}};
    case QKeychain::EntryNotFound: co_return Result{Outcome::notFound, {}, {}};
    default: co_return failure(job->errorString());
    }
}

QCoro::Task<SecretKeyVault::Result> KeychainKeyVault::write(QByteArray secret) {
    QPointer<QKeychain::WritePasswordJob> job = new QKeychain::WritePasswordJob(service_);
    job->setKey(account_);
    job->setBinaryData(secret);
    auto waiting = finished(job, timeout_);
    if (!co_await std::move(waiting) || !job) co_return failure(noAnswer);
    if (job->error() != QKeychain::NoError) co_return failure(job->errorString());
    co_return Result{Outcome::found, secret, {}};
}

} // namespace tovran

#endif
