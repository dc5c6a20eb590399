#include "shared/widgets/window_surface_warmer.h"

#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

using namespace tovran;

namespace {

// Pages of the window's surface the process has no memory behind yet.
qsizetype absentPages(QBackingStore *store) {
#ifdef Q_OS_LINUX
    const auto *image = static_cast<const QImage *>(store->paintDevice());
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<quintptr>(image->constBits()) & ~(page - 1);
    const auto end = reinterpret_cast<quintptr>(image->constBits()) + quintptr(image->sizeInBytes());
    std::vector<unsigned char> resident((end - start + page - 1) / page);
    if (mincore(reinterpret_cast<void *>(start), end - start, resident.data()) != 0) return -1;
    return std::count_if(resident.begin(), resident.end(), [](unsigned char flags) { return !(flags & 1); });
#else
    Q_UNUSED(store);
    return -1;
#endif
}

// Paints itself whole, with nothing drawn under it first, and notes its first paint.
class Canvas : public QWidget {
public:
    Canvas() { setAttribute(Qt::WA_OpaquePaintEvent); }
    int paints = 0;
    QRect lastRect;
    qsizetype absentAtFirstPaint = -2;

protected:
    void paintEvent(QPaintEvent *event) override {
        if (paints++ == 0) absentAtFirstPaint = absentPages(backingStore());
        lastRect = event->rect();
        QPainter(this).fillRect(rect(), QColor(0x25, 0x63, 0xEB));
    }
};

QRgb storePixel(QWidget &window, QPoint at) {
    return static_cast<const QImage *>(window.backingStore()->paintDevice())->pixel(at);
}

} // namespace

class TestWindowSurfaceWarmer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { WindowSurfaceWarmer::install(); }

    // Runs first: the process has not yet had memory of this size, so the
    // surface is fresh pages. Its size leaves 4,084 bytes in its last page:
    // placed anywhere past a page's first 12 bytes, as every allocator puts
    // a block, the surface ends in one more page than its size fills.
    void firstPaint_findsItsSurfaceInMemory_andPaintsTheWholeWindow() {
#ifndef Q_OS_LINUX
        QSKIP("Asks the system which pages are in memory.");
#endif
        Canvas window;
        window.resize(1781, 1001);
        window.show();
        QTRY_VERIFY(window.paints > 0);
        QCOMPARE(window.absentAtFirstPaint, 0);
        QCOMPARE(window.lastRect, window.rect());
        QCOMPARE(storePixel(window, {1780, 1000}), qRgb(0x25, 0x63, 0xEB));
    }

    void windowClosedResizedOrSmall_isSafeAndPaintsAsUsual() {
        // Gone before its surface is in.
        auto gone = std::make_unique<Canvas>();
        gone->resize(1700, 1000);
        gone->show();
        gone.reset();

        // Hidden and shown again while held.
        Canvas hidden;
        hidden.resize(1700, 1000);
        hidden.show();
        hidden.hide();
        hidden.show();
        QTRY_VERIFY(hidden.paints > 0);

        // Resized before its first paint: painted at the new size.
        Canvas resized;
        resized.resize(1600, 900);
        resized.show();
        resized.resize(1900, 1050);
        QTRY_COMPARE(resized.lastRect, QRect(0, 0, 1900, 1050));
        QTRY_COMPARE(storePixel(resized, {1899, 1049}), qRgb(0x25, 0x63, 0xEB));

        // A menu-sized window paints in its first expose, not held for a worker.
        Canvas small;
        small.resize(300, 200);
        small.show();
        QVERIFY(small.updatesEnabled());
        QTRY_VERIFY(small.paints > 0);
    }
};

QTEST_MAIN(TestWindowSurfaceWarmer)
#include "tst_window_surface_warmer.moc"
