/*
 * Tests how the grid engine places, moves and resizes tiles on 12 columns. The table test draws a
 * layout as text, turns it into items with grid(), applies one command with run() and draws the
 * result back with render(). Refusals go through failureOf(), which turns an exception into text
 * that can be compared. The random test uses no pictures: it builds layouts from a seed, works out
 * for itself whether the engine must refuse, and compares the outcome. The engine's calls are
 * static and hand back new lists, so the tests share no state.
 */
#include "features/operations_center/models/operations_center_exception.h"
#include "features/operations_center/models/operations_center_grid_engine.h"
#include "features/operations_center/models/operations_center_widget_registry.h"

#include <QMap>
#include <QRandomGenerator>
#include <QTest>

#include <functional>

using namespace tovran;
using Item = OperationsCenterLayoutItem;
using Type = OperationsCenterWidgetType;

namespace {

// A grid drawn in text: each letter is one tile (its id the upper-case
// letter), a lower-case letter a locked tile, "." an empty cell. Tiles are
// listed in the order their top-left cells are met, row by row.
QList<Item> grid(const QStringList &rows, Type type = Type::temperature) {
    struct Box {
        // Start values outside the drawing, so the first cell met sets all four edges. Drawings
        // must stay smaller than 99 cells either way.
        int left = 99, top = 99, right = -1, bottom = -1;
        bool locked = false;
    };
    // The map finds a box by its letter but iterates in letter order, so the order of first
    // appearance is kept apart. It matters because the engine settles earlier tiles before later
    // ones.
    QMap<QChar, Box> boxes;
    QList<QChar> order;
    for (int y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < rows.at(y).size(); ++x) {
            const QChar cell = rows.at(y).at(x);
            if (cell == QLatin1Char('.')) continue;
            const QChar id = cell.toUpper();
            // Asked before boxes[id] below, which creates the entry.
            if (!boxes.contains(id)) order << id;
            Box &box = boxes[id];
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
            // The last cell met decides, so a tile has to be drawn in one case throughout.
            box.locked = cell.isLower();
        }
    }
    QList<Item> items;
    for (const QChar id : order) {
        const Box &box = boxes[id];
        // Both edges are inclusive, hence the + 1: in "AA.bb......." the second tile runs from
        // column 3 to 4 and becomes B at x 3 with width 2, locked. A tile is the bounding
        // rectangle of its letter, whatever shape was drawn.
        items << Item(QString(id), type, box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1, false,
                      box.locked);
    }
    return items;
}

// The grid drawn back; "*" where tiles overlap.
QStringList render(const QList<Item> &items) {
    // The picture ends at the lowest tile edge, so expected drawings have no empty rows at the
    // bottom, and no items give an empty list.
    int height = 0;
    for (const auto &item : items) height = std::max(height, item.y() + item.height());
    QStringList rows(height, QString(12, QLatin1Char('.')));
    for (const auto &item : items) {
        // One character of the ID is drawn, so this suits one-letter IDs. Tiles must end within
        // the 12 characters of a row.
        const QChar letter = item.isLocked() ? item.id().at(0).toLower() : item.id().at(0);
        for (int y = item.y(); y < item.y() + item.height(); ++y) {
            for (int x = item.x(); x < item.x() + item.width(); ++x) {
                // A cell that is no longer "." was taken by an earlier tile. It turns to "*" and
                // stays so if a third tile covers it.
                rows[y][x] = rows[y][x] == QLatin1Char('.') ? letter : QLatin1Char('*');
            }
        }
    }
    return rows;
}

// Runs "place <ID> <x> <y> <width> <height>", "move <ID> <x> <y>" or
// "resize <ID> <x> <y> <width> <height>"; "_" stands for an identifier of blanks.
QList<Item> run(const QList<Item> &items, const QString &operation, Type type) {
    // Splitting at single blanks is why a blank ID needs a sign of its own. "resize B 1 0 4 2"
    // gives x 1, y 0, width 4 and height 2 from words 2 to 5; toInt() gives 0 for a word that is
    // no number.
    const QStringList word = operation.split(QLatin1Char(' '));
    const QString id = word.at(1) == QLatin1String("_") ? QStringLiteral("   ") : word.at(1);
    const auto number = [&](int at) { return word.at(at).toInt(); };
    if (word.at(0) == QLatin1String("place")) {
        return OperationsCenterGridEngine::placeNewItem(items,
                                                        Item(id, type, number(2), number(3), number(4), number(5)))
            .items();
    }
    if (word.at(0) == QLatin1String("move"))
        return OperationsCenterGridEngine::moveItem(items, id, number(2), number(3)).items();
    // Any other first word runs as a resize.
    return OperationsCenterGridEngine::resizeItem(items, id, number(2), number(3), number(4), number(5)).items();
}

