/*
 * Tests the rules that search, mark and frame barangays on the map, and the clamp on timeline
 * times. A small made-up city of five square polygons serves the first three, with names that
 * differ in case, blanks, accents and prefixes. The search, selection and timeline cases are
 * tables; the camera test checks the bounds of one polygon and those of the whole city. No state
 * is carried between tests, since city() builds its list anew on each call.
 */
#include "features/monitoring_map/models/barangay_focus_rules.h"
#include "features/monitoring_map/models/map_timeline_rules.h"

#include <QTest>
#include <QTimeZone>

using namespace tovran;

namespace {
// The ring is closed: the fifth point repeats the first. With half at 0.01, a square at 14.20 runs
// from 14.19 to 14.21 in latitude.
BarangayMapPolygon square(const QString &name, double lat, double lng, double half = 0.01) {
    MapPolygon part;
    part.points = {{lat - half, lng - half}, {lat - half, lng + half}, {lat + half, lng + half},
                   {lat + half, lng - half}, {lat - half, lng - half}};
    return {name, {part}};
}

// The order and spelling matter: San Roque must stay first, as cameraTarget takes it by position,
// and the double blank in one name and the lower-case "poblacion" are what the search rows look
// for.
QList<BarangayMapPolygon> city() {
    return {square(QStringLiteral("San Roque"), 14.20, 121.14), square(QStringLiteral("poblacion"), 14.21, 121.15),
            square(QStringLiteral("Bagong  Silang"), 14.19, 121.16), square(QStringLiteral("Poblacion Norte"), 14.22, 121.13),
            square(QStringLiteral("Santo Niño"), 14.18, 121.12)};
}

// A null pointer means nothing was chosen, which keeps that case apart from a chosen name made of
// blanks.
std::optional<QString> chosen(const char *name) {
    if (!name) return std::nullopt;
    return QString::fromUtf8(name);
}
} // namespace

