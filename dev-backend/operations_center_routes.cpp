/*
 * Serves the administrators' dashboard layouts and the choices for editing them. Each handler
 * first refuses callers who are not administrators. Saves then pass through one validator, which
 * gathers the failures of the layout's fields and of its tiles before a single reply is sent, so
 * the store changes only when the whole body is accepted. Layouts live in memory in a store shared
 * by the list, create and update routes. An update must also name the version it was based on,
 * which keeps two editors from silently overwriting each other.
 */
#include "operations_center_routes.h"

#include "backend_state.h"
#include "http_reply.h"
#include "idempotent_creates.h"
#include "request_validator.h"

#include <QHttpServer>
#include <QUuid>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace devbackend {
namespace {

using Method = QHttpServerRequest::Method;

constexpr int kGridColumns = 12;
constexpr int kMaxItems = 48;
// The lowest row a tile may reach, its y plus its height: the canvas works
// rows out in pixels as int and refuses tiles below it.
constexpr qint64 kMaximumBottomRow = 16'777'216;

// The tile types the backend accepts, with their size limits in grid cells.
struct TileType {
    const char *key;
    int minWidth, minHeight, maxWidth, maxHeight;
};
// Minimum width and height, then maximum width and height. A "wind" tile may be 3 to 8 columns
// wide and 2 to 6 rows high.
constexpr TileType kTileTypes[] = {
    {"station_status", 3, 2, 12, 8},
    {"temperature", 2, 2, 6, 6},
    {"humidity", 2, 2, 6, 6},
    {"wind", 3, 2, 8, 6},
    {"pressure", 2, 2, 6, 6},
    {"rainfall", 3, 2, 8, 6},
    {"live_monitoring_map", 6, 4, 12, 12},
    {"active_alerts", 3, 3, 8, 10},
};

struct StoredLayout {
    qint64 id = 0;
    QString name;
    std::optional<QString> description;
    // Rises by one with each accepted update; a client sends back the value it loaded.
    qint64 version = 1;
    Json items = Json::array();
    QDateTime createdAt;
    QDateTime updatedAt;
    qint64 updatedById = 0;
    QString updatedByName;
};

// Held in memory only, so the layouts last as long as the registered routes that share the store.
struct LayoutStore {
    std::vector<StoredLayout> layouts;
    // Only counts up, so two layouts never share an id.
    qint64 nextId = 1;
};

Json layoutJson(const StoredLayout &layout) {
    // A missing description is sent as an explicit null, so the key is present in each reply.
    return Json{{"id", layout.id},
                {"name", toStd(layout.name)},
                {"description", layout.description ? Json(toStd(*layout.description)) : Json(nullptr)},
                {"version", layout.version},
                {"items", layout.items},
                {"created_at", toStd(StationsState::utcText(layout.createdAt))},
                {"updated_at", toStd(StationsState::utcText(layout.updatedAt))},
                {"updated_by", {{"id", layout.updatedById}, {"name", toStd(layout.updatedByName)}}}};
}

const TileType *tileType(const Json &value) {
    // Tested before get, which throws on a JSON value of another type. A missing widget_type
    // arrives here as null and ends the same way as an unknown one.
    if (!value.is_string()) return nullptr;
    const std::string key = value.get<std::string>();
    for (const TileType &type : kTileTypes)
        if (key == type.key) return &type;
    return nullptr;
}

// A whole number given as a JSON integer.
std::optional<qint64> wholeNumber(const Json &object, const char *key) {
    const auto it = object.find(key);
    // A missing key, a string and a number written as 3.0 all count as no value here, since
    // nlohmann stores 3.0 as a float.
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<qint64>();
}

// Checks one tile of a save and returns it as stored, with an identifier of its own when it came
// without one; failures are recorded under "items.<index>.<field>".
std::optional<Json> readItem(const Json &item, std::size_t index, std::map<QString, std::size_t> &seenIds,
                             RequestValidator &validator) {
    const std::string prefix = "items." + std::to_string(index);
    const auto failField = [&](const char *field, const QString &message) {
        validator.fail((prefix + "." + field).c_str(), message);
    };
    const QString where = QStringLiteral("items.%1").arg(index);
    if (!item.is_object()) {
        validator.fail(prefix.c_str(), QStringLiteral("The %1 field must be an object.").arg(where));
        return std::nullopt;
    }
    // Cleared by a failure instead of returning at once, so one pass can report several faults of
    // the same tile.
    bool ok = true;

    QString id;
    // An explicit null id is treated like a missing one: the tile gets a new identifier further
    // down.
    if (const auto it = item.find("id"); it != item.end() && !it->is_null()) {
        if (!it->is_string() || fromStd(it->get<std::string>()).trimmed().isEmpty()) {
            failField("id", QStringLiteral("The %1.id field must be a string.").arg(where));
            ok = false;
        } else {
            // Trimmed before the duplicate check, so " a " and "a" in one save count as the same
            // id.
            id = fromStd(it->get<std::string>()).trimmed();
            if (seenIds.count(id)) {
                failField("id", QStringLiteral("The %1.id field has a duplicate value.").arg(where));
                ok = false;
            }
            // Recorded even when the tile fails on another field, so a later tile with the same id
            // is still reported.
            seenIds[id] = index;
        }
    }
    const TileType *type = tileType(item.value("widget_type", Json()));
    if (!type) {
        failField("widget_type", QStringLiteral("The selected %1.widget_type is invalid.").arg(where));
        ok = false;
    }
    const auto x = wholeNumber(item, "x"), y = wholeNumber(item, "y");
    const auto width = wholeNumber(item, "width"), height = wholeNumber(item, "height");
    const auto checkNumber = [&](const char *field, const std::optional<qint64> &value, qint64 minimum) {
        // A missing or non-integer value is reported once and never dereferenced.
        if (!value) {
            failField(field, QStringLiteral("The %1.%2 field must be an integer.").arg(where, field));
            return false;
        }
        if (*value < minimum) {
            failField(field, QStringLiteral("The %1.%2 field must be at least %3.").arg(where, field).arg(minimum));
            return false;
        }
        return true;
    };
    // The check stands left of && so that it runs even after an earlier failure; the other way
    // round, a bad x would hide a bad y.
    ok = checkNumber("x", x, 0) && ok;
    ok = checkNumber("y", y, 0) && ok;
    ok = checkNumber("width", width, 1) && ok;
    ok = checkNumber("height", height, 1) && ok;
    // The range checks from here on dereference the four numbers and the type, so they run only
    // while ok holds.
    if (ok && *y >= kMaximumBottomRow) {
        failField("y", QStringLiteral("The %1.y field must be less than %2.").arg(where).arg(kMaximumBottomRow));
        ok = false;
    } else if (ok && *height > kMaximumBottomRow - *y) {
        // Compares with the rows left instead of adding y and height, which could overflow for a
        // huge height. At y = 16777210 six rows are left, so a height of 8 is refused.
        failField("height",
                  QStringLiteral("The %1 tile must end above row %2.").arg(where).arg(kMaximumBottomRow));
        ok = false;
    }
    // Subtracting avoids an overflow here too. A width of 5 allows x up to 7, so x = 8 is refused;
    // a width of 13 gives -1 and refuses every x.
    if (ok && *x > kGridColumns - *width) {
        failField("x", QStringLiteral("The %1 tile does not fit the 12-column grid.").arg(where));
        ok = false;
    }
    // A wrong height is reported under "width" as well, because the message is about the size as a
    // whole.
    if (ok && (*width < type->minWidth || *width > type->maxWidth || *height < type->minHeight ||
               *height > type->maxHeight)) {
        failField("width", QStringLiteral("The %1 size is not allowed for %2.").arg(where, QLatin1String(type->key)));
        ok = false;
    }
    for (const char *flag : {"is_pinned", "is_locked"}) {
        const auto it = item.find(flag);
        // A missing flag is fine and is stored as false below, but an explicit null is not a
        // boolean and fails.
        if (it != item.end() && !it->is_boolean()) {
            failField(flag, QStringLiteral("The %1.%2 field must be true or false.").arg(where, flag));
            ok = false;
        }
    }
    // A missing or null config counts as an empty object, which is stored with a null station_id
    // and empty options.
    Json config = item.value("config", Json());
    if (config.is_null()) config = Json::object();
    // value() throws on anything but an object, so a config of another type falls back to null
    // here and is refused by the check below.
    const Json station = config.is_object() ? config.value("station_id", Json()) : Json();
    const Json options = config.is_object() ? config.value("options", Json::object()) : Json();
    if (!config.is_object() || !(station.is_null() || station.is_string()) ||
        !(options.is_null() || options.is_object())) {
        failField("config", QStringLiteral("The %1.config field is invalid.").arg(where));
        ok = false;
    }
    // Past this point type and the four numbers are known to be set.
    if (!ok) return std::nullopt;

    // Made only for an accepted tile. The reply carries it, so the client can send it back and the
    // tile keeps its identity on the next save.
    if (id.isEmpty()) id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Json stored{{"id", toStd(id)},
                {"widget_type", type->key},
                {"x", *x},
                {"y", *y},
                {"width", *width},
                {"height", *height},
                {"is_pinned", item.value("is_pinned", false)},
                {"is_locked", item.value("is_locked", false)},
                {"config", {{"station_id", station}, {"options", options.is_null() ? Json::object() : options}}}};
    // Keys a client sends beside these are the client's: kept as sent.
    for (auto it = config.begin(); it != config.end(); ++it)
        if (!stored["config"].contains(it.key())) stored["config"][it.key()] = it.value();
    // Keys already in stored win, so a client's raw value cannot replace a checked one: the
    // trimmed id and the completed config stay as built above.
    for (auto it = item.begin(); it != item.end(); ++it)
        if (!stored.contains(it.key())) stored[it.key()] = it.value();
    return stored;
}

struct LayoutFields {
    QString name;
    std::optional<QString> description;
    Json items = Json::array();
};

// The fields every save carries; the failures go to the validator.
std::optional<LayoutFields> readLayoutFields(const Json &body, RequestValidator &validator) {
    LayoutFields fields;
    const auto name = validator.requiredText("name", 120);
    fields.description = validator.nullableText("description", 500);
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array()) {
        validator.fail("items", QStringLiteral("The items field must be an array."));
    } else if (items->size() > std::size_t(kMaxItems)) {
        // An oversized list is refused as a whole, and none of its tiles is examined.
        validator.fail("items", QStringLiteral("The items field must not have more than %1 items.").arg(kMaxItems));
    } else {
        // One map per save: ids must be unique within a layout, while two layouts may use the same
        // ones.
        std::map<QString, std::size_t> seenIds;
        for (std::size_t i = 0; i < items->size(); ++i) {
            // A refused tile is left out here, but its failure makes the whole save fail below, so
            // a shortened list is never stored.
            if (auto item = readItem((*items)[i], i, seenIds, validator)) fields.items.push_back(std::move(*item));
        }
    }
    if (!validator.passes()) return std::nullopt;
    // The name is dereferenced only after the validator has passed, which a missing required name
    // prevents.
    fields.name = *name;
    return fields;
}

