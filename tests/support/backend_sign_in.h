#pragma once

#include <QString>

namespace tovran::test {

// Signs in at a running stand-in backend over plain HTTP and gives the
// token, or an empty text when the sign-in was refused.
QString signInToken(const QString &baseUrl, const char *email, const char *password);

// Signs in at a running stand-in backend and points the application at it: the
// token goes into the shared secure store and the API to the backend's address.
// False when the sign-in was refused.
bool serveBackendSignedIn(const QString &baseUrl, const char *email, const char *password);

// Registers a citizen through the public registration, as anyone may, with the
// name they chose; true when the backend accepted it.
bool registerCitizen(const QString &baseUrl, const QString &name, const char *email, qint64 barangayId = 3);

} // namespace tovran::test
