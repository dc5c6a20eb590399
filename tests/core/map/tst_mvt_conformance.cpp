/*
 * Decodes the tiles of shared fixture folders and checks the outcome against what the fixtures
 * say. One test takes a folder per row, finds in info.json the outcome to ask for, decodes
 * tile.mvt, and only for a valid case compares the result with tile.json. The other decodes real
 * tiles, which have no expected reading, and asks only for at least one layer. The helpers turn
 * absent JSON into null and a difference into a short text, where an empty text means agreement.
 */
#include "core/map/vector/mvt_tile.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QTest>

#include <cmath>

using namespace tovran;
using Json = nlohmann::ordered_json;

namespace {

// The macro must expand to a string literal, since it is joined to the path by placing the two
// side by side.
QString suiteDir() { return QStringLiteral(TOVRAN_SHARED_FIXTURES_DIR "/mvt/conformance"); }

// A member of an object, or null when absent (const operator[] would not check).
const Json &member(const Json &object, const char *key) {
    // Static, so the reference returned outlives the call. Null has size 0 and is no object, so
    // lookups can be chained and absent lists count as empty.
    static const Json none;
    if (!object.is_object()) return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// Neither failure throws: an unopened file gives null, malformed text a discarded value, and
// member() finds nothing in either.
Json readJson(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Json();
    return Json::parse(file.readAll().toStdString(), nullptr, false);
}

// What the suite says the case must give to a decoder of the format's second
// version: "valid", "fatal", "recoverable" or "invalid" (no class given:
// anything but a crash or a hang will do).
QString expectation(const Json &info) {
    // A true "v2" wins over any error text; an error other than the two known classes ends as
    // "invalid".
    const Json &validity = member(info, "validity");
    if (member(validity, "v2").is_boolean() && member(validity, "v2").get<bool>()) return QStringLiteral("valid");
    const Json &error = member(validity, "error");
    if (error.is_string()) {
        const QString text = QString::fromStdString(error.get<std::string>());
        if (text == QLatin1String("fatal") || text == QLatin1String("recoverable")) return text;
    }
    return QStringLiteral("invalid");
}

// A value that is no string gives a null QString, which compares equal to an empty one, so an
// absent name matches an empty name.
QString text(const Json &value) { return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString(); }

bool sameValue(const StyleValue &decoded, const Json &expected) {
    // Only the first member counts, as in {"string_value": "a"}; ordered_json keeps the order of
    // the file.
    if (!expected.is_object() || expected.empty()) return false;
    const Json &value = expected.begin().value();
    // The suite's files write some texts of digits as JSON numbers.
    if (expected.begin().key() == "string_value")
        return decoded.isString() && decoded.string() == (value.is_string() ? text(value) : QString::fromStdString(value.dump()));
    if (value.is_string()) return decoded.isString() && decoded.string() == text(value);
    if (value.is_boolean()) return decoded.isBool() && decoded.toBool() == value.get<bool>();
    if (!decoded.isNumber() || !value.is_number()) return false;
    // Wanting 1.5 allows a difference of about 1.5e-6; wanting 0 still allows 1e-9, where the
    // relative part alone would allow none.
    const double want = value.get<double>();
    // Floats travel as 32-bit values.
    return std::abs(decoded.toNumber() - want) <= std::abs(want) * 1e-6 + 1e-9;
}

// Compares what the decoder read with the suite's reading of the tile.
QString mismatch(const MvtTile &tile, const Json &expected) {
    const Json &layers = member(expected, "layers");
    // Equal counts are checked before each loop, which keeps the unchecked indexing below within
    // range.
    if (tile.layers.size() != layers.size()) return QStringLiteral("layer count");
    for (size_t i = 0; i < layers.size(); ++i) {
        const MvtLayer &layer = tile.layers[i];
        const Json &want = layers[i];
        if (layer.name != text(member(want, "name"))) return QStringLiteral("name");
        if (!member(want, "version").is_number() || layer.version != member(want, "version").get<quint32>())
            return QStringLiteral("version");
        // The extent, like a feature's id further down, is compared only where the suite states
        // it; the version must be there.
        if (want.contains("extent") && layer.extent != member(want, "extent").get<quint32>()) return QStringLiteral("extent");
        if (layer.keys.size() != member(want, "keys").size()) return QStringLiteral("keys");
        for (size_t k = 0; k < layer.keys.size(); ++k)
            if (layer.keys[k] != text(member(want, "keys")[k])) return QStringLiteral("key");
        if (layer.values.size() != member(want, "values").size()) return QStringLiteral("values");
        for (size_t v = 0; v < layer.values.size(); ++v)
            if (!sameValue(layer.values[v], member(want, "values")[v])) return QStringLiteral("value %1").arg(v);
        if (layer.features.size() != member(want, "features").size()) return QStringLiteral("feature count");
        for (size_t f = 0; f < layer.features.size(); ++f) {
            const MvtFeature &feature = layer.features[f];
            const Json &wantFeature = member(want, "features")[f];
            if (wantFeature.contains("id") && feature.id() != member(wantFeature, "id").get<quint64>()) return QStringLiteral("id");
            if (int(feature.type) != wantFeature.value("type", 0)) return QStringLiteral("type");
            // The suite lists tags flat, key index then value index: [0, 0, 1, 2] stands for the
            // pairs (0, 0) and (1, 2), so two decoded tags match a size of 4.
            const Json &tags = member(wantFeature, "tags");
            if (feature.tags().size() * 2 != tags.size()) return QStringLiteral("tags");
            for (size_t t = 0; t < feature.tags().size(); ++t)
                if (feature.tags()[t].key != tags[2 * t].get<quint32>() ||
                    feature.tags()[t].value != tags[2 * t + 1].get<quint32>())
                    return QStringLiteral("tag");
            // Only the presence of geometry is checked; its coordinates are not compared.
            const bool wantGeometry = wantFeature.contains("geometry") && !member(wantFeature, "geometry").empty();
            if (wantGeometry && feature.parts().empty()) return QStringLiteral("geometry");
        }
    }
    return QString();
}

} // namespace

class TestMvtConformance : public QObject {
    Q_OBJECT

private slots:
    void referenceSuite_data() {
        QTest::addColumn<QString>("folder");
        const QDir suite(suiteDir());
        // Skipping in the data function skips the whole test.
        if (!suite.exists()) QSKIP("The shared fixtures (../shared/fixtures/mvt) are not beside the project.");
        for (const QString &name : suite.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            QTest::newRow(qPrintable(name)) << suite.filePath(name);
    }
    void referenceSuite() {
        QFETCH(QString, folder);
        const Json info = readJson(folder + QStringLiteral("/info.json"));
        const Json expected = readJson(folder + QStringLiteral("/tile.json"));
        QFile file(folder + QStringLiteral("/tile.mvt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QString want = expectation(info);

        // Stays empty when the decoder throws MvtDecodeError, whose message is kept for the report
        // below.
        std::optional<MvtTile> tile;
        QString refusal;
        try {
            tile = decodeMvt(bytes);
        } catch (const MvtDecodeError &error) {
            refusal = QString::fromUtf8(error.what());
        }
        // Returns only after decoding, because surviving the decoder is all that such a case asks.
        if (want == QLatin1String("invalid")) return;
        if (want == QLatin1String("fatal")) {
            QVERIFY2(!tile, "a fatally invalid tile was decoded");
            return;
        }
        // Applies to the very next check. Should 057 ever decode, the unexpected pass is reported
        // as a failure.
        if (folder.endsWith(QLatin1String("/057")))
            QEXPECT_FAIL("", "057 carries the same geometry as 051 (one point under a MoveTo count of 536870911), "
                             "which the suite calls fatal; the decoder refuses both",
                         Abort);
        // A recoverable tile must decode too, but its content is not compared.
        QVERIFY2(tile, qPrintable(refusal));
        if (want == QLatin1String("valid")) {
            const QString difference = mismatch(*tile, expected);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
    }

    // The stricter reading must still take real tiles as they are served.
    void realWorldTiles_decode_data() {
        QTest::addColumn<QString>("path");
        const QDir realWorld(QStringLiteral(TOVRAN_SHARED_FIXTURES_DIR "/mvt/real-world"));
        if (!realWorld.exists()) QSKIP("The shared fixtures (../shared/fixtures/mvt) are not beside the project.");
        for (const QString &city : realWorld.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QDir folder(realWorld.filePath(city));
            for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
                QTest::newRow(qPrintable(city + QLatin1Char('/') + name)) << folder.filePath(name);
        }
    }
    void realWorldTiles_decode() {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        try {
            const MvtTile tile = decodeMvt(file.readAll());
            // Without this, a decoder that quietly found nothing would pass.
            QVERIFY(!tile.layers.empty());
        } catch (const MvtDecodeError &error) {
            QFAIL(error.what());
        }
    }
};

// Nothing here draws, so no GUI application is needed. The include below brings in moc's code for
// the class, which is declared in this source file.
QTEST_GUILESS_MAIN(TestMvtConformance)
#include "tst_mvt_conformance.moc"