void stamp(StoredLayout &layout, const Account &account, const QDateTime &now) {
    layout.updatedAt = now;
    layout.updatedById = account.id;
    layout.updatedByName = account.name;
}

QHttpServerResponse listLayouts(LayoutStore &store, BackendState &state, const QHttpServerRequest &request) {
    Caller caller;
    if (auto refusal = refuseNonAdministrator(request, state, caller)) return std::move(*refusal);
    // Sorts pointers, so neither the layouts nor their order in the store are touched. The
    // pointers are used only within this call, before anything can be added to the vector.
    std::vector<const StoredLayout *> newestFirst;
    for (const StoredLayout &layout : store.layouts) newestFirst.push_back(&layout);
    std::stable_sort(newestFirst.begin(), newestFirst.end(), [](const StoredLayout *a, const StoredLayout *b) {
        // Layouts saved at the same moment are ordered by higher id first, which makes the order
        // fully determined because ids are unique.
        return a->updatedAt != b->updatedAt ? a->updatedAt > b->updatedAt : a->id > b->id;
    });
    Json rows = Json::array();
    for (const StoredLayout *layout : newestFirst) rows.push_back(layoutJson(*layout));
    return dataReply(rows);
}

QHttpServerResponse createLayout(LayoutStore &store, BackendState &state, const QHttpServerRequest &request) {
    Caller caller;
    if (auto refusal = refuseNonAdministrator(request, state, caller)) return std::move(*refusal);
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    RequestValidator validator(*body);
    auto fields = readLayoutFields(*body, validator);
    if (!fields) return validator.failureReply();

    StoredLayout layout;
    // Taken only once the body is accepted, so a refused save uses up no id.
    layout.id = store.nextId++;
    layout.name = fields->name;
    layout.description = fields->description;
    layout.items = std::move(fields->items);
    layout.createdAt = state.now();
    // Uses the creation time instead of asking for now again, so created_at and updated_at are
    // equal on a new layout.
    stamp(layout, *caller.account, layout.createdAt);
    // Stored as a copy because the local layout is still needed for the reply.
    store.layouts.push_back(layout);
    return dataReply(layoutJson(layout), Status::Created);
}

