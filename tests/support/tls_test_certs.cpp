/*
 * Builds X.509 certificates in memory with OpenSSL for TLS tests: a self-signed authority, server
 * certificates it signs, standalone self-signed server certificates, and an environment override
 * that makes one authority the default trust store. Every certificate follows the same order: a
 * fresh P-256 key, an unsigned certificate with serial, validity and names, then its extensions,
 * then the signature, so the signature covers the extensions. The authority keeps only PEM text,
 * so issue parses its key and certificate back each time. Each OpenSSL step that can fail goes
 * through check_step, which throws runtime_error naming the step.
 */
#include "tls_test_certs.hpp"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace tv::test_support {

namespace {

// Lets unique_ptr release OpenSSL objects with their own free functions instead of delete.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

void check_step(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

KeyPtr make_key() {
    KeyPtr key(EVP_EC_gen("P-256"));
    check_step(key != nullptr, "EVP_EC_gen");
    return key;
}

// The memory BIO still owns these bytes, so they are copied into the string before the BIO is
// freed.
std::string bio_text(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string key_pem(EVP_PKEY* key) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    check_step(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
    return bio_text(bio.get());
}

std::string cert_pem(X509* cert) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    check_step(PEM_write_bio_X509(bio.get(), cert) == 1, "certificate PEM");
    return bio_text(bio.get());
}

KeyPtr read_key(const std::string& pem) {
    // A read-only BIO over the string's bytes; the string outlives it because both end with this
    // call.
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    check_step(key != nullptr, "read key");
    return key;
}

CertPtr read_cert(const std::string& pem) {
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    CertPtr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    check_step(cert != nullptr, "read certificate");
    return cert;
}

void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The issuer context lets extensions such as authorityKeyIdentifier find the issuer's subject
    // key identifier; a self-signed certificate passes itself as issuer.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check_step(extension != nullptr, "extension");
    // X509_add_ext stores its own copy, so the local extension is freed right after.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// An unsigned certificate for `key` named `common_name`, issued under `issuer`
// (itself when null); `sign` signs it once its extensions are added.
CertPtr make_cert(EVP_PKEY* key, const std::string& common_name, X509* issuer, std::chrono::seconds valid_from,
                  std::chrono::seconds valid_until) {
    CertPtr cert(X509_new());
    check_step(cert != nullptr, "X509_new");
    // Version value 2 means an X.509 v3 certificate, the version that carries extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // Eight random bytes with the top bit cleared, so the serial reads as a positive integer.
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    // Both bounds are seconds from now; with the spec's defaults, -3600 and 86400, the certificate
    // runs from an hour ago to a day ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), static_cast<long>(valid_from.count()));
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(valid_until.count()));
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(common_name.c_str()),
                               -1, -1, 0);
    // With no issuer, the issuer name is the subject name, which makes the certificate
    // self-issued.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    return cert;
}

void sign(X509* cert, EVP_PKEY* key) { check_step(X509_sign(cert, key, EVP_sha256()) > 0, "sign"); }

std::string alt_names(const TlsCertificateSpec& wanted) {
    std::string text;
    for (const std::string& dns : wanted.dns_names) text += (text.empty() ? "" : ",") + ("DNS:" + dns);
    for (const std::string& ip : wanted.ip_addresses) text += (text.empty() ? "" : ",") + ("IP:" + ip);
    return text;
}

void add_server_extensions(X509* cert, X509* issuer, const TlsCertificateSpec& wanted) {
    add_extension(cert, issuer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert, issuer, NID_ext_key_usage, "serverAuth");
    std::string names = alt_names(wanted);
    // With both lists empty no subjectAltName is added, leaving only the common name.
    if (!names.empty()) add_extension(cert, issuer, NID_subject_alt_name, names);
}

}  // namespace

TlsTestCa::TlsTestCa() {
    KeyPtr key = make_key();
    CertPtr cert =
        make_cert(key.get(), "tickvane test CA", nullptr, std::chrono::seconds(-3600), std::chrono::seconds(86400));
    add_extension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // The subject key identifier is what keyid:always in issue reads from this certificate.
    add_extension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    sign(cert.get(), key.get());
    ca_ = {cert_pem(cert.get()), key_pem(key.get())};
}

TlsIdentity TlsTestCa::issue(const TlsCertificateSpec& wanted) const {
    // The authority is held as PEM, so each call parses its key and certificate anew and the
    // method stays const.
    KeyPtr ca_key = read_key(ca_.private_key_pem);
    CertPtr ca_cert = read_cert(ca_.certificate_pem);
    KeyPtr key = make_key();
    CertPtr cert = make_cert(key.get(), "tickvane test server", ca_cert.get(), wanted.valid_from, wanted.valid_until);
    add_server_extensions(cert.get(), ca_cert.get(), wanted);
    // keyid:always makes this step fail through check_step if the authority certificate lacks a
    // subject key identifier.
    add_extension(cert.get(), ca_cert.get(), NID_authority_key_identifier, "keyid:always");
    sign(cert.get(), ca_key.get());
    return {cert_pem(cert.get()), key_pem(key.get())};
}

TlsIdentity make_self_signed(const TlsCertificateSpec& wanted) {
    KeyPtr key = make_key();
    CertPtr cert = make_cert(key.get(), "tickvane self-signed server", nullptr, wanted.valid_from, wanted.valid_until);
    add_server_extensions(cert.get(), cert.get(), wanted);
    sign(cert.get(), key.get());
    return {cert_pem(cert.get()), key_pem(key.get())};
}

ScopedTrustStore::ScopedTrustStore(const std::string& ca_pem) {
    // An empty certs folder gives OpenSSL's directory lookup nothing to find, so ca.pem is the
    // only source.
    std::filesystem::create_directory(folder_.path() / "certs");
    const std::string ca_file = folder_.write("ca.pem", ca_pem);

    // Records whether each variable existed, so the destructor can restore the old value or unset
    // one that was not there.
    if (const char* value = std::getenv("SSL_CERT_FILE")) had_file_ = true, old_file_ = value;
    if (const char* value = std::getenv("SSL_CERT_DIR")) had_dir_ = true, old_dir_ = value;
    setenv("SSL_CERT_FILE", ca_file.c_str(), 1);
    setenv("SSL_CERT_DIR", folder_.file("certs").c_str(), 1);
}

ScopedTrustStore::~ScopedTrustStore() {
    if (had_file_)
        setenv("SSL_CERT_FILE", old_file_.c_str(), 1);
    else
        unsetenv("SSL_CERT_FILE");
    if (had_dir_)
        setenv("SSL_CERT_DIR", old_dir_.c_str(), 1);
    else
        unsetenv("SSL_CERT_DIR");
}

}  // namespace tv::test_support
