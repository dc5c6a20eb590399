/*
 * Serves the template library over HTTP: listing, creating, cloning, editing, sharing, archiving,
 * trashing and restoring entries of one shared ReportStore. A request first passes the office user
 * check, then expired entries are purged, and only then is a template looked up. Changes to an
 * existing template run through one common path that finds it, reads the body, lets the operation
 * check and apply itself, and raises the version. Helpers that may refuse return an optional
 * reply, where an empty result means "go on". Clients must send back the version they last saw, so
 * two editors can't silently overwrite each other.
 */
#include "report_template_routes.h"

#include "backend_state.h"
#include "http_reply.h"
#include "idempotent_creates.h"
#include "report_catalog.h"
#include "request_validator.h"

#include <QHttpServer>
#include <QUuid>

#include <algorithm>
#include <set>

namespace devbackend {
namespace {

using Method = QHttpServerRequest::Method;
// Upper bound on the variables one template may hold; exactly 20 are still accepted.
constexpr int kMaxTemplateMetrics = 20;

// Used for an unknown uuid and for a template hidden from the caller alike, so the reply doesn't
// reveal that someone's private template exists.
QHttpServerResponse templateNotFound() {
    return messageReply(QStringLiteral("The report template was not found."), Status::NotFound);
}

// The list order: system templates as seeded, then custom ones oldest first.
std::vector<const ReportTemplate *> ordered(const ReportStore &store, const std::function<bool(const ReportTemplate &)> &keep) {
    // Holds pointers into the store, so the list is good only until a template is added or purged;
    // the handlers turn it into JSON straight away.
    std::vector<const ReportTemplate *> list;
    for (const ReportTemplate &report : store.templates)
        if (keep(report)) list.push_back(&report);
    // Stable, because seeded templates share one creation time and would otherwise lose their seed
    // order.
    std::stable_sort(list.begin(), list.end(), [](const ReportTemplate *a, const ReportTemplate *b) {
        // When just one of the two is a system template, a->system is true exactly when it is the
        // left one, which puts system templates first.
        if (a->system != b->system) return a->system;
        return a->createdAt < b->createdAt;
    });
    return list;
}

QHttpServerResponse listReply(const std::vector<const ReportTemplate *> &list, const Account &caller) {
    Json rows = Json::array();
    for (const ReportTemplate *report : list) rows.push_back(reportTemplateJson(*report, caller));
    return dataReply(rows);
}

// The definition's variables: catalog keys, each once, in the order given.
std::optional<QStringList> readMetrics(const Json &body, RequestValidator &validator) {
    // Stops at the first problem in the definition. Each empty result comes with a recorded
    // failure, which readFields relies on.
    const auto definition = body.find("definition");
    if (definition == body.end() || !definition->is_object()) {
        validator.fail("definition", QStringLiteral("The definition field is required."));
        return std::nullopt;
    }
    // The schema version may be left out, but if present it must be the integer 1; "1" and 1.0 are
    // refused.
    if (const auto schema = definition->find("schema_version");
        schema != definition->end() && !(schema->is_number_integer() && schema->get<qint64>() == 1)) {
        validator.fail("definition.schema_version", QStringLiteral("The selected definition.schema_version is invalid."));
        return std::nullopt;
    }
    const auto metrics = definition->find("metrics");
    if (metrics == definition->end() || !metrics->is_array() || metrics->empty()) {
        validator.fail("definition.metrics", QStringLiteral("The definition.metrics field must have at least 1 item."));
        return std::nullopt;
    }
    // Checked before the loop, so an oversized list is turned away without looking up its entries.
    if (metrics->size() > size_t(kMaxTemplateMetrics)) {
        validator.fail("definition.metrics",
                       QStringLiteral("The definition.metrics field must not have more than %1 items.").arg(kMaxTemplateMetrics));
        return std::nullopt;
    }
    QStringList list;
    for (size_t i = 0; i < metrics->size(); ++i) {
        const Json &entry = (*metrics)[i];
        // Surrounding spaces are dropped before the lookup, and the trimmed key is what gets
        // stored. An entry that isn't a string is looked up as an empty key.
        const QString key = entry.is_string() ? fromStd(entry.get<std::string>()).trimmed() : QString();
        // Names the failing entry by its index from zero: a problem in the third one is reported
        // under "definition.metrics.2".
        const std::string field = "definition.metrics." + std::to_string(i);
        if (!reportMetric(key)) {
            validator.fail(field.c_str(), QStringLiteral("The selected %1 is invalid.").arg(QString::fromStdString(field)));
            return std::nullopt;
        }
        // Compares trimmed keys, so the same key with and without a trailing space counts as a
        // duplicate.
        if (list.contains(key)) {
            validator.fail(field.c_str(), QStringLiteral("The %1 field has a duplicate value.").arg(QString::fromStdString(field)));
            return std::nullopt;
        }
        list << key;
    }
    return list;
}

// The content an owner may edit, already validated; sharing and lifecycle are handled apart from
// it.
struct TemplateFields {
    QString name;
    QString description;
    QString category;
    QStringList metrics;
};

// Reads all fields before asking whether they passed, so one reply can report several problems.
// The dereferences below depend on that check: a failed name or metrics list must have left a
// failure in the validator.
std::optional<TemplateFields> readFields(const Json &body, RequestValidator &validator) {
    const auto name = validator.requiredText("name", 180);
    const auto description = validator.nullableText("description", 2000);
    const auto category = validator.nullableText("category", 80);
    const auto metrics = readMetrics(body, validator);
    if (!validator.passes()) return std::nullopt;
    // Defaults apply to edits as well as to new templates: an update without a description clears
    // the stored one, and one without a category sets it back to "Custom".
    return TemplateFields{*name, description.value_or(QString()), category.value_or(QStringLiteral("Custom")), *metrics};
}

// A boolean member; absent or null gives the fallback, anything else but true or false fails.
std::optional<bool> readFlag(const Json &body, const char *field, RequestValidator &validator, std::optional<bool> fallback) {
    const auto it = body.find(field);
    if (it == body.end() || it->is_null()) {
        // An empty fallback marks the field as required, so absence is a failure; with a fallback
        // of false, absence simply means false.
        if (!fallback) validator.fail(field, QStringLiteral("The %1 field is required.").arg(RequestValidator::label(field)));
        return fallback;
    }
    if (!it->is_boolean()) {
        validator.fail(field, QStringLiteral("The %1 field must be true or false.").arg(RequestValidator::label(field)));
        return std::nullopt;
    }
    // Callers must tell an empty result from a false one: !flag means the read failed, *flag is
    // the value. A sent false is a successful read.
    return it->get<bool>();
}

// Versions start at 1, so zero or less can't match any template and is reported as an invalid
// field rather than as a conflict.
std::optional<qint64> readExpectedVersion(RequestValidator &validator) {
    const auto version = validator.requiredInteger("expected_version");
    if (version && *version < 1) {
        validator.fail("expected_version", QStringLiteral("The expected version field must be at least 1."));
        return std::nullopt;
    }
    return version;
}

// Two users load version 3; the first save makes it 4, and the second, still sending 3, gets a
// conflict naming version 4. Call this before writing to the template.
std::optional<QHttpServerResponse> refuseStaleVersion(const ReportTemplate &report, qint64 expected) {
    if (expected == report.version) return std::nullopt;
    return messageReply(QStringLiteral("This report template was changed by someone else since you loaded it (now "
                                       "version %1). Reload the templates and try again.")
                            .arg(report.version),
                        Status::Conflict);
}

// Archive, Trash and restore of another user's template: administrators only, and only when they
// asked for the override on purpose.
std::optional<QHttpServerResponse> refuseWithoutOverride(const ReportTemplate &report, const Account &caller,
                                                         const Json &body, RequestValidator &validator) {
    // Read before the ownership test, so a malformed flag is refused even when the owner sends it.
    const auto overridden = readFlag(body, "administrative_override", validator, false);
    if (!overridden) return validator.failureReply();
    // Owners need no override; sending one makes no difference.
    if (report.ownerId == caller.id) return std::nullopt;
    // Comes before the override test, so a user who isn't an administrator isn't told that an
    // override would help.
    if (!isAdministrator(caller))
        return messageReply(QStringLiteral("Only administrators may change another user's report template."),
                            Status::Forbidden);
    if (!*overridden)
        return messageReply(QStringLiteral("Changing another user's report template requires an administrative override."),
                            Status::Forbidden);
    return std::nullopt;
}

// Stricter than the override rule: content and visibility belong to the owner alone, and
// administrators have no way round it here. This matches can_edit and can_toggle_public in the
// template's JSON.
std::optional<QHttpServerResponse> refuseNonOwner(const ReportTemplate &report, const Account &caller) {
    if (report.ownerId == caller.id) return std::nullopt;
    return messageReply(QStringLiteral("Only the owner may change this report template."), Status::Forbidden);
}

// For requests that are well formed but don't fit the template's present state, as opposed to a
// stale version, which is a conflict.
QHttpServerResponse lifecycleRefusal(const QString &message) {
    return messageReply(message, Status::UnprocessableEntity);
}

// Runs once per accepted change, even if the new values equal the old ones, so the version counts
// accepted requests rather than differences.
void touch(ReportTemplate &report, const QDateTime &now) {
    ++report.version;
    report.updatedAt = now;
}

// The uuid with hyphens addresses the template in routes, while the id, "custom_" plus the same 32
// hex digits, is what a report run names. Both must come from one uuid. The rest keeps the
// struct's defaults: private, active, version 1.
ReportTemplate newCustom(const TemplateFields &fields, const Account &owner, const QDateTime &now) {
    ReportTemplate report;
    const QUuid uuid = QUuid::createUuid();
    report.uuid = uuid.toString(QUuid::WithoutBraces);
    report.id = QStringLiteral("custom_") + uuid.toString(QUuid::Id128);
    report.title = fields.name;
    report.description = fields.description;
    report.category = fields.category;
    report.metrics = fields.metrics;
    report.ownerId = owner.id;
    report.ownerName = owner.name;
    report.createdAt = report.updatedAt = now;
    return report;
}

// Handlers behind the template routes. It keeps only references, so the store and the state must
// outlive it.
class TemplateRoutes {
public:
    TemplateRoutes(ReportStore &store, BackendState &state) : store_(store), state_(state) {}