QHttpServerResponse updateLayout(LayoutStore &store, BackendState &state, const QString &key,
                                 const QHttpServerRequest &request) {
    Caller caller;
    if (auto refusal = refuseNonAdministrator(request, state, caller)) return std::move(*refusal);
    bool numeric = false;
    const qint64 id = key.trimmed().toLongLong(&numeric);
    // The numeric flag is part of the match, so a key such as "abc" finds nothing and gets a 404
    // instead of being looked up as 0.
    const auto found = std::find_if(store.layouts.begin(), store.layouts.end(),
                                    [&](const StoredLayout &layout) { return numeric && layout.id == id; });
    if (found == store.layouts.end()) return notFoundReply();
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    RequestValidator validator(*body);
    // Read before the other fields and on the same validator, so a missing version does not keep
    // their failures from being collected.
    const auto version = validator.requiredInteger("version");
    auto fields = readLayoutFields(*body, validator);
    if (!fields || !version) return validator.failureReply();
    // If two clients load version 3 and the first saves, the stored version becomes 4; the second
    // still sends 3 and gets a 409 with the layout unchanged.
    if (*version != found->version) {
        return messageReply(QStringLiteral("This workspace layout was saved by someone else since you loaded it "
                                           "(now version %1). Reload the layouts before saving your changes.")
                                .arg(found->version),
                            Status::Conflict);
    }
    // The tile list is replaced, not merged: a tile absent from the save is gone from the layout.
    // The id and creation time stay.
    found->name = fields->name;
    found->description = fields->description;
    found->items = std::move(fields->items);
    // Raised before the reply is built, so the client receives the version it needs for its next
    // save.
    ++found->version;
    stamp(*found, *caller.account, state.now());
    return dataReply(layoutJson(*found));
}

