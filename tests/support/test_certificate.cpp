/*
 * Makes a fresh self-signed certificate and key for a local TLS server, entirely in memory.
 * OpenSSL builds and signs it, both parts are written as PEM into memory BIOs, and Qt loads them
 * from there. A failed step checked by require() throws, and the owning pointers then release what
 * had been made. The client configuration trusts this one certificate, so both ends of a test
 * connection should use the same TestCertificate.
 */
#include "support/test_certificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace tovran::test {

namespace {

// Makes an OpenSSL free function a deleter type, so a unique_ptr needs no stored function pointer.
template <typename T, void (*Free)(T *)>
struct Freer {
    void operator()(T *pointer) const { Free(pointer); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Freer<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;

void require(bool ok, const char *step) {
    if (!ok) throw std::runtime_error(std::string("Test certificate: ") + step + " failed.");
}

void addExtension(X509 *certificate, int nid, const char *value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are the same certificate, as it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "extension");
    // Adds a copy at the end (-1), so the extension made here must still be freed.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

QByteArray bioBytes(BIO *bio) {
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The data belongs to the BIO; QByteArray copies it, so the result outlives the BIO.
    return QByteArray(data, int(size));
}

} // namespace

TestCertificate TestCertificate::generate() {
    KeyPtr key(EVP_EC_gen("P-256"));
    require(key != nullptr, "key generation");

    X509Ptr certificate(X509_new());
    require(certificate != nullptr, "certificate allocation");
    // The field counts from zero: 2 means version 3, the one that allows extensions.
    X509_set_version(certificate.get(), 2);
    unsigned char serial[8];
    require(RAND_bytes(serial, sizeof serial) == 1, "serial");
    // Keeps the number below 2^63, so it encodes as a positive integer in at most eight bytes.
    serial[0] &= 0x7f;
    BIGNUM *serialNumber = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(serialNumber, X509_get_serialNumber(certificate.get()));
    BN_free(serialNumber);
    // Starts an hour in the past, so a clock running slightly behind still finds it valid.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    require(X509_set_pubkey(certificate.get(), key.get()) == 1, "public key");
    // Points into the certificate: entries added change it directly, and the name must not be
    // freed.
    X509_NAME *name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("localhost"), -1,
                               -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    addExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
    // The hash is taken from the public key, which therefore has to be set earlier.
    addExtension(certificate.get(), NID_subject_key_identifier, "hash");
    addExtension(certificate.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    // Signing comes last because the signature covers all fields and extensions above.
    require(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signing");

    BioPtr certificateBio(BIO_new(BIO_s_mem()));
    BioPtr keyBio(BIO_new(BIO_s_mem()));
    require(PEM_write_bio_X509(certificateBio.get(), certificate.get()) == 1, "certificate encoding");
    require(PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
            "key encoding");

    TestCertificate result;
    result.certificate = QSslCertificate(bioBytes(certificateBio.get()), QSsl::Pem);
    result.privateKey = QSslKey(bioBytes(keyBio.get()), QSsl::Ec, QSsl::Pem);
    // Qt reports unreadable PEM by a null object, not an exception, so it is checked here.
    require(!result.certificate.isNull() && !result.privateKey.isNull(), "loading into Qt");
    return result;
}

QSslConfiguration TestCertificate::trustingClientConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Replaces the default authorities, so a server with any other issuer is refused.
    configuration.setCaCertificates({certificate});
    return configuration;
}

} // namespace tovran::test
