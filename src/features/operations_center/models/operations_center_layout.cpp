/*
 * Turns the stored JSON of a saved workspace into a layout and back, and words the notice about
 * workspaces that could not be read. fromJson reads the layout's own fields first, then each item
 * through OperationsCenterLayoutItem::fromJson, and last runs validateItems over the finished
 * list, because an item cannot judge unique ids by itself. A rule broken in fromJson throws
 * instead of giving back a half-read layout. The constructor runs none of these checks.
 */
#include "features/operations_center/models/operations_center_layout.h"

#include "features/operations_center/models/operations_center_exception.h"
#include "features/operations_center/models/operations_center_json_rules.h"
#include "features/operations_center/models/operations_center_widget_registry.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace tovran {

namespace {
// The message in validateItems spells this number out, so both must change together.
constexpr int kGridColumns = 12;

void validateItems(const QList<OperationsCenterLayoutItem> &items) {
    QSet<QString> seen;
    for (const auto &item : items) {
        // Ids are compared trimmed, so "a" and " a " are duplicates, while "a" and "A" are not.
        const QString id = item.id().trimmed();
        if (seen.contains(id)) {
            throw OperationsCenterFormatException(QStringLiteral("Duplicate Operations Center layout item id: ") + id);
        }
        seen.insert(id);
        // Written so that it cannot overflow for any stored width.
        if (item.x() > kGridColumns - item.width()) {
            // With width 3 the limit is 12 - 3 = 9: an item at x 9 ends on the last column and
            // passes, one at x 10 is refused.
            throw OperationsCenterFormatException(
                QStringLiteral("Operations Center item \"%1\" exceeds the 12-column grid.").arg(item.id()));
        }
        OperationsCenterWidgetRegistry::validateLayoutSize(item.type(), item.width(), item.height());
    }
}
} // namespace

OperationsCenterLayout::OperationsCenterLayout(QString id, QString name, std::optional<QString> description,
                                               qint64 version, QList<OperationsCenterLayoutItem> items)
    : id_(std::move(id)), name_(std::move(name)), version_(version), items_(std::move(items)) {
    // A blank description is stored as none, so that equality and toJson know a single form of a
    // layout without one.
    if (description) {
        const QString trimmed = description->trimmed();
        if (!trimmed.isEmpty()) description_ = trimmed;
    }
}

OperationsCenterLayout OperationsCenterLayout::fromJson(const Json &object) {
    using namespace operations_center_json;
    const QString id =
        requiredText(jsonMember(object, "id"), QStringLiteral("Operations Center layout field \"id\" is required."));
    const QString name = requiredText(jsonMember(object, "name"),
                                      QStringLiteral("Operations Center layout field \"name\" is required."));
    const auto description = optionalText(jsonMember(object, "description"));

    const auto version = jsonToInteger(jsonMember(object, "version"));
    // The test for a value comes first because reading *version without one is undefined. The
    // lowest version accepted is 1.
    if (!version || *version <= 0) {
        throw OperationsCenterFormatException(
            QStringLiteral("Operations Center layout field \"version\" must be a positive integer."));
    }

    const Json &itemsJson = jsonMember(object, "items");
    // An empty array passes and gives a layout without tiles.
    if (!itemsJson.is_array()) {
        throw OperationsCenterFormatException(QStringLiteral("Operations Center layout items must be an array."));
    }
    // Every element is read before the list rules run, so a reading fault
    // further down wins over a list fault near the top.
    QList<OperationsCenterLayoutItem> items;
    items.reserve(static_cast<qsizetype>(itemsJson.size()));
    for (const auto &element : itemsJson) {
        if (!element.is_object()) {
            throw OperationsCenterFormatException(
                QStringLiteral("Every Operations Center layout item must be an object."));
        }
        items << OperationsCenterLayoutItem::fromJson(element);
    }
    // Must run before the return, which moves the list away.
    validateItems(items);
    return OperationsCenterLayout(id, name, description, *version, std::move(items));
}

Json OperationsCenterLayout::toJson() const {
    Json json = Json::object();
    json["id"] = ss(id_);
    json["name"] = ss(name_);
    // Written as null rather than left out; optionalText reads null back as none.
    json["description"] = description_ ? Json(ss(*description_)) : Json(nullptr);
    json["version"] = version_;
    Json items = Json::array();
    for (const auto &item : items_) items.push_back(item.toJson());
    json["items"] = std::move(items);
    return json;
}

// Only an empty text falls through to the next choice, so name and id must already be trimmed: a
// name of blanks would be shown as quoted blanks. With no name and id "7" the result is ID 7.
QString OperationsCenterUnreadableLayout::label() const {
    if (!name.isEmpty()) return QLatin1Char('"') + name + QLatin1Char('"');
    if (!id.isEmpty()) return QStringLiteral("ID ") + id;
    return QStringLiteral("number ") + QString::number(position);
}

// A single unreadable layout is reported with its reason, which closes the sentence; several are
// only named, without their reasons. Five of them give "5 saved workspaces could not be read and
// are not listed: " followed by three labels and " and 2 more.".
std::optional<QString> operationsCenterUnreadableLayoutsNotice(const QList<OperationsCenterUnreadableLayout> &unreadable) {
    if (unreadable.isEmpty()) return std::nullopt;
    if (unreadable.size() == 1) {
        const auto &only = unreadable.first();
        return QStringLiteral("The saved workspace ") + only.label() +
               QStringLiteral(" could not be read and is not listed: ") + only.reason;
    }
    // The list is the server's to size: a few are named, the rest counted.
    constexpr qsizetype named = 3;
    QStringList labels;
    // std::min keeps the loop inside a list of only two.
    for (qsizetype i = 0; i < std::min(named, unreadable.size()); ++i) labels << unreadable.at(i).label();
    QString text = QString::number(unreadable.size()) +
                   QStringLiteral(" saved workspaces could not be read and are not listed: ") +
                   labels.join(QStringLiteral(", "));
    if (unreadable.size() > named)
        text += QStringLiteral(" and %1 more").arg(QString::number(unreadable.size() - named));
    return text + QLatin1Char('.');
}

} // namespace tovran
