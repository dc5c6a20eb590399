/*
 * Fetches a release's installer over HTTPS into a new temporary folder, checks it and starts it,
 * all in one coroutine that suspends while the network or the hash is busy. Each wait on the
 * network ends on a signal of the reply or on a timeout, after which the code looks at the reply's
 * state again instead of trusting the signal. The service may be disposed or destroyed during a
 * wait or a progress callback, so the coroutine works on local copies and checks that the service
 * is alive before going on. A lock file in the folder keeps the clean-up of earlier folders away
 * from a running download.
 */
#include "features/app_update/services/windows_update_installer_service.h"

#include "features/app_update/services/windows_update_install_exception.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>

#include <QCoroSignal>

#include <algorithm>
#include <stdexcept>

namespace tovran {

const QString WindowsUpdateInstallerService::installerFileName =
    QStringLiteral("TOVRAN-Weather-Monitoring-System-Update.exe");
// Used both to create update folders and to find them again, so folders made under a different
// prefix would not be cleaned up.
const QString WindowsUpdateInstallerService::temporaryFolderPrefix = QStringLiteral("tovran_aws_update_");

namespace {

// Also the reply's read buffer: the body never waits in memory beyond this.
constexpr qint64 chunkBytes = 1024 * 1024;

// Forwards every sign of progress of one reply as a single signal.
class ReplyWatcher : public QObject {
    Q_OBJECT
public:
    explicit ReplyWatcher(QNetworkReply *reply) {
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatcher::news);
        connect(reply, &QNetworkReply::readyRead, this, &ReplyWatcher::news);
        connect(reply, &QNetworkReply::finished, this, &ReplyWatcher::news);
        // Deleting the reply also ends the wait; the caller then finds its QPointer null instead
        // of sitting out the timeout.
        connect(reply, &QObject::destroyed, this, &ReplyWatcher::news);
    }

signals:
    void news();
};

// False when the timeout passed first. The watcher lives only for this wait,
// so a signal that arrives after it can never reach a finished wait.
QCoro::Task<bool> waitForNews(QNetworkReply *reply, std::chrono::milliseconds timeout) {
    ReplyWatcher watcher(reply);
    // Awaited from named tasks throughout: GCC 12 mishandles temporaries inside a co_await expression.
    auto waiting = qCoro(&watcher, &ReplyWatcher::news, std::max(timeout, std::chrono::milliseconds(0)));
    // Holds no value when the time ran out before a signal came.
    const auto news = co_await std::move(waiting);
    co_return news.has_value();
}

// Other 3xx codes, such as 304, are not followed and end as a failed download.
bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isHttps(const QUrl &uri) { return uri.scheme().toLower() == QLatin1String("https"); }

// The XXXXXX in the template is replaced by random characters, so each attempt gets a folder of
// its own.
QString createUpdateFolder(const QString &root) {
    const QString base = root.isEmpty() ? QDir::tempPath() : root;
    QTemporaryDir folder(QDir(base).filePath(WindowsUpdateInstallerService::temporaryFolderPrefix +
                                             QStringLiteral("XXXXXX")));
    if (!folder.isValid()) {
        throw std::runtime_error("The update folder could not be created: " + folder.errorString().toStdString());
    }
    // Kept on success: the installer runs from it after this program has ended.
    folder.setAutoRemove(false);
    return folder.path();
}

// Held inside an update folder while its download runs, so a start-up clean-up
// (of this run or of another instance) leaves that folder alone.
QString inUseLockPath(const QString &folder) { return QDir(folder).filePath(QStringLiteral(".in_use.lock")); }

// Throws a plain runtime_error, so updateInstallFailureSentence() shows users the general sentence
// while the reason stays in what().
[[noreturn]] void fail(const QString &reason) { throw std::runtime_error(reason.toStdString()); }

} // namespace

WindowsUpdateInstallerService::WindowsUpdateInstallerService(QObject *parent)
    : WindowsUpdateInstallerService(createPlatformSha256Reader(), std::make_shared<DetachedInstallerLauncher>(),
                                    parent) {}

WindowsUpdateInstallerService::WindowsUpdateInstallerService(std::shared_ptr<InstallerSha256Reader> sha256Reader,
                                                             std::shared_ptr<InstallerLauncher> launcher,
                                                             QObject *parent)
    : QObject(parent), sha256Reader_(std::move(sha256Reader)), launcher_(std::move(launcher)),
      manager_(new QNetworkAccessManager(this)) {}

WindowsUpdateInstallerService::~WindowsUpdateInstallerService() { dispose(); }

void WindowsUpdateInstallerService::dispose() {
    if (disposed_) return;
    // Set before the abort, because abort() emits finished() and a download woken by it must
    // already see the service as disposed.
    disposed_ = true;
    if (activeReply_ && activeReply_->isRunning()) activeReply_->abort();
}

void WindowsUpdateInstallerService::exitApplication() { launcher_->exitApplication(); }

