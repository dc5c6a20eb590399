/*
 * Answers the public barangay list from the backend state on each request, ordered by name without
 * regard to case.
 */
#include "public_routes.h"

#include "backend_state.h"
#include "http_reply.h"

#include <QHttpServer>

#include <algorithm>

namespace devbackend {
namespace {

QHttpServerResponse barangayList(const BackendState &state) {
    // Sorting pointers leaves the state's own order untouched and copies no barangay; names that
    // differ only in case keep the state's order.
    std::vector<const Barangay *> sorted;
    for (const auto &barangay : state.barangays) sorted.push_back(&barangay);
    std::stable_sort(sorted.begin(), sorted.end(), [](const Barangay *a, const Barangay *b) {
        return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
    });
    Json list = Json::array();
    for (const Barangay *barangay : sorted) list.push_back(state.barangayJson(*barangay));
    return dataReply(list);
}

} // namespace

void registerPublicRoutes(QHttpServer &server, BackendState &state) {
    server.route("/api/public/barangays", QHttpServerRequest::Method::Get,
                 [&state](const QHttpServerRequest &) { return barangayList(state); });
}

} // namespace devbackend
