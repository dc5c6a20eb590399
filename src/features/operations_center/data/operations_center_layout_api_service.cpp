/*
 * Lists, creates and updates saved layouts over HTTP. Both writes build their body through
 * saveBody, so name, description and items follow the same rules, and both check the reply through
 * readSavedLayout. The list is parsed on a worker and tolerates bad entries one by one, while a
 * bad reply to a write fails the whole call. Creates also carry an idempotency key, which the
 * service holds between calls until a reply arrives.
 */
#include "features/operations_center/data/operations_center_layout_api_service.h"

#include "core/config/api_config.h"
#include "core/config/api_routes.h"
#include "core/network/api_exception.h"
#include "core/auth/authenticated_api_client.h"
#include "features/operations_center/data/operations_center_reply_reading.h"
#include "features/operations_center/models/operations_center_exception.h"

#include <QHash>
#include <QPointer>

namespace tovran {

namespace {

const QString kLayoutsPath = QStringLiteral("/admin/operations-center/layouts");

// The saved item differs from the stored form: its identifier comes last and
// only when there is one, so the backend names new tiles itself.
Json saveItem(const OperationsCenterLayoutItem &item) {
    Json json = item.toJson();
    // Erased first, so that a blank identifier leaves no "id" member at all; " a1 " is sent as
    // "a1".
    json.erase("id");
    const QString id = item.id().trimmed();
    if (!id.isEmpty()) json["id"] = ss(id);
    return json;
}

// The one sentence serves both failures: "data" that is not an object, and an object that fromJson
// cannot read.
OperationsCenterLayout readSavedLayout(const Json &reply, const QString &sentence) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) throw ApiException(sentence);
    return operations_center_reply::interpreted(sentence, [&] { return OperationsCenterLayout::fromJson(data); });
}

} // namespace

OperationsCenterLayoutApiService::OperationsCenterLayoutApiService(QObject *parent)
    : OperationsCenterApiService(parent) {}

Json OperationsCenterLayoutApiService::saveBody(const QString &name, const std::optional<QString> &description,
                                                const QList<OperationsCenterLayoutItem> &items) {
    // A name of spaces alone counts as missing. When createLayout or updateLayout is the caller,
    // the exception is stored in its task and surfaces when that task is awaited.
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty()) {
        throw OperationsCenterArgumentException(QStringLiteral("Operations Center layout name is required."));
    }
    const QString trimmedDescription = description.value_or(QString()).trimmed();
    Json body = Json::object();
    body["name"] = ss(trimmedName);
    // No description, an empty one and one of spaces alone are all sent as null.
    body["description"] = trimmedDescription.isEmpty() ? Json(nullptr) : Json(ss(trimmedDescription));
    Json list = Json::array();
    for (const auto &item : items) list.push_back(saveItem(item));
    body["items"] = std::move(list);
    return body;
}

OperationsCenterLayoutList OperationsCenterLayoutApiService::readLayoutList(const Json &reply) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_array()) throw ApiException(QStringLiteral("The Operations Center layout list response is invalid."));
    OperationsCenterLayoutList list;
    list.layouts.reserve(qsizetype(data.size()));
    // A save goes to the layout's ID: a second layout under an ID already
    // listed could only ever show, and save over, the first.
    QHash<QString, QString> namesById;
    // Counts from one and includes the entries that fail: if the second of three cannot be read,
    // it is reported at position 2 and the first and third are listed.
    int position = 0;
    for (const auto &element : data) {
        ++position;
        try {
            if (!element.is_object())
                throw OperationsCenterFormatException(QStringLiteral("An Operations Center layout must be an object."));
            auto layout = OperationsCenterLayout::fromJson(element);
            const auto first = namesById.constFind(layout.id());
            if (first != namesById.cend()) {
                throw OperationsCenterFormatException(QStringLiteral("It has the same ID as \"%1\".").arg(*first));
            }
            // Recorded before the move below, which may leave layout without its ID and name. An
            // entry that failed earlier never gets here, so its ID does not block a later readable
            // layout.
            namesById.insert(layout.id(), layout.name());
            list.layouts << std::move(layout);
        } catch (const std::exception &failure) {
            // Catching inside the loop confines the failure to this element; the next one is read
            // as usual.
            OperationsCenterUnreadableLayout unreadable;
            unreadable.position = position;
            // An element that is not an object has no members to look up, so its ID and name stay
            // at their defaults.
            if (element.is_object()) {
                unreadable.id = jsonToText(jsonMember(element, "id")).trimmed();
                unreadable.name = jsonToText(jsonMember(element, "name")).trimmed();
            }
            // The feature's own exceptions carry their message as a QString; for others the text
            // of what() is read as UTF-8.
            const auto *known = dynamic_cast<const OperationsCenterException *>(&failure);
            unreadable.reason = known ? known->message() : QString::fromUtf8(failure.what());
            list.unreadable << unreadable;
        }
    }
    return list;
}

// Every saved workspace with all its tiles: read on a worker, as every list
// reply is, since its length is the server's to choose.
QCoro::Task<OperationsCenterLayoutList> OperationsCenterLayoutApiService::fetchLayouts() {
    auto request = client().getBody(ApiConfig::apiUri(kLayoutsPath));
    ApiReplyBody reply = co_await std::move(request);
    auto reading = readReplyOnWorker(std::move(reply), &readLayoutList);
    co_return co_await std::move(reading);
}

QCoro::Task<OperationsCenterLayout>
OperationsCenterLayoutApiService::createLayout(QString name, std::optional<QString> description,
                                               QList<OperationsCenterLayoutItem> items) {
    Json body = saveBody(name, description, items);
    QPointer<OperationsCenterLayoutApiService> self(this);
    // The key is requested for this exact body, so this must come before the body is moved into
    // the request.
    HttpHeaders headers = idempotencyHeader(createKey_.forRequest(body));
    auto request = client().postJson(ApiConfig::apiUri(kLayoutsPath), std::move(body), std::move(headers));
    const Json reply = co_await std::move(request);
    // A request that throws skips this line and leaves createKey_ as it was for the next attempt.
    // The reset comes before the reply is read, so a reply that arrives but cannot be interpreted
    // still ends the key's use. The service may have been deleted during the await, hence the
    // guard.
    if (self) createKey_.reset();
    co_return readSavedLayout(reply, QStringLiteral("The created Operations Center layout response is invalid."));
}

QCoro::Task<OperationsCenterLayout>
OperationsCenterLayoutApiService::updateLayout(QString layoutId, QString name, std::optional<QString> description,
                                               QList<OperationsCenterLayoutItem> items, qint64 version) {
    if (layoutId.trimmed().isEmpty()) {
        throw OperationsCenterArgumentException(QStringLiteral("Operations Center layout ID is required."));
    }
    // Versions start at 1, so zero and negative numbers are refused before anything is sent.
    if (version <= 0) {
        throw OperationsCenterArgumentException(QStringLiteral("Operations Center layout version must be positive."));
    }
    Json body = saveBody(name, description, items);
    body["version"] = version;
    auto request =
        client().putJson(ApiConfig::apiUri(ApiRoutes::adminOperationsCenterLayout(layoutId)), std::move(body));
    const Json reply = co_await std::move(request);
    // Also used when the reply is a readable layout with a different ID.
    const QString invalid = QStringLiteral("The updated Operations Center layout response is invalid.");
    OperationsCenterLayout saved = readSavedLayout(reply, invalid);
    // Kept under another ID, the draft's next save would go to that layout.
    if (saved.id() != layoutId.trimmed()) throw ApiException(invalid);
    co_return saved;
}

} // namespace tovran
