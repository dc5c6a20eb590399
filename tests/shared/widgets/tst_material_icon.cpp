#include "shared/widgets/material_icon.h"

#include <QFile>
#include <QLabel>
#include <QTest>

using namespace tovran;

namespace {

int paintedPixels(const QPixmap &pixmap) {
    const QImage image = pixmap.toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
    }
    return count;
}

} // namespace

class TestMaterialIcon : public QObject {
    Q_OBJECT

private slots:
    // Runs first, while no icon font is loaded.
    void missingFont_drawsNothingAndKeepsTheSize() {
        QVERIFY(!MaterialIcon::loadFont(QStringLiteral("/no/such/font.ttf")));
        QVERIFY(!MaterialIcon::isAvailable());
        const QPixmap pixmap = MaterialIcon::pixmap(QStringLiteral("thunderstorm"), 24, Qt::black, 1.0);
        QCOMPARE(pixmap.size(), QSize(24, 24));
        QCOMPARE(paintedPixels(pixmap), 0);
        QLabel *label = MaterialIcon::label(QStringLiteral("thunderstorm"), 20, Qt::black);
        QCOMPARE(label->size(), QSize(20, 20));
        delete label;
    }

    void knownName_drawsTheGlyph_unknownNameNothing() {
        if (!QFile::exists(MaterialIcon::defaultFontPath())) QSKIP("The Material icon font is not installed.");
        QVERIFY(MaterialIcon::loadFont());
        QVERIFY(MaterialIcon::has(QStringLiteral("thunderstorm")));
        QVERIFY(paintedPixels(MaterialIcon::pixmap(QStringLiteral("thunderstorm"), 24, Qt::black, 1.0)) > 40);
        // A name the font does not know would otherwise be spelt out in letters.
        QVERIFY(!MaterialIcon::has(QStringLiteral("no_such_icon_name")));
        QCOMPARE(paintedPixels(MaterialIcon::pixmap(QStringLiteral("no_such_icon_name"), 24, Qt::black, 1.0)), 0);
    }
};

QTEST_MAIN(TestMaterialIcon)
#include "tst_material_icon.moc"
