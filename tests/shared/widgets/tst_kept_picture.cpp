#include "shared/widgets/kept_picture.h"

#include <QPainter>
#include <QTest>

using namespace tovran;

namespace {
// Paints a plain square through a kept picture, in the colour it is given.
class Square : public QWidget {
public:
    QColor color = Qt::red;
    KeptPicture picture;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        picture.draw(painter, this, color.name(), [&](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(color);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        });
    }
};

QImage frameOf(QWidget &widget, qreal ratio = 1) {
    QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}
} // namespace

class TestKeptPicture : public QObject {
    Q_OBJECT

private slots:
    // Frames beneath repaint the widget; its picture is painted only when
    // its look, size or pixel ratio changes, and always shows the current one.
    void paintsOnlyWhenTheLookChanges() {
        Square square;
        square.resize(40, 30);
        const QImage first = frameOf(square);
        QCOMPARE(frameOf(square), first);
        QCOMPARE(square.picture.paintCount(), 1);

        square.color = Qt::blue;
        const QImage blue = frameOf(square);
        QCOMPARE(square.picture.paintCount(), 2);
        QVERIFY(blue != first);
        QCOMPARE(blue.pixelColor(20, 15), QColor(Qt::blue));

        square.resize(50, 30);
        QCOMPARE(frameOf(square).size(), QSize(50, 30));
        QCOMPARE(square.picture.paintCount(), 3);

        const QImage sharp = frameOf(square, 2);
        QCOMPARE(square.picture.paintCount(), 4);
        QCOMPARE(sharp.size(), QSize(100, 60));
        QCOMPARE(sharp.pixelColor(50, 30), QColor(Qt::blue));
    }
};

QTEST_MAIN(TestKeptPicture)
#include "tst_kept_picture.moc"