// The failure's kind and message, or "" when the call succeeded.
QString failureOf(const std::function<void()> &call) {
    // Exceptions of other types pass through and are not reported as a refusal.
    try {
        call();
    } catch (const OperationsCenterException &failure) {
        // Indexed by the numeric value of kind(), so the names must keep the order of that
        // enumeration.
        static const char *const kinds[] = {"format", "argument", "state"};
        return QStringLiteral("%1: %2").arg(QLatin1String(kinds[int(failure.kind())]), failure.message());
    }
    // A null string equals "" in Qt, so this matches an empty failure column.
    return QString();
}

// The IDs in list order, to check that an operation does not reorder the tiles.
QStringList ids(const QList<Item> &items) {
    QStringList list;
    for (const auto &item : items) list << item.id();
    return list;
}

// A requested position and size that the engine may still refuse.
struct Rect {
    int x, y, width, height;
};

// Uses the engine's own overlap test by wrapping the rectangle in an item. The type is taken from
// the other item, and no tile in these tests has the ID "?".
bool covers(const Rect &rect, const Item &item) {
    return OperationsCenterGridEngine::overlaps(
        Item(QStringLiteral("?"), item.type(), rect.x, rect.y, rect.width, rect.height), item);
}

} // namespace

class TstOperationsCenterGridEngine : public QObject {
    Q_OBJECT

private slots:
    // A row holds the grid before, one command, the grid after and the expected failure. Refused
    // commands leave the third column empty, because there is no result to draw; successful ones
    // leave the fourth empty.
    void fixtures_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("failure");

        // Placing: the first free place from the tile's own position, its own column first.
        const QStringList empty;
        QTest::newRow("place into an empty grid")
            << empty << "place N 0 0 3 3" << QStringList{"NNN.........", "NNN.........", "NNN........."} << "";
        // The wanted columns 4 to 6 are taken. Columns 0 to 3 and 7 to 11 both have room for a
        // width of 3, and the leftmost place wins although column 7 is nearer.
        QTest::newRow("place beside on the same row")
            << QStringList{"....AAA.....", "....AAA....."} << "place N 4 0 3 2"
            << QStringList{"NNN.AAA.....", "NNN.AAA....."} << "";
        // Column 11 has no room for a width of 3 and is clamped to 12 - 3 = 9. N goes there
        // although column 8 is free too, because its own column is tried before the search from
        // the left.
        QTest::newRow("place prefers its column, clamped")
            << QStringList{"AAAAAAAA....", "AAAAAAAA...."} << "place N 11 0 3 2"
            << QStringList{"AAAAAAAA.NNN", "AAAAAAAA.NNN"} << "";
        // Rows 0 and 1 are full, so row 2 is the first with room, and there the tile gets its own
        // column 6.
        QTest::newRow("place below a full row")
            << QStringList{"AAAAAABBBBBB", "AAAAAABBBBBB"} << "place N 6 0 2 2"
            << QStringList{"AAAAAABBBBBB", "AAAAAABBBBBB", "......NN....", "......NN...."} << "";
        // N wanted column 0 but goes past both tiles to column 3, the first with two free columns.
        QTest::newRow("place never moves others, locked or not")
            << QStringList{"AAb.........", "AAb........."} << "place N 0 0 2 2"
            << QStringList{"AAbNN.......", "AAbNN......."} << "";