    QHttpServerResponse list(const QHttpServerRequest &request) {
        Caller caller;
        if (auto refusal = begin(request, caller)) return std::move(*refusal);
        const bool archived = includeArchived(request);
        // Trashed templates stay out even when archived ones are asked for; they have their own
        // list.
        return listReply(ordered(store_, [&](const ReportTemplate &t) {
                             return store_.visible(t, *caller.account) && !t.inTrash() && (archived || !t.archived);
                         }),
                         *caller.account);
    }

    // Narrower than normal visibility: once a shared template is in Trash, only its owner and
    // administrators see it listed.
    QHttpServerResponse trash(const QHttpServerRequest &request) {
        Caller caller;
        if (auto refusal = begin(request, caller)) return std::move(*refusal);
        const Account &account = *caller.account;
        return listReply(ordered(store_, [&](const ReportTemplate &t) {
                             return t.inTrash() && (t.ownerId == account.id || isAdministrator(account));
                         }),
                         account);
    }

    QHttpServerResponse create(const QHttpServerRequest &request) {
        Caller caller;
        if (auto refusal = begin(request, caller)) return std::move(*refusal);
        const auto body = requestBody(request);
        if (!body) return invalidBodyReply();
        RequestValidator validator(*body);
        // Fields and flag are both read before the test, so their failures end up in the same
        // reply.
        const auto fields = readFields(*body, validator);
        const auto isPublic = readFlag(*body, "is_public", validator, false);
        if (!fields || !validator.passes()) return validator.failureReply();
        ReportTemplate report = newCustom(*fields, *caller.account, state_.now());
        // The flag can be dereferenced because a failed read would have made passes() false above.
        report.isPublic = *isPublic;
        // Stores a copy, and the reply is built from the local one. Growing the vector may move
        // its elements, so no earlier template pointer may be used after this.
        store_.templates.push_back(report);
        return dataReply(reportTemplateJson(report, *caller.account), Status::Created);
    }

