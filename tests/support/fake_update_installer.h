#pragma once

#include "features/app_update/services/installer_launcher.h"
#include "features/app_update/services/installer_sha256_reader.h"

#include <QFile>
#include <QStringList>

#include <stdexcept>

namespace tovran::test {

// Records what would have been started; never starts or exits anything.
class FakeInstallerLauncher : public InstallerLauncher {
public:
    void launch(const QString &installerPath) override {
        // The file must be there, complete, at the moment it is started.
        QFile file(installerPath);
        launchedContents << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        launched << installerPath;
        if (failLaunch) throw std::runtime_error("The installer could not be started.");
    }
    void exitApplication() override { ++exitCalls; }

    QStringList launched;
    QList<QByteArray> launchedContents;
    int exitCalls = 0;
    bool failLaunch = false;
};

// Answers with a fixed text, as a misbehaving hash tool might.
class FakeSha256Reader : public InstallerSha256Reader {
public:
    explicit FakeSha256Reader(QString answer) : answer_(std::move(answer)) {}
    QCoro::Task<QString> readSha256(QString path) override {
        readPaths << path;
        co_return answer_;
    }
    QStringList readPaths;

private:
    QString answer_;
};

} // namespace tovran::test
