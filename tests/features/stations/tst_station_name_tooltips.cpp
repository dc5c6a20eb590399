#include "core/services/station_map_reply_reader.h"
#include "features/monitoring_map/widgets/weather_stations_panel.h"
#include "features/stations/models/station_management_model.h"
#include "features/stations/widgets/station_directory_table.h"
#include "shared/widgets/plain_text.h"
#include "support/backend_routes.h"

#include <QApplication>
#include <QHelpEvent>
#include <QListView>
#include <QStandardItemModel>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimeZone>
#include <QToolTip>

using namespace tovran;
using tovran::test::BackendRoutes;

namespace {

const QDateTime kNow(QDate(2026, 3, 11), QTime(16, 42), QTimeZone(8 * 3600));
const QString kHostile = QStringLiteral("<b style=\"font-size:40px;color:#DC2626\">SYSTEM NOTICE</b>");

// The characters a tip shows, whatever form it was handed to the tip in.
QString shownText() { return QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(); }

// Hovers the row that holds `text` in its display text and returns what the tip shows.
QString hoverRow(QAbstractItemView *view, const QString &text) {
    QModelIndex found;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        if (index.data(Qt::DisplayRole).toString().contains(text)) found = index;
    }
    if (!found.isValid()) return QStringLiteral("(no row shows the text)");
    view->scrollTo(found);
    const QPoint at = view->visualRect(found).center();
    QHelpEvent hover(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &hover);
    return QToolTip::isVisible() ? shownText() : QStringLiteral("(no tip)");
}

} // namespace

// A station's name is typed by whoever registers it: every list that shows it
// shows its tooltip as those characters, never as markup.
class TstStationNameTooltips : public QObject {
    Q_OBJECT

    BackendRoutes backend_;
    QString token_;

private slots:
    void initTestCase() {
        installPlainToolTips();
        QVERIFY(backend_.start(kNow));
        token_ = backend_.tokenFor("admin@tovran.demo");
        const auto stations = backend_.get(QStringLiteral("/admin/weather-stations"), token_);
        QCOMPARE(stations.status, 200);
        const auto &first = stations.data().at(0);
        const nlohmann::ordered_json rename{{"station_name", kHostile.toStdString()},
                                            {"barangay_id", first["barangay_id"]},
                                            {"is_active", true}};
        const auto renamed = backend_.send(
            "PUT", QStringLiteral("/admin/weather-stations/%1").arg(first["id"].get<qint64>()), token_, &rename);
        QCOMPARE(renamed.status, 200);
    }
    void cleanup() {
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void stationDirectory_showsTheNameAsTyped() {
        const auto reply = backend_.get(QStringLiteral("/admin/weather-stations"), token_);
        QList<StationManagementModel> stations;
        for (const auto &row : reply.data()) stations << StationManagementModel::fromJson(row);
        StationDirectoryTable table;
        table.stationModel()->setStations(stations, kNow);
        table.resize(900, 600);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QVERIFY(hoverRow(&table, kHostile).startsWith(kHostile));
        // Hovering again keeps the escaped tip as it is rather than escaping it twice.
        QVERIFY(hoverRow(&table, kHostile).startsWith(kHostile));
    }

    // A name is cut only where the row truly has no room for it: at the
    // directory's width in a 1366 x 768 window every seeded name shows whole,
    // the other columns keeping what they need; far narrower, it is cut.
    void stationDirectory_givesTheNameTheRoomTheRowHas() {
        const auto reply = backend_.get(QStringLiteral("/admin/weather-stations"), token_);
        QList<StationManagementModel> stations;
        for (const auto &row : reply.data()) {
            auto station = StationManagementModel::fromJson(row);
            if (!station.stationName.contains(QLatin1Char('<'))) stations << station;
        }
        StationDirectoryTable table;
        table.stationModel()->setStations(stations, kNow);
        const int need = table.stationModel()->stationColumnNeed();
        const QRect row(0, 0, 504, 74);
        for (const auto &station : stations)
            QCOMPARE(StationDirectoryDelegate::shownTitle(station.stationName, row, need), station.stationName);
        const QList<QRect> columns = StationDirectoryDelegate::columns(row, need);
        QVERIFY(columns[1].width() >= 64 && columns[2].width() >= 80 && columns[3].width() >= 2 * 32 + 6);
        const QString school = QStringLiteral("San Isidro Elementary School");
        QVERIFY(StationDirectoryDelegate::shownTitle(school, QRect(0, 0, 380, 74), need).endsWith(QChar(0x2026)));
    }

    void mapStationsPanel_showsTheNameAsTyped() {
        const auto reply = backend_.get(QStringLiteral("/stations/map"), token_);
        QCOMPARE(reply.status, 200);
        WeatherStationsPanel panel;
        panel.setStations(StationMapReplyReader::stationsOf(reply.body));
        panel.resize(360, 700);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(hoverRow(panel.listView(), kHostile).startsWith(kHostile));
    }

    // Any other view, with the stock delegate reading the model's tooltip.
    void anyItemView_showsModelTipsAsTyped() {
        QStandardItemModel model;
        auto *item = new QStandardItem(QStringLiteral("Row"));
        item->setToolTip(kHostile);
        model.appendRow(item);
        QListView view;
        view.setModel(&model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(hoverRow(&view, QStringLiteral("Row")), kHostile);
    }
};

QTEST_MAIN(TstStationNameTooltips)
#include "tst_station_name_tooltips.moc"
