/*
 * Writes a short-lived, self-signed certificate for localhost and its private key to two temporary
 * PEM files, and deletes both files when the object is destroyed. The two paths are reserved
 * first, then the certificate is built and signed in memory and written out. The paths can be used
 * only while the object lives.
 */
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "libs/common/net/tests/loopback_server.h"

namespace tabrix::net::testing {

namespace {
std::string temp_path(const char* suffix) {
  char name[] = "/tmp/tabrix-net-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp");
  close(fd);
  std::string path = std::string(name) + suffix;
  std::rename(name, path.c_str());
  return path;
}
}  // namespace

TestCertificate::TestCertificate() : certificate_file(temp_path(".crt")), key_file(temp_path(".key")) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Starting an hour in the past keeps the certificate valid even if two clocks differ slightly.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  // One entry covers connections by name and one by address. CA:TRUE lets the certificate act as
  // its own trust anchor.
  const char* exts[][2] = {{"subjectAltName", "DNS:localhost,IP:127.0.0.1"}, {"basicConstraints", "critical,CA:TRUE"}};
  for (auto& e : exts) {
    X509_EXTENSION* ext = X509V3_EXT_conf(nullptr, &ctx, e[0], e[1]);
    // X509_add_ext stores a copy, so ext must still be freed here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // Signing covers all fields set above, so any change must come before it.
  X509_sign(cert, key, EVP_sha256());
  FILE* f = std::fopen(certificate_file.c_str(), "w");
  PEM_write_X509(f, cert);
  std::fclose(f);
  f = std::fopen(key_file.c_str(), "w");
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  X509_free(cert);
  EVP_PKEY_free(key);
}

TestCertificate::~TestCertificate() {
  std::remove(certificate_file.c_str());
  std::remove(key_file.c_str());
}

}  // namespace tabrix::net::testing
