/*
 * Checks that a picture taken of a widget is reused across repaints and still matches what the
 * widget would paint itself. Square draws through a KeptPicture, and paintCount tells how often
 * its callback had to run. The control test puts two equal controls on one Backdrop, hands one to
 * KeptControlLook::keep, applies the same change to both and compares their pixels from a single
 * grab. Whether queued events have run decides which stage is being looked at, so the
 * processEvents calls are part of the test and not padding.
 */
#include "shared/widgets/kept_picture.h"
#include "support/image_difference.h"

#include <QComboBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace tovran;
using tovran::test::largestChannelDifference;

namespace {
// Paints a plain square through a kept picture, in the colour it is given.
class Square : public QWidget {
public:
    // Its name is the look key passed to draw, so assigning a new colour is enough to have the
    // picture painted again; no update() is needed because the tests render the widget directly.
    QColor color = Qt::red;
    KeptPicture picture;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // The key is the "#rrggbb" form of the colour. Whatever else the callback came to depend
        // on would have to be added to the key, or the old picture would go on being shown.
        picture.draw(painter, this, color.name(), [&](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(color);
            p.setPen(Qt::NoPen);
            // The shape is an ellipse inset by two pixels, so its middle is solid colour and its
            // rim antialiased. The tests therefore sample the centre, (20, 15) for a 40 by 30
            // widget.
            p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        });
    }
};

// Renders the widget at once into an image of its size times the ratio: 50 by 30 at ratio 2 gives
// 100 by 60 pixels. The ratio is set before rendering so that the widget still paints in its own
// logical coordinates. The white fill matters because a new QImage holds undefined pixels, which
// would show through around the ellipse and break the equality checks.
QImage frameOf(QWidget &widget, qreal ratio = 1) {
    QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

// Controls float over something that is not one colour: a gradient across.
class Backdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // The colour varies from left to right only. Two controls at the same x but different
        // heights thus stand on the same background pixels, and can be compared although they lie
        // apart.
        QLinearGradient across(0, 0, width(), 0);
        across.setColorAt(0, QColor(20, 90, 40));
        across.setColorAt(1, QColor(230, 220, 120));
        painter.fillRect(rect(), across);
    }
};

