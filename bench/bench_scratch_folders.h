#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Points the folders the application writes to (its map style and tile
// caches above all) at folders of this process's own, removed when it ends.
// The caches key their entries by address, and the stand-in server a bench
// starts listens on a new port each run: kept in the user's folders, every
// run would add files that no later run can read. Construct it before the
// application object: it then goes after it, once the application has waited
// for the cache writes still running on the thread pool. Use it instead of
// QStandardPaths' test mode, which keeps one folder under the home folder for
// every run.
class BenchScratchFolders {
public:
    BenchScratchFolders() {
        if (!root_.isValid()) return;
        for (const char *name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const QString folder = root_.filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            qputenv(name, QFile::encodeName(folder));
        }
    }
    BenchScratchFolders(const BenchScratchFolders &) = delete;
    BenchScratchFolders &operator=(const BenchScratchFolders &) = delete;

private:
    QTemporaryDir root_;
};
