/*
 * Checks how a basemap name is reduced to a known name and a style id, and how an address setting
 * becomes the base that the id is appended to. The base can be overridden for the whole process,
 * so cleanup resets it after each row.
 */
#include "core/config/map_config.h"

#include <QTest>

using namespace tovran;

class TestMapConfig : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { MapConfig::resetStyleBaseUrl(); }

    void styleIdOfName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("basemap");
        QTest::addColumn<QString>("styleId");
        QTest::newRow("standard") << "Standard" << "Standard" << "bright";
        QTest::newRow("standard lower") << "standard" << "Standard" << "bright";
        // Blanks and case are ignored, and the result has its own fixed spelling.
        QTest::newRow("liberty padded") << " liberty " << "Liberty" << "liberty";
        // An alias: it has no style of its own and shares the one of "Liberty".
        QTest::newRow("voyager") << "  VoYaGeR " << "Liberty" << "liberty";
        QTest::newRow("dark") << "DARK" << "Dark" << "dark";
        QTest::newRow("monitoring dark") << "Monitoring Dark" << "Dark" << "dark";
        // The id can differ from the name, so one cannot be derived by lower-casing the other.
        QTest::newRow("light") << "light" << "Light" << "positron";
        // Unknown and empty names fall back to Light instead of failing.
        QTest::newRow("unknown") << "satellite" << "Light" << "positron";
        QTest::newRow("empty") << "" << "Light" << "positron";
    }
    void styleIdOfName() {
        QFETCH(QString, name);
        QFETCH(QString, basemap);
        QFETCH(QString, styleId);
        QCOMPARE(MapConfig::normalizeBasemap(name), basemap);
        // Receives the raw name, not the normalized one, so callers need not normalize first.
        QCOMPARE(MapConfig::openFreeMapStyleId(name), styleId);
    }

    void styleBase_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("base");
        // A blank setting means the public address, not an empty base.
        QTest::newRow("blank") << "  " << MapConfig::publicStyleBaseUrl;
        QTest::newRow("two slashes") << " http://127.0.0.1:8001/styles// " << "http://127.0.0.1:8001/styles";
        QTest::newRow("plain") << "https://maps.example/s" << "https://maps.example/s";
    }
    void styleBase() {
        QFETCH(QString, setting);
        QFETCH(QString, base);
        QCOMPARE(MapConfig::styleBaseUrlFromSetting(setting), base);
        // The raw setting goes in, so the override must apply the same trimming as the function
        // checked above.
        MapConfig::overrideStyleBaseUrl(setting);
        QCOMPARE(MapConfig::openFreeMapStyleUrl(QStringLiteral("Dark")), base + QStringLiteral("/dark"));
    }

};

QTEST_GUILESS_MAIN(TestMapConfig)
#include "tst_map_config.moc"