    QHttpServerResponse update(const QString &uuid, const QHttpServerRequest &request) {
        return change(uuid, request, [&](ReportTemplate &report, const Json &body, RequestValidator &validator,
                                         const Account &caller) -> std::optional<QHttpServerResponse> {
            // Ownership comes first, so others learn nothing about the fields or the current
            // version.
            if (auto refusal = refuseNonOwner(report, caller)) return refusal;
            const auto fields = readFields(body, validator);
            const auto version = readExpectedVersion(validator);
            if (!fields || !version) return validator.failureReply();
            // Archived templates are refused too: they have to be taken out of the archive before
            // an edit.
            if (!report.active()) return lifecycleRefusal(QStringLiteral("Only active report templates can be edited."));
            if (auto refusal = refuseStaleVersion(report, *version)) return refusal;
            // Assignments start only after the last check, so a refused request leaves the
            // template as it was. Keep new checks above this point.
            report.title = fields->name;
            report.description = fields->description;
            report.category = fields->category;
            report.metrics = fields->metrics;
            return std::nullopt;
        });
    }

    QHttpServerResponse visibility(const QString &uuid, const QHttpServerRequest &request) {
        return change(uuid, request, [&](ReportTemplate &report, const Json &body, RequestValidator &validator,
                                         const Account &caller) -> std::optional<QHttpServerResponse> {
            if (auto refusal = refuseNonOwner(report, caller)) return refusal;
            // No fallback here, so leaving out is_public is an error rather than a silent switch
            // to private.
            const auto isPublic = readFlag(body, "is_public", validator, std::nullopt);
            const auto version = readExpectedVersion(validator);
            if (!isPublic || !version) return validator.failureReply();
            if (!report.active())
                return lifecycleRefusal(QStringLiteral("Only active report templates can change their visibility."));
            if (auto refusal = refuseStaleVersion(report, *version)) return refusal;
            report.isPublic = *isPublic;
            return std::nullopt;
        });
    }