class TestBarangayFocusRules : public QObject {
    Q_OBJECT

private slots:
    // Sorted by plain ordinal order (capitals first); the query is compared in
    // the normalised form, so case and runs of blanks do not matter.
    void filterBarangays_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        const QStringList all{"Bagong  Silang", "Poblacion Norte", "San Roque", "Santo Niño", "poblacion"};
        QTest::newRow("empty") << "" << all;
        QTest::newRow("blanks only") << "   " << all;
        QTest::newRow("case and blanks") << "  POBLACION   norte " << QStringList{"Poblacion Norte"};
        // Names are returned as they are stored, double blank included.
        QTest::newRow("inner run in the name") << "bagong silang" << QStringList{"Bagong  Silang"};
        QTest::newRow("part of several") << "pob" << QStringList{"Poblacion Norte", "poblacion"};
        // The query must appear in the name as one run of text, not as separate words.
        QTest::newRow("words out of order") << "norte poblacion" << QStringList{};
        QTest::newRow("accented") << "niño" << QStringList{"Santo Niño"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    void filterBarangays() {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        // The namespace is needed, because the slot of the same name hides the free function here.
        QCOMPARE(tovran::filterBarangays(city(), search), names);
    }

    void selection_data() {
        QTest::addColumn<std::optional<QString>>("chosen");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<QString>("focused");  // empty: none
        QTest::newRow("none") << chosen(nullptr) << "Select Barangay" << QStringList{} << "";
        QTest::newRow("blank") << chosen("   ") << "Select Barangay" << QStringList{} << "";
        QTest::newRow("exact") << chosen("San Roque") << "Barangay: San Roque" << QStringList{"San Roque"}
                               << "San Roque";
        // The label trims the outer blanks but keeps the typed case and the inner run of blanks,
        // while matching ignores them.
        QTest::newRow("case and blanks") << chosen("  san   ROQUE ") << "Barangay: san   ROQUE"
                                         << QStringList{"San Roque"} << "San Roque";
        // An unknown name still counts as a selection and shows in the label, though nothing is
        // marked or focused.
        QTest::newRow("no such barangay") << chosen("Atlantis") << "Barangay: Atlantis" << QStringList{} << "";
        QTest::newRow("not a prefix match") << chosen("Poblacion") << "Barangay: Poblacion"
                                            << QStringList{"poblacion"} << "poblacion";
    }
    void selection() {
        QFETCH(std::optional<QString>, chosen);
        QFETCH(QString, label);
        QFETCH(QStringList, marked);
        QFETCH(QString, focused);
        QCOMPARE(barangayButtonLabel(chosen), label);
        QCOMPARE(hasBarangaySelection(chosen), label != QLatin1String("Select Barangay"));
        QStringList isMarked;
        for (const auto &barangay : city())
            if (isBarangaySelected(chosen, barangay.name)) isMarked << barangay.name;
        QCOMPARE(isMarked, marked);
        const auto found = findSelectedBarangay(city(), chosen);
        QCOMPARE(found ? found->name : QString(), focused);
    }

    // The camera frames the chosen barangay closely, else the whole city.
    void cameraTarget() {
        const auto roque = barangayCameraTarget(city(), chosen("san roque"));
        QVERIFY(roque);
        QCOMPARE(roque->padding, 58.0);
        QCOMPARE(roque->bounds, *city().first().bounds());

        for (const auto &other : {chosen(nullptr), chosen(" "), chosen("Atlantis")}) {
            const auto whole = barangayCameraTarget(city(), other);
            QVERIFY(whole);
            QCOMPARE(whole->padding, 32.0);
            // The south edge comes from Santo Niño, 14.18 - 0.01, and the east edge from Bagong
            // Silang, 121.16 + 0.01.
            QCOMPARE(whole->bounds.southWest.latitude, 14.17);
            QCOMPARE(whole->bounds.northEast.longitude, 121.17);
        }
        // A chosen barangay without any point falls back to the city.
        QList<BarangayMapPolygon> withEmpty = city();
        withEmpty << BarangayMapPolygon{QStringLiteral("Empty"), {}};
        QCOMPARE(barangayCameraTarget(withEmpty, chosen("Empty"))->padding, 32.0);
        // With no polygons there is no area to frame, so no target comes back.
        QVERIFY(!barangayCameraTarget({}, chosen("San Roque")));
    }

    // No time after the present can be chosen: the latest is now on its
    // five-minute step.
    void timelineClamp_data() {
        QTest::addColumn<QDateTime>("chosen");
        QTest::addColumn<QDateTime>("kept");
        // A fixed offset of eight hours keeps the rows independent of the time zone of the
        // machine.
        const QTimeZone manila(8 * 3600);
        const QDate today(2026, 3, 11);
        // A late clock time is kept on an earlier day, since date and time are compared together.
        QTest::newRow("yesterday") << QDateTime(today.addDays(-1), QTime(23, 55), manila)
                                   << QDateTime(today.addDays(-1), QTime(23, 55), manila);
        QTest::newRow("earlier today") << QDateTime(today, QTime(16, 40), manila)
                                       << QDateTime(today, QTime(16, 40), manila);
        // 16:45 is ahead of 16:42:31, so the choice falls back to the last step reached, 16:40.
        QTest::newRow("this five minutes' end") << QDateTime(today, QTime(16, 45), manila)
                                                << QDateTime(today, QTime(16, 40), manila);
        QTest::newRow("later hour today") << QDateTime(today, QTime(23, 0), manila)
                                          << QDateTime(today, QTime(16, 40), manila);
        QTest::newRow("tomorrow") << QDateTime(today.addDays(1), QTime(1, 0), manila)
                                  << QDateTime(today, QTime(16, 40), manila);
    }
    void timelineClamp() {
        QFETCH(QDateTime, chosen);
        QFETCH(QDateTime, kept);
        const QDateTime now(QDate(2026, 3, 11), QTime(16, 42, 31), QTimeZone(8 * 3600));
        QCOMPARE(clampTimelineChoice(chosen, now), kept);
    }
};

QTEST_MAIN(TestBarangayFocusRules)
#include "tst_barangay_focus_rules.moc"
