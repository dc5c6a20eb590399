#include "core/map/vector/line_length.h"

#include <QRandomGenerator>
#include <QTest>

#include <cstring>

using namespace tovran;

class TestLineLength : public QObject {
    Q_OBJECT

private slots:
    // Outlines are Qt's stroker's only if every side is measured and cut to
    // length as QLineF does it, to the last bit: lines of the sizes tiles
    // draw, on the engine's 1/64 grid and off it, nearly flat and upright,
    // of equal sides, of nothing, and far beyond any tile.
    void length_sameBitsAsQLineF() {
        QRandomGenerator random(11);
        const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        for (int k = 0; k < 400000; ++k) {
            const double size = k % 5 == 0 ? 3 : k % 5 == 1 ? 600 : k % 5 == 2 ? 1e-3 : 1e7;
            QPointF from(random.generateDouble() * 1024 - 256, random.generateDouble() * 1024 - 256);
            QPointF d((random.generateDouble() - 0.5) * size, (random.generateDouble() - 0.5) * size);
            switch (k % 7) {
            case 0: d = QPointF(std::round(d.x() * 64) / 64, std::round(d.y() * 64) / 64); break;
            case 1: d.setY(d.y() * 1e-9); break;
            case 2: d.setX(0); break;
            case 3: d.setY(k % 2 ? d.x() : -d.x()); break;
            case 4: if (k % 4 == 0) d = QPointF(0, 0); break;
            default: break;
            }
            const QLineF line(from, from + d);
            QVERIFY2(same(lineLength(line), line.length()), qPrintable(QStringLiteral("%1").arg(k)));
            const double length = random.generateDouble() * 8;
            QLineF ours = line, qts = line;
            setLineLength(ours, length);
            qts.setLength(length);
            QVERIFY(same(ours.x2(), qts.x2()) && same(ours.y2(), qts.y2()));
        }
    }
};

QTEST_APPLESS_MAIN(TestLineLength)
#include "tst_line_length.moc"
