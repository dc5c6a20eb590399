#pragma once

class QHttpServer;

namespace devbackend {

class BackendState;

// Account administration under "/api/admin/users/": the directory with its
// filters and paging, the approval queue, create, update, delete, approve and
// reject. Only office administrators with "users:manage" may use it.
void registerAdminUserRoutes(QHttpServer &server, BackendState &state);

} // namespace devbackend
