#pragma once

#include <QString>

namespace tovran::test {

// Signs in at a running stand-in backend over plain HTTP and gives the
// token, or an empty text when the sign-in was refused.
QString signInToken(const QString &baseUrl, const char *email, const char *password);

} // namespace tovran::test