    // Works in both directions: is_archived true archives, false brings the template back.
    // Administrators can do this for others with the override.
    QHttpServerResponse archive(const QString &uuid, const QHttpServerRequest &request) {
        return change(uuid, request, [&](ReportTemplate &report, const Json &body, RequestValidator &validator,
                                         const Account &caller) -> std::optional<QHttpServerResponse> {
            if (auto refusal = refuseWithoutOverride(report, caller, body, validator)) return refusal;
            const auto archived = readFlag(body, "is_archived", validator, std::nullopt);
            const auto version = readExpectedVersion(validator);
            if (!archived || !version) return validator.failureReply();
            // Only Trash blocks this. Requiring an active template would make it impossible to
            // leave the archive.
            if (report.inTrash())
                return lifecycleRefusal(QStringLiteral("A report template in Trash must be restored first."));
            if (auto refusal = refuseStaleVersion(report, *version)) return refusal;
            report.archived = *archived;
            // Leaving the archive clears the time; archiving again restarts it. Archived templates
            // get no purge time, so they stay until someone trashes them.
            report.archivedAt = *archived ? state_.now() : QDateTime();
            return std::nullopt;
        });
    }

    // The DELETE request needs a body, since expected_version and any override are read from it.
    // Archived templates may be trashed as well.
    QHttpServerResponse moveToTrash(const QString &uuid, const QHttpServerRequest &request) {
        return change(uuid, request, [&](ReportTemplate &report, const Json &body, RequestValidator &validator,
                                         const Account &caller) -> std::optional<QHttpServerResponse> {
            if (auto refusal = refuseWithoutOverride(report, caller, body, validator)) return refusal;
            const auto version = readExpectedVersion(validator);
            if (!version) return validator.failureReply();
            // Without this a second delete would set a new deletion time and push the purge back.
            if (report.inTrash()) return lifecycleRefusal(QStringLiteral("The report template is already in Trash."));
            if (auto refusal = refuseStaleVersion(report, *version)) return refusal;
            report.deletedAt = state_.now();
            // Both times are set together: purge relies on deletedAt to recognise Trash and on
            // purgeAt for the deadline. Trashed on 1 March, a template is removed from 31 March
            // on, by the next request that purges.
            report.purgeAt = report.deletedAt.addDays(kTemplateTrashDays);
            return std::nullopt;
        });
    }