QNetworkReply *WindowsUpdateInstallerService::sendRequest(const QUrl &uri) {
    QNetworkRequest request(uri);
    request.setRawHeader("Accept", "application/octet-stream");
    // Redirects are followed by hand, so each hop can be held to HTTPS.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (sslConfiguration_) request.setSslConfiguration(*sslConfiguration_);
    QNetworkReply *reply = manager_->get(request);
    reply->setReadBufferSize(chunkBytes);
    // Remembered so that dispose() can abort it; each redirect replaces it with the reply of the
    // next hop.
    activeReply_ = reply;
    return reply;
}

// Works in phases: follow redirects to the final headers, stream the body to disk, compare size
// and digest, start the installer. A failure in any of them reaches the single catch block, which
// removes the folder and rethrows. The release is taken by value because the coroutine outlives
// the call that started it.
QCoro::Task<QString> WindowsUpdateInstallerService::downloadVerifyAndLaunch(AppReleaseModel release,
                                                                             ProgressCallback onProgress) {
    // The checks up to the folder's creation run first, so a refusal here has nothing to clean up.
    if (release.platform() != QLatin1String("windows")) {
        throw WindowsUpdateInstallException(QStringLiteral("The selected release is not a Windows release."));
    }
    if (!isHttps(release.downloadUri())) {
        throw WindowsUpdateInstallException(QStringLiteral("The Windows installer must use HTTPS."));
    }
    if (disposed_) fail(QStringLiteral("The update service is closed."));

    QPointer<WindowsUpdateInstallerService> self(this);
    // Limits, reader and launcher are copied so that the attempt keeps the same ones throughout
    // and need not reach through the service after a wait.
    const WindowsUpdateDownloadLimits limits = limits_;
    const auto sha256Reader = sha256Reader_;
    const auto launcher = launcher_;
    // Call this after each co_await and each progress callback, before touching a member: the
    // service may be gone by then. The null test has to come first, since disposed_ cannot be read
    // from a destroyed object.
    const auto ensureAlive = [&self] {
        if (!self || self->disposed_) fail(QStringLiteral("The update download was cancelled."));
    };

    const QString folder = createUpdateFolder(temporaryRoot_);
    QLockFile inUse(inUseLockPath(folder));
    inUse.tryLock(0);
    const QString installerPath = QDir::toNativeSeparators(QDir(folder).filePath(installerFileName));
    QFile file(installerPath);
    QPointer<QNetworkReply> reply;

    try {
        // One deadline covers all hops: with 10000 ms, a first hop that takes 4000 ms leaves 6000
        // ms for the rest.
        QDeadlineTimer headersDeadline(limits.headersTimeout);
        QUrl uri = release.downloadUri();
        int status = 0;
        for (int redirects = 0;;) {
            reply = sendRequest(uri);
            // The status can arrive well before the body ends, so this waits for the headers only.
            // A reply that finishes without a status also leaves the loop and is reported as
            // failed below.
            while (reply && !reply->isFinished() &&
                   !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
                // Rounded up, so a remainder of 0.4 ms still waits 1 ms rather than counting as
                // expired.
                const auto remaining =
                    std::chrono::ceil<std::chrono::milliseconds>(headersDeadline.remainingTimeAsDuration());
                auto waiting = waitForNews(reply, remaining);
                const bool news = co_await std::move(waiting);
                ensureAlive();
                if (!news) fail(QStringLiteral("The installer download timed out."));
            }
            if (!reply) fail(QStringLiteral("The installer download was interrupted."));
            const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!statusValue.isValid()) fail(QStringLiteral("The installer download failed: ") + reply->errorString());
            status = statusValue.toInt();

            const QByteArray location = reply->rawHeader("Location").trimmed();
            // With maxRedirects at 5, five redirects are followed and a sixth leaves the loop with
            // its 3xx status, which the check for 200 then refuses. A redirect without a Location
            // ends the same way.
            if (!isRedirectStatus(status) || redirects >= limits.maxRedirects || location.isEmpty()) break;
            // A relative Location such as /files/a.exe takes its scheme and host from the current
            // reply.
            const QUrl target = reply->url().resolved(QUrl(QString::fromUtf8(location)));
            // The old hop is dropped before the next request, and the pointer cleared so the catch
            // block does not handle it again.
            reply->abort();
            reply->deleteLater();
            reply = nullptr;
            // Never from HTTPS down to plain HTTP: the file must come the way it was promised.
            if (!isHttps(target)) {
                throw WindowsUpdateInstallException(QStringLiteral("The Windows installer must use HTTPS."));
            }
            uri = target;
            ++redirects;
        }

        if (status != 200) {
            throw WindowsUpdateInstallException(QStringLiteral("Installer download failed with HTTP %1.").arg(status));
        }
        const std::optional<qint64> publishedSize = release.fileSizeBytes();
        // Refused before the file is created: 536870912 bytes pass under the default limit,
        // 536870913 do not.
        if (publishedSize && *publishedSize > limits.maxInstallerBytes) {
            throw WindowsUpdateInstallException(QStringLiteral("The published installer exceeds the allowed size."));
        }

        // NewOnly makes the open fail if the file already exists, so nothing is ever overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            fail(QStringLiteral("The installer file could not be created: ") + file.errorString());
        }
        qint64 total = 0;
        for (;;) {
            // Buffered bytes are drained before the finished state is looked at, because a
            // finished reply can still hold the end of the body.
            if (reply->bytesAvailable() > 0) {
                const QByteArray chunk = reply->read(chunkBytes);
                // Counted before writing, so the chunk that crosses the limit never reaches the
                // disk. This also covers releases without a published size.
                total += chunk.size();
                if (total > limits.maxInstallerBytes) {
                    throw WindowsUpdateInstallException(
                        QStringLiteral("The downloaded installer exceeded the allowed size."));
                }
                if (file.write(chunk) != chunk.size()) {
                    fail(QStringLiteral("The installer file could not be written: ") + file.errorString());
                }
                if (onProgress) {
                    std::optional<double> fraction;
                    if (publishedSize && *publishedSize > 0) {
                        // 300 of 400 bytes give 0.75. A server that sends more than was published
                        // stays at 1.0 here and is caught by the size check after the download.
                        fraction = std::clamp(double(total) / double(*publishedSize), 0.0, 1.0);
                    }
                    onProgress(fraction);
                    ensureAlive();
                }
                continue;
            }
            if (reply->isFinished()) {
                if (reply->error() != QNetworkReply::NoError) {
                    fail(QStringLiteral("The installer download was interrupted: ") + reply->errorString());
                }
                break;
            }
            // The timeout restarts with each wait, so a slow download may take any total time as
            // long as the reply keeps giving signs of progress.
            auto waiting = waitForNews(reply, limits.chunkTimeout);
            const bool news = co_await std::move(waiting);
            ensureAlive();
            if (!reply) fail(QStringLiteral("The installer download was interrupted."));
            if (!news) fail(QStringLiteral("The installer download timed out."));
        }
        reply->deleteLater();
        reply = nullptr;
        // Flushed and closed before hashing, so that write errors surface here and the reader sees
        // the whole file.
        if (!file.flush()) fail(QStringLiteral("The installer file could not be written: ") + file.errorString());
        file.close();

        // Without a published size the length is not compared, and the digest alone decides.
        if (publishedSize && total != *publishedSize) {
            throw WindowsUpdateInstallException(
                QStringLiteral("Installer size verification failed. Expected %1 bytes but received %2 bytes.")
                    .arg(*publishedSize)
                    .arg(total));
        }

        auto hashing = sha256Reader->readSha256(installerPath);
        const QString toolDigest = co_await std::move(hashing);
        const QString digest = toolDigest.trimmed().toUpper();
        ensureAlive();
        if (digest.size() != 64 || !isSha256Hex(digest)) {
            throw WindowsUpdateInstallException(QStringLiteral("Unable to verify the installer SHA-256 checksum."));
        }
        // Both sides are trimmed and upper-cased, so letter case or stray spaces cannot cause a
        // mismatch.
        if (digest != release.sha256().trimmed().toUpper()) {
            throw WindowsUpdateInstallException(
                QStringLiteral("Installer SHA-256 verification failed. The downloaded file will not be opened."));
        }

        if (onProgress) {
            // Reported even when no size was published and earlier calls carried no value. The
            // check after it is the last chance to cancel before the installer starts.
            onProgress(1.0);
            ensureAlive();
        }
        // Still inside the try block, so an installer that cannot be started is removed like any
        // other failed attempt.
        launcher->launch(installerPath);
        co_return installerPath;
    } catch (...) {
        // Set only if the failure came while a reply was in use; it is null after a dropped
        // redirect or a completed body.
        if (reply) {
            reply->abort();
            reply->deleteLater();
        }
        // Closed before the removal, since Windows does not normally delete a file that is still
        // open.
        file.close();
        // Best effort: a folder that cannot be removed must not hide the failure.
        QDir(folder).removeRecursively();
        throw;
    }
}

