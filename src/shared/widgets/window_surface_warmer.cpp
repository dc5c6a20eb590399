#include "shared/widgets/window_surface_warmer.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace tovran {

namespace {

QPointer<WindowSurfaceWarmer> installed;

// Smaller surfaces (menus, tooltips, dialogs) cost little to touch.
constexpr qsizetype kWorthWarmingBytes = 1024 * 1024;

void bringIn(const uchar *bits, qsizetype bytes) {
    // Every page the surface has bytes in, the first and the last too: the
    // allocator may start it anywhere in a page (16 bytes in with the C
    // library's, 2 KB with AddressSanitizer's), so its last bytes can lie in a
    // page of their own, and the first paint would pay for that one.
    const auto start = reinterpret_cast<quintptr>(bits);
    const quintptr first = start & ~quintptr(4095);
    const quintptr end = (start + quintptr(bytes) + 4095) & ~quintptr(4095);
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    // Backs the pages with memory without changing what they hold, the
    // surface's or the neighbours' it shares its end pages with.
    madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#endif
    // And maps each page into this process: under a hypervisor that keeps its
    // own page tables, that first access is the costly part. Reads only, and
    // only of the surface's own bytes, so it is left as it is.
    unsigned char sum = 0;
    for (quintptr page = first; page < end; page += 4096)
        sum += static_cast<const volatile uchar *>(bits)[std::max(page, start) - start];
    static std::atomic<unsigned char> sink;
    sink.store(sum, std::memory_order_relaxed);
}

// Holds one window's painting while its surface is brought in. A child of the
// window, so that it goes (and waits for its worker) before the surface does.
class SurfaceWarming : public QObject {
public:
    SurfaceWarming(QWidget *window, const uchar *bits, qsizetype bytes) : QObject(window), window_(window) {
        window->setUpdatesEnabled(false);
        window->installEventFilter(this);
        worker_ = std::thread([this, bits, bytes] {
            bringIn(bits, bytes);
            QMetaObject::invokeMethod(this, [this] { release(); }, Qt::QueuedConnection);
        });
    }
    // The window is going: only the worker is waited for.
    ~SurfaceWarming() override {
        if (worker_.joinable()) worker_.join();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The surface may be replaced or freed after these.
        if (event->type() == QEvent::ParentAboutToChange || event->type() == QEvent::Hide) release();
        return QObject::eventFilter(watched, event);
    }

private:
    void release() {
        if (worker_.joinable()) worker_.join();
        if (released_) return;
        released_ = true;
        window_->removeEventFilter(this);
        // Paints the whole window, as its first expose would have.
        window_->setUpdatesEnabled(true);
        deleteLater();
    }

    QWidget *window_;
    std::thread worker_;
    bool released_ = false;
};

} // namespace

void WindowSurfaceWarmer::install() {
    if (installed || !qApp) return;
    installed = new WindowSurfaceWarmer(qApp);
    qApp->installEventFilter(installed);
}

bool WindowSurfaceWarmer::isInstalled() { return installed; }

bool WindowSurfaceWarmer::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow() || !window->updatesEnabled()) return false;
    QBackingStore *store = window->backingStore();
    // Painted at this size before: its surface is in already.
    if (!store || store->size() == window->size()) return false;
    store->resize(window->size());
    QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image) return false;
    const auto *image = static_cast<const QImage *>(device);
    if (image->sizeInBytes() < kWorthWarmingBytes) return false;
    new SurfaceWarming(window, image->constBits(), image->sizeInBytes());
    return false;
}

} // namespace tovran