    QHttpServerResponse restore(const QString &uuid, const QHttpServerRequest &request) {
        return change(uuid, request, [&](ReportTemplate &report, const Json &body, RequestValidator &validator,
                                         const Account &caller) -> std::optional<QHttpServerResponse> {
            if (auto refusal = refuseWithoutOverride(report, caller, body, validator)) return refusal;
            const auto version = readExpectedVersion(validator);
            // Moving to Trash raised the version too: a template trashed at version 3 must be
            // restored with 4.
            if (!version) return validator.failureReply();
            if (!report.inTrash()) return lifecycleRefusal(QStringLiteral("The report template is not in Trash."));
            if (auto refusal = refuseStaleVersion(report, *version)) return refusal;
            // Back to the active library, whatever it was before.
            report.deletedAt = report.purgeAt = report.archivedAt = QDateTime();
            // Sharing isn't reset, so a template that was public is visible to others again right
            // after the restore.
            report.archived = false;
            return std::nullopt;
        });
    }

    // Seeing a template is enough to clone it; neither ownership nor an override is needed. System
    // templates have no uuid and give "not found".
    QHttpServerResponse clone(const QString &uuid, const QHttpServerRequest &request) {
        Caller caller;
        if (auto refusal = begin(request, caller)) return std::move(*refusal);
        const ReportTemplate *source = store_.customTemplate(uuid, *caller.account);
        if (!source) return templateNotFound();
        const auto body = requestBody(request);
        if (!body) return invalidBodyReply();
        RequestValidator validator(*body);
        const auto name = validator.nullableText("name", 180);
        if (!validator.passes()) return validator.failureReply();
        // Owners and others alike can't clone from the archive or Trash.
        if (!source->active()) return lifecycleRefusal(QStringLiteral("Only active report templates can be cloned."));
        // The clone belongs to the caller, starts private at version 1, and takes over
        // description, category and metrics. Without a name, "Weekly" becomes "Copy of Weekly".
        ReportTemplate copy = newCustom({name.value_or(QStringLiteral("Copy of ") + source->title), source->description,
                                         source->category, source->metrics},
                                        *caller.account, state_.now());
        // May move the stored templates, so source must not be used from here on; the reply uses
        // the local copy.
        store_.templates.push_back(copy);
        return dataReply(reportTemplateJson(copy, *caller.account), Status::Created);
    }

private:
    // Must succeed before caller.account is used. Purging happens here, ahead of any lookup,
    // because it shifts elements and would leave a template pointer wrong.
    std::optional<QHttpServerResponse> begin(const QHttpServerRequest &request, Caller &caller) {
        if (auto refusal = refuseNonOfficeUser(request, state_, caller)) return refusal;
        store_.purge(state_.now());
        return std::nullopt;
    }

