/*
 * Makes keys and certificates for TLS tests with OpenSSL. A certificate is first filled in with
 * its key, then `sign` adds one extension, names the issuer and signs. The authority signs itself
 * and is written to a PEM file; a server identity is signed by it, or by its own key when
 * self-signed.
 */
#include "support/certificates.h"

#include <stdexcept>

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "platform/coding/base64.h"
#include "support/temporary_folder.h"

namespace tavoro::test {
namespace {

// Before any other use of OpenSSL: the event loop's threads may still be closing connections at exit.
[[maybe_unused]] const int initialised = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);

void require(bool succeeded) {
  if (!succeeded) throw std::runtime_error("Could not make a test certificate");
}

struct KeyAndCertificate {
  KeyAndCertificate(const std::string& name, long secondsLeft) {
    X509* x509 = certificate.get();
    X509_set_version(x509, X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
    // Starts two hours ago, so that an expired certificate, which ended one hour ago, still ends
    // after it starts.
    X509_gmtime_adj(X509_getm_notBefore(x509), -7200);
    X509_gmtime_adj(X509_getm_notAfter(x509), secondsLeft);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x509), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
    require(X509_set_pubkey(x509, key.get()) == 1);
  }

  // The signature covers the extension and the issuer's name, so both must be set before it. A
  // certificate passed as its own issuer becomes self-signed.
  void sign(const KeyAndCertificate& issuer, int extension, const char* value) const {
    const std::shared_ptr<X509_EXTENSION> added(X509V3_EXT_conf_nid(nullptr, nullptr, extension, value),
                                                X509_EXTENSION_free);
    require(X509_add_ext(certificate.get(), added.get(), -1) == 1);
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(issuer.certificate.get()));
    require(X509_sign(certificate.get(), issuer.key.get(), EVP_sha256()) > 0);
  }

  std::shared_ptr<EVP_PKEY> key{EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free};
  std::shared_ptr<X509> certificate{X509_new(), X509_free};
};

constexpr long day = 24 * 3600;

struct Authority : KeyAndCertificate {
  Authority() : KeyAndCertificate("Test authority", day) {
    sign(*this, NID_basic_constraints, "critical,CA:TRUE");
    // Leaving the constructor closes the file, so it is whole before `authority` returns.
    const std::shared_ptr<BIO> output(BIO_new_file(file.c_str(), "w"), BIO_free);
    require(PEM_write_bio_X509(output.get(), certificate.get()) == 1);
  }

  // Declared before `file`, which is built from it.
  TemporaryFolder folder;
  std::filesystem::path file = folder / "authority.pem";
};

// Made once, on first use, even when several threads ask together.
const Authority& authority() {
  static const Authority made;
  return made;
}

std::string pinOf(EVP_PKEY* key) {
  // The first call only measures the encoding. The second writes it and moves the pointer it is
  // given, hence the separate `end`.
  platform::Data encoded(i2d_PUBKEY(key, nullptr));
  unsigned char* end = encoded.data();
  i2d_PUBKEY(key, &end);
  platform::Data hash(SHA256_DIGEST_LENGTH);
  SHA256(encoded.data(), encoded.size(), hash.data());
  return platform::encodeBase64(hash);
}

}  // namespace

const std::filesystem::path& testAuthorityFile() {
  return authority().file;
}

ServerIdentity::ServerIdentity(Certificate kind) : context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free) {
  const KeyAndCertificate server("Test server", kind == Certificate::expired ? -3600 : day);
  server.sign(
      kind == Certificate::selfSigned ? server : authority(), NID_subject_alt_name,
      kind == Certificate::forAnotherHost ? "DNS:another.example" : "IP:127.0.0.1,DNS:*.tavoro.localhost");
  require(SSL_CTX_use_certificate(context.get(), server.certificate.get()) == 1);
  require(SSL_CTX_use_PrivateKey(context.get(), server.key.get()) == 1);
  SSL_CTX_set_read_ahead(context.get(), 1);
  publicKeyPin = pinOf(server.key.get());
}

}  // namespace tavoro::test