void WindowsUpdateInstallerService::removeEarlierUpdateFolders() const {
    const QDir base(temporaryRoot_.isEmpty() ? QDir::tempPath() : temporaryRoot_);
    // Links are skipped: the temporary folder is shared, and removing through a
    // link planted there would delete whatever it points to.
    const auto folders = base.entryInfoList({temporaryFolderPrefix + QLatin1Char('*')},
                                            QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &entry : folders) {
        if (entry.isSymLink()) continue;
        QLockFile inUse(inUseLockPath(entry.filePath()));
        // Does not wait: a lock held elsewhere means a download is using the folder, so it is left
        // alone.
        if (!inUse.tryLock(0)) continue;
        // Released first, so this check does not itself hold a file open in the folder about to be
        // removed.
        inUse.unlock();
        // Best effort: an installer still running from its folder keeps it until a later start.
        QDir(entry.filePath()).removeRecursively();
    }
}

// Rethrows the stored failure so that its type picks the sentence. A null pointer throws nothing
// and gets the general one.
QString updateInstallFailureSentence(const std::exception_ptr &failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const WindowsUpdateInstallException &error) {
        return error.message();
    } catch (...) {
    }
    return QStringLiteral("Unable to prepare the application update.");
}

} // namespace tovran

#include "windows_update_installer_service.moc"
