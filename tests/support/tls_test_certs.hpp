#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace tv::test_support {

// Certificates made with the OpenSSL API while the tests run; private keys
// stay in memory and are never written anywhere.

// A certificate and its private key, both PEM.
struct TlsIdentity {
    std::string certificate_pem;
    std::string private_key_pem;
};

// What a server certificate says. Validity is relative to now.
struct TlsCertificateSpec {
    std::vector<std::string> dns_names;     // subjectAltName DNS entries
    std::vector<std::string> ip_addresses;  // subjectAltName IP entries
    std::chrono::seconds valid_from{-3600};
    std::chrono::seconds valid_until{86400};
};

// A test certificate authority (P-256 key, self-signed, CA:TRUE).
class TlsTestCa {
public:
    TlsTestCa();

    const std::string& certificate_pem() const { return ca_.certificate_pem; }

    // A server certificate signed by this authority.
    TlsIdentity issue(const TlsCertificateSpec& wanted) const;

private:
    TlsIdentity ca_;
};

// A server certificate that signs itself, trusted by nobody.
TlsIdentity make_self_signed(const TlsCertificateSpec& wanted);

// Points SSL_CERT_FILE at a file holding `ca_pem` and SSL_CERT_DIR at an empty
// folder for its lifetime, so OpenSSL's default trust store is exactly that
// authority; restores both variables and removes the files afterwards.
class ScopedTrustStore {
public:
    explicit ScopedTrustStore(const std::string& ca_pem);
    ~ScopedTrustStore();
    ScopedTrustStore(const ScopedTrustStore&) = delete;
    ScopedTrustStore& operator=(const ScopedTrustStore&) = delete;

private:
    TempDir folder_;
    std::string old_file_, old_dir_;
    bool had_file_ = false, had_dir_ = false;
};

}  // namespace tv::test_support