using MakeControl = std::function<QWidget *()>;
using Change = std::function<void(QWidget *)>;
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
        // A second frame with nothing changed has to match without running the callback again, so
        // the count below is still 1.
        QCOMPARE(frameOf(square), first);
        QCOMPARE(square.picture.paintCount(), 1);

        square.color = Qt::blue;
        const QImage blue = frameOf(square);
        QCOMPARE(square.picture.paintCount(), 2);
        QVERIFY(blue != first);
        QCOMPARE(blue.pixelColor(20, 15), QColor(Qt::blue));

        // The colour is unchanged here, so the third painting can only come from the new size.
        square.resize(50, 30);
        QCOMPARE(frameOf(square).size(), QSize(50, 30));
        QCOMPARE(square.picture.paintCount(), 3);

        // Size and colour stay as they were and the ratio alone goes from 1 to 2, which has to
        // cost a fourth painting.
        const QImage sharp = frameOf(square, 2);
        QCOMPARE(square.picture.paintCount(), 4);
        QCOMPARE(sharp.size(), QSize(100, 60));
        // pixelColor counts device pixels, so the centre of the 50 by 30 widget is at (50, 30) in
        // the 100 by 60 image.
        QCOMPARE(sharp.pixelColor(50, 30), QColor(Qt::blue));
    }

    // A kept control paints as its twin that paints itself, before a change,
    // right after it (its own paint) and once its picture is taken again.
    void keptControl_looksAsItsOwnPaint_data() {
        QTest::addColumn<MakeControl>("make");
        QTest::addColumn<Change>("change");
        // Declared as MakeControl rather than auto because a test row stores values under their
        // own type, and a bare lambda would not match the column. The Change(...) wrappers below
        // are there for the same reason.
        const MakeControl push = [] { return new QPushButton(QStringLiteral("Play")); };
        const MakeControl tool = [] {
            auto *button = new QToolButton;
            button->setText(QStringLiteral("Go"));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            return button;
        };
        const MakeControl label = [] { return new QLabel(QStringLiteral("14:00")); };
        const MakeControl combo = [] {
            auto *box = new QComboBox;
            box->addItems({QStringLiteral("00"), QStringLiteral("05")});
            return box;
        };
        QTest::newRow("text") << push << Change([](QWidget *w) { static_cast<QPushButton *>(w)->setText("Pause"); });
        QTest::newRow("disabled") << push << Change([](QWidget *w) { w->setEnabled(false); });
        QTest::newRow("checked") << push << Change([](QWidget *w) {
            // A button ignores setChecked until it is checkable, so the order of these two calls
            // matters.
            static_cast<QPushButton *>(w)->setCheckable(true);
            static_cast<QPushButton *>(w)->setChecked(true);
        });
        QTest::newRow("pressed") << push << Change([](QWidget *w) { static_cast<QPushButton *>(w)->setDown(true); });
        QTest::newRow("hover") << push << Change([](QWidget *w) {
            // The style reads this attribute to decide on the hover look, so no real mouse is
            // needed. Setting an attribute does not schedule a repaint, hence the update() after
            // it.
            w->setAttribute(Qt::WA_UnderMouse, true);
            w->update();
        });
        QTest::newRow("property") << push << Change([](QWidget *w) {
            w->setProperty("tone", QStringLiteral("danger"));
            // A style sheet rule that selects on a property is not matched again when the property
            // changes. Unpolishing and polishing makes the tone="danger" rule of the host's sheet
            // take effect.
            w->style()->unpolish(w);
            w->style()->polish(w);
        });
        QTest::newRow("own style sheet") << push << Change([](QWidget *w) { w->setStyleSheet("color: #ff0"); });
        QTest::newRow("resized") << push << Change([](QWidget *w) { w->resize(w->width() + 30, w->height()); });
        QTest::newRow("tool icon") << tool << Change([](QWidget *w) {
            QPixmap dot(16, 16);
            dot.fill(Qt::magenta);
            static_cast<QToolButton *>(w)->setIcon(QIcon(dot));
        });
        QTest::newRow("label text") << label << Change([](QWidget *w) { static_cast<QLabel *>(w)->setText("15:30"); });
        QTest::newRow("combo index")
            << combo << Change([](QWidget *w) { static_cast<QComboBox *>(w)->setCurrentIndex(1); });
        // Item 0 is the current one, so the shown text changes from "00" to "10" while the index
        // stays the same. A picture renewed on index changes alone would be stale here.
        QTest::newRow("combo item renamed")
            << combo << Change([](QWidget *w) { static_cast<QComboBox *>(w)->setItemText(0, "10"); });
    }

    void keptControl_looksAsItsOwnPaint() {
        QFETCH(MakeControl, make);
        QFETCH(Change, change);
        Backdrop host;
        // Set on the host, the sheet reaches both twins alike. The backgrounds are translucent so
        // that the gradient shows through and takes part in the comparison.
        host.setStyleSheet(QStringLiteral(
            "QPushButton, QToolButton, QComboBox, QLabel { background: rgba(30, 60, 90, 150); color: white;"
            " border: 1px solid rgba(255, 255, 255, 90); border-radius: 6px; padding: 4px 10px; }"
            "QPushButton:hover { background: rgba(200, 30, 30, 180); }"
            "QPushButton:pressed { background: rgba(20, 20, 20, 200); }"
            "QPushButton:checked { background: rgba(30, 160, 60, 200); }"
            "QPushButton:disabled { color: rgba(255, 255, 255, 80); }"
            "QPushButton[tone=\"danger\"] { background: rgba(230, 120, 0, 220); }"));
        host.resize(260, 150);
        QWidget *kept = make();
        QWidget *plain = make();
        // Both get the host as parent before it is shown, so they appear with it and are deleted
        // with it.
        for (QWidget *control : {kept, plain}) {
            control->setParent(&host);
            control->resize(120, 40);
        }
        kept->move(20, 10);
        plain->move(20, 80);
        KeptControlLook::keep(kept);
        QVERIFY(KeptControlLook::of(kept));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        // Cuts both controls out of one grab of the host, so they are seen at the same moment over
        // the same backdrop. The size is read on each call because the "resized" row makes both
        // twins 150 wide instead of 120.
        const auto compare = [&](const char *when) {
            const QImage frame = host.grab().toImage();
            const QSize size = kept->size();
            const int difference = largestChannelDifference(frame.copy(QRect(kept->pos(), size)),
                                                     frame.copy(QRect(plain->pos(), size)));
            // Translucent layers blended into the picture first round a
            // little differently from layers blended straight on the backdrop.
            if (difference > 3) qWarning("%s: differs by %d", when, difference);
            return difference <= 3;
        };
        QCoreApplication::processEvents();
        const int before = KeptControlLook::of(kept)->keptPaints();
        QVERIFY(compare("before"));
        // Matching pixels alone would also be had from a control that went on painting itself; the
        // rising count shows that the kept picture was used for that grab.
        QVERIFY(KeptControlLook::of(kept)->keptPaints() > before);

        // No events are processed between the change and the comparison, which is what makes this
        // the moment right after it.
        change(kept);
        change(plain);
        QVERIFY(compare("right after the change"));
        // Lets the work queued by the change run, so that the next grab can come from a picture
        // again; the count must rise once more.
        QCoreApplication::processEvents();
        const int after = KeptControlLook::of(kept)->keptPaints();
        QVERIFY(compare("once taken again"));
        QVERIFY(KeptControlLook::of(kept)->keptPaints() > after);
    }

    // Only controls whose whole look is known are kept.
    void keptControl_onlyKnownKinds() {
        // Selectable text has a look that depends on more than the label's text and state, so keep
        // has to leave this label alone, as it does the custom widget below.
        QLabel selectable(QStringLiteral("copy me"));
        selectable.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
        KeptControlLook::keep(&selectable);
        QVERIFY(!KeptControlLook::of(&selectable));
        Square custom;
        KeptControlLook::keep(&custom);
        QVERIFY(!KeptControlLook::of(&custom));
        QPushButton button;
        KeptControlLook::keep(&button);
        // Asking twice must not attach a second KeptControlLook; the one there is sits as a child
        // of the button.
        KeptControlLook::keep(&button);
        QCOMPARE(button.findChildren<KeptControlLook *>().size(), 1);
    }
};

QTEST_MAIN(TestKeptPicture)
#include "tst_kept_picture.moc"
