#pragma once

#include "features/app_update/models/app_release_model.h"
#include "features/app_update/services/installer_launcher.h"
#include "features/app_update/services/installer_sha256_reader.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tovran {

struct WindowsUpdateDownloadLimits {
    // 512 MiB; a file of exactly this size is allowed.
    qint64 maxInstallerBytes = 536870912;
    int maxRedirects = 5;
    // From the request until the final status and headers.
    std::chrono::milliseconds headersTimeout{10000};
    // Between the headers and the first chunk, and between chunks.
    std::chrono::milliseconds chunkTimeout{20000};
};

// Downloads a release's installer into a fresh temporary folder, verifies its
// size and SHA-256, and only then starts it. Nothing of a failed attempt is
// left on disk.
class WindowsUpdateInstallerService : public QObject {
    Q_OBJECT
public:
    // The fraction received so far, or no value while it cannot be computed.
    using ProgressCallback = std::function<void(std::optional<double>)>;

    explicit WindowsUpdateInstallerService(QObject *parent = nullptr);
    WindowsUpdateInstallerService(std::shared_ptr<InstallerSha256Reader> sha256Reader,
                                  std::shared_ptr<InstallerLauncher> launcher, QObject *parent = nullptr);
    ~WindowsUpdateInstallerService() override;

    static const QString installerFileName;
    static const QString temporaryFolderPrefix;

    // Returns the started installer's path. Failures users may read are
    // WindowsUpdateInstallException; anything else is passed on as it came.
    QCoro::Task<QString> downloadVerifyAndLaunch(AppReleaseModel release, ProgressCallback onProgress = {});
    // Removes the update folders earlier runs left in the temporary folder (each
    // holds an installer of up to 512 MiB), except those whose download is running.
    void removeEarlierUpdateFolders() const;
    // Ends the program with exit code 0 so the started installer can run on.
    void exitApplication();

    void setLimits(const WindowsUpdateDownloadLimits &limits) { limits_ = limits; }
    const WindowsUpdateDownloadLimits &limits() const { return limits_; }
    // The TLS settings of the download, for servers a test trusts.
    void setSslConfiguration(const QSslConfiguration &configuration) { sslConfiguration_ = configuration; }
    // Where the update folder is created; the system's temporary folder by default.
    void setTemporaryRoot(const QString &path) { temporaryRoot_ = path; }

    // Aborts a download in flight; its attempt then fails and cleans up.
    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    QNetworkReply *sendRequest(const QUrl &uri);

    std::shared_ptr<InstallerSha256Reader> sha256Reader_;
    std::shared_ptr<InstallerLauncher> launcher_;
    QNetworkAccessManager *manager_;
    QPointer<QNetworkReply> activeReply_;
    WindowsUpdateDownloadLimits limits_;
    std::optional<QSslConfiguration> sslConfiguration_;
    QString temporaryRoot_;
    bool disposed_ = false;
};

// The sentence users see for a failed installation: the refusal's own, or a
// general one for transport, time-out, file and start failures.
QString updateInstallFailureSentence(const std::exception_ptr &failure);

} // namespace tovran
