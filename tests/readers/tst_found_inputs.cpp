// Inputs that once broke a reader (found by fuzzing under AddressSanitizer
// and UndefinedBehaviorSanitizer), run through the same readers. They live
// beside the clone; the sanitizer build is where a relapse shows at once.
#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/vector_style.h"
#include "core/map/vector/vector_tile_renderer.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/services/map_station_model.h"
#include "core/services/station_map_reply_reader.h"
#include "features/alerts/models/alert_center_models.h"
#include "features/application_branding/models/application_branding_model.h"
#include "features/bdrrm/models/bdrrm_station_model.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace tovran;

namespace {
QString foundDir() { return QStringLiteral(TOVRAN_SHARED_FIXTURES_DIR "/fuzz-found"); }

QByteArray found(const QString &name) {
    QFile file(foundDir() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

std::shared_ptr<VectorStyle> styleFrom(const QByteArray &text) { return VectorStyle::fromJson(parseJson(text)); }

// A ".txt" input: the content type on the first line, the reply body after it.
Json replyData(const QByteArray &input) {
    const qsizetype newline = input.indexOf('\n');
    const Json reply = ApiClient::decodeResponse(input.mid(newline + 1), input.left(newline).trimmed());
    return jsonMember(reply, "data");
}

const StyleLayer *layerOf(const VectorStyle &style, const QString &id) {
    for (const auto &layer : style.layers)
        if (layer.id == id) return &layer;
    return nullptr;
}
} // namespace

class TestFoundInputs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!QDir(foundDir()).exists()) QSKIP("The shared fixtures folder (../shared/fixtures/fuzz-found) is absent.");
    }

    // An interpolation between literal lists yields a list that only the
    // evaluated value holds; reading it must not outlive that value.
    void interpolatedLiteralLists() {
        const auto style = styleFrom(found(QStringLiteral("style_numbers_uaf.json")));
        const StyleLayer *layer = layerOf(*style, QStringLiteral("building-top"));
        QVERIFY(layer);
        const std::vector<double> translate = layer->numbers(QStringLiteral("fill-translate"), {15, nullptr, nullptr});
        QCOMPARE(translate, (std::vector<double>{-1, -1}));
    }

    void cityTileWithBrightStyleAtZoom15() {
        QFile styleFile(QStringLiteral(TOVRAN_SHARED_FIXTURES_DIR "/map-styles/bright.json"));
        if (!styleFile.open(QIODevice::ReadOnly)) QSKIP("The bright fixture style is absent.");
        TileRenderRequest request;
        request.style = styleFrom(styleFile.readAll());
        const TileId data{14, 13704, 7538};
        request.tile = {15, 27408, 15076};
        // The harness that found it took the first byte for itself; the tile follows.
        const QByteArray bytes = found(QStringLiteral("tile_bright_z15_uaf.mvt")).mid(1);
        request.vectors.insert(QStringLiteral("openmaptiles"), {std::make_shared<MvtTile>(decodeMvt(bytes)), data});
        const RenderedTile rendered = renderVectorTile(request);
        QCOMPARE(rendered.image.size(), QSize(512, 512));
    }

    // Numbers far outside what fits an integer are refused or keep the
    // defaults; none is converted.
    void outOfRangeNumbersInStyles() {
        const auto at = styleFrom(found(QStringLiteral("style_at_min.json")));
        QCOMPARE(at->layers.front().number(QStringLiteral("circle-radius"), {10, nullptr, nullptr}, 5), 5.0);

        // The styles stay alive while their sources are read.
        const auto minZoomStyle = styleFrom(found(QStringLiteral("style_minzoom_float_cast.json")));
        const auto source = minZoomStyle->source(QStringLiteral("s"));
        QVERIFY(source);
        QCOMPARE(source->minZoom, StyleSource().minZoom);
        QCOMPARE(source->tileSize, StyleSource().tileSize);

        const auto tileSizeStyle = styleFrom(found(QStringLiteral("style_tilesize_float_cast.json")));
        const auto raster = tileSizeStyle->source(QStringLiteral("ne2_shaded"));
        QVERIFY(raster);
        QVERIFY(raster->tileSize > 0 && raster->tileSize <= 4096);
        QCOMPARE(raster->maxZoom, 6);

        QImage sheet(16, 16, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::red);
        QVERIFY(parseSprite(parseJson(found(QStringLiteral("style_sprite_float_cast.json"))), sheet).isEmpty());
    }

    void outOfRangeNumbersInReplies() {
        const auto branding = ApplicationBrandingModel::fromJson(replyData(found(QStringLiteral("api_branding_float_cast.txt"))));
        QCOMPARE(branding.appName, QStringLiteral("X"));
        QCOMPARE(branding.logoSizeBytes, std::nullopt);

        const Json stations = replyData(found(QStringLiteral("api_station_float_cast.txt")));
        QVERIFY(stations.is_array());
        QVERIFY_THROWS_EXCEPTION(MapStationFormatError, MapStationModel::fromJson(stations.front()));

        // The tolerant readers read such a number as no value at all.
        const auto alerts = AlertCenterDataModel::fromJson(replyData(found(QStringLiteral("api_alert_center_float_cast.txt"))));
        QCOMPARE(alerts.operationalAlerts.size(), 1);
        QCOMPARE(alerts.operationalAlerts.front().barangayId, std::nullopt);

        const Json responder = replyData(found(QStringLiteral("api_responder_station_float_cast.txt")));
        QVERIFY(responder.is_array() && !responder.empty());
        const auto station = BdrrmStationModel::fromJson(responder.front());
        QCOMPARE(station.minutesSinceLastReading, std::nullopt);
        QCOMPARE(station.qcStatus, std::nullopt);
    }

    // Every found reply, read as a station map both ways: the direct read
    // takes none that the document rules read otherwise.
    void foundReplies_asStationMaps() {
        const QStringList names = QDir(foundDir()).entryList({QStringLiteral("*.txt")}, QDir::Files);
        QVERIFY(names.contains(QStringLiteral("api_station_float_cast.txt")));
        for (const QString &name : names) {
            const QByteArray input = found(name);
            const qsizetype newline = input.indexOf('\n');
            const QByteArray type = input.left(newline).trimmed();
            const QByteArray body = input.mid(newline + 1);
            std::optional<QList<MapStationModel>> document;
            QString failure;
            try {
                document = StationMapReplyReader::readDocument(body, type);
            } catch (const ApiException &error) {
                failure = error.message();
            }
            // Out-of-range readings are refused, not converted.
            if (name == QLatin1String("api_station_float_cast.txt")) QVERIFY(!document);
            const auto direct = StationMapReplyReader::readDirect(body, type);
            QVERIFY2(!direct || direct == document, qPrintable(name));
            try {
                QVERIFY2(StationMapReplyReader::read(body, type) == document, qPrintable(name));
            } catch (const ApiException &error) {
                QVERIFY2(!document && error.message() == failure, qPrintable(name));
            }
        }
    }
};

QTEST_MAIN(TestFoundInputs)
#include "tst_found_inputs.moc"
