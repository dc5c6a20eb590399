#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

namespace tovran::test {

// A self-signed certificate for "localhost" and 127.0.0.1, made in memory at
// test time and valid for a day.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey privateKey;

    static TestCertificate generate();
    // A client configuration that trusts this certificate and nothing else.
    QSslConfiguration trustingClientConfiguration() const;
};

} // namespace tovran::test