        // Moving: others are pushed down, to their own column first and never up.
        QTest::newRow("move pushes the other aside on its row")
            << QStringList{"AAAABBBB....", "AAAABBBB...."} << "move B 0 0"
            << QStringList{"BBBBAAAA....", "BBBBAAAA...."} << "";
        // B takes columns 3 to 8 and leaves three free on either side, too few for A's six. A goes
        // down to row 2, just below B, and keeps column 0.
        QTest::newRow("move pushes down when the row is full")
            << QStringList{"AAAAAABBBBBB", "AAAAAABBBBBB"} << "move B 3 0"
            << QStringList{"...BBBBBB...", "...BBBBBB...", "AAAAAA......", "AAAAAA......"} << "";
        // A gives way first and takes row 1, so B has to go on to row 2. Settled the other way
        // round, B would stay on row 1 and A would end up last.
        QTest::newRow("earlier tiles keep their place before later ones")
            << QStringList{"AAAAAAAAAAAA", "BBBBBBBBBBBB", "CCCCCCCCCCCC"} << "move C 0 0"
            << QStringList{"CCCCCCCCCCCC", "AAAAAAAAAAAA", "BBBBBBBBBBBB"} << "";
        // B's new columns 2 and 3 begin right after the locked tile's last column 1. Touching
        // edges share no cell, so this is no conflict.
        QTest::newRow("a locked tile stays, the target goes beside it")
            << QStringList{"aa.BB.......", "aa.BB......."} << "move B 2 0"
            << QStringList{"aaBB........", "aaBB........"} << "";
        // The gaps in the layout stay as well; tiles are not drawn together.
        QTest::newRow("moving to where it stands changes nothing")
            << QStringList{"AA.BB.......", "AA.BB.......", "..cc........", "..cc........"} << "move B 3 0"
            << QStringList{"AA.BB.......", "AA.BB.......", "..cc........", "..cc........"} << "";

        // Resizing may move the top-left corner too.
        QTest::newRow("resize from the left corner")
            << QStringList{"AA.BB.......", "AA.BB......."} << "resize B 1 0 4 2"
            << QStringList{".BBBBAA.....", ".BBBBAA....."} << "";