Json valueOptions(std::initializer_list<std::pair<const char *, const char *>> entries) {
    Json list = Json::array();
    for (const auto &[value, label] : entries) list.push_back(Json{{"value", value}, {"label", label}});
    return list;
}

QHttpServerResponse options(BackendState &state, const QHttpServerRequest &request) {
    Caller caller;
    if (auto refusal = refuseNonAdministrator(request, state, caller)) return std::move(*refusal);
    Json stations = Json::array();
    // Each row carries its is_active flag instead of being filtered by it, and a station whose
    // barangay is not found gets a null neighborhood.
    for (const WeatherStation &station : state.stations.stations) {
        const Barangay *barangay = state.barangay(station.barangayId);
        stations.push_back(Json{{"station_id", toStd(station.stationId)},
                                {"station_name", toStd(station.stationName)},
                                {"neighborhood", barangay ? Json(toStd(barangay->name)) : Json(nullptr)},
                                {"is_active", station.isActive}});
    }
    Json barangays = Json::array();
    for (const Barangay &barangay : state.barangays) {
        barangays.push_back(Json{{"id", barangay.id}, {"code", toStd(barangay.code)}, {"name", toStd(barangay.name)}});
    }
    // The layers a map tile can label its stations with, and the alert types of the alert center.
    return dataReply(Json{{"stations", stations},
                          {"barangays", barangays},
                          {"map_layers", valueOptions({{"rainfall", "Rainfall"},
                                                       {"heat_index", "Heat Index"},
                                                       {"temperature", "Temperature"},
                                                       {"humidity", "Humidity"},
                                                       {"wind", "Wind"}})},
                          {"alert_types", valueOptions({{"rainfall", "Rainfall"},
                                                        {"heat_index", "Heat Index"},
                                                        {"wind", "Wind"},
                                                        {"station_offline", "Station Offline"},
                                                        {"station_delayed", "Station Delayed"},
                                                        {"sensor_quality", "Sensor Quality"},
                                                        {"system", "System"}})},
                          {"trend_windows", valueOptions({{"1h", "Last hour"},
                                                          {"3h", "Last 3 hours"},
                                                          {"6h", "Last 6 hours"},
                                                          {"12h", "Last 12 hours"},
                                                          {"24h", "Last 24 hours"}})}});
}

} // namespace

void registerOperationsCenterRoutes(QHttpServer &server, BackendState &state) {
    // The handlers capture the shared pointer by value, which keeps the store alive after this
    // function returns. The state is captured by reference and must outlive the server's routes.
    auto store = std::make_shared<LayoutStore>();
    server.route("/api/admin/operations-center/layouts", Method::Get,
                 [store, &state](const QHttpServerRequest &request) { return listLayouts(*store, state, request); });
    server.route("/api/admin/operations-center/layouts", Method::Post,
                 [store, &state](const QHttpServerRequest &request) {
                     // Creation is passed as a callback for answerOnce to run, because a plain
                     // second run would add another layout under a new id. The update route goes
                     // without it: a repeated save with the same version meets the conflict check.
                     return answerOnce(state, request, [&] { return createLayout(*store, state, request); });
                 });
    server.route("/api/admin/operations-center/layouts/<arg>", Method::Put,
                 [store, &state](const QString &id, const QHttpServerRequest &request) {
                     return updateLayout(*store, state, id, request);
                 });
    server.route("/api/admin/operations-center/options", Method::Get,
                 [&state](const QHttpServerRequest &request) { return options(state, request); });
}

} // namespace devbackend
