/*
 * Checks how raw screen data becomes a list of display records. The first test feeds hand-made
 * screens to the static conversion, so its result doesn't depend on the machine. The second asks
 * for the screens actually present and sends each record through JSON and back.
 */
#include "core/platform/windows/windows_display_service.h"

#include <QTest>

using namespace tovran;

class TstWindowsDisplayService : public QObject {
    Q_OBJECT

private slots:
    void displaysFrom_fillsMissingAreaAndOrders() {
        QList<PlatformDisplay> raw;
        raw << PlatformDisplay{QStringLiteral("B"), QStringLiteral("Wall"), QSizeF(1920, 1080), QPointF(0, 0),
                               QSizeF(1920, 1040), 1.0};
        // Only the size is known here. The work area is then taken as the whole screen at the
        // origin, 1280 by 720 at (0, 0), while the missing scale stays empty.
        raw << PlatformDisplay{QStringLiteral("A"), std::nullopt, QSizeF(1280, 720), std::nullopt, std::nullopt,
                               std::nullopt};
        // Given last and placed furthest right, yet listed first, because its id matches the
        // primary id passed in.
        raw << PlatformDisplay{QStringLiteral("P"), QStringLiteral("Main"), QSizeF(2560, 1440), QPointF(1920, 0),
                               QSizeF(2560, 1400), 1.5};
        const auto displays = WindowsDisplayService::displaysFrom(QStringLiteral("P"), raw);
        QCOMPARE(displays.size(), 3);
        QCOMPARE(displays.at(0).id(), QStringLiteral("P"));
        QVERIFY(displays.at(0).isPrimary());
        // Same work-area origin and neither primary: ordered by id.
        QCOMPARE(displays.at(1).id(), QStringLiteral("A"));
        QCOMPARE(displays.at(2).id(), QStringLiteral("B"));
        QCOMPARE(displays.at(1).workAreaX(), 0.0);
        QCOMPARE(displays.at(1).workAreaWidth(), 1280.0);
        QCOMPARE(displays.at(1).workAreaHeight(), 720.0);
        QVERIFY(!displays.at(1).scaleFactor().has_value());
        QCOMPARE(displays.at(1).effectiveName(), QStringLiteral("Windows Display"));
    }

    void getDisplays_listsTheDesktopsScreens() {
        WindowsDisplayService service;
        const auto displays = service.getDisplays();
        // A failed check leaves the test at once, so first() is never called on an empty list.
        QVERIFY(!displays.isEmpty());
        QVERIFY(displays.first().isPrimary());
        // The offscreen screen has no name: its record still has an id, so it
        // can travel in a detached window's launch argument.
        for (const auto &display : displays) QCOMPARE(WindowsDisplayInfo::fromJson(display.toJson()), display);
    }
};

// A GUI application has to be running for there to be screens to list.
QTEST_MAIN(TstWindowsDisplayService)
#include "tst_windows_display_service.moc"