    using Change = std::function<std::optional<QHttpServerResponse>(ReportTemplate &, const Json &, RequestValidator &,
                                                                    const Account &)>;
    // One versioned change of a custom template: the template found, the body read, the change
    // applied (or refused), then the version moves on.
    QHttpServerResponse change(const QString &uuid, const QHttpServerRequest &request, const Change &apply) {
        Caller caller;
        if (auto refusal = begin(request, caller)) return std::move(*refusal);
        // Looked up before the body is read, so an unknown uuid gives "not found" even with a
        // broken body. The pointer stays good because nothing on this path adds or removes
        // templates.
        ReportTemplate *report = store_.customTemplate(uuid, *caller.account);
        if (!report) return templateNotFound();
        const auto body = requestBody(request);
        if (!body) return invalidBodyReply();
        RequestValidator validator(*body);
        // There is no rollback: the operation must finish its checks before it writes, and return
        // a reply only if it changed nothing.
        if (auto refusal = apply(*report, *body, validator, *caller.account)) return std::move(*refusal);
        // Comes before the reply is built, so the client receives the version it has to send with
        // its next change.
        touch(*report, state_.now());
        return dataReply(reportTemplateJson(*report, *caller.account));
    }

    ReportStore &store_;
    BackendState &state_;
};

} // namespace

// The handlers hold only a reference to the store, so each route also captures the shared pointer
// to keep it alive as long as the route. The state is captured by reference and must outlive the
// server.
void registerReportTemplateRoutes(QHttpServer &server, BackendState &state, std::shared_ptr<ReportStore> store) {
    auto routes = std::make_shared<TemplateRoutes>(*store, state);
    const QString base = QStringLiteral("/api/admin/reports/templates");
    server.route(base, Method::Get, [routes, store](const QHttpServerRequest &request) { return routes->list(request); });
    // Create and clone would add another template on a repeated request, so they go through
    // answerOnce. The other changes check version and lifecycle, so a plain repeat is refused
    // instead.
    server.route(base, Method::Post, [routes, store, &state](const QHttpServerRequest &request) {
        return answerOnce(state, request, [&] { return routes->create(request); });
    });
    // Shares its shape with "/<arg>", but that pattern is registered for PUT and DELETE only, so a
    // GET of "/trash" isn't taken for a uuid.
    server.route(base + QStringLiteral("/trash"), Method::Get,
                 [routes, store](const QHttpServerRequest &request) { return routes->trash(request); });
    server.route(base + QStringLiteral("/<arg>"), Method::Put,
                 [routes, store](const QString &uuid, const QHttpServerRequest &request) {
                     return routes->update(uuid, request);
                 });
    server.route(base + QStringLiteral("/<arg>"), Method::Delete,
                 [routes, store](const QString &uuid, const QHttpServerRequest &request) {
                     return routes->moveToTrash(uuid, request);
                 });
    server.route(base + QStringLiteral("/<arg>/archive"), Method::Patch,
                 [routes, store](const QString &uuid, const QHttpServerRequest &request) {
                     return routes->archive(uuid, request);
                 });
    server.route(base + QStringLiteral("/<arg>/visibility"), Method::Patch,
                 [routes, store](const QString &uuid, const QHttpServerRequest &request) {
                     return routes->visibility(uuid, request);
                 });
    server.route(base + QStringLiteral("/<arg>/restore"), Method::Post,
                 [routes, store](const QString &uuid, const QHttpServerRequest &request) {
                     return routes->restore(uuid, request);
                 });
    server.route(base + QStringLiteral("/<arg>/clone"), Method::Post,
                 [routes, store, &state](const QString &uuid, const QHttpServerRequest &request) {
                     return answerOnce(state, request, [&] { return routes->clone(uuid, request); });
                 });
}

} // namespace devbackend
