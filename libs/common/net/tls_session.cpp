/*
 * Runs TLS over a socket that is already connected, as client or as server. Both factories build a
 * context, attach the socket and finish the handshake before returning, so a session that exists
 * is ready for recv and send. On failure they fill err and return null, and Impl releases whatever
 * was created. Each failing read or write empties OpenSSL's per-thread error queue, because
 * leftovers would confuse the next SSL_get_error.
 */
#include "libs/common/net/tls_session.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <string>

#include "libs/common/net/tcpip.h"

namespace tabrix::net {

struct TlsSession::Impl {
  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;
  ~Impl() {
    // Either pointer may be null after an early return. SSL_set_fd does not hand over the socket,
    // so the caller still has to close it.
    if (ssl) SSL_free(ssl);
    if (ctx) SSL_CTX_free(ctx);
  }
};

namespace {

std::string openssl_reason(const char* fallback) {
  unsigned long e = ERR_get_error();
  ERR_clear_error();
  if (e == 0) return fallback;
  char text[256];
  ERR_error_string_n(e, text, sizeof text);
  return text;
}

bool handshake_failed(SSL* ssl, int rc, NetError& err, const char* what) {
  if (rc == 1) return false;
  long verify = SSL_get_verify_result(ssl);
  // A verification error says more than the general handshake failure, so it is preferred.
  if (verify != X509_V_OK) err.set(kTls, X509_verify_cert_error_string(verify));
  else err.set(kTls, openssl_reason(what));
  return true;
}

}  // namespace

std::unique_ptr<TlsSession> TlsSession::connect(int socket, std::string_view host, const TlsOptions& options,
                                                NetError& err) {
  std::unique_ptr<TlsSession> s(new TlsSession);
  s->impl_ = std::make_unique<Impl>();
  Impl& m = *s->impl_;
  m.ctx = SSL_CTX_new(TLS_client_method());
  if (!m.ctx) {
    err.set(kTls, openssl_reason("cannot create TLS context"));
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(m.ctx, TLS1_2_VERSION);
  // With SSL_VERIFY_PEER and no callback, a chain that does not verify aborts the handshake.
  SSL_CTX_set_verify(m.ctx, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_default_verify_paths(m.ctx);
  // These certificates are added to the system's default ones and do not replace them.
  if (!options.ca_file.empty() && SSL_CTX_load_verify_locations(m.ctx, options.ca_file.c_str(), nullptr) != 1) {
    err.set(kTls, "cannot read the certificate file");
    return nullptr;
  }
  m.ssl = SSL_new(m.ctx);
  if (!m.ssl || SSL_set_fd(m.ssl, socket) != 1) {
    err.set(kTls, openssl_reason("cannot set up TLS"));
    return nullptr;
  }
  std::string name(host);
  in_addr probe{};
  X509_VERIFY_PARAM* param = SSL_get0_param(m.ssl);
  // An IPv4 literal is matched against the certificate's IP entries and sends no SNI, which
  // carries DNS names only.
  if (inet_pton(AF_INET, name.c_str(), &probe) == 1) {
    X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str());
  } else {
    SSL_set_tlsext_host_name(m.ssl, name.c_str());
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (SSL_set1_host(m.ssl, name.c_str()) != 1) {
      err.set(kTls, "bad host name");
      return nullptr;
    }
  }
  if (handshake_failed(m.ssl, SSL_connect(m.ssl), err, "handshake failed")) return nullptr;
  return s;
}

std::unique_ptr<TlsSession> TlsSession::accept(int socket, const std::string& certificate_file,
                                               const std::string& key_file, NetError& err) {
  std::unique_ptr<TlsSession> s(new TlsSession);
  s->impl_ = std::make_unique<Impl>();
  Impl& m = *s->impl_;
  m.ctx = SSL_CTX_new(TLS_server_method());
  // The certificate is loaded before the key, so OpenSSL can reject a key that does not match it.
  if (!m.ctx || SSL_CTX_use_certificate_chain_file(m.ctx, certificate_file.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(m.ctx, key_file.c_str(), SSL_FILETYPE_PEM) != 1) {
    err.set(kTls, openssl_reason("cannot load the certificate"));
    return nullptr;
  }
  m.ssl = SSL_new(m.ctx);
  if (!m.ssl || SSL_set_fd(m.ssl, socket) != 1) {
    err.set(kTls, openssl_reason("cannot set up TLS"));
    return nullptr;
  }
  if (handshake_failed(m.ssl, SSL_accept(m.ssl), err, "handshake failed")) return nullptr;
  return s;
}

// Defined here because unique_ptr needs the complete Impl to delete it.
TlsSession::~TlsSession() = default;

int TlsSession::recv(void* buffer, int n) {
  int rc = SSL_read(impl_->ssl, buffer, n);
  if (rc > 0) return rc;
  // Must run before the queue is cleared, since it inspects the queue. Only a close_notify from
  // the peer counts as a clean end; a dropped connection gives -1.
  int e = SSL_get_error(impl_->ssl, rc);
  ERR_clear_error();
  return e == SSL_ERROR_ZERO_RETURN ? 0 : -1;
}

bool TlsSession::send(const char* data, int n) {
  // On failure, part of the data may already have been sent.
  while (n > 0) {
    int rc = SSL_write(impl_->ssl, data, n);
    if (rc <= 0) {
      ERR_clear_error();
      return false;
    }
    data += rc;
    n -= rc;
  }
  return true;
}

void TlsSession::shutdown() {
  // One call sends our close_notify and does not wait for the peer's.
  SSL_shutdown(impl_->ssl);
  ERR_clear_error();
}

}  // namespace tabrix::net
