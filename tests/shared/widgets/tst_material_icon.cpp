/*
 * Checks that a name is drawn as a glyph of the loaded Material font at the size asked for, and
 * that a missing font or an unknown name leaves the pixmap blank. Test slots run in the order they
 * are declared, and the loaded font outlives the slot that loads it, so the missing-font test has
 * to stay first. The later tests load the font themselves and skip where its file is not
 * installed. The last one draws each icon both through MaterialIcon and as plain text and expects
 * identical images.
 */
#include "shared/widgets/material_icon.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

using namespace tovran;

namespace {

// Counts pixels with any opacity at all, so faint antialiased edges are included. Each comparison
// adds 0 or 1 to the count.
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
        // At ratio 1.0 the pixmap's size in pixels equals the icon size, so a blank icon still has
        // to be 24 by 24 and a layout keeps its shape without the font.
        const QPixmap pixmap = MaterialIcon::pixmap(QStringLiteral("thunderstorm"), 24, Qt::black, 1.0);
        QCOMPARE(pixmap.size(), QSize(24, 24));
        QCOMPARE(paintedPixels(pixmap), 0);
        QLabel *label = MaterialIcon::label(QStringLiteral("thunderstorm"), 20, Qt::black);
        QCOMPARE(label->size(), QSize(20, 20));
        // The label was made without a parent, so nothing else deletes it.
        delete label;
    }

    void knownName_drawsTheGlyph_unknownNameNothing() {
        if (!QFile::exists(MaterialIcon::defaultFontPath())) QSKIP("The Material icon font is not installed.");
        QVERIFY(MaterialIcon::loadFont());
        QVERIFY(MaterialIcon::has(QStringLiteral("thunderstorm")));
        // A 24 by 24 icon has 576 pixels; asking for more than 40 painted ones tells a real glyph
        // from a blank or a stray mark without fixing its exact shape.
        QVERIFY(paintedPixels(MaterialIcon::pixmap(QStringLiteral("thunderstorm"), 24, Qt::black, 1.0)) > 40);
        // A name the font does not know would otherwise be spelt out in letters.
        QVERIFY(!MaterialIcon::has(QStringLiteral("no_such_icon_name")));
        QCOMPARE(paintedPixels(MaterialIcon::pixmap(QStringLiteral("no_such_icon_name"), 24, Qt::black, 1.0)), 0);
    }

    // The glyphs come from the file loaded, not from a system copy of the
    // same family in another format.
    void icons_areDrawnFromTheLoadedFile() {
#ifndef Q_OS_LINUX
        // QSKIP returns from the slot, so on other systems nothing below runs; /proc/self/maps is
        // a Linux file.
        QSKIP("Reads the process's mappings.");
#endif
        if (!QFile::exists(MaterialIcon::defaultFontPath())) QSKIP("The Material icon font is not installed.");
        QVERIFY(MaterialIcon::loadFont());
        // Drawn before the mappings are read, so that the font file needed for the glyph has been
        // opened by then.
        QVERIFY(paintedPixels(MaterialIcon::pixmap(QStringLiteral("cloud"), 31, Qt::black, 1.0)) > 40);
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QByteArrayList iconFiles;
        // A mapping's path is the last field and the fields before it hold no slash, so cutting
        // from the first slash leaves the path alone. One file may be listed several times, which
        // does no harm to the contains() check.
        for (const QByteArray &line : maps.readAll().split('\n'))
            if (line.contains("MaterialIcons")) iconFiles << line.mid(line.indexOf('/'));
        QVERIFY2(iconFiles.contains(QFile::encodeName(MaterialIcon::defaultFontPath())), iconFiles.join(' ').constData());
    }

    // Shaped once and placed by hand, an icon lands on exactly the pixels that
    // centring its name as text in the box gives.
    void paint_matchesCentredText_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<qreal>("scale");
        // The rows vary one thing at a time: fractional origins, boxes that are not square, device
        // ratios and a scaled painter. The shorter side sets the glyph size, so the 40 by 20.5 box
        // gives 21 pixels and the 17.5 by 30 box gives 18.
        QTest::newRow("24 whole") << QStringLiteral("thunderstorm") << QRectF(3, 4, 24, 24) << 1.0 << 1.0;
        QTest::newRow("18 fractional") << QStringLiteral("person_add") << QRectF(2.3, 5.6, 18, 18) << 1.0 << 1.0;
        QTest::newRow("13 chip") << QStringLiteral("warning_amber") << QRectF(8, 10.5, 13, 13) << 1.0 << 1.0;
        QTest::newRow("wide box") << QStringLiteral("cloud") << QRectF(1, 2, 40, 20.5) << 1.0 << 1.0;
        QTest::newRow("tall box") << QStringLiteral("radar") << QRectF(0.75, 1.25, 17.5, 30) << 1.0 << 1.0;
        QTest::newRow("ratio 2") << QStringLiteral("thunderstorm") << QRectF(3.5, 4, 20, 20) << 2.0 << 1.0;
        QTest::newRow("ratio 1.5") << QStringLiteral("person_add") << QRectF(2, 2.2, 16, 16) << 1.5 << 1.0;
        QTest::newRow("scaled painter") << QStringLiteral("cloud") << QRectF(1, 1, 22, 22) << 1.0 << 1.25;
        QTest::newRow("large") << QStringLiteral("construction") << QRectF(4, 4, 72, 72) << 1.0 << 1.0;
    }
    void paint_matchesCentredText() {
        if (!QFile::exists(MaterialIcon::defaultFontPath())) QSKIP("The Material icon font is not installed.");
        QVERIFY(MaterialIcon::loadFont());
        QFETCH(QString, name);
        QFETCH(QRectF, box);
        QFETCH(qreal, ratio);
        QFETCH(qreal, scale);
        // Draws the icon either way onto the same opaque ground with the same painter set-up, so a
        // difference between two images can only come from how the glyph was placed or drawn.
        const auto draw = [&](bool asText) {
            // 100 logical units hold even the largest box, which ends at 76; at ratio 1.5 the
            // image is 150 pixels wide.
            QImage image(QSize(100, 100) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(QColor(250, 248, 240));
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.scale(scale, scale);
            const QColor colour(30, 90, 160, 220);
            if (asText) {
                QFont font(QStringLiteral("Material Icons"));
                // Font pixel sizes must be above zero, hence the lower bound of 1.
                font.setPixelSize(qMax(1, qRound(qMin(box.width(), box.height()))));
                // Keeps Qt from taking glyphs out of another font, and with hinting off below,
                // outlines are not shifted to whole pixels. Both are needed for a pixel-exact
                // reference.
                font.setStyleStrategy(QFont::NoFontMerging);
                font.setHintingPreference(QFont::PreferNoHinting);
                painter.setFont(font);
                painter.setPen(colour);
                // The font turns the letters of the name into one glyph by a ligature, so centring
                // the text centres the icon.
                painter.drawText(box, Qt::AlignCenter, name);
            } else {
                MaterialIcon::paint(&painter, box, name, colour);
            }
            return image;
        };
        // The icon is drawn before the text version, so it cannot profit from anything the text
        // drawing leaves behind.
        const QImage icon = draw(false);
        QVERIFY(paintedPixels(QPixmap::fromImage(icon)) > 0);
        QCOMPARE(icon, draw(true));
        // Painted again from what was kept, the same.
        QCOMPARE(draw(false), icon);
    }
};

QTEST_MAIN(TestMaterialIcon)
#include "tst_material_icon.moc"