        // Each check in its place, with its exact message.
        const QStringList two{"AA.BB.......", "AA.BB......."};
        // The same layout with B locked, for the two conflicts.
        const QStringList locked{"AA.bb.......", "AA.bb......."};
        QTest::newRow("place: blank id") << two << "place _ 0 0 3 3" << QStringList()
                                         << "argument: Operations Center widget instance ID is required.";
        QTest::newRow("place: id taken") << two << "place B 0 0 3 3" << QStringList()
                                         << "argument: Operations Center widget instance ID already exists.";
        // Seven columns from column 0 would fit the grid, so it is the size rule of the widget
        // type that refuses.
        QTest::newRow("place: size") << two << "place N 0 0 7 3" << QStringList()
                                     << "format: Invalid size 7x3 for Operations Center widget temperature.";
        QTest::newRow("move: blank id") << two << "move _ 0 0" << QStringList()
                                        << "argument: Operations Center widget instance ID is required.";
        // Z does not exist either, so the message shows that coordinates are checked before the
        // tile is looked up.
        QTest::newRow("move: negative before lookup")
            << two << "move Z -1 0" << QStringList()
            << "argument: Operations Center grid coordinates cannot be negative.";
        QTest::newRow("move: not found") << two << "move Z 0 0" << QStringList()
                                         << "argument: Operations Center widget instance was not found.";
        // A is two columns wide: 11 + 2 = 13, one more than the grid has.
        QTest::newRow("move: past the last column")
            << two << "move A 11 0" << QStringList()
            << "argument: The requested Operations Center widget position exceeds the 12-column grid.";
        // A would cover columns 2 and 3, and the locked tile starts at 3. An unlocked tile would
        // have been pushed away.
        QTest::newRow("move: onto a locked tile")
            << locked << "move A 2 0" << QStringList()
            << "state: The requested widget position conflicts with a locked Operations Center widget.";
        QTest::newRow("resize: blank id") << two << "resize _ 0 0 2 2" << QStringList()
                                          << "argument: Operations Center widget instance ID is required.";
        // Two reasons meet here, a width of 0 and a missing tile; the dimensions are reported
        // first.
        QTest::newRow("resize: zero width before lookup")
            << two << "resize Z 0 0 0 2" << QStringList()
            << "argument: Operations Center widget dimensions must be positive.";
        QTest::newRow("resize: not found") << two << "resize Z 0 0 2 2" << QStringList()
                                           << "argument: Operations Center widget instance was not found.";
        QTest::newRow("resize: size") << two << "resize A 0 0 7 3" << QStringList()
                                      << "format: Invalid size 7x3 for Operations Center widget temperature.";
        QTest::newRow("resize: negative") << two << "resize A 0 -1 2 2" << QStringList()
                                          << "argument: Operations Center resize coordinates cannot be negative.";
        // The left-corner resize above succeeds with 4 by 2, so what is refused here is the sum 9
        // + 4 = 13.
        QTest::newRow("resize: past the last column")
            << two << "resize A 9 0 4 2" << QStringList()
            << "argument: The requested Operations Center widget geometry exceeds the 12-column grid.";
        QTest::newRow("resize: over a locked tile")
            << locked << "resize A 0 0 4 2" << QStringList()
            << "state: The requested widget position conflicts with a locked Operations Center widget.";
    }
    void fixtures() {
        QFETCH(QStringList, before);
        QFETCH(QString, operation);
        QFETCH(QStringList, after);
        QFETCH(QString, failure);
        const QList<Item> items = grid(before);
        // Compared at the end, after a refusal too: the engine must leave the caller's list as it
        // was.
        const QList<Item> copy = items;
        QList<Item> result;
        // A call that throws leaves result empty, so the picture is compared for successful rows
        // alone.
        QCOMPARE(failureOf([&] { result = run(items, operation, Type::temperature); }), failure);
        if (failure.isEmpty()) QCOMPARE(render(result), after);
        QCOMPARE(items, copy);
    }

    void placing_overOverlappingTiles_isRefused() {
        // The two tiles share one cell, at column 2 and row 2.
        const QList<Item> overlapping{Item("A", Type::temperature, 0, 0, 3, 3),
                                      Item("B", Type::temperature, 2, 2, 3, 3)};
        // N's own place is free. It is refused because placing leaves the others where they are
        // and so cannot resolve an overlap that was there before.
        QCOMPARE(failureOf([&] { run(overlapping, "place N 6 0 3 3", Type::temperature); }),
                 QStringLiteral("state: Operations Center new-widget placement produced overlapping widgets."));
        // A move clears the overlap of unlocked tiles: the later one gives way.
        QCOMPARE(render(OperationsCenterGridEngine::moveItem(overlapping, "A", 0, 0).items()),
                 (QStringList{"AAA.........", "AAA.........", "AAABBB......", "...BBB......", "...BBB......"}));
    }

    void placing_fourStationTiles_fillsRowsLeftToRight() {
        QList<Item> items;
        for (const QString id : {"A", "B", "C", "D"}) {
            // Each tile asks for column 0, row 0 and searches from there. Three tiles of width 4
            // fill the 12 columns, so D starts at row 3, below them.
            items = OperationsCenterGridEngine::placeNewItem(items, Item(id, Type::stationStatus, 0, 0, 4, 3)).items();
        }
        QCOMPARE(render(items), (QStringList{"AAAABBBBCCCC", "AAAABBBBCCCC", "AAAABBBBCCCC", "DDDD........",
                                             "DDDD........", "DDDD........"}));
        // An overlap takes two tiles, so an empty list and a single tile have none.
        QVERIFY(!OperationsCenterGridEngine::hasAnyOverlap({}));
        QVERIFY(!OperationsCenterGridEngine::hasAnyOverlap(items.mid(0, 1)));
    }

    // Random layouts from a fixed seed: every move, resize and placement either
    // keeps the engine's promises or fails for the one reason that applies.
    void randomLayouts_keepTheInvariants() {
        // The same seed gives the same rounds, so the round number in a failure message is enough
        // to find the layout again.
        QRandomGenerator random(20260311);
        const auto &types = operationsCenterWidgetTypes();
        int moves = 0, refusals = 0;
        for (int round = 0; round < 400; ++round) {
            QList<Item> items;
            // bounded() leaves out its upper bound, so this draws 2 to 8 tiles. The + 1 and the 13
            // below make up for the same thing.
            const int count = random.bounded(2, 9);
            for (int n = 0; n < count; ++n) {
                const Type type = types.at(random.bounded(int(types.size())));
                const auto &rules = OperationsCenterWidgetRegistry::resolve(type).sizeRules;
                // The caps of 6 and 5 hold back the large types. A type's minimum must not exceed
                // them, or the range to draw from would be empty.
                const int width = random.bounded(rules.minWidth, std::min(rules.maxWidth, 6) + 1);
                const int height = random.bounded(rules.minHeight, std::min(rules.maxHeight, 5) + 1);
                // Keeps the tile within the grid: a width of 4 draws columns 0 to 8, and 8 + 4 =
                // 12. About one tile in five is locked.
                const Item wanted(QStringLiteral("T%1").arg(n), type, random.bounded(0, 13 - width),
                                  random.bounded(0, 8), width, height, false, random.bounded(5) == 0);
                const QList<Item> placed = OperationsCenterGridEngine::placeNewItem(items, wanted).items();
                // Placing keeps everyone else and never goes above the wanted row.
                QCOMPARE(placed.mid(0, items.size()), items);
                // With both positions set to 0, 0 the comparison covers everything except the
                // place the engine chose.
                QCOMPARE(placed.last().withPosition(0, 0), wanted.withPosition(0, 0));
                QVERIFY(placed.last().y() >= wanted.y());
                QVERIFY(!OperationsCenterGridEngine::hasAnyOverlap(placed));
                items = placed;
            }

            // The target may be a locked tile. The engine moves it like another, since its lock
            // guards it against other tiles; refusing to edit a locked tile is left to the layout
            // controller.
            const Item &target = items.at(random.bounded(int(items.size())));
            QCOMPARE(OperationsCenterGridEngine::moveItem(items, target.id(), target.x(), target.y()).items(), items);

            const bool resize = random.bounded(2) == 1;
            const auto &rules = OperationsCenterWidgetRegistry::resolve(target.type()).sizeRules;
            // A resize draws from one below the type's minimum up to one above the smaller of its
            // maximum and 8, so widths outside the rule come up too. A move keeps the present
            // size.
            const int width =
                resize ? random.bounded(rules.minWidth - 1, std::min(rules.maxWidth, 8) + 2) : target.width();
            const int height =
                resize ? random.bounded(rules.minHeight, std::min(rules.maxHeight, 6) + 1) : target.height();
            // Reaches up to two columns too far: a width of 4 draws columns 0 to 10, while 8 is
            // the last that fits. max() counts a width of 0 as 1.
            const Rect wanted{random.bounded(0, 13 - std::max(width, 1) + 2), random.bounded(0, 10), width, height};

            // Together with the locked tiles below, these are the reasons for a refusal, worked
            // out without calling moveItem or resizeItem. The ID exists and the coordinates are
            // not negative in these draws, so those checks do not come into it.
            const bool badSize = resize && !(rules.allowsWidth(width) && rules.allowsHeight(height));
            const bool tooFar = wanted.x + std::max(width, 1) > 12;
            bool coversLocked = false;
            for (const auto &other : items) {
                // The target itself is left out because it may overlap its old place, and unlocked
                // tiles are left out because they give way.
                if (other.id() != target.id() && other.isLocked() && covers(wanted, other)) coversLocked = true;
            }
            QList<Item> result;
            const QString failure = failureOf([&] {
                result = resize ? OperationsCenterGridEngine::resizeItem(items, target.id(), wanted.x, wanted.y, width,
                                                                         height)
                                      .items()
                                : OperationsCenterGridEngine::moveItem(items, target.id(), wanted.x, wanted.y).items();
            });
            const QString context = QStringLiteral("round %1: %2").arg(round).arg(failure);
            // Holds in both directions: a refusal without a reason fails the test, and so does a
            // success despite one.
            QVERIFY2(failure.isEmpty() == !(badSize || tooFar || coversLocked), qPrintable(context));
            if (!failure.isEmpty()) {
                ++refusals;
                // A refusal returns no list, so there is nothing further to compare.
                continue;
            }
            ++moves;
            // The same order also lets the loop below pair old and new tiles by index.
            QCOMPARE(ids(result), ids(items));
            QVERIFY2(!OperationsCenterGridEngine::hasAnyOverlap(result), qPrintable(context));
            for (qsizetype i = 0; i < items.size(); ++i) {
                const Item &before = items.at(i);
                const Item &after = result.at(i);
                if (before.id() == target.id()) {
                    // The target gets exactly the requested place and size, with no clamping as in
                    // placing.
                    QCOMPARE(after, before.withPosition(wanted.x, wanted.y).withSize(width, height));
                } else if (before.isLocked()) {
                    QCOMPARE(after, before);
                } else {
                    // Put back at its old position, the tile must equal the old one, so nothing
                    // but its position may have changed.
                    QCOMPARE(after.withPosition(before.x(), before.y()), before);
                    QVERIFY2(after.y() >= before.y(), qPrintable(context));
                }
            }
        }
        // Both outcomes were exercised plenty.
        QVERIFY(moves > 100);
        // Without these floors a change in the size rules could turn almost all rounds into one
        // outcome, and the checks above would pass with little tested.
        QVERIFY(refusals > 50);
    }
};

// No window is involved, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstOperationsCenterGridEngine)
#include "tst_operations_center_grid_engine.moc"
