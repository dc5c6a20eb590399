#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QHttpServer;

namespace devbackend {

class BackendState;

// One part of a multipart/form-data body.
struct FormPart {
    QString name;
    std::optional<QString> fileName;  // present for file parts
    QByteArray contentType;
    QByteArray body;
};

// The parts of a multipart/form-data body with the given boundary; absent when the body is malformed.
std::optional<QList<FormPart>> parseMultipartForm(const QByteArray &body, const QByteArray &boundary);

// The application's identity. GET /api/public/application-branding for anyone;
// POST /api/admin/application-branding for administrators, as JSON (names, optional "remove_logo")
// or as a multipart form with a "logo" file part; the stored logo is served under
// /storage/application-branding/ at the address the branding gives.
void registerBrandingRoutes(QHttpServer &server, BackendState &state);

} // namespace devbackend
